#pragma once

#include "Platform/DesktopShortcuts.h"
#include "Platform/Wayland/PortalGlobalShortcuts.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

// The dictation key of a Wayland session. Where the desktop portal offers global shortcuts, the desktop
// binds "dictate" and "cancel" for Lumo and reports their presses; elsewhere (sway and the other wlroots
// compositors) the user's own compositor bindings run `lumo --dictation press|release|cancel`, which reach
// the running Lumo without passing through here.
class PortalDictationShortcuts final : public DesktopShortcuts {
    Q_OBJECT
public:
    explicit PortalDictationShortcuts(QObject* parent = nullptr);
    // Ends the portal's session without a word: a key still down is not released into an owner that is
    // going away too.
    ~PortalDictationShortcuts() override;

    void start() override;
    KeyboardAccess access() const override;

private:
    enum class State { asking, compositorBindings, bound, refused };

    [[nodiscard]] static QCoro::Task<void> bindIn(QPointer<PortalDictationShortcuts> self);
    void setState(State state, const QString& problem = {});

    PortalGlobalShortcuts m_portal;
    State m_state = State::asking;
    QString m_problem;
};
