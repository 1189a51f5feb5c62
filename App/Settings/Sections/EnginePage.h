#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "Settings/Sections/SettingsPageContext.h"
#include "Settings/Sections/StandInPage.h"

#include <QMap>

class ApiKeySection;

// The engine page as far as it goes in this version: the API-key row of the chosen engine's provider
// (none for the local engines), following the engine in the draft.
class EnginePage : public StandInPage {
    Q_OBJECT
public:
    explicit EnginePage(SettingsPageContext context, QWidget* parent = nullptr);

private:
    void showKeyRow();

    SettingsPageContext m_context;
    QMap<LumoCredentialProvider, ApiKeySection*> m_keyRows;
};
