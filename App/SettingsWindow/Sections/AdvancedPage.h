#pragma once

#include "SettingsWindow/Sections/SettingsForm.h"

class LumoSettingsDraftHolder;

// The integrations that need more than an API key: the local Zizive runtime, the custom OpenAI-compatible
// endpoints, and a closing note on where the others are set up.
class AdvancedPage : public SettingsFormPage {
    Q_OBJECT
public:
    explicit AdvancedPage(LumoSettingsDraftHolder& draft, QWidget* parent = nullptr);
};
