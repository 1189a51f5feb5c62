#pragma once

#include <QString>

// Creates `folder` and whatever is missing above it, each new folder readable by the user alone (0700);
// folders that exist already are left as they are. Throws FileError (create) naming the folder that failed.
void createPrivateFolders(const QString& folder);
