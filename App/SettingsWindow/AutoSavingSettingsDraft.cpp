#include "SettingsWindow/AutoSavingSettingsDraft.h"

#include "Settings/LumoNotificationNames.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QScopedValueRollback>

AutoSavingSettingsDraft::AutoSavingSettingsDraft(std::optional<LumoSettingsDraft> initial,
                                                 std::optional<LumoSettingsStore> store, QObject* parent)
    : LumoSettingsDraftHolder(startingDraft(initial, store), parent)
    , m_store(std::move(store))
{
    if (m_store) {
        connect(&m_store->defaults(), &UserDefaults::changed, this,
                &AutoSavingSettingsDraft::followStoredRecord);
    }
}

LumoSettingsDraft AutoSavingSettingsDraft::startingDraft(const std::optional<LumoSettingsDraft>& initial,
                                                         const std::optional<LumoSettingsStore>& store)
{
    if (initial) {
        return *initial;
    }
    if (store) {
        return store->load().draft();
    }
    return LumoSettingsDraft::preview();
}

void AutoSavingSettingsDraft::draftEdited()
{
    if (!m_store) {
        return;
    }
    {
        const QScopedValueRollback saving(m_saving, true);
        m_store->save(LumoAppSettings::fromDraft(draft()));
    }
    NotificationCenter::instance().post(lumoSettingsDidChange());
}

void AutoSavingSettingsDraft::followStoredRecord(const QString& key)
{
    if (m_saving || key != m_store->key()) {
        return;
    }
    replaceDraft(m_store->load().draft());
}
