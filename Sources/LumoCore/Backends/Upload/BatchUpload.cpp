#include "Backends/Upload/BatchUpload.h"

#include "Backends/Upload/MimeType.h"
#include "Backends/Upload/MultipartFormBody.h"
#include "Foundation/FileError.h"

#include <QElapsedTimer>
#include <QFile>

using namespace std::chrono_literals;

namespace {
// The body with the file read straight into it; a file that cannot be read whole throws FileError.
QByteArray bodyWithFile(const BatchUpload& upload, MultipartFormBody& body)
{
    const QString path = upload.fileURL.toLocalFile();
    QFile file(path);
    // Unbuffered: the bytes go from the kernel to the body, not through a buffer of QFile's own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw FileError(FileError::Operation::read, path, file.errorString());
    }
    const auto readInto = [&file, &path](char* destination, qsizetype size) {
        if (file.read(destination, size) != size) {
            throw FileError(FileError::Operation::read, path,
                            file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QStringLiteral("the file became shorter while it was read"));
        }
    };
    return body.finish(upload.fileName, MimeType::infer(upload.fileURL), file.size(), readInto);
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
    request.body = bodyWithFile(upload, body);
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
