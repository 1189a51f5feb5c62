#include "Backends/Upload/MultipartFormBody.h"

#include "Backends/Upload/KeptBodyBuffer.h"

#include <QUuid>

#include <algorithm>

namespace {
QByteArray escapedFileName(const QString& fileName)
{
    QByteArray escaped = fileName.toUtf8();
    escaped.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return escaped;
}
} // namespace

MultipartFormBody::MultipartFormBody()
    : m_boundary("----lumo-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper())
{
}

QByteArray MultipartFormBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

void MultipartFormBody::addField(const QString& name, const QString& value)
{
    // Appended piece by piece into one growing buffer: a body is built for every dictation.
    m_body.append("--").append(m_boundary).append("\r\n");
    m_body.append("Content-Disposition: form-data; name=\"").append(name.toUtf8()).append("\"\r\n\r\n");
    m_body.append(value.toUtf8()).append("\r\n");
}

QByteArray MultipartFormBody::finish(const QString& fileName, const QString& contentType, qsizetype fileSize,
                                     const FileWriter& writeFile)
{
    QByteArray head = std::exchange(m_body, {});
    head.append("--").append(m_boundary).append("\r\n");
    head.append("Content-Disposition: form-data; name=\"file\"; filename=\"")
        .append(escapedFileName(fileName))
        .append("\"\r\n");
    head.append("Content-Type: ").append(contentType.toUtf8()).append("\r\n\r\n");
    QByteArray closing("\r\n--");
    closing.append(m_boundary).append("--\r\n");

    return KeptBodyBuffer::shared().fill(head.size() + fileSize + closing.size(), [&](char* body) {
        char* end = std::copy(head.cbegin(), head.cend(), body);
        writeFile(end, fileSize);
        std::copy(closing.cbegin(), closing.cend(), end + fileSize);
    });
}
