#include "Backends/Upload/MultipartFormBody.h"

#include "Backends/Upload/KeptBodyBuffer.h"
#include "Foundation/UuidText.h"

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
    : m_boundary("----lumo-" + UuidText::write(QUuid::createUuid()).toLatin1())
{
}

QByteArray MultipartFormBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

void MultipartFormBody::addField(const QString& name, const QString& value)
{
    m_body += "--" + m_boundary + "\r\n";
    m_body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
    m_body += value.toUtf8() + "\r\n";
}

QByteArray MultipartFormBody::finish(const QString& fileName, const QString& contentType, qsizetype fileSize,
                                     const FileWriter& writeFile)
{
    QByteArray head = "--" + m_boundary + "\r\n";
    head +=
        "Content-Disposition: form-data; name=\"file\"; filename=\"" + escapedFileName(fileName) + "\"\r\n";
    head += "Content-Type: " + contentType.toUtf8() + "\r\n\r\n";
    const QByteArray closing = "\r\n--" + m_boundary + "--\r\n";

    const QByteArray fields = std::exchange(m_body, {});
    return KeptBodyBuffer::shared().fill(fields.size() + head.size() + fileSize + closing.size(),
                                         [&](char* body) {
                                             char* end = std::copy(fields.cbegin(), fields.cend(), body);
                                             end = std::copy(head.cbegin(), head.cend(), end);
                                             writeFile(end, fileSize);
                                             std::copy(closing.cbegin(), closing.cend(), end + fileSize);
                                         });
}
