#include "Menu/MenuBarContent.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Core/ModeChoices.h"
#include "DisplayTexts.h"
#include "Menu/MenuHistoryRow.h"
#include "Menu/ModeButton.h"
#include "Theme/BorderlessButton.h"
#include "Theme/ElidedLabel.h"
#include "Theme/EmberGlow.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"
#include "Theme/ProminentButton.h"
#include "Updates/CheckForUpdatesButton.h"
#include "Windows/WindowRouter.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int menuBarContentPadding = 14;
constexpr int sectionSpacing = 12;
constexpr qsizetype recentCount = 3;

// The status dot: a filled circle in the state colour.
class StatusDot : public QWidget {
public:
    static constexpr int diameter = 8;

    explicit StatusDot(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(diameter, diameter);
    }

    QColor color() const { return m_color; }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

// The latest transcript's block: a tinted, rounded backdrop behind its content.
class TintedBlock : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = KMTheme::surfaceHover.resolved(this);
        fill.setAlphaF(fill.alphaF() * 0.6f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, fill);
    }
};

LineClampLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new LineClampLabel(KMTheme::systemFont(10, QFont::DemiBold), 1, parent);
    label->setText(text.toUpper());
    label->setColor(KMTheme::textMuted);
    return label;
}

QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void copyToClipboard(const QString& text)
{
    // Replaces everything the clipboard held with the one plain text; nothing is restored later.
    QApplication::clipboard()->setText(text);
}
} // namespace

MenuBarContent::MenuBarContent(Application& app, WindowRouter& router, UpdateChecker& updater,
                               QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_router(router)
    , m_updater(updater)
    , m_modes(new ModeChoices(
          app, [this](LumoSettingsSection section) { openSettings(section); }, this))
{
    setFixedWidth(contentWidth());
    m_toggle = new ProminentButton(this);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { m_app.toggleDictation(); });
    m_lastError = new LineClampLabel(KMTheme::monospacedDigitFont(10, QFont::Normal), 3, this);
    m_lastError->setColor(KMTheme::stateError);
    m_keptRecordingRow = new QWidget(this);
    auto* kept = row(6);
    m_keptRecordingRow->setLayout(kept);
    // One line, shortened in the middle: the file's name stays in view.
    m_keptRecording = new ElidedLabel(QString(), Qt::ElideMiddle, m_keptRecordingRow);
    m_keptRecording->setFont(KMTheme::systemFont(10, QFont::Normal));
    //: Menu button that opens the folder of the recording a failed dictation kept
    m_showRecording = new BorderlessButton(tr("Show in Folder"), std::nullopt, 10, m_keptRecordingRow);
    connect(m_showRecording, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QString>& recording = m_app.state().lastErrorRecording()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*recording).path()));
            Q_EMIT windowOpened();
        }
    });
    kept->addWidget(m_keptRecording, 1, Qt::AlignVCenter);
    kept->addWidget(m_showRecording, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(menuBarContentPadding, menuBarContentPadding, menuBarContentPadding,
                               menuBarContentPadding);
    column->setSpacing(sectionSpacing);
    column->addWidget(makeHeader());
    column->addWidget(makeModeRow());
    column->addWidget(m_toggle);
    column->addWidget(makeLatest());
    column->addWidget(makeRecent());
    column->addWidget(m_lastError);
    column->addWidget(m_keptRecordingRow);
    column->addWidget(makeFooter());

    const AppState& state = m_app.state();
    connect(&state, &AppState::isRecordingChanged, this, &MenuBarContent::showDictationState);
    connect(&state, &AppState::isTranscribingChanged, this, &MenuBarContent::showDictationState);
    connect(&state, &AppState::statusMessageChanged, this,
            [this] { m_status->setText(m_app.state().statusMessage()); });
    connect(m_modes, &ModeChoices::changed, this, &MenuBarContent::showModes);
    connect(&state, &AppState::settingsChanged, this, &MenuBarContent::showActiveMode);
    connect(&state, &AppState::activeModeOverrideChanged, this, &MenuBarContent::showActiveMode);
    connect(&state, &AppState::activeAppRuleModeChanged, this, &MenuBarContent::showActiveMode);
    connect(&state, &AppState::settingsChanged, this, &MenuBarContent::showLatest);
    connect(&state, &AppState::lastTranscriptChanged, this, &MenuBarContent::showLatest);
    connect(&state, &AppState::historyItemsChanged, this, &MenuBarContent::showRecent);
    connect(&state, &AppState::lastErrorChanged, this, &MenuBarContent::showLastError);

    m_status->setText(state.statusMessage());
    showDictationState();
    showModes();
    showActiveMode();
    showLatest();
    showRecent();
    showLastError();
}

