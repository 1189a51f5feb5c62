#include "Backends/Upload/BatchUpload.h"

#include "Backends/Upload/MimeType.h"
#include "Backends/Upload/MultipartFormBody.h"
#include "Foundation/FileError.h"

#include <QFile>

using namespace std::chrono_literals;

BatchUploadAudio::BatchUploadAudio(const QUrl& file)
    : source(file)
    , fileName(file.fileName().isEmpty() ? QStringLiteral("audio.wav") : file.fileName())
{
}

BatchUploadAudio::BatchUploadAudio(Pcm16Recording recording, QString name)
    : source(std::move(recording))
    , fileName(std::move(name))
{
}

namespace {
// The body with the file read straight into it; a file that cannot be read whole throws FileError.
QByteArray bodyWithFile(const QUrl& url, const QString& fileName, MultipartFormBody& body)
{
    const QString path = url.toLocalFile();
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
    return body.finish(fileName, MimeType::infer(url), file.size(), readInto);
}

QByteArray bodyWithRecording(Pcm16Recording& recording, const QString& fileName, MultipartFormBody& body)
{
    return body.finish(fileName, QStringLiteral("audio/wav"), recording.wavSize(),
                       [&](char* destination, qsizetype) { recording.moveWavTo(destination, fileName); });
}
} // namespace

HttpRequest batchUploadRequest(BatchUpload& upload)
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
    if (auto* recording = std::get_if<Pcm16Recording>(&upload.audio.source)) {
        request.body = bodyWithRecording(*recording, upload.audio.fileName, body);
    } else {
        request.body = bodyWithFile(std::get<QUrl>(upload.audio.source), upload.audio.fileName, body);
    }
    return request;
}
