#pragma once

#include "Core/AppDebugLogEntry.h"
#include "Foundation/DiagnosticSink.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class AppState;

// The one place where the application records what it does. Each line goes into AppState.debugLogEntries
// (newest first, 120 kept) and is appended to "debug.log" in the program's data folder (a 0600 file in a 0700
// folder), opened and closed once per line so the file is complete up to the last line whatever happens.
// Once the file has grown past rotationSize it is renamed "debug.log.1" (replacing the one before) and a new
// file begins, so the log never fills the disk.
//
// Logging never fails. When the data folder cannot be written, the log says so once (a line, the last error
// and standard error) and goes on in "debug.log" in the program's cache folder; when that cannot be written
// either, the lines are kept in memory and written to standard error, and the messages say that.
//
// Lines pass through LogRedaction first: no key, bearer credential or URL query reaches memory or disk. A
// message of several lines keeps them; in the file (and a copy of the log) the lines after its first are
// indented, so that no message can forge an entry.
class DiagnosticsLog : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype capacity = 120;
    static constexpr qint64 rotationSize = 4 * 1024 * 1024;

    explicit DiagnosticsLog(AppState& state, QObject* parent = nullptr);

    void log(const QString& message);

    // A value the log must never show (an API key in use). Kept for the life of the process.
    void addSecret(const QString& secret);

    // The sink for components that report lines themselves; it does nothing once the log is gone and may be
    // called from any thread (the line then reaches the log through the main event loop).
    DiagnosticSink sink();

    // The in-memory lines, oldest first, in the file's form, joined with line feeds.
    QString copiedText() const;
    // Puts copiedText() on the clipboard, then logs that it did.
    void copyDebugLog();
    // Empties the in-memory log, deletes the file, then logs that it did (so that line starts the new file).
    void clearDebugLog();

    // "debug.log" in $XDG_DATA_HOME/lumo, or in "lumo" under the temporary folder when there is none.
    static QString debugLogFilePath();
    // "debug.log" in $XDG_CACHE_HOME/lumo: where the lines go when the data folder cannot be written.
    static QString fallbackFilePath();
    // The file the lines go to now: debugLogFilePath() until it could not be written.
    const QString& filePath() const { return m_filePath; }
    // ISO 8601 in UTC with milliseconds: 2026-12-13T18:12:22.123Z.
    static QString formatTimestamp(const QDateTime& moment);
    // The text that follows "App started. " in the first line of every run.
    static QString runtimeIdentityDescription();

private:
    AppDebugLogEntry remember(const QString& message);
    void write(const AppDebugLogEntry& entry);
    static void writeToStandardError(const QString& line);

    AppState& m_state;
    QSet<QString> m_secrets;
    QString m_filePath;
    enum class Destination { dataFolder, fallbackFolder, standardError };
    Destination m_destination = Destination::dataFolder;
};
