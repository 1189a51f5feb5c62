#include "SettingsWindow/AutoSavingSettingsDraft.h"

#include "Core/AppState.h"
#include "Core/Application.h"

#include <QScopedValueRollback>

AutoSavingSettingsDraft::AutoSavingSettingsDraft(std::optional<LumoSettingsDraft> initial, Application* app,
                                                 QObject* parent)
    : LumoSettingsDraftHolder(startingDraft(initial, app), parent)
    , m_app(app)
{
    if (m_app) {
        connect(&m_app->state(), &AppState::settingsChanged, this,
                &AutoSavingSettingsDraft::followSettingsInForce);
    }
}

LumoSettingsDraft AutoSavingSettingsDraft::startingDraft(const std::optional<LumoSettingsDraft>& initial,
                                                         const Application* app)
{
    if (initial) {
        return *initial;
    }
    if (app) {
        return app->state().settings().draft();
    }
    return LumoSettingsDraft::preview();
}

void AutoSavingSettingsDraft::draftEdited()
{
    if (!m_app) {
        return;
    }
    const QScopedValueRollback saving(m_saving, true);
    m_app->updateSettings(
        [edited = draft()](LumoAppSettings& settings) { settings = LumoAppSettings::fromDraft(edited); });
}

void AutoSavingSettingsDraft::followSettingsInForce()
{
    if (!m_saving) {
        replaceDraft(m_app->state().settings().draft());
    }
}
