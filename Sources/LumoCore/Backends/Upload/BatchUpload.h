#pragma once

#include "Backends/Upload/Pcm16Recording.h"
#include "Foundation/CancellationToken.h"
#include "Network/HttpClient.h"
#include "TranscriptionResult.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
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

// The request of an upload: the body built at its final size, the file read (a read failure throws FileError
// before anything is sent) or the recording moved straight into it.
HttpRequest batchUploadRequest(BatchUpload& upload);

// Reads an engine's 2xx reply into a transcript; a reply of the wrong shape throws.
using BatchUploadReader = TranscriptionResult (*)(const BatchUploadReply& reply, const QString& backend);

// Builds the upload's request and sends it: a status outside 2xx throws Error::httpError(status, body text),
// a 2xx reply is handed to `read` with `backend`. Transport failures throw TransportError, a cancel
// CancellationError.
template <typename Error>
[[nodiscard]] QCoro::Task<TranscriptionResult>
sendBatchUpload(BatchUpload upload, QString backend, BatchUploadReader read, CancellationToken token = {})
{
    HttpRequest request = batchUploadRequest(upload);
    QElapsedTimer clock;
    clock.start();
    HttpResponse response = co_await HttpClient::shared().send(std::move(request), token);
    const double elapsedSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!response.isSuccess()) {
        throw Error::httpError(response.status, response.bodyTextForError());
    }
    const BatchUploadReply reply{std::move(response), elapsedSeconds};
    co_return read(reply, backend);
}
