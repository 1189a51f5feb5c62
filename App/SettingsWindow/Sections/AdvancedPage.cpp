#include "SettingsWindow/Sections/AdvancedPage.h"

#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/Sections/CustomEndpointsSection.h"
#include "SettingsWindow/Sections/LocalZiziveSection.h"

AdvancedPage::AdvancedPage(LumoSettingsDraftHolder& draft, QWidget* parent)
    : SettingsFormPage(title(LumoSettingsSection::advanced), parent)
{
    auto* zizive = new LocalZiziveSection;
    zizive->setObjectName(QStringLiteral("localZiziveSection"));
    addSection(zizive);
    auto* endpoints = new CustomEndpointsSection(draft);
    endpoints->setObjectName(QStringLiteral("customEndpointsSection"));
    addSection(endpoints);
    addSection(
        QString(),
        //: Advanced page footer
        tr("Advanced integrations need the last bit of setup from you. ElevenLabs and OpenAI's niche "
           "engines just need a key on the Engine tab; Ollama and custom endpoints run a model on your "
           "own machine."));
}
