#include "Platform/PrivateTempFolder.h"

#include "Foundation/FileError.h"

#include <QDir>
#include <QTemporaryDir>

#include <mutex>

namespace PrivateTempFolder {

QString path()
{
    // QTemporaryDir makes the folder with mkdtemp, so it is new, ours and 0700.
    static std::mutex mutex;
    static std::unique_ptr<QTemporaryDir> folder;
    std::lock_guard lock(mutex);
    if (!folder || !folder->isValid() || !QDir(folder->path()).exists()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumo-XXXXXX"));
        if (!folder->isValid()) {
            const QString reason = folder->errorString();
            folder.reset();
            throw FileError(FileError::Operation::create, QDir::tempPath(), reason);
        }
    }
    return folder->path();
}

QString filePath(const QString& fileName)
{
    return path() + QLatin1Char('/') + fileName;
}

} // namespace PrivateTempFolder
