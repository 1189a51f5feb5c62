#include "FullFilesystem.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

FullFilesystem::FullFilesystem()
{
    const QByteArray target = QFile::encodeName(m_dir.path());
    if (::mount("lumo-full", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
        m_problem =
            QStringLiteral("mounting a tmpfs on %1 failed: %2").arg(m_dir.path(), qt_error_string(errno));
        return;
    }
    m_mounted = true;
}

FullFilesystem::~FullFilesystem()
{
    if (m_mounted) {
        // Detached, so a file a test left open cannot keep the folder from being removed.
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
}

bool FullFilesystem::fill()
{
    const QByteArray filler = QFile::encodeName(m_dir.path() + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_problem = QStringLiteral("cannot create the filler: ") + qt_error_string(errno);
        return false;
    }
    const QByteArray block(4096, '\0');
    int error = 0;
    while (error == 0) {
        if (::write(fd, block.constData(), size_t(block.size())) < 0 && errno != EINTR) {
            error = errno;
        }
    }
    ::close(fd);
    struct statvfs status {};
    if (error != ENOSPC || ::statvfs(QFile::encodeName(m_dir.path()).constData(), &status) != 0 ||
        status.f_bavail != 0) {
        m_problem = QStringLiteral("the file system did not fill up: ") + qt_error_string(error);
        return false;
    }
    return true;
}
