#pragma once

#include "Settings/LumoSettingsSection.h"
#include "Settings/Sections/SettingsForm.h"

// A settings page whose controls this version does not have yet: its title and a note that says so, so the
// sidebar and the links from the menu already lead somewhere.
class StandInPage : public SettingsFormPage {
    Q_OBJECT
public:
    explicit StandInPage(LumoSettingsSection section, QWidget* parent = nullptr);
};
