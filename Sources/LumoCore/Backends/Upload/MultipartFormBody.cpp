#include "Backends/Upload/MultipartFormBody.h"

#include "Backends/Upload/KeptBodyBuffer.h"
#include "Foundation/UuidText.h"

#include <QUuid>

#include <cstring>

namespace {
constexpr QByteArrayView kFieldStart = "\r\nContent-Disposition: form-data; name=\"";
constexpr QByteArrayView kFieldEnd = "\"\r\n\r\n";
constexpr QByteArrayView kFileStart = "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"";
constexpr QByteArrayView kFileTypeStart = "\"\r\nContent-Type: ";

// The escape written for a byte of a file name that would end the quoted value, or none.
QByteArrayView escapeOf(char byte)
{
    switch (byte) {
    case '"':
        return "%22";
    case '\r':
        return "%0D";
    case '\n':
        return "%0A";
    default:
        return {};
    }
}

qsizetype escapedSize(QByteArrayView fileName)
{
    qsizetype size = 0;
    for (const char byte : fileName) {
        const QByteArrayView escape = escapeOf(byte);
        size += escape.isEmpty() ? 1 : escape.size();
    }
    return size;
}

// Writes pieces one after the other into memory that holds them all.
class Cursor {
public:
    explicit Cursor(char* at)
        : m_at(at)
    {
    }
    Cursor& operator<<(QByteArrayView piece)
    {
        std::memcpy(m_at, piece.data(), size_t(piece.size()));
        m_at += piece.size();
        return *this;
    }
    void putEscaped(QByteArrayView fileName)
    {
        for (const char byte : fileName) {
            const QByteArrayView escape = escapeOf(byte);
            if (escape.isEmpty()) {
                *m_at++ = byte;
            } else {
                *this << escape;
            }
        }
    }
    // Leaves `size` bytes to be written by someone else.
    char* skip(qsizetype size) { return std::exchange(m_at, m_at + size); }

private:
    char* m_at;
};
} // namespace

MultipartFormBody::MultipartFormBody()
{
    constexpr QByteArrayView prefix = "----lumo-";
    m_boundary = QByteArray(prefix.size() + UuidText::size, Qt::Uninitialized);
    std::memcpy(m_boundary.data(), prefix.data(), size_t(prefix.size()));
    UuidText::writeTo(QUuid::createUuid(), m_boundary.data() + prefix.size());
}

QByteArray MultipartFormBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

void MultipartFormBody::addField(const QString& name, const QString& value)
{
    m_fields.append({name.toUtf8(), value.toUtf8()});
}

QByteArray MultipartFormBody::finish(const QString& fileName, const QString& contentType, qsizetype fileSize,
                                     const FileWriter& writeFile)
{
    const QList<std::pair<QByteArray, QByteArray>> fields = std::exchange(m_fields, {});
    const QByteArray name = fileName.toUtf8();
    const QByteArray type = contentType.toUtf8();
    // Every part begins with "--" and the boundary.
    const qsizetype partStart = 2 + m_boundary.size();
    qsizetype size = 0;
    for (const auto& [fieldName, value] : fields) {
        size += partStart + kFieldStart.size() + fieldName.size() + kFieldEnd.size() + value.size() + 2;
    }
    size += partStart + kFileStart.size() + escapedSize(name) + kFileTypeStart.size() + type.size() + 4;
    size += fileSize + 4 + m_boundary.size() + 4;

    return KeptBodyBuffer::shared().fill(size, [&](char* body) {
        Cursor cursor(body);
        for (const auto& [fieldName, value] : fields) {
            cursor << "--" << m_boundary << kFieldStart << fieldName << kFieldEnd << value << "\r\n";
        }
        cursor << "--" << m_boundary << kFileStart;
        cursor.putEscaped(name);
        cursor << kFileTypeStart << type << "\r\n\r\n";
        writeFile(cursor.skip(fileSize), fileSize);
        cursor << "\r\n--" << m_boundary << "--\r\n";
    });
}