MenuBarContent::~MenuBarContent() = default;

QWidget* MenuBarContent::makeHeader()
{
    auto* header = new QWidget(this);
    auto* layout = row(8);
    header->setLayout(layout);
    m_dot = new StatusDot(header);
    auto* title = new LineClampLabel(KMTheme::font(14, QFont::DemiBold), 1, header);
    title->setText(QStringLiteral("Lumo"));
    title->setColor(KMTheme::textPrimary);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_status = new LineClampLabel(KMTheme::systemFont(11, QFont::Normal), 1, header);
    m_status->setColor(KMTheme::textMuted);
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addWidget(m_status, 1, Qt::AlignVCenter);
    return header;
}

QWidget* MenuBarContent::makeModeRow()
{
    auto* modes = new QWidget(this);
    auto* layout = row(5);
    modes->setLayout(layout);
    m_modeButtons = row(5);
    m_activeMode = new LineClampLabel(KMTheme::systemFont(11, QFont::Medium), 1, modes);
    m_activeMode->setColor(KMTheme::tealLight);
    layout->addLayout(m_modeButtons);
    layout->addStretch(1);
    layout->addWidget(m_activeMode, 0, Qt::AlignVCenter);
    return modes;
}

QWidget* MenuBarContent::makeLatest()
{
    m_latest = new TintedBlock(this);
    auto* layout = new QVBoxLayout(m_latest);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(5);
    auto* header = row(0);
    //: Menu bar latest transcript label
    header->addWidget(caption(tr("Latest"), m_latest), 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_latestCopy = new BorderlessButton(QString(), QStringLiteral("doc.on.doc"), 10, m_latest);
    //: Copy tooltip
    m_latestCopy->setToolTip(tr("Copy"));
    m_latestCopy->setAccessibleName(m_latestCopy->toolTip());
    connect(m_latestCopy, &QAbstractButton::clicked, this,
            [this] { copyToClipboard(m_app.state().lastTranscript()); });
    header->addWidget(m_latestCopy, 0, Qt::AlignVCenter);
    layout->addLayout(header);
    m_latestText = new LineClampLabel(KMTheme::systemFont(12, QFont::Normal), 4, m_latest);
    m_latestText->setColor(KMTheme::textPrimary);
    layout->addWidget(m_latestText);
    return m_latest;
}

QWidget* MenuBarContent::makeRecent()
{
    m_recent = new QWidget(this);
    m_recentRows = new QVBoxLayout(m_recent);
    m_recentRows->setContentsMargins(0, 0, 0, 0);
    m_recentRows->setSpacing(6);
    //: Menu bar recent history label
    m_recentRows->addWidget(caption(tr("Recent"), m_recent));
    return m_recent;
}

QWidget* MenuBarContent::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* layout = row(4);
    footer->setLayout(layout);
    layout->addStretch(1);
    const auto add = [&](BorderlessButton* button, const std::function<void()>& action) {
        if (action) {
            connect(button, &QAbstractButton::clicked, this, action);
        }
        layout->addWidget(button);
        m_footer.append(button);
    };
    const auto footerButton = [footer](const QString& text) {
        return new BorderlessButton(text, std::nullopt, 11, footer);
    };
    //: Menu bar footer button
    add(footerButton(tr("Open Lumo")), [this] {
        m_router.showMainWindow();
        Q_EMIT windowOpened();
    });
    //: Menu bar footer button
    add(footerButton(tr("Settings")), [this] { openSettings(std::nullopt); });
    //: Menu bar footer button
    add(footerButton(tr("Diagnostics")), [this] {
        m_router.showDiagnostics();
        Q_EMIT windowOpened();
    });
    add(new CheckForUpdatesButton(m_updater, 11, footer), {});
    //: Menu bar footer button
    add(footerButton(tr("Quit")), [] { QApplication::quit(); });
    condenseFooterToFit(layout->spacing());
    return footer;
}

int MenuBarContent::contentWidth()
{
    return qRound(348 * KMTheme::textScale());
}

void MenuBarContent::condenseFooterToFit(int spacing)
{
    // The footer's texts were chosen for a narrow system font; a wider one (or a longer translation) gets
    // narrower letters rather than a button cut in the middle of a word.
    const auto naturalWidth = [&] {
        int width = spacing * int(m_footer.size() - 1);
        for (const BorderlessButton* button : std::as_const(m_footer)) {
            width += button->sizeHint().width();
        }
        return width;
    };
    for (const int stretch : {int(QFont::SemiCondensed), int(QFont::Condensed)}) {
        if (naturalWidth() <= contentWidth() - 2 * menuBarContentPadding) {
            return;
        }
        for (BorderlessButton* button : std::as_const(m_footer)) {
            button->setFontStretch(stretch);
        }
    }
}

