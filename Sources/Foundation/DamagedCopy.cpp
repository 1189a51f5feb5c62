#include "Foundation/DamagedCopy.h"

#include "Foundation/FileError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {
// Far more copies in one second than anything makes; beyond it something else is wrong.
constexpr int maximumSuffix = 1000;

QString stem(const QFileInfo& original)
{
    return original.completeBaseName() + QStringLiteral("-damaged-");
}

QString suffix(const QFileInfo& original)
{
    return original.suffix().isEmpty() ? QString() : QLatin1Char('.') + original.suffix();
}

bool damagedCopyWriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += written;
    }
    return true;
}

// Offers `make` one free name after the other until it takes one; `make` answers 0, or the errno of its
// failure (EEXIST: the name is taken, try the next).
QString firstFreeName(const QString& originalPath, FileError::Operation operation,
                      const std::function<int(const QByteArray&)>& make)
{
    const QFileInfo original(originalPath);
    const QString base = original.dir().filePath(
        stem(original) + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    for (int attempt = 1; attempt <= maximumSuffix; ++attempt) {
        const QString path =
            base + (attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt)) + suffix(original);
        const int error = make(QFile::encodeName(path));
        if (error == EEXIST) {
            continue;
        }
        if (error != 0) {
            throw FileError(operation, path, qt_error_string(error));
        }
        return path;
    }
    throw FileError(operation, base, QStringLiteral("every name for this second is taken"));
}
} // namespace

namespace DamagedCopy {

QString write(const QString& originalPath, const QByteArray& contents)
{
    return firstFreeName(originalPath, FileError::Operation::write, [&](const QByteArray& path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return errno;
        }
        int error = damagedCopyWriteAll(fd, contents) ? 0 : errno;
        if (::close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            ::unlink(path.constData());
        }
        return error;
    });
}

QString move(const QString& originalPath)
{
    const QByteArray source = QFile::encodeName(originalPath);
    return firstFreeName(originalPath, FileError::Operation::move, [&](const QByteArray& path) {
        return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0
                   ? 0
                   : errno;
    });
}

std::optional<QString> existingCopy(const QString& originalPath, const QByteArray& contents)
{
    const QFileInfo original(originalPath);
    const QFileInfoList candidates = original.dir().entryInfoList(
        {stem(original) + QLatin1Char('*') + suffix(original)}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& candidate : candidates) {
        if (candidate.isSymLink() || candidate.size() != contents.size()) {
            continue;
        }
        QFile file(candidate.filePath());
        if (file.open(QIODevice::ReadOnly) && file.readAll() == contents) {
            return candidate.filePath();
        }
    }
    return std::nullopt;
}

} // namespace DamagedCopy
