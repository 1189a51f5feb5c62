#include "Backends/Upload/MultipartFormBody.h"

#include "Foundation/UuidText.h"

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

QByteArray MultipartFormBody::finish(const QString& fileName, const QString& contentType,
                                     const QByteArray& fileBytes)
{
    QByteArray head = "--" + m_boundary + "\r\n";
    head +=
        "Content-Disposition: form-data; name=\"file\"; filename=\"" + escapedFileName(fileName) + "\"\r\n";
    head += "Content-Type: " + contentType.toUtf8() + "\r\n\r\n";
    const QByteArray closing = "\r\n--" + m_boundary + "--\r\n";

    QByteArray body = std::exchange(m_body, {});
    body.reserve(body.size() + head.size() + fileBytes.size() + closing.size());
    body += head;
    body += fileBytes;
    body += closing;
    return body;
}
