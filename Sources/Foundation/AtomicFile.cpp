#include "Foundation/AtomicFile.h"

#include "Foundation/FileError.h"
#include "Foundation/LinkTarget.h"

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

// A rename is an entry in a folder: it reaches the disk with the folder. A file system that cannot flush a
// folder says so with EINVAL, and has nothing of it to flush.
std::optional<AtomicFile::DurabilityUnconfirmed> flushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL) {
        error = errno;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (error != 0) {
        return AtomicFile::DurabilityUnconfirmed{folder, qt_error_string(error)};
    }
    return std::nullopt;
}

enum class Flush { no, yes };

// Answers the folder the new file went into.
QString replace(const QString& path, std::initializer_list<QByteArrayView> pieces, Flush flush)
{
    const QFileInfo target(LinkTarget::resolve(path));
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
    if (error == 0 && ::rename(name.constData(), QFile::encodeName(target.filePath()).constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(name.constData());
        throw FileError(FileError::Operation::write, path, qt_error_string(error));
    }
    return target.path();
}
} // namespace

namespace AtomicFile {

QString DurabilityUnconfirmed::description() const
{
    return QStringLiteral("the folder \"%1\" could not be flushed to the disk: %2").arg(folder, reason);
}

void write(const QString& path, std::initializer_list<QByteArrayView> pieces)
{
    replace(path, pieces, Flush::no);
}

std::optional<DurabilityUnconfirmed> writeDurably(const QString& path,
                                                  std::initializer_list<QByteArrayView> pieces)
{
    return flushFolder(replace(path, pieces, Flush::yes));
}

} // namespace AtomicFile
