#include "Platform/Wayland/PortalDictationShortcuts.h"

#include "Foundation/Detached.h"
#include "Foundation/LinuxWording.h"
#include "Platform/Wayland/PortalRequest.h"

PortalDictationShortcuts::PortalDictationShortcuts(WaylandCompositor compositor,
                                                   std::shared_ptr<SwayIpcConnection> sway, QObject* parent)
    : DesktopShortcuts(parent)
    , m_compositor(compositor)
{
    if (sway) {
        m_swayBindings = std::make_unique<SwayBindingEvents>(std::move(sway));
        SwayBindingEvents* sway = m_swayBindings.get();
        connect(sway, &SwayBindingEvents::dictationPressed, this, &DesktopShortcuts::dictationPressed);
        connect(sway, &SwayBindingEvents::dictationReleased, this, &DesktopShortcuts::dictationReleased);
        connect(sway, &SwayBindingEvents::dictationToggled, this, &DesktopShortcuts::dictationToggled);
        connect(sway, &SwayBindingEvents::cancelPressed, this, &DesktopShortcuts::cancelPressed);
        connect(sway, &SwayBindingEvents::failed, this, &DesktopShortcuts::accessChanged);
        connect(sway, &SwayBindingEvents::listening, this, &DesktopShortcuts::accessChanged);
        connect(sway, &SwayBindingEvents::configurationRead, this, &DesktopShortcuts::accessChanged);
        // The dictation key's own bindings; the cancel's says nothing of the key.
        for (auto heard : {&SwayBindingEvents::dictationPressed, &SwayBindingEvents::dictationReleased,
                           &SwayBindingEvents::dictationToggled}) {
            connect(sway, heard, this, &PortalDictationShortcuts::noteKeyWorks);
        }
    }
    connect(&m_portal, &PortalGlobalShortcuts::dictationPressed, this, &DesktopShortcuts::dictationPressed);
    connect(&m_portal, &PortalGlobalShortcuts::dictationReleased, this, &DesktopShortcuts::dictationReleased);
    connect(&m_portal, &PortalGlobalShortcuts::cancelPressed, this, &DesktopShortcuts::cancelPressed);
    connect(&m_portal, &PortalGlobalShortcuts::triggersChanged, this, &DesktopShortcuts::accessChanged);
    connect(&m_portal, &PortalGlobalShortcuts::closed, this,
            [this] { setState(State::refused, LinuxWording::desktopShortcutsClosed()); });
}

PortalDictationShortcuts::~PortalDictationShortcuts()
{
    disconnect(&m_portal, nullptr, this, nullptr);
    if (m_swayBindings) {
        disconnect(m_swayBindings.get(), nullptr, this, nullptr);
    }
}

void PortalDictationShortcuts::start()
{
    setState(State::asking);
    if (m_swayBindings) {
        m_swayBindings->listen();
    }
    startDetached(bindIn(this), QStringLiteral("global shortcuts"));
}

QCoro::Task<void> PortalDictationShortcuts::bindIn(QPointer<PortalDictationShortcuts> self)
{
    const bool offered = co_await PortalGlobalShortcuts::isOffered();
    if (!self) {
        co_return;
    }
    if (!offered) {
        if (bindsPressAndRelease(self->m_compositor)) {
            self->setState(State::compositorBindings);
        } else {
            self->setState(State::customShortcut, LinuxWording::desktopCustomShortcut());
        }
        co_return;
    }
    // The desktop's own shortcut dialog lets the user choose the keys: Lumo's key names have no portal
    // notation for a modifier held alone, so nothing is suggested.
    try {
        co_await self->m_portal.bind(QString(), QString());
    } catch (const PortalError& error) {
        if (self) {
            self->setState(State::refused, LinuxWording::desktopShortcutsRefused(error.description()));
        }
        co_return;
    }
    if (self) {
        self->setState(State::bound);
    }
}

void PortalDictationShortcuts::setState(State state, const QString& problem)
{
    m_state = state;
    m_problem = problem;
    Q_EMIT accessChanged();
}

void PortalDictationShortcuts::noteBindingUsed()
{
    // On sway the key reaches Lumo through sway's report of its binding, not as a command: a command that
    // came says nothing of the key (it may have been typed in a terminal, or come from a shortcut of another
    // kind) while the lines may still be missing from sway's configuration.
    if (!m_swayBindings) {
        noteKeyWorks();
    }
}

void PortalDictationShortcuts::noteKeyWorks()
{
    if (m_bindingUsed) {
        return;
    }
    m_bindingUsed = true;
    if (m_state == State::compositorBindings || m_state == State::customShortcut) {
        Q_EMIT accessChanged();
    }
}

KeyboardAccess PortalDictationShortcuts::access() const
{
    switch (m_state) {
    case State::asking:
        return KeyboardAccess{false, LinuxWording::desktopShortcutsPending(), false, {}};
    case State::compositorBindings:
        return compositorBindingsAccess();
    case State::bound:
        return KeyboardAccess{true,  {},
                              false, m_portal.trigger(PortalGlobalShortcuts::dictateID),
                              false, m_portal.trigger(PortalGlobalShortcuts::cancelID)};
    case State::customShortcut:
        return KeyboardAccess{m_bindingUsed, m_bindingUsed ? QString() : m_problem, false, {}, true};
    case State::refused:
        return KeyboardAccess{false, m_problem, false, {}};
    }
    return {};
}

KeyboardAccess PortalDictationShortcuts::compositorBindingsAccess() const
{
    if (!m_swayBindings) {
        return KeyboardAccess{true, {}, true, {}};
    }
    if (const QString problem = m_swayBindings->problem(); !problem.isEmpty()) {
        return KeyboardAccess{.granted = false,
                              .problem = m_swayBindings->keepsFailing()
                                             ? LinuxWording::swayConnectionKeepsFailing(problem)
                                             : LinuxWording::swayBindingsUnheard(problem),
                              .compositorBindings = true,
                              .missing = KeyboardAccess::Missing::compositorConnection};
    }
    if (m_bindingUsed) {
        return KeyboardAccess{true, {}, true, {}};
    }
    // Until sway has said what its configuration binds, nothing is claimed about the lines.
    const std::optional<bool> binds = m_swayBindings->configurationBindsDictation();
    if (!binds) {
        return KeyboardAccess{false, LinuxWording::desktopShortcutsPending(), true, {}};
    }
    if (!*binds) {
        return KeyboardAccess{.granted = false,
                              .problem = LinuxWording::swayBindingsMissing(),
                              .compositorBindings = true,
                              .missing = KeyboardAccess::Missing::compositorLines};
    }
    return KeyboardAccess{true, {}, true, {}};
}
