#include "SettingsWindow/Sections/LocalZiziveSection.h"

#include "LinuxWording.h"
#include "Theme/LinkButton.h"
#include "Theme/SymbolLabel.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// A path on one line, shortened in the middle when it does not fit, and selectable in full.
class PathField : public QLineEdit {
public:
    explicit PathField(const QString& objectName)
    {
        setObjectName(objectName);
        setReadOnly(true);
        setFrame(false);
        setFont(SettingsFormPage::captionFont());
        setAlignment(Qt::AlignRight);
        setMinimumWidth(200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        applyColours();
    }

    void setPath(const QString& path)
    {
        m_path = path;
        setToolTip(path);
        showElided();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            applyColours();
        }
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        showElided();
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // The whole path while the user selects or copies it.
        setText(m_path);
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        showElided();
    }

private:
    // Secondary text on the row's own background, following the appearance.
    void applyColours()
    {
        const QColor muted = KMTheme::textMuted.resolved(this);
        if (palette().color(QPalette::Text) == muted && palette().color(QPalette::Base) == Qt::transparent) {
            return;
        }
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, muted);
        setPalette(colours);
    }

    void showElided()
    {
        if (hasFocus()) {
            return;
        }
        setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, contentsRect().width() - 8));
        setCursorPosition(0);
    }

    QString m_path;
};

// The buttons, then at the far end the link; in a row too narrow for all of them (the window tiled at half a
// small screen) the link goes on a line of its own under the buttons.
class ControlRow : public QWidget {
public:
    ControlRow(const QList<QWidget*>& buttons, QWidget* link)
        : m_top(new QHBoxLayout)
        , m_bottom(new QHBoxLayout)
        , m_buttons(buttons)
        , m_link(link)
    {
        auto* lines = new QVBoxLayout(this);
        lines->setContentsMargins(0, 0, 0, 0);
        // The row's least width is that of its narrow arrangement, not of the line it may show.
        lines->setSizeConstraint(QLayout::SetNoConstraint);
        lines->addLayout(m_top);
        lines->addLayout(m_bottom);
        for (QWidget* button : buttons) {
            m_top->addWidget(button);
        }
        m_top->addStretch(1);
        m_bottom->addStretch(1);
        place(true);
    }

    QSize minimumSizeHint() const override
    {
        return QSize(std::max(buttonsWidth(), m_link->sizeHint().width()),
                     QWidget::minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const bool oneLine = width() >= buttonsWidth() + m_top->spacing() + m_link->sizeHint().width();
        if (oneLine != m_oneLine) {
            place(oneLine);
        }
    }

private:
    int buttonsWidth() const
    {
        int width = 0;
        for (const QWidget* button : m_buttons) {
            width += button->sizeHint().width();
        }
        return width + m_top->spacing() * int(m_buttons.size() - 1);
    }

    void place(bool oneLine)
    {
        m_oneLine = oneLine;
        m_top->removeWidget(m_link);
        m_bottom->removeWidget(m_link);
        if (oneLine) {
            m_top->addWidget(m_link);
        } else {
            m_bottom->insertWidget(0, m_link);
        }
        // At once, not on the next turn of the event loop: the buttons take their room back in this resize.
        layout()->activate();
        updateGeometry();
    }

    QHBoxLayout* m_top;
    QHBoxLayout* m_bottom;
    QList<QWidget*> m_buttons;
    QWidget* m_link;
    bool m_oneLine = false;
};

void showFlag(SymbolLabel* label, bool found)
{
    if (found) {
        //: Zizive runtime or model state
        label->setContent(QStringLiteral("checkmark.circle"), LocalZiziveSection::tr("Detected"),
                          KMTheme::systemGreen);
    } else {
        //: Zizive runtime or model state
        label->setContent(QStringLiteral("circle.dashed"), LocalZiziveSection::tr("Not set up"),
                          KMTheme::textMuted);
    }
}
} // namespace

