#pragma once

#include "Backends/OnDevice/WhisperModelCatalog.h"

#include <QString>

// Where downloaded on-device models live. Each model id has a folder of its own under the download folder,
// holding the model file and a small manifest that is written last, after the file's hash was verified:
//
//     <download folder>/<model id>/<file name>
//     <download folder>/<model id>/manifest.json
namespace WhisperModelStore {
// $XDG_DATA_HOME/lumo/models/whisperkit (the temporary folder stands in when there is no data folder).
// Computed at every call; creates nothing.
QString downloadBasePath();

QString modelFolder(const QString& downloadBase, const QString& modelID);
QString modelFilePath(const QString& downloadBase, const WhisperModelFile& file);
QString manifestPath(const QString& downloadBase, const QString& modelID);

// The manifest is present and names this pinned file, the model file has the pinned size and starts with the
// ggml magic. Every problem gives false.
bool isInstalled(const QString& downloadBase, const WhisperModelFile& file);

// Writes the manifest atomically; throws FileError.
void writeManifest(const QString& downloadBase, const WhisperModelFile& file);
} // namespace WhisperModelStore
