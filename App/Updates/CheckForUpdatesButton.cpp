#include "Updates/CheckForUpdatesButton.h"

#include "Updates/UpdateChecker.h"

CheckForUpdatesButton::CheckForUpdatesButton(UpdateChecker& updater, qreal fontSize, QWidget* parent)
    //: Menu bar footer button: check for app updates
    : BorderlessButton(tr("Check for Updates…"), std::nullopt, fontSize, parent)
{
    if (!updater.hasFeed()) {
        //: Tooltip of "Check for Updates…" in a build without an update feed of its own (the package)
        setToolTip(tr("Lumo's updates come from your package manager"));
    }
    setEnabled(updater.canCheckForUpdates());
    connect(&updater, &UpdateChecker::canCheckForUpdatesChanged, this,
            [this, &updater] { setEnabled(updater.canCheckForUpdates()); });
    connect(this, &QAbstractButton::clicked, &updater, &UpdateChecker::checkForUpdates);
}
