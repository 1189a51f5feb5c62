#pragma once

#include "Settings/LumoSettingsStore.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"

#include <optional>

// The settings window's draft. Every edit is kept at once: the whole record made from the draft is written
// under the settings key and lumoSettingsDidChange is posted, so the application reloads its configuration.
// Without a store edits stay in memory and nothing is announced.
//
// While the window is open someone else may write the record too (a mode picked in the tray menu, the
// first-run guide). Such a write becomes the draft at once, so the window's next save carries it instead of
// undoing it.
class AutoSavingSettingsDraft : public LumoSettingsDraftHolder {
    Q_OBJECT
public:
    // The draft starts as `initial` when given, else as the stored record, else as the defaults.
    AutoSavingSettingsDraft(std::optional<LumoSettingsDraft> initial, std::optional<LumoSettingsStore> store,
                            QObject* parent = nullptr);

protected:
    void draftEdited() override;

private:
    static LumoSettingsDraft startingDraft(const std::optional<LumoSettingsDraft>& initial,
                                           const std::optional<LumoSettingsStore>& store);
    void followStoredRecord(const QString& key);

    std::optional<LumoSettingsStore> m_store;
    // Set while this draft writes the record, so that its own write is not taken for someone else's.
    bool m_saving = false;
};
