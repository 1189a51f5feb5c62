#pragma once

#include "Platform/SyntheticPaste.h"

#include <QList>

class ChordKeyboard;
class DesktopApplications;
class WaylandDataControl;

// The paste chord on a Wayland desktop, typed by the first of the keyboards it is given that is available
// (the compositor's virtual keyboard, then the remote-desktop portal's). Terminals get Ctrl+Shift+V: the
// focused window's application is asked of the desktop's applications.
//
// The target has taken the clipboard once a program has read the data of the clipboard (or the primary
// selection) this process owns, to its end, after the chord: the protocol does not say who reads, so a
// clipboard manager's fetch counts too. A read the reader gave up before the data came (a toolkit's own
// time limit) is not taken: that text did not land.
class WaylandSyntheticPaste final : public SyntheticPaste {
    Q_OBJECT
public:
    // `primary`: the primary selection, which the classic X terminals paste; may be null.
    WaylandSyntheticPaste(QList<ChordKeyboard*> keyboards, DesktopApplications& applications,
                          WaylandDataControl& clipboard, WaylandDataControl* primary = nullptr,
                          QObject* parent = nullptr);

    // The data-control clipboard carries no time and announces nothing: there is nothing to catch up with.
    QCoro::Task<void> catchUp() override;
    PasteTarget focusedTarget() override;
    bool postPasteChord(const PasteTarget& target) override;
    // Whether any of the keyboards can type now; when none can, the user has to paste.
    bool canPaste();

private:
    void handleDataDelivered();

    QList<ChordKeyboard*> m_keyboards;
    DesktopApplications& m_applications;
    bool m_awaiting = false;
};
