#pragma once

#include "Platform/PasteChord.h"
#include "Platform/SyntheticPaste.h"

#include "Foundation/Completion.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QSet>

#include <memory>

class QWindow;
class X11Connection;

// The paste chord through XTest on a private connection to the X display, as if typed on a keyboard. The
// letter key of a chord is whichever key carries its keysym in any group of the current keymap, so the chord
// works under a Cyrillic or Greek layout too (toolkits match Ctrl+<letter> against the Latin group).
//
// Whether the target has taken the text is seen in this application's own X event stream (a native event
// filter on Qt's connection): a request for the data of the clipboard or the primary selection from the X
// client that owns the window with the keyboard focus. A clipboard manager fetching the same data does not
// count. When the target is one of this process's own windows, Qt pastes without asking the X server; there
// the chord's own key release arriving back is the sign that the paste has been handled.
//
// Qt claims a selection with the last X time its connection has seen. Catching up changes a property of a
// window of Qt's own and waits until Qt has handled the notice of it: the notice carries the server's time
// now, and comes after every selection change announced before it.
class X11SyntheticPaste final : public SyntheticPaste, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11SyntheticPaste(QObject* parent = nullptr);
    ~X11SyntheticPaste() override;

    QCoro::Task<void> catchUp() override;
    PasteTarget focusedTarget() override;
    bool postPasteChord(const PasteTarget& target) override;
    void keepKeysHeld(const QSet<quint16>& evdevCodes) override;

private:
    enum class Awaiting { nothing, clipboardRequest, ownKeyRelease };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    X11Connection* display();
    // Sets up what the chord about to be sent waits for.
    void watchTarget(X11Connection& x, const PasteTarget& target, quint8 letterKey);
    void reportTaken();
    [[nodiscard]] static QCoro::Task<bool> waitForServerTime(Completion<bool> notice);

    std::unique_ptr<X11Connection> m_display;
    Awaiting m_awaiting = Awaiting::nothing;
    quint32 m_targetClient = 0;
    quint32 m_clientMask = 0;
    quint32 m_clipboardAtom = 0;
    quint32 m_targetsAtom = 0;
    quint32 m_timestampAtom = 0;
    quint8 m_letterKey = 0;
    // X key codes the chord never releases.
    QSet<quint8> m_keptKeys;

    // The window whose property changes bring Qt the server's time, and the notices still to come, in the
    // order of the changes.
    std::unique_ptr<QWindow> m_timeWindow;
    quint32 m_timeAtom = 0;
    QList<Completion<bool>> m_timeNotices;
};
