#pragma once

#include "Platform/PasteChord.h"
#include "Platform/SyntheticPaste.h"

#include <QAbstractNativeEventFilter>

#include <memory>

class X11Connection;

// The paste chord through XTest on a private connection to the X display, as if typed on a keyboard. The
// V key is whichever key carries the keysym v in any group of the current keymap, so the chord works under
// a Cyrillic or Greek layout too (toolkits match Ctrl+<letter> against the Latin group).
//
// Whether the target has taken the clipboard is seen in this application's own X event stream (a native
// event filter on Qt's connection): a request for the clipboard's data from the X client that owns the
// window with the keyboard focus. A clipboard manager fetching the same data does not count. When the
// target is one of this process's own windows, Qt pastes without asking the X server; there the chord's
// own key release arriving back is the sign that the paste has been handled.
class X11SyntheticPaste final : public SyntheticPaste, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11SyntheticPaste(QObject* parent = nullptr);
    ~X11SyntheticPaste() override;

    bool postPasteChord() override;

private:
    enum class Awaiting { nothing, clipboardRequest, ownKeyRelease };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    X11Connection* display();
    // Sets up what the chord about to be sent waits for, and answers the chord its target pastes with.
    PasteChord watchTarget(X11Connection& x, quint8 vKey);
    void reportTaken();

    std::unique_ptr<X11Connection> m_display;
    Awaiting m_awaiting = Awaiting::nothing;
    quint32 m_targetClient = 0;
    quint32 m_clientMask = 0;
    quint32 m_clipboardAtom = 0;
    quint32 m_targetsAtom = 0;
    quint32 m_timestampAtom = 0;
    quint8 m_vKey = 0;
};
