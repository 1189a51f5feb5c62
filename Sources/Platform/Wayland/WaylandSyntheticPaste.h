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
// The target has taken the clipboard once a program asks the clipboard (or the primary selection) this
// process owns for its data after the chord: the protocol does not say who asks, so a clipboard manager's
// late fetch counts too.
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
    void handleDataRequested();

    QList<ChordKeyboard*> m_keyboards;
    DesktopApplications& m_applications;
    bool m_awaiting = false;
};
