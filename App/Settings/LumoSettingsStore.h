#pragma once

#include "Settings/LumoAppSettings.h"

#include <QString>

class UserDefaults;

// The settings record in the user defaults: read by load(), written only by save(). A writer posts
// lumoSettingsDidChange itself when the change should be applied. Each owner makes its own store; all of them
// share the one stored record.
class LumoSettingsStore {
public:
    LumoSettingsStore();

    UserDefaults& defaults() const { return *m_defaults; }
    const QString& key() const { return m_key; }

    // The stored record, or the defaults when nothing readable is stored. Never writes, never fails: a record
    // repaired while reading is stored again only at the next save.
    LumoAppSettings load() const;
    // Stores `settings` as the record (UserDefaults::changed follows).
    void save(const LumoAppSettings& settings) const;

private:
    UserDefaults* m_defaults;
    QString m_key;
};
