#pragma once

#include "Platform/PopupDismissWatcher.h"

#include <QMetaObject>

class QWindow;

// The popup's watch on a Wayland desktop, where no program sees the pointer or the keys beyond its own
// windows. The compositor gives the keyboard to the popup when it maps it, as to any new window, and takes
// it away at a click anywhere else: the popup counts as clicked away from once this application's windows
// have lost the keyboard after one of them had it (the moment a Wayland popup's own grab would end), and Esc
// reaches the popup as any key does. A move of the keyboard from one of our windows to another is no click
// elsewhere: the compositor's leave and enter come apart, so the loss is judged once the events at hand have
// been handled.
class WaylandPopupDismissWatcher final : public PopupDismissWatcher {
    Q_OBJECT
public:
    using PopupDismissWatcher::PopupDismissWatcher;
    ~WaylandPopupDismissWatcher() override;

    bool start() override;
    void stop() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusMoved(QWindow* window);
    void judgeFocusLoss();

    QMetaObject::Connection m_focus;
    bool m_watching = false;
    bool m_hadFocus = false;
};
