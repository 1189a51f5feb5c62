#include "Dashboard/DashboardView.h"

#include "Core/Application.h"
#include "Dashboard/DashboardHeader.h"
#include "Dashboard/ModeChip.h"
#include "Dashboard/ModePicker.h"
#include "Dashboard/PermissionWarnings.h"
#include "Dashboard/Scratchpad.h"
#include "Dashboard/StatisticsRow.h"
#include "Dashboard/UpdateBanner.h"
#include "Theme/KMTheme.h"
#include "Theme/KeyboardNavigation.h"
#include "Updates/LumoUpdateModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int dashboardViewPadding = 24;
constexpr int dashboardViewSectionSpacing = 20;

// Behind the column: the window's background, edge to edge.
class Canvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), KMTheme::background.resolved(this));
    }
};

// The column asks for its full width; centred in a wider window it keeps it, a narrower one it fills, and one
// narrower than its least width scrolls sideways to the rest.
class Column : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override
    {
        return QSize(DashboardView::columnWidth, QWidget::sizeHint().height());
    }
};
} // namespace

DashboardView::DashboardView(Application& app, LumoUpdateModel& updates,
                             std::function<void(LumoSettingsSection)> openSettings, QWidget* parent)
    : DashboardView(app, updates, std::move(openSettings), Options{}, parent)
{
}

DashboardView::DashboardView(Application& app, LumoUpdateModel& updates,
                             std::function<void(LumoSettingsSection)> openSettings, Options options,
                             QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_updates(updates)
    , m_scroll(new QScrollArea(this))
    , m_column(new Column)
    , m_sections(new QVBoxLayout(m_column))
{
    if (!options.accessibilityCheck) {
        options.accessibilityCheck = [&app] { return app.checkKeyboardAccess(); };
    }
    setMinimumSize(640, 480);
    m_column->setMaximumWidth(columnWidth);
    m_column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_header = new DashboardHeader(app, m_column);
    m_banner = new UpdateBanner(updates, m_column);
    m_warnings = new PermissionWarnings(app, std::move(options.accessibilityCheck), openSettings,
                                        std::move(options.openDiagnostics), m_column);
    m_modes = new ModePicker(app, std::move(openSettings), m_column);
    m_statistics = new StatisticsRow(app.state(), m_column);
    m_scratchpad = new Scratchpad(app, m_column);

    m_sections->setContentsMargins(dashboardViewPadding, dashboardViewPadding, dashboardViewPadding,
                                   dashboardViewPadding);
    m_sections->setSpacing(dashboardViewSectionSpacing);
    for (QWidget* section : {static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_banner),
                             static_cast<QWidget*>(m_warnings), static_cast<QWidget*>(m_modes),
                             static_cast<QWidget*>(m_statistics), static_cast<QWidget*>(m_scratchpad)}) {
        m_sections->addWidget(section);
    }
    // The history goes here, before the stretch that keeps a short column at the top of the window.
    m_sections->addStretch(1);

    auto* canvas = new Canvas;
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(m_column, 0, Qt::AlignHCenter);
    m_scroll->setWidget(canvas);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scratchpad is the first thing in the window that takes the keyboard, not the scroll area.
    m_scroll->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // Whatever takes the keyboard comes into view; a click has put it there already.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_column->isAncestorOf(now) && now->focusPolicy() != Qt::NoFocus &&
            QApplication::mouseButtons() == Qt::NoButton) {
            m_scroll->ensureWidgetVisible(now, dashboardViewPadding, dashboardViewPadding);
        }
    });
}

// The focus leaves the column as it goes with the view: the view no longer listens by then.
DashboardView::~DashboardView()
{
    disconnect(qApp, nullptr, this, nullptr);
}

bool DashboardView::focusNextPrevChild(bool next)
{
    QList<QWidget*> order;
    const auto add = [&order](QWidget* widget) {
        if (KeyboardNavigation::reachable(widget)) {
            order.append(widget);
        }
    };
    add(m_header->menuButton());
    order += KeyboardNavigation::readingOrder(m_banner);
    order += KeyboardNavigation::readingOrder(m_warnings);
    add(m_modes->keyboardStop());
    add(m_scratchpad->editor());
    add(m_scratchpad->clearButton());
    if (m_history) {
        order += KeyboardNavigation::readingOrder(m_history);
    }
    return KeyboardNavigation::moveFocus(order, next) != nullptr;
}

void DashboardView::addHistorySection(QWidget* section)
{
    m_history = section;
    m_sections->insertWidget(m_sections->count() - 1, section);
}

// The first show is a showing whatever caused it (a start straight into the dashboard is mapped by the window
// system); after that, the window coming back from the task bar is not.
void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() || !m_appeared) {
        m_appeared = true;
        onAppear();
    }
}

void DashboardView::onAppear()
{
    // The text field is the dashboard's main control: a dictation pastes into it.
    m_scratchpad->focusEditor();
    m_warnings->checkAccessibility();
    m_updates.updater().checkForUpdateInformation();
    m_modes->refresh();
    m_statistics->refresh();
}
