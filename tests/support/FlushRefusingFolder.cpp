#define FUSE_USE_VERSION 31
#include "FlushRefusingFolder.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Each call is the same call on the backing folder's file; a failure answers its errno, as FUSE wants it.
namespace {
std::string backing(const char* path)
{
    return *static_cast<const std::string*>(fuse_get_context()->private_data) + path;
}

int answer(int result)
{
    return result < 0 ? -errno : 0;
}

int handle(fuse_file_info* file)
{
    return int(file->fh);
}

int getattrCall(const char* path, struct stat* status, fuse_file_info* file)
{
    return answer(file ? ::fstat(handle(file), status) : ::lstat(backing(path).c_str(), status));
}

int readlinkCall(const char* path, char* buffer, size_t size)
{
    const ssize_t length = ::readlink(backing(path).c_str(), buffer, size - 1);
    if (length < 0) {
        return -errno;
    }
    buffer[length] = '\0';
    return 0;
}

int mkdirCall(const char* path, mode_t mode)
{
    return answer(::mkdir(backing(path).c_str(), mode));
}

int unlinkCall(const char* path)
{
    return answer(::unlink(backing(path).c_str()));
}

int rmdirCall(const char* path)
{
    return answer(::rmdir(backing(path).c_str()));
}

int symlinkCall(const char* target, const char* link)
{
    return answer(::symlink(target, backing(link).c_str()));
}

int renameCall(const char* from, const char* to, unsigned int flags)
{
    return answer(::renameat2(AT_FDCWD, backing(from).c_str(), AT_FDCWD, backing(to).c_str(), flags));
}

int chmodCall(const char* path, mode_t mode, fuse_file_info* file)
{
    return answer(file ? ::fchmod(handle(file), mode) : ::chmod(backing(path).c_str(), mode));
}

int truncateCall(const char* path, off_t size, fuse_file_info* file)
{
    return answer(file ? ::ftruncate(handle(file), size) : ::truncate(backing(path).c_str(), size));
}

int utimensCall(const char* path, const struct timespec times[2], fuse_file_info* file)
{
    return answer(file ? ::futimens(handle(file), times)
                       : ::utimensat(AT_FDCWD, backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int openCall(const char* path, fuse_file_info* file)
{
    const int fd = ::open(backing(path).c_str(), file->flags);
    file->fh = uint64_t(fd);
    return answer(fd);
}

int createCall(const char* path, mode_t mode, fuse_file_info* file)
{
    const int fd = ::open(backing(path).c_str(), file->flags | O_CREAT, mode);
    file->fh = uint64_t(fd);
    return answer(fd);
}

int readCall(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t read = ::pread(handle(file), buffer, size, offset);
    return read < 0 ? -errno : int(read);
}

int writeCall(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t written = ::pwrite(handle(file), buffer, size, offset);
    return written < 0 ? -errno : int(written);
}

int statfsCall(const char* path, struct statvfs* status)
{
    return answer(::statvfs(backing(path).c_str(), status));
}

int releaseCall(const char*, fuse_file_info* file)
{
    return answer(::close(handle(file)));
}

int fsyncCall(const char*, int dataOnly, fuse_file_info* file)
{
    return answer(dataOnly ? ::fdatasync(handle(file)) : ::fsync(handle(file)));
}

int accessCall(const char* path, int mode)
{
    return answer(::access(backing(path).c_str(), mode));
}

int opendirCall(const char* path, fuse_file_info* file)
{
    DIR* folder = ::opendir(backing(path).c_str());
    file->fh = reinterpret_cast<uint64_t>(folder);
    return folder ? 0 : -errno;
}

// The whole folder at once: FUSE then hands it out in pieces itself.
int readdirCall(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file,
                fuse_readdir_flags)
{
    DIR* folder = reinterpret_cast<DIR*>(file->fh);
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags(0)) != 0) {
            break;
        }
    }
    return 0;
}

int releasedirCall(const char*, fuse_file_info* file)
{
    return answer(::closedir(reinterpret_cast<DIR*>(file->fh)));
}

// The one call that fails.
int fsyncdirCall(const char*, int, fuse_file_info*)
{
    return -EIO;
}

// Nothing is cached: every call reaches the backing folder, so what a test reads is what is there now.
void* initCall(fuse_conn_info*, fuse_config* config)
{
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    // A file removed while open goes at once, as on a disk, rather than to a hidden name in its folder.
    config->hard_remove = 1;
    return fuse_get_context()->private_data;
}

fuse_operations operations()
{
    fuse_operations calls{};
    calls.getattr = getattrCall;
    calls.readlink = readlinkCall;
    calls.mkdir = mkdirCall;
    calls.unlink = unlinkCall;
    calls.rmdir = rmdirCall;
    calls.symlink = symlinkCall;
    calls.rename = renameCall;
    calls.chmod = chmodCall;
    calls.truncate = truncateCall;
    calls.utimens = utimensCall;
    calls.open = openCall;
    calls.create = createCall;
    calls.read = readCall;
    calls.write = writeCall;
    calls.statfs = statfsCall;
    calls.release = releaseCall;
    calls.fsync = fsyncCall;
    calls.access = accessCall;
    calls.opendir = opendirCall;
    calls.readdir = readdirCall;
    calls.releasedir = releasedirCall;
    calls.fsyncdir = fsyncdirCall;
    calls.init = initCall;
    return calls;
}

// Answers the file system's calls until `stop` is readable, and then those already made: a file closed just
// before is released only now, and no call is left unanswered.
void serve(fuse_session* session, int stop)
{
    fuse_buf buffer{};
    pollfd ready[] = {{fuse_session_fd(session), POLLIN, 0}, {stop, POLLIN, 0}};
    bool stopping = false;
    for (;;) {
        ready[0].revents = 0;
        ready[1].revents = 0;
        if (::poll(ready, stopping ? 1 : 2, stopping ? 0 : -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        stopping = stopping || ready[1].revents != 0;
        if (ready[0].revents == 0) {
            if (stopping) {
                break;
            }
            continue;
        }
        const int received = fuse_session_receive_buf(session, &buffer);
        if (received == -EINTR) {
            continue;
        }
        if (received <= 0) {
            break;
        }
        fuse_session_process_buf(session, &buffer);
    }
    std::free(buffer.mem);
}
} // namespace

FlushRefusingFolder::FlushRefusingFolder()
    : m_backingPath(QFile::encodeName(m_backing.path()).toStdString())
    , m_stop(::eventfd(0, EFD_CLOEXEC))
{
    static const fuse_operations calls = operations();
    char name[] = "lumo-flush-refusing";
    char* arguments[] = {name, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, arguments);
    fuse* fileSystem = fuse_new(&args, &calls, sizeof calls, &m_backingPath);
    // What the parsing made of the arguments is left in `args`, to be freed here.
    fuse_opt_free_args(&args);
    if (!fileSystem) {
        m_problem = QStringLiteral("libfuse could not make the file system");
        return;
    }
    if (fuse_mount(fileSystem, QFile::encodeName(m_mountPoint.path()).constData()) != 0) {
        fuse_destroy(fileSystem);
        m_problem = QStringLiteral("mounting a FUSE file system on %1 failed").arg(m_mountPoint.path());
        return;
    }
    m_fuse = fileSystem;
    m_loop = std::thread([session = fuse_get_session(fileSystem), stop = m_stop] { serve(session, stop); });
}

FlushRefusingFolder::~FlushRefusingFolder()
{
    if (m_fuse) {
        const eventfd_t once = 1;
        ::eventfd_write(m_stop, once);
        m_loop.join();
        // Closing the connection ends it for a file a test left open too.
        fuse_unmount(m_fuse);
        fuse_destroy(m_fuse);
    }
    ::close(m_stop);
}
