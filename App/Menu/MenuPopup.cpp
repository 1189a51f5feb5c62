#include "Menu/MenuPopup.h"

#include "Core/Application.h"
#include "Menu/MenuBarContent.h"
#include "Menu/MenuPopupPlacement.h"
#include "Theme/KMTheme.h"

#include "Platform/ActiveWindowWatcher.h"
#include "Platform/PopupDismissWatcher.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QWindow>

MenuPopup::MenuPopup(Application& app, WindowRouter& router, UpdateChecker& updater,
                     ActiveWindowWatcher* activeWindows, PopupDismissWatcher* dismissWatcher, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                          Qt::NoDropShadowWindowHint)
    , m_content(new MenuBarContent(app, router, updater, this))
    , m_activeWindows(activeWindows)
    , m_dismissWatcher(dismissWatcher)
{
    setObjectName(QStringLiteral("MenuPopup"));
    //: Name of the window the tray icon opens (read by assistive technology)
    setWindowTitle(tr("Lumo menu"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
    // Tooltips normally wait for their window to be active, which this one never is.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_content);

    connect(m_content, &MenuBarContent::windowOpened, this, &QWidget::hide);
    // The popup never takes the focus, so the text lands where the user's cursor already is.
    connect(m_content, &MenuBarContent::reinsertRequested, this,
            [&app](const DictationHistoryItem& item) { app.reinsertTranscript(item); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window != windowHandle()) {
            hide();
        }
    });
    if (m_activeWindows) {
        connect(m_activeWindows, &ActiveWindowWatcher::activeWindowChanged, this,
                &MenuPopup::onActiveWindowChanged);
    }
    if (m_dismissWatcher) {
        connect(m_dismissWatcher, &PopupDismissWatcher::clickedElsewhere, this,
                &MenuPopup::onClickedElsewhere);
        connect(m_dismissWatcher, &PopupDismissWatcher::escapePressed, this, &QWidget::hide);
    }
}

void MenuPopup::toggle(const QRect& icon, QPoint click)
{
    if (isVisible()) {
        hide();
        return;
    }
    // The same click that has just closed it: a second click comes no sooner than a double click would.
    const bool sameClick =
        m_closedByClick.isValid() &&
        m_closedByClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_closedByClick.invalidate();
    if (!sameClick) {
        popUp(icon, click);
    }
}

void MenuPopup::popUp(const QRect& icon, QPoint click)
{
    m_icon = icon;
    m_click = click;
    m_activeAtOpen = m_activeWindows ? m_activeWindows->activeWindow() : 0;
    m_content->refreshModes();
    fitAndPlace();
    show();
    raise();
    m_closedByClick.invalidate();
    if (m_dismissWatcher) {
        m_dismissWatcher->start();
    }
}

void MenuPopup::hideEvent(QHideEvent* event)
{
    if (m_dismissWatcher) {
        m_dismissWatcher->stop();
    }
    QWidget::hideEvent(event);
}

void MenuPopup::onClickedElsewhere()
{
    if (isVisible()) {
        hide();
        m_closedByClick.start();
    }
}

bool MenuPopup::event(QEvent* event)
{
    // The content grows and shrinks as sections come and go: keep the popup fitted and in place.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        const bool handled = QWidget::event(event);
        fitAndPlace();
        return handled;
    }
    return QWidget::event(event);
}

void MenuPopup::fitAndPlace()
{
    const int width = MenuBarContent::contentWidth() + 2;
    const QSize size(width, layout()->totalHeightForWidth(width));
    const QRect anchor = m_icon.isValid() ? m_icon : QRect(m_click, QSize(1, 1));
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    setFixedSize(size);
    move(MenuPopupPlacement::topLeft(size, m_icon, m_click, available));
}

void MenuPopup::onActiveWindowChanged()
{
    if (isVisible() && m_activeWindows->activeWindow() != m_activeAtOpen) {
        hide();
    }
}

void MenuPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KMTheme::background.resolved(this));
    painter.setPen(QPen(KMTheme::border.resolved(this), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
