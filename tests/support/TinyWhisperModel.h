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
// Text tokens are spelled " w" + their number, so a transcript holds only such words.
inline constexpr int textTokenCount = 50257;
} // namespace TinyWhisperModel
