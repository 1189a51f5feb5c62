#pragma once

#include "Theme/BorderlessButton.h"

class UpdateChecker;

// "Check for Updates…": asks the checker for a check the user sees the outcome of (in a build without a
// feed, that the package manager brings updates, which its tooltip says too). Disabled while a check runs.
class CheckForUpdatesButton : public BorderlessButton {
    Q_OBJECT
public:
    CheckForUpdatesButton(UpdateChecker& updater, qreal fontSize, QWidget* parent = nullptr);
};