LocalZiziveSection::LocalZiziveSection(QWidget* parent)
    : SettingsFormSection(LinuxWording::ziziveSectionHeader(), LinuxWording::ziziveSectionFooter(), parent)
    , m_status(LocalZiziveRuntime::runtimeStatus())
    , m_runtime(new SymbolLabel(QString(), QString(), KMTheme::textMuted, SettingsFormPage::bodyFont()))
    , m_model(new SymbolLabel(QString(), QString(), KMTheme::textMuted, SettingsFormPage::bodyFont()))
    , m_runtimePath(new PathField(QStringLiteral("ziziveRuntimePath")))
    , m_modelPath(new PathField(QStringLiteral("ziziveModelPath")))
{
    m_runtime->setObjectName(QStringLiteral("ziziveRuntimeStatus"));
    m_model->setObjectName(QStringLiteral("ziziveModelStatus"));
    //: Zizive section row label
    addLabeledRow(tr("Runtime"), m_runtime);
    //: Zizive section row label
    addLabeledRow(tr("Model"), m_model);
    //: Zizive section row label
    addLabeledRow(tr("Runtime path"), m_runtimePath);
    //: Zizive section row label
    addLabeledRow(tr("Model path"), m_modelPath);

    //: Button that looks for the Zizive runtime again
    auto* recheck = new QPushButton(tr("Re-check"));
    recheck->setObjectName(QStringLiteral("ziziveRecheckButton"));
    connect(recheck, &QPushButton::clicked, this, &LocalZiziveSection::recheck);
    //: Button that copies the Zizive setup command
    auto* copy = new QPushButton(tr("Copy setup command"));
    copy->setObjectName(QStringLiteral("ziziveCopySetupButton"));
    connect(copy, &QPushButton::clicked, this, &LocalZiziveSection::copySetupCommand);
    //: Link that opens the Zizive set-up guide
    auto* guide =
        new LinkButton(tr("How to set up Zizive"),
                       QUrl::fromLocalFile(setupGuidePath(QCoreApplication::applicationDirPath())), 13);
    guide->setObjectName(QStringLiteral("ziziveSetupGuideLink"));
    addRow(new ControlRow({recheck, copy}, guide));
    showStatus();
}

QString LocalZiziveSection::setupScriptPath(const QString& programFolder)
{
    return QDir::cleanPath(programFolder +
                           QStringLiteral("/" LUMO_SCRIPT_FOLDER_FROM_PROGRAM "/setup-zizive.sh"));
}

QString LocalZiziveSection::setupGuidePath(const QString& programFolder)
{
    return QDir::cleanPath(programFolder +
                           QStringLiteral("/" LUMO_DOC_FOLDER_FROM_PROGRAM "/zizive-setup.html"));
}

QString LocalZiziveSection::setupCommand()
{
    const QString path = setupScriptPath(QCoreApplication::applicationDirPath());
    // Quoted for the shell only when it needs it (a space or a quote in the install folder).
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    const QString argument = plain.match(path).hasMatch()
                                 ? path
                                 : QLatin1Char('\'') +
                                       QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                                       QLatin1Char('\'');
    return QStringLiteral("bash ") + argument;
}

QString LocalZiziveSection::expectedPythonPath(const QUrl& hfHome)
{
    return QDir::cleanPath(hfHome.toLocalFile() + QStringLiteral("/../../zizive-venv/bin/python"));
}

void LocalZiziveSection::recheck()
{
    m_status = LocalZiziveRuntime::runtimeStatus();
    showStatus();
    Q_EMIT rechecked();
}

void LocalZiziveSection::showEvent(QShowEvent* event)
{
    SettingsFormSection::showEvent(event);
    if (!event->spontaneous()) {
        recheck();
    }
}

void LocalZiziveSection::copySetupCommand()
{
    auto* text = new QMimeData;
    text->setText(setupCommand());
    QGuiApplication::clipboard()->setMimeData(text);
}

void LocalZiziveSection::showStatus()
{
    showFlag(m_runtime, m_status.hasPythonRuntime);
    showFlag(m_model, m_status.hasModelSnapshot);
    static_cast<PathField*>(m_runtimePath)
        ->setPath(m_status.pythonURL ? m_status.pythonURL->toLocalFile()
                                     : expectedPythonPath(m_status.hfHomeURL));
    static_cast<PathField*>(m_modelPath)->setPath(m_status.hfHomeURL.toLocalFile());
}
