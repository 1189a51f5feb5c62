#pragma once

#include "AppCore.h"

// The classes behind the application interface, which only the tests of the core reach (AppCore names this
// struct its friend): the flow to drive a dictation step by step, the configuration and the services to check
// what it did.
struct AppCoreInternals {
    // The state as the core's own classes write it (the windows only read it).
    static AppState& state(const AppCore& core) { return *core.m_state; }
    static DictationFlow& flow(const AppCore& core) { return *core.m_flow; }
    static HotkeyInstaller& hotkeys(const AppCore& core) { return *core.m_hotkeys; }
    static EngineConfigurator& engine(const AppCore& core) { return *core.m_engine; }
    static ConfigurationReloader& reloader(const AppCore& core) { return *core.m_reloader; }
    static HistoryOperations& history(const AppCore& core) { return *core.m_history; }
    static AppServices& services(const AppCore& core) { return *core.m_services; }
};
