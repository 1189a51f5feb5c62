#include "Platform/PrivateTempFolder.h"

#include "Foundation/FileError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString ownerFileName = QStringLiteral(".owner");

// The folder of this process and the descriptor that holds its owner file's lock.
struct OwnedFolder {
    std::unique_ptr<QTemporaryDir> folder;
    int ownerFd = -1;

    ~OwnedFolder() { release(); }
    void release()
    {
        if (ownerFd >= 0) {
            ::close(ownerFd);
            ownerFd = -1;
        }
        folder.reset();
    }
};

std::mutex& folderMutex()
{
    static std::mutex mutex;
    return mutex;
}

OwnedFolder& owned()
{
    static OwnedFolder folder;
    return folder;
}

// The lock is taken before the process id is written: a cleaner that finds the file unlocked but empty meets
// a folder being set up (or one whose process died while doing so) and leaves it alone.
int lockOwnerFile(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + ownerFileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw FileError(FileError::Operation::create, QString::fromLocal8Bit(path), qt_error_string(errno));
    }
    if (::flock(fd, LOCK_EX) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileError(FileError::Operation::create, QString::fromLocal8Bit(path), qt_error_string(error));
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::write(fd, pid.constData(), size_t(pid.size())) != pid.size()) {
        const int error = errno;
        ::close(fd);
        throw FileError(FileError::Operation::write, QString::fromLocal8Bit(path), qt_error_string(error));
    }
    return fd;
}

// A folder a run of ours left behind: ours (the user's, not a link), with an owner file that holds a process
// id and that nobody has locked.
bool isStale(const QString& folder)
{
    struct stat status {};
    const QByteArray encoded = QFile::encodeName(folder);
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid()) {
        return false;
    }
    const int fd = ::open((encoded + '/' + QFile::encodeName(ownerFileName)).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool stale = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
                       status.st_size > 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return stale;
}
} // namespace

namespace PrivateTempFolder {

QString path()
{
    const std::lock_guard lock(folderMutex());
    OwnedFolder& current = owned();
    if (!current.folder || !current.folder->isValid() || !QDir(current.folder->path()).exists()) {
        current.release();
        // QTemporaryDir makes the folder with mkdtemp, so it is new, ours and 0700.
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumo-XXXXXX"));
        if (!folder->isValid()) {
            throw FileError(FileError::Operation::create, QDir::tempPath(), folder->errorString());
        }
        current.ownerFd = lockOwnerFile(folder->path());
        current.folder = std::move(folder);
    }
    return current.folder->path();
}

QString filePath(const QString& fileName)
{
    return path() + QLatin1Char('/') + fileName;
}

void removeStale(const DiagnosticSink& log)
{
    const QDir temporary(QDir::tempPath());
    const QStringList names =
        temporary.entryList({QStringLiteral("lumo-??????")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString folder = temporary.filePath(name);
        if (!isStale(folder)) {
            continue;
        }
        if (QDir(folder).removeRecursively()) {
            log(QStringLiteral("Removed the temporary folder %1 that an ended run left behind").arg(folder));
        } else {
            log(QStringLiteral("Could not remove the temporary folder %1 that an ended run left behind")
                    .arg(folder));
        }
    }
}

} // namespace PrivateTempFolder
