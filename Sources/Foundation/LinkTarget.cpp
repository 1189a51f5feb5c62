#include "Foundation/LinkTarget.h"

#include "Foundation/FileError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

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

// From the path up through its folders: the first entry that exists tells. A link there that cannot be
// followed is the broken one; anything else that exists was reached, so every folder above it leads
// somewhere.
std::optional<QString> brokenLink(const QString& path)
{
    for (QString entry = QFileInfo(path).absoluteFilePath(); entry != QFileInfo(entry).path();
         entry = QFileInfo(entry).path()) {
        const QByteArray encoded = QFile::encodeName(entry);
        struct stat status {};
        if (::lstat(encoded.constData(), &status) != 0) {
            continue;
        }
        if (!S_ISLNK(status.st_mode) || ::stat(encoded.constData(), &status) == 0) {
            return std::nullopt;
        }
        const bool loop = errno == ELOOP;
        return QStringLiteral("the link \"%1\" to \"%2\" %3")
            .arg(entry, QFileInfo(entry).symLinkTarget(),
                 loop ? QStringLiteral("goes round in a loop") : QStringLiteral("leads nowhere"));
    }
    return std::nullopt;
}

} // namespace LinkTarget
