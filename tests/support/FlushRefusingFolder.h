#pragma once

#include <QString>
#include <QTemporaryDir>

#include <string>
#include <thread>

struct fuse;

// A real file system on which everything works except flushing a folder to the disk, as a network file
// system whose server has gone away answers (EIO): a FUSE file system served by a thread of the test process,
// mounted on a temporary folder for the object's lifetime, that hands every call through to a second
// temporary folder and refuses only the fsync of a folder. A file written there is in place, readable and
// renamed as anywhere; only whether it reached the disk is not confirmed. Mounting needs root (or the
// fusermount3 helper), as the test machines have; without it isMounted() is false and problem() says why.
class FlushRefusingFolder {
public:
    FlushRefusingFolder();
    ~FlushRefusingFolder();
    FlushRefusingFolder(const FlushRefusingFolder&) = delete;
    FlushRefusingFolder& operator=(const FlushRefusingFolder&) = delete;

    bool isMounted() const { return m_fuse != nullptr; }
    QString problem() const { return m_problem; }
    QString path() const { return m_mountPoint.path(); }

private:
    QTemporaryDir m_backing;
    QTemporaryDir m_mountPoint;
    // What the file system's calls read: the backing folder's path, alive as long as the file system.
    std::string m_backingPath;
    // Readable once the thread that answers the file system's calls is to stop.
    int m_stop = -1;
    struct fuse* m_fuse = nullptr;
    std::thread m_loop;
    QString m_problem;
};
