#include "Diagnostics/DiagnosticsWindow.h"

#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Diagnostics/DiagnosticsLogView.h"
#include "Theme/ElidedLabel.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/KeyboardNavigation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int placeholderPage = 0;
constexpr int logPage = 1;

// A symbol drawn in a colour of the theme, resolved whenever the widget paints.
class SymbolView : public QWidget {
public:
    SymbolView(QString symbol, qreal size, KMAdaptiveColor color, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
        , m_color(color)
    {
        setFixedSize(qRound(size), qRound(size));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KMSymbols::paint(painter, m_symbol, QRectF(rect()), m_color.resolved(this));
    }

private:
    QString m_symbol;
    KMAdaptiveColor m_color;
};

QLabel* themedLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}
} // namespace

DiagnosticsWindow::DiagnosticsWindow(const AppState& state, DiagnosticsLog& log, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_diagnostics(log)
    , m_log(new DiagnosticsLogView(this))
    , m_path(new ElidedLabel(log.filePath(), Qt::ElideMiddle, this))
    , m_pages(new QStackedWidget(this))
{
    //: Diagnostics window title
    setWindowTitle(tr("Diagnostics"));
    // A window to a screen reader, named by its title, not an unnamed part of one.
    KMAccessibility::setRole(this, QAccessible::Window);
    KeyboardNavigation::closeOnEscape(this);
    setMinimumSize(560, 380);
    resize(640, 420);
    setAutoFillBackground(true);
    m_path->setFont(KMTheme::monospacedDigitFont(10, QFont::Normal));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pages->insertWidget(placeholderPage, makePlaceholder());
    m_pages->insertWidget(logPage, m_log);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    layout->addWidget(makeHeader());
    layout->addWidget(m_path);
    layout->addWidget(m_pages, 1);

    applyColors();
    showEntries();
    connect(&m_state, &AppState::debugLogEntriesChanged, this, &DiagnosticsWindow::showEntries);
}

QWidget* DiagnosticsWindow::makeHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SymbolView(QStringLiteral("stethoscope"), 16, KMTheme::textPrimary, header));
    //: Diagnostics window title label
    layout->addWidget(themedLabel(tr("Diagnostics"), KMTheme::font(15, QFont::DemiBold), header));
    layout->addStretch(1);
    //: Copy debug log button
    m_copy = new QPushButton(tr("Copy"), header);
    //: Clear debug log button
    m_clear = new QPushButton(tr("Clear"), header);
    connect(m_copy, &QPushButton::clicked, &m_diagnostics, &DiagnosticsLog::copyDebugLog);
    connect(m_clear, &QPushButton::clicked, &m_diagnostics, &DiagnosticsLog::clearDebugLog);
    layout->addWidget(m_copy);
    layout->addWidget(m_clear);
    return header;
}

QWidget* DiagnosticsWindow::makePlaceholder()
{
    auto* placeholder = new QWidget(this);
    auto* layout = new QVBoxLayout(placeholder);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(new SymbolView(QStringLiteral("text.alignleft"), 36, KMTheme::textMuted, placeholder),
                      0, Qt::AlignHCenter);
    //: Empty diagnostics log
    auto* title = themedLabel(tr("No events yet"), KMTheme::systemFont(15, QFont::DemiBold), placeholder);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return placeholder;
}

bool DiagnosticsWindow::showsPlaceholder() const
{
    return m_pages->currentIndex() == placeholderPage;
}

void DiagnosticsWindow::showEntries()
{
    const QList<AppDebugLogEntry>& entries = m_state.debugLogEntries();
    m_log->showEntries(entries);
    m_pages->setCurrentIndex(entries.isEmpty() ? placeholderPage : logPage);
}

void DiagnosticsWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    QWidget::changeEvent(event);
}

void DiagnosticsWindow::applyColors()
{
    // The path's own colour follows the appearance this window is drawn in (the log tints its own rows).
    QPalette muted = m_path->palette();
    muted.setColor(QPalette::WindowText, KMTheme::textMuted.resolved(this));
    m_path->setPalette(muted);
    const QIcon copyIcon = KMSymbols::icon(QStringLiteral("doc.on.doc"), KMTheme::textPrimary.resolved(this));
    const QIcon clearIcon = KMSymbols::icon(QStringLiteral("trash"), KMTheme::textPrimary.resolved(this));
    m_copy->setIcon(copyIcon);
    m_clear->setIcon(clearIcon);
}

void DiagnosticsWindow::keyPressEvent(QKeyEvent* event)
{
    if (KeyboardNavigation::pressFocusedButton(this, event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
