#pragma once

#include "SettingsWindow/LumoSettingsDraftHolder.h"

#include <optional>

class Application;

// The settings window's draft. Every edit is kept at once, through the application: the record made from the
// draft becomes the settings in force, is stored and announced, and the configuration is reloaded. Without
// an application edits stay in memory and nothing is announced.
//
// While the window is open the settings in force may change elsewhere (a mode picked in the tray menu, the
// first-run guide, a reload that read a record written by someone else). Such a change becomes the draft at
// once, so the window's next edit carries it instead of undoing it.
class AutoSavingSettingsDraft : public LumoSettingsDraftHolder {
    Q_OBJECT
public:
    // The draft starts as `initial` when given, else as the settings in force, else as the defaults.
    AutoSavingSettingsDraft(std::optional<LumoSettingsDraft> initial, Application* app,
                            QObject* parent = nullptr);

protected:
    void draftEdited() override;

private:
    static LumoSettingsDraft startingDraft(const std::optional<LumoSettingsDraft>& initial,
                                           const Application* app);
    void followSettingsInForce();

    Application* m_app;
    // Set while this draft writes the settings, so that its own write is not taken for someone else's.
    bool m_saving = false;
};
