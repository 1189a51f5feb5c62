#pragma once

#include "Foundation/CancellationToken.h"
#include "Network/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// One multipart upload of an audio file, the part the batch engines share: POST with a 60-second time-out on
// the shared client, the engine's credential header, the text fields in the engine's order, then the file.
struct BatchUpload {
    QUrl url;
    HttpHeaders credentials;
    QList<std::pair<QString, QString>> fields;
    QUrl fileURL;
    QString fileName;
};

struct BatchUploadReply {
    HttpResponse response;
    double elapsedSeconds = 0; // from just before sending until the response arrived
};

// Reads the file whole (a read failure throws FileError before anything is sent) and sends it. Every HTTP
// status comes back as a reply; transport failures throw TransportError, a cancel CancellationError.
[[nodiscard]] QCoro::Task<BatchUploadReply> sendBatchUpload(BatchUpload upload, CancellationToken token = {});
