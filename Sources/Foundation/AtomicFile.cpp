#include "Foundation/AtomicFile.h"

#include "Foundation/FileError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool atomicFileWriteAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno != EINTR) {
            return false;
        }
        bytes = bytes.sliced(std::max<ssize_t>(written, 0));
    }
    return true;
}

enum class Flush { no, yes };

void replace(const QString& path, std::initializer_list<QByteArrayView> pieces, Flush flush)
{
    const QFileInfo target(path);
    QByteArray name = QFile::encodeName(target.path() + QStringLiteral("/.") + target.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        throw FileError(FileError::Operation::write, path, qt_error_string(errno));
    }
    // Each step runs only while every step before it succeeded; the first failure's errno is the reason.
    bool written = ::fchmod(fd, 0600) == 0;
    for (auto piece = pieces.begin(); written && piece != pieces.end(); ++piece) {
        written = atomicFileWriteAll(fd, *piece);
    }
    if (written && flush == Flush::yes) {
        written = ::fsync(fd) == 0;
    }
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(name.constData());
        throw FileError(FileError::Operation::write, path, qt_error_string(error));
    }
}
} // namespace

namespace AtomicFile {

void write(const QString& path, std::initializer_list<QByteArrayView> pieces)
{
    replace(path, pieces, Flush::no);
}

void writeDurably(const QString& path, std::initializer_list<QByteArrayView> pieces)
{
    replace(path, pieces, Flush::yes);
}

} // namespace AtomicFile
