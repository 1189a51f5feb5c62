#pragma once

#include "Settings/Sections/SettingsForm.h"

// The integrations that need more than an API key: the local Zizive runtime, and a closing note on where
// the others are set up.
class AdvancedPage : public SettingsFormPage {
    Q_OBJECT
public:
    explicit AdvancedPage(QWidget* parent = nullptr);
};