void MenuBarContent::changeEvent(QEvent* event)
{
    // The tint colours are resolved against the appearance, which has just changed.
    if (event->type() == QEvent::PaletteChange) {
        showDictationState();
    }
    QWidget::changeEvent(event);
}

void MenuBarContent::refreshModes()
{
    m_modes->refresh();
}

QColor MenuBarContent::statusTint() const
{
    const AppState& state = m_app.state();
    if (state.isRecording()) {
        return KMTheme::stateRecording.resolved(this);
    }
    if (state.isTranscribing()) {
        return KMTheme::stateForging.resolved(this);
    }
    return KMTheme::stateIdle.resolved(this);
}

bool MenuBarContent::statusGlows() const
{
    return EmberGlow::of(m_dot)->isActive();
}

QList<ModeButton*> MenuBarContent::modeButtons() const
{
    QList<ModeButton*> buttons;
    for (int index = 0; index < m_modeButtons->count(); ++index) {
        buttons.append(qobject_cast<ModeButton*>(m_modeButtons->itemAt(index)->widget()));
    }
    return buttons;
}

QList<MenuHistoryRow*> MenuBarContent::historyRows() const
{
    return m_recent->findChildren<MenuHistoryRow*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<BorderlessButton*> MenuBarContent::footerButtons() const
{
    return m_footer;
}

void MenuBarContent::showDictationState()
{
    const AppState& state = m_app.state();
    static_cast<StatusDot*>(m_dot)->setColor(statusTint());
    emberGlow(m_dot, state.isRecording());
    if (state.isRecording()) {
        //: Menu bar primary button while recording
        m_toggle->setText(tr("Stop dictation"));
        m_toggle->setSymbol(QStringLiteral("stop.fill"));
        m_toggle->setTint(KMTheme::ember);
    } else {
        //: Menu bar primary button when idle
        m_toggle->setText(tr("Start dictation"));
        m_toggle->setSymbol(QStringLiteral("mic.fill"));
        m_toggle->setTint(KMTheme::teal);
    }
    // A dictation recorded while an earlier one is still forged can be stopped here too.
    m_toggle->setEnabled(state.isRecording() || !state.isTranscribing());
}

void MenuBarContent::showModes()
{
    while (QLayoutItem* item = m_modeButtons->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ModeChoice& choice : m_modes->choices()) {
        auto* button = new ModeButton(choice, this);
        connect(button, &QAbstractButton::clicked, m_modes,
                [this, mode = choice.mode] { m_modes->choose(mode); });
        m_modeButtons->addWidget(button);
    }
}

void MenuBarContent::showActiveMode()
{
    m_activeMode->setText(DisplayTexts::displayTitle(m_app.state().activeMode()));
}

void MenuBarContent::showLatest()
{
    const AppState& state = m_app.state();
    m_latestText->setText(state.lastTranscript());
    m_latest->setVisible(state.settings().keepRecentTranscript && !state.lastTranscript().isEmpty());
}

void MenuBarContent::showRecent()
{
    const QList<DictationHistoryItem> items =
        m_app.state().historyItems().first(qMin(recentCount, m_app.state().historyItems().size()));
    const QList<MenuHistoryRow*> rows = historyRows();
    const bool unchanged = std::equal(
        rows.cbegin(), rows.cend(), items.cbegin(), items.cend(),
        [](const MenuHistoryRow* row, const DictationHistoryItem& item) { return row->item() == item; });
    if (!unchanged) {
        qDeleteAll(rows);
        for (const DictationHistoryItem& item : items) {
            const QString text = MenuHistoryRow::textOf(item);
            m_recentRows->addWidget(new MenuHistoryRow(
                item, [text] { copyToClipboard(text); }, [this, item] { Q_EMIT reinsertRequested(item); },
                m_recent));
        }
    }
    m_recent->setVisible(!items.isEmpty());
}

void MenuBarContent::showLastError()
{
    const std::optional<QString>& error = m_app.state().lastError();
    m_lastError->setText(error.value_or(QString()));
    m_lastError->setVisible(error.has_value());
    const std::optional<QString>& recording = m_app.state().lastErrorRecording();
    m_keptRecording->setFullText(recording ? DisplayTexts::keptRecording(*recording) : QString());
    m_keptRecordingRow->setVisible(error && recording);
}

void MenuBarContent::openSettings(std::optional<LumoSettingsSection> section)
{
    if (section) {
        m_router.showSettingsSection(*section);
    } else {
        m_router.showSettings();
    }
    Q_EMIT windowOpened();
}
