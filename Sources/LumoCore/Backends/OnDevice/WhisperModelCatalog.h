#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One on-device model as the hub publishes it: the ggml file that whisper.cpp loads, pinned to one commit of
// the hub repository with its exact size and SHA-256, so that nothing is loaded that was not checked first.
struct WhisperModelFile {
    QString modelID;    // the id stored in settings and history
    QString repository; // owner/name on the hub
    QString fileName;
    QString revision; // commit of the repository
    qint64 byteSize = 0;
    QByteArray sha256; // lower-case hex

    // hubBase + "/" + repository + "/resolve/" + revision + "/" + fileName
    QUrl downloadUrl(const QUrl& hubBase) const;
    bool operator==(const WhisperModelFile&) const = default;
};

namespace WhisperModelCatalog {
// The ids offered to the user, default first.
QStringList availableModelIDs();
QString defaultModel();
// The pinned file behind an id; none for an id this build does not know.
std::optional<WhisperModelFile> file(const QString& modelID);
// The hub's address: HF_ENDPOINT when it is set (a mirror or a private hub, as the hub's own tools honour
// it), otherwise the public hub.
QUrl hubBaseUrl();
} // namespace WhisperModelCatalog
