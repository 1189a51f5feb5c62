#pragma once

#include "Foundation/DiagnosticSink.h"

#include <QString>

// The user's temporary folder for this process: a 0700 folder of its own under the system temporary folder
// ("lumo-XXXXXX"), created on first use and removed when the process ends. Other users cannot read or plant
// files in it.
//
// A process that is killed cannot remove its folder, and the folder may hold the user's voice (an upload
// waiting for its answer). So the folder holds a file ".owner" that its process keeps locked (flock) for as
// long as it lives: the system drops the lock however the process ends, and a later run removes the folders
// whose lock nobody holds (removeStale).
namespace PrivateTempFolder {
// The folder's path; throws FileError when it cannot be created.
QString path();
// A path inside the folder for `fileName` (no folder parts).
QString filePath(const QString& fileName);
// Removes the folders of this user that processes which have ended left behind, and writes one line for each.
// Never touches a folder whose owner still runs, another user's, a folder without our owner file (a program
// of another kind, or a version that did not lock it), or anything through a symbolic link.
void removeStale(const DiagnosticSink& log = {});
} // namespace PrivateTempFolder
