#include "Settings/Sections/EnginePage.h"

#include "Settings/LumoSettingsDraftHolder.h"
#include "Settings/LumoSpeechBackendChoice.h"
#include "Settings/Sections/ApiKeySection.h"

EnginePage::EnginePage(SettingsPageContext context, QWidget* parent)
    : StandInPage(LumoSettingsSection::engine, parent)
    , m_context(context)
{
    for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
        auto* row = new ApiKeySection(m_context.keys, provider);
        m_keyRows.insert(provider, row);
        addSection(row);
    }
    showKeyRow();
    connect(&m_context.draft, &LumoSettingsDraftHolder::draftChanged, this, &EnginePage::showKeyRow);
}

void EnginePage::showKeyRow()
{
    const std::optional<LumoCredentialProvider> needed =
        credentialProvider(m_context.draft.draft().speechBackend);
    for (auto it = m_keyRows.cbegin(); it != m_keyRows.cend(); ++it) {
        it.value()->setVisible(it.key() == needed);
    }
}
