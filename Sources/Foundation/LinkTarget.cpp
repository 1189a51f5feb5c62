#include "Foundation/LinkTarget.h"

#include "Foundation/FileError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {
// As many links in a row as the kernel follows before it gives up with ELOOP.
constexpr int maximumLinks = 40;
} // namespace

namespace LinkTarget {

QString resolve(const QString& path)
{
    QString current = path;
    for (int followed = 0; followed <= maximumLinks; ++followed) {
        const QFileInfo entry(current);
        if (!entry.isSymLink()) {
            return current;
        }
        current = entry.symLinkTarget();
    }
    throw FileError(FileError::Operation::read, path, qt_error_string(ELOOP));
}

} // namespace LinkTarget
