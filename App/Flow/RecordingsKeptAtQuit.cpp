#include "Flow/RecordingsKeptAtQuit.h"

#include "Foundation/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString notePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("kept-at-quit"));
}
} // namespace

void RecordingsKeptAtQuit::note(const QString& recording)
{
    QFile file(notePath(QFileInfo(recording).path()));
    // The paths of recordings are the user's alone, like the recordings.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        throw FileError(FileError::Operation::write, file.fileName(), file.errorString());
    }
    const QByteArray line = QFile::encodeName(recording) + '\n';
    if (file.write(line) != line.size() || !file.flush()) {
        throw FileError(FileError::Operation::write, file.fileName(), file.errorString());
    }
}

QStringList RecordingsKeptAtQuit::take(const QString& folder)
{
    QFile file(notePath(folder));
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(FileError::Operation::read, file.fileName(), file.errorString());
    }
    const QByteArray contents = file.readAll();
    file.close();
    if (!file.remove()) {
        throw FileError(FileError::Operation::remove, file.fileName(), file.errorString());
    }
    QStringList recordings;
    for (const QByteArray& line : contents.split('\n')) {
        const QString recording = QFile::decodeName(line);
        // One the user has moved away meanwhile needs no word.
        if (!line.isEmpty() && QFileInfo(recording).isFile()) {
            recordings.append(recording);
        }
    }
    return recordings;
}

QString RecordingsKeptAtQuit::message(qsizetype count)
{
    if (count == 1) {
        //: Last error at start when Lumo quit (a logout, a shutdown) before a dictation was transcribed
        return tr("Lumo quit before your last dictation was transcribed. Its recording was kept.");
    }
    //: Last error at start when Lumo quit before several dictations were transcribed; %1 is more than one
    return tr("Lumo quit before %1 dictations were transcribed. Their recordings were kept; the newest is "
              "named here.")
        .arg(count);
}
