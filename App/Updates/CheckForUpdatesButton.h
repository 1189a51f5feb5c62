#pragma once

#include "Theme/BorderlessButton.h"

class UpdateChecker;

// "Check for Updates…": asks the checker for a check the user sees the outcome of. Enabled only while the
// checker can check (a feed is configured and no check is running).
class CheckForUpdatesButton : public BorderlessButton {
    Q_OBJECT
public:
    CheckForUpdatesButton(UpdateChecker& updater, qreal fontSize, QWidget* parent = nullptr);
};
