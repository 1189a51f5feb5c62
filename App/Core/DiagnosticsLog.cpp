#include "Core/DiagnosticsLog.h"

#include "Core/AppState.h"
#include "Core/LogRedaction.h"
#include "LinuxWording.h"

#include "Foundation/FileError.h"
#include "Foundation/PrivateFolders.h"
#include "Platform/PrivateTempFolder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <optional>

#include <cstdio>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString dataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!base.isEmpty()) {
        return base + QStringLiteral("/lumo");
    }
    try {
        return PrivateTempFolder::path() + QStringLiteral("/lumo");
    } catch (const std::exception&) {
        return QDir::tempPath() + QStringLiteral("/lumo");
    }
}

// The folder also holds the dictation history and recovered audio: only the user may enter it.
std::optional<QString> ensurePrivateFolder(const QString& folder)
{
    try {
        createPrivateFolders(folder);
    } catch (const FileError& error) {
        return error.reason();
    }
    return std::nullopt;
}

int openForAppending(const QByteArray& path)
{
    // Created with its final mode in one call: there is no moment in which others could read it.
    return ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

// Appends one line, starting a new file first when this one has reached the rotation size. Answers why the
// line could not be written, if it could not.
std::optional<QString> appendLine(const QString& path, const QString& line)
{
    if (const std::optional<QString> problem = ensurePrivateFolder(QFileInfo(path).path())) {
        return problem;
    }
    const QByteArray encodedPath = QFile::encodeName(path);
    int fd = openForAppending(encodedPath);
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size >= DiagnosticsLog::rotationSize) {
        ::close(fd);
        ::rename(encodedPath.constData(), (encodedPath + ".1").constData());
        fd = openForAppending(encodedPath);
    }
    if (fd < 0) {
        return qt_error_string(errno);
    }
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    const int error = errno;
    ::close(fd);
    if (!written) {
        return qt_error_string(error);
    }
    return std::nullopt;
}

// The lines of a message after its first are indented: only an entry's first line begins with a time stamp,
// so no message can pass for an entry of its own.
QString fileLine(const AppDebugLogEntry& entry)
{
    QString message = entry.message;
    message.replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    return DiagnosticsLog::formatTimestamp(entry.createdAt) + QLatin1Char(' ') + message;
}

// Runs on the main thread whatever thread reported the line.
void deliver(QPointer<DiagnosticsLog> log, QString line)
{
    if (QThread::currentThread() == qApp->thread()) {
        if (log) {
            log->log(line);
        }
        return;
    }
    QMetaObject::invokeMethod(
        qApp,
        [log, line] {
            if (log) {
                log->log(line);
            }
        },
        Qt::QueuedConnection);
}
} // namespace

