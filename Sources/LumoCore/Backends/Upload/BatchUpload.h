#pragma once

#include "Backends/Upload/Pcm16Recording.h"
#include "Foundation/CancellationToken.h"
#include "Network/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>
#include <variant>

// The audio of an upload: a file, sent as it is under its own name, or a recording, sent as a 16-bit mono WAV
// file that is built in the body itself under the name given.
struct BatchUploadAudio {
    std::variant<QUrl, Pcm16Recording> source;
    QString fileName;

    // A file ("audio.wav" when the URL has no name); implicit, so a file URL is an upload's audio as it is.
    BatchUploadAudio(const QUrl& file);
    BatchUploadAudio(Pcm16Recording recording, QString name);
};

// One multipart upload of audio, the part the batch engines share: POST with a 60-second time-out on the
// shared client, the engine's credential header, the text fields in the engine's order, then the audio.
struct BatchUpload {
    QUrl url;
    HttpHeaders credentials;
    QList<std::pair<QString, QString>> fields;
    BatchUploadAudio audio{QUrl()};
};

struct BatchUploadReply {
    HttpResponse response;
    double elapsedSeconds = 0; // from just before sending until the response arrived
};

// Builds the body at its final size, the file read (a read failure throws FileError before anything is
// sent) or the recording moved straight into it, and sends it. Every HTTP status comes back as a reply;
// transport failures throw TransportError, a cancel CancellationError.
[[nodiscard]] QCoro::Task<BatchUploadReply> sendBatchUpload(BatchUpload upload, CancellationToken token = {});
