#pragma once

#include <QByteArray>
#include <QString>

// A multipart/form-data body built in memory: text fields in the order added, then one file part, then the
// closing line. Every body gets a fresh boundary ("----lumo-" + upper-case UUID). Names and values are
// written as UTF-8 without escaping; the file name is escaped like browsers do (", CR and LF as %22, %0D,
// %0A) because it comes from a path and must not end the quoted header value.
class MultipartFormBody {
public:
    MultipartFormBody();

    const QByteArray& boundary() const { return m_boundary; }
    // The value of the request's Content-Type header.
    QByteArray contentType() const;

    void addField(const QString& name, const QString& value);
    // Appends the file part and the closing line and returns the finished body; the builder is spent.
    QByteArray finish(const QString& fileName, const QString& contentType, const QByteArray& fileBytes);

private:
    QByteArray m_boundary;
    QByteArray m_body;
};