DiagnosticsLog::DiagnosticsLog(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_filePath(debugLogFilePath())
{
}

void DiagnosticsLog::log(const QString& message)
{
    write(remember(message));
}

AppDebugLogEntry DiagnosticsLog::remember(const QString& message)
{
    const AppDebugLogEntry entry{QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                 LogRedaction::sanitize(message, m_secrets)};
    QList<AppDebugLogEntry> entries = m_state.debugLogEntries();
    entries.prepend(entry);
    if (entries.size() > capacity) {
        entries.resize(capacity);
    }
    m_state.setDebugLogEntries(std::move(entries));
    return entry;
}

// The first line that cannot be written moves the log to the cache folder, and the log says so: in its lines,
// as the last error, and once on standard error, which a desktop session's journal keeps (the user may never
// open a window to read the last error). A log that stops without a word would hide whatever went wrong next.
// Once no file can be written, every line goes to standard error as well as to the window.
void DiagnosticsLog::write(const AppDebugLogEntry& entry)
{
    const QString line = fileLine(entry);
    if (m_destination == Destination::standardError) {
        writeToStandardError(line);
        return;
    }
    const std::optional<QString> problem = appendLine(m_filePath, line);
    if (!problem) {
        return;
    }
    const QString failedPath = m_filePath;
    if (m_destination == Destination::dataFolder) {
        m_filePath = fallbackFilePath();
        if (m_filePath != failedPath && !appendLine(m_filePath, line)) {
            m_destination = Destination::fallbackFolder;
            const QString said =
                QStringLiteral(
                    "The diagnostics log cannot be written to %1 (%2); it is written to %3 instead")
                    .arg(failedPath, *problem, m_filePath);
            appendLine(m_filePath, fileLine(remember(said)));
            writeToStandardError(QStringLiteral("lumo: ") + said);
            //: Last error when the data folder cannot be written; %1 is the folder, %2 why, %3 where the log
            //: goes
            m_state.setLastError(tr("Lumo cannot write to its data folder %1 (%2). The diagnostics log is "
                                    "written to %3 instead.")
                                     .arg(QFileInfo(failedPath).path(), *problem, m_filePath));
            return;
        }
    }
    const bool dataFolder = m_destination == Destination::dataFolder;
    m_destination = Destination::standardError;
    const QString said =
        QStringLiteral("The diagnostics log cannot be written to %1 (%2); its lines go to the "
                       "Diagnostics window and to standard error only")
            .arg(failedPath, *problem);
    writeToStandardError(QStringLiteral("lumo: ") + said);
    writeToStandardError(line);
    writeToStandardError(fileLine(remember(said)));
    if (dataFolder) {
        //: Last error when neither the data folder nor the cache folder can be written; %1 is the folder, %2
        //: why
        m_state.setLastError(
            tr("Lumo cannot write to its data folder %1 (%2). The diagnostics log is kept in the "
               "Diagnostics window only.")
                .arg(QFileInfo(failedPath).path(), *problem));
    } else {
        //: Last error when the file the diagnostics log went to instead can no longer be written; %1 is the
        //: file, %2 why
        m_state.setLastError(tr("Lumo cannot write its diagnostics log to %1 (%2). The log is kept in the "
                                "Diagnostics window only.")
                                 .arg(failedPath, *problem));
    }
}

void DiagnosticsLog::writeToStandardError(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void DiagnosticsLog::addSecret(const QString& secret)
{
    if (!secret.isEmpty()) {
        m_secrets.insert(secret);
    }
}

DiagnosticSink DiagnosticsLog::sink()
{
    return [log = QPointer(this)](const QString& line) { deliver(log, line); };
}

QString DiagnosticsLog::copiedText() const
{
    QStringList lines;
    const QList<AppDebugLogEntry>& entries = m_state.debugLogEntries();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        lines.append(fileLine(*it));
    }
    return lines.join(QLatin1Char('\n'));
}

void DiagnosticsLog::copyDebugLog()
{
    QGuiApplication::clipboard()->setText(copiedText());
    log(QStringLiteral("Debug log copied to clipboard"));
}

void DiagnosticsLog::clearDebugLog()
{
    m_state.setDebugLogEntries({});
    QFile::remove(m_filePath);
    QFile::remove(m_filePath + QStringLiteral(".1"));
    log(QStringLiteral("Debug log cleared"));
}

QString DiagnosticsLog::debugLogFilePath()
{
    return dataFolder() + QStringLiteral("/debug.log");
}

QString DiagnosticsLog::fallbackFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) {
        return debugLogFilePath();
    }
    return base + QStringLiteral("/lumo/debug.log");
}

QString DiagnosticsLog::formatTimestamp(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString DiagnosticsLog::runtimeIdentityDescription()
{
    const QString executable = QCoreApplication::applicationFilePath();
    QString desktopEntry = QGuiApplication::desktopFileName();
    if (desktopEntry.isEmpty()) {
        desktopEntry = QStringLiteral("unknown-desktop-entry");
    }
    return LinuxWording::runtimeIdentity(desktopEntry, QCoreApplication::applicationDirPath(),
                                         executable.isEmpty() ? QStringLiteral("unknown-executable")
                                                              : executable,
                                         QCoreApplication::applicationPid());
}
