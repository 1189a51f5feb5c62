#include "Updates/CheckForUpdatesButton.h"

#include "Updates/UpdateChecker.h"

CheckForUpdatesButton::CheckForUpdatesButton(UpdateChecker& updater, qreal fontSize, QWidget* parent)
    //: Menu bar footer button: check for app updates
    : BorderlessButton(tr("Check for Updates…"), std::nullopt, fontSize, parent)
{
    setEnabled(updater.canCheckForUpdates());
    connect(&updater, &UpdateChecker::canCheckForUpdatesChanged, this,
            [this, &updater] { setEnabled(updater.canCheckForUpdates()); });
    connect(this, &QAbstractButton::clicked, &updater, &UpdateChecker::checkForUpdates);
}
