#pragma once

#include "DictationHistory/DictationHistoryItem.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class ActiveWindowWatcher;
class Application;

// A reinsert asked for in the dashboard. The dashboard is the active window when its button is clicked, and
// a paste now would land in the dashboard itself; the text belongs in the application the user dictates
// into. So the paste waits until the user goes back there: it runs once, as soon as the keyboard focus has
// left Lumo's windows for another application. Clicked while Lumo does not hold the focus (a window manager
// that does not focus on click), it pastes at once.
//
// The user often goes back by closing the dashboard, which deletes it: so the waiting paste belongs to what
// opens the windows, not to a window, and a reinsert clicked in a window that is then closed still lands.
//
// A reinsert asked for in the tray popup where the desktop gave the popup the keyboard (Wayland) knows the
// window the user was in: the popup has closed, and the paste waits until the desktop says that window has
// the keyboard again (requestInto).
//
// A reinsert that waits is meant for the application the user goes back to next, not for whatever gets the
// focus much later: it expires after `expiry`, and when the user does anything else first (a click or a key
// in one of Lumo's windows, another reinsert, a dictation). An expired reinsert pastes nothing and says so
// in the status and the log.
class ReinsertOnReturn : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultExpiry{30000};

    explicit ReinsertOnReturn(Application& app, std::chrono::milliseconds expiry = defaultExpiry,
                              QObject* parent = nullptr);

    void request(const DictationHistoryItem& item);
    // Pastes once `holder` says `window` has the keyboard.
    void requestInto(const DictationHistoryItem& item, ActiveWindowWatcher& holder, quint32 window);
    // The item whose paste waits for the user's return, if any.
    const std::optional<DictationHistoryItem>& waiting() const { return m_waiting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pasteIfReturned();
    // Ends the wait with nothing pasted, and says so.
    void expire(const QString& status, const QString& logLine);
    void stopWaiting();

    void startWaiting(const DictationHistoryItem& item);

    Application& m_app;
    std::optional<DictationHistoryItem> m_waiting;
    // The window the paste waits for, and who tells when it has the keyboard; none: any other application's.
    QPointer<ActiveWindowWatcher> m_holder;
    quint32 m_window = 0;
    QTimer m_expiry;
};
