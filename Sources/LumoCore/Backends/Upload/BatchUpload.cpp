#include "Backends/Upload/BatchUpload.h"

#include "Backends/Upload/MimeType.h"
#include "Backends/Upload/MultipartFormBody.h"
#include "Foundation/FileError.h"

#include <QElapsedTimer>
#include <QFile>

using namespace std::chrono_literals;

namespace {
QByteArray readWholeFile(const QUrl& fileURL)
{
    const QString path = fileURL.toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(FileError::Operation::read, path, file.errorString());
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw FileError(FileError::Operation::read, path, file.errorString());
    }
    return bytes;
}

HttpRequest buildRequest(const BatchUpload& upload)
{
    MultipartFormBody body;
    for (const auto& [name, value] : upload.fields) {
        body.addField(name, value);
    }
    HttpRequest request;
    request.url = upload.url;
    request.method = "POST";
    request.timeout = 60s;
    request.headers = upload.credentials;
    request.setHeader("Content-Type", body.contentType());
    // The file's bytes live only until they are copied into the body.
    request.body =
        body.finish(upload.fileName, MimeType::infer(upload.fileURL), readWholeFile(upload.fileURL));
    return request;
}
} // namespace

QCoro::Task<BatchUploadReply> sendBatchUpload(BatchUpload upload, CancellationToken token)
{
    HttpRequest request = buildRequest(upload);
    QElapsedTimer clock;
    clock.start();
    HttpResponse response = co_await HttpClient::shared().send(std::move(request), token);
    co_return BatchUploadReply{std::move(response), static_cast<double>(clock.nsecsElapsed()) / 1e9};
}
