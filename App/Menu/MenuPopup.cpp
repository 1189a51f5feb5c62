#include "Menu/MenuPopup.h"

#include "Core/Application.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Menu/MenuBarContent.h"
#include "Menu/MenuHistoryRow.h"
#include "Menu/MenuPopupPlacement.h"
#include "Theme/KMTheme.h"
#include "Windows/WindowRouter.h"

#include "Platform/ActiveWindowWatcher.h"
#include "Platform/PopupDismissWatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QWindow>

MenuPopup::MenuPopup(Application& app, WindowRouter& router, UpdateChecker& updater,
                     ActiveWindowWatcher* activeWindows, PopupDismissWatcher* dismissWatcher,
                     ActiveWindowWatcher* keyboardHolder, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                          Qt::NoDropShadowWindowHint)
    , m_app(app)
    , m_router(router)
    , m_content(new MenuBarContent(app, router, updater, this))
    , m_activeWindows(activeWindows)
    , m_keyboardHolder(keyboardHolder)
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
    connect(m_content, &MenuBarContent::reinsertRequested, this, &MenuPopup::reinsert);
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

void MenuPopup::prepare()
{
    fitToContent();
    create();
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
    // Before the popup shows: once it does, a desktop that gives it the keyboard names the popup instead.
    // The click may have overtaken the desktop's word of the window the user went to just before it.
    m_keyboardAtOpen = 0;
    if (m_keyboardHolder) {
        m_keyboardHolder->catchUp();
        m_keyboardAtOpen = m_keyboardHolder->activeWindow();
    }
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

void MenuPopup::fitToContent()
{
    // A hidden widget's layout is brought up to date only when it shows: what changed while the popup was
    // closed is laid out now, inner layouts first, so that it opens at its size rather than growing after.
    // Parts that stay hidden are left alone.
    const QList<QWidget*> inside = findChildren<QWidget*>();
    for (auto widget = inside.crbegin(); widget != inside.crend(); ++widget) {
        if (QLayout* layout = (*widget)->layout(); layout && (*widget)->isVisibleTo(this)) {
            layout->activate();
        }
    }
    const int width = MenuBarContent::contentWidth() + 2;
    setFixedSize(width, layout()->totalHeightForWidth(width));
}

void MenuPopup::fitAndPlace()
{
    fitToContent();
    const QSize size = this->size();
    const QRect anchor = m_icon.isValid() ? m_icon : QRect(m_click, QSize(1, 1));
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    move(MenuPopupPlacement::topLeft(size, m_icon, m_click, available));
}

void MenuPopup::reinsert(const DictationHistoryItem& item)
{
    // Without the keyboard the popup leaves it where the user's cursor already is: the text lands there now.
    if (!windowHandle() || QGuiApplication::focusWindow() != windowHandle()) {
        m_app.reinsertTranscript(item);
        return;
    }
    if (m_keyboardAtOpen == 0) {
        // Which window the user was in is not known: a paste now would land in the popup, and one later
        // wherever the keyboard goes. The user pastes it where it belongs.
        QApplication::clipboard()->setText(MenuHistoryRow::textOf(item));
        //: Status in the tray popup when a reinsert could only copy the text
        m_app.showStatus(tr("Copied — press Ctrl+V to paste"));
        return;
    }
    hide();
    m_router.reinsert().requestInto(item, *m_keyboardHolder, m_keyboardAtOpen);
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
