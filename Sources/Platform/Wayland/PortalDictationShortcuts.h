#pragma once

#include "Platform/DesktopShortcuts.h"
#include "Platform/Wayland/PortalGlobalShortcuts.h"
#include "Platform/Wayland/SwayBindingEvents.h"
#include "Platform/Wayland/WaylandCompositor.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>

// The dictation key of a Wayland session. Where the desktop portal offers global shortcuts, the desktop
// binds "dictate" and "cancel" for Lumo and reports their presses; elsewhere the user's own key bindings do:
// on sway they hand the key over through its IPC socket (SwayBindingEvents), on Hyprland they run
// `lumo --dictation ...`, which reaches the running Lumo without passing through here, both with press and
// release; where the custom shortcuts fire on the press only (older GNOME, KDE without the portal) such a
// shortcut toggles.
//
// Neither the lines nor the shortcut can be asked of the compositor everywhere, so they count once they have
// been seen at work: sway's once sway reported a binding of the dictation key, or its configuration holds
// them (a `lumo --dictation` command that came does not count there); a custom shortcut once its command
// came. Hyprland's bindings run the command without passing here and are taken on trust.
class PortalDictationShortcuts final : public DesktopShortcuts {
    Q_OBJECT
public:
    // `sway`: the connection to sway's IPC socket, whose binding events carry the key there; null elsewhere.
    explicit PortalDictationShortcuts(WaylandCompositor compositor,
                                      std::shared_ptr<SwayIpcConnection> sway = nullptr,
                                      QObject* parent = nullptr);
    // Ends the portal's session without a word: a key still down is not released into an owner that is
    // going away too.
    ~PortalDictationShortcuts() override;

    void start() override;
    KeyboardAccess access() const override;
    void noteBindingUsed() override;

private:
    enum class State { asking, compositorBindings, customShortcut, bound, refused };

    [[nodiscard]] static QCoro::Task<void> bindIn(QPointer<PortalDictationShortcuts> self);
    // The user's key (or custom shortcut) has been seen at work.
    void noteKeyWorks();
    void setState(State state, const QString& problem = {});
    KeyboardAccess compositorBindingsAccess() const;

    WaylandCompositor m_compositor;
    PortalGlobalShortcuts m_portal;
    std::unique_ptr<SwayBindingEvents> m_swayBindings;
    State m_state = State::asking;
    QString m_problem;
    bool m_bindingUsed = false;
};
