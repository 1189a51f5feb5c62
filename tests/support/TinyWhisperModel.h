#pragma once

#include "Backends/OnDevice/WhisperModelCatalog.h"

#include <QByteArray>
#include <QString>

// A whisper.cpp model in the ggml format with the real multilingual vocabulary size and tiny random weights,
// generated on the spot: it loads and decodes like a real model (language detection, timestamps, temperature
// fallbacks) in a fraction of the time, and transcribes nothing meaningful. Deterministic for a given seed.
namespace TinyWhisperModel {
QByteArray bytes(quint32 seed = 1);
// Writes the model under `downloadBase` in the layout of a verified download (file and manifest) and returns
// its pinned description.
WhisperModelFile install(const QString& downloadBase, const QString& modelID = QStringLiteral("tiny-test"),
                         quint32 seed = 1);
// The files of the catalog's `model` as a finished download leaves them in the application's download folder
// (a manifest, a file of the pinned size that begins like a model), whose content the engine then refuses
// before it has loaded anything: the header announces a vocabulary the file does not hold. False when the
// catalog does not know the model or a file could not be written.
bool installStandIn(const QString& model);
// Text tokens are spelled " w" + their number, so a transcript holds only such words.
inline constexpr int textTokenCount = 50257;
} // namespace TinyWhisperModel
