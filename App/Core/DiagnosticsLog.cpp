#include "Core/DiagnosticsLog.h"

#include "Core/AppState.h"
#include "Core/LogRedaction.h"

#include "Foundation/LinuxWording.h"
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
bool ensurePrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir()) {
        return true;
    }
    return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) == 0;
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
{
}

void DiagnosticsLog::log(const QString& message)
{
    const AppDebugLogEntry entry{QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                 LogRedaction::sanitize(message, m_secrets)};
    QList<AppDebugLogEntry> entries = m_state.debugLogEntries();
    entries.prepend(entry);
    if (entries.size() > capacity) {
        entries.resize(capacity);
    }
    m_state.setDebugLogEntries(std::move(entries));
    appendLine(formatTimestamp(entry.createdAt) + QLatin1Char(' ') + entry.message);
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
        lines.append(formatTimestamp(it->createdAt) + QLatin1Char(' ') + it->message);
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
    QFile::remove(debugLogFilePath());
    log(QStringLiteral("Debug log cleared"));
}

QString DiagnosticsLog::debugLogFilePath()
{
    return dataFolder() + QStringLiteral("/debug.log");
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

void DiagnosticsLog::appendLine(const QString& line)
{
    const QString path = debugLogFilePath();
    if (!ensurePrivateFolder(QFileInfo(path).path())) {
        return;
    }
    // Created with its final mode in one call: there is no moment in which others could read it.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    [[maybe_unused]] const auto written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    ::close(fd);
}
