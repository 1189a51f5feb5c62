#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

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

    // Writes the file's `size` bytes to `destination`; may throw, which ends the body unfinished.
    using FileWriter = std::function<void(char* destination, qsizetype size)>;
    // Appends the file part and the closing line and returns the finished body; the builder is spent. The
    // body is allocated once, at its final size (or is the memory of an earlier body that is no longer held,
    // see KeptBodyBuffer), and everything is written straight into its place, the file's bytes too, so a
    // large recording is neither copied nor held twice.
    QByteArray finish(const QString& fileName, const QString& contentType, qsizetype fileSize,
                      const FileWriter& writeFile);

private:
    QByteArray m_boundary;
    // Each field's name and value in UTF-8, until the body is written.
    QList<std::pair<QByteArray, QByteArray>> m_fields;
};
