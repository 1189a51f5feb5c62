#pragma once

#include <QString>
#include <QTemporaryDir>

// A real file system with no free space: a small tmpfs mounted on a temporary folder for the object's
// lifetime, then filled to its last byte with fill(). Mounting needs root (CAP_SYS_ADMIN), as the test
// machines have; without it isMounted() is false and problem() says why.
class FullFilesystem {
public:
    FullFilesystem();
    ~FullFilesystem();
    FullFilesystem(const FullFilesystem&) = delete;
    FullFilesystem& operator=(const FullFilesystem&) = delete;

    bool isMounted() const { return m_mounted; }
    QString problem() const { return m_problem; }
    QString path() const { return m_dir.path(); }

    // Takes every free byte with one file. False (and problem() says why) when the file system does not end
    // up full.
    bool fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
};
