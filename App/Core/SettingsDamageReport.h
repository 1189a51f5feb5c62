#pragma once

#include "Settings/LumoSettingsStore.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class AppState;
class DiagnosticsLog;
class UserDefaults;

// Tells the user, in the log and once as the last error, that stored settings could not be read whole (a
// settings file that had to be copied aside before a write, a settings record that the defaults stand in for,
// whether the store met it unreadable or the damaged file lost it to a write) or could not be written (a full
// disk: the file keeps what it held), or were written but may not be on the disk yet (their folder could not
// be flushed). Each copy is reported once per run, however often the damage is met; each failed or
// unconfirmed write is reported as it happens.
//
// Configuring the engine sets or clears the last error, so the text is shown again by showPending() once the
// configuration that follows the report has run; until then it is pending.
class SettingsDamageReport : public QObject {
    Q_OBJECT
public:
    // Reports every copy of the settings file that `defaults` keeps, and every write it fails, from now on.
    SettingsDamageReport(AppState& state, DiagnosticsLog& log, UserDefaults& defaults,
                         QObject* parent = nullptr);

    // Reports what the reading found, and the copies `defaults` kept before this report existed (the
    // migration writes before the log is there).
    void report(const LumoSettingsStore::Reading& reading);
    // Shows the last report that the configuration since may have replaced, once.
    void showPending();

private:
    static QString unreadableMembersLine(const QStringList& unreadable);
    void reportKeptFile(const QString& copy, const QStringList& standIns);
    void reportUnreadable(const LumoSettingsStore::UnreadableRecord& unreadable);
    void reportStandInLimit(qint64 limit);
    void reportFailedWrite(const QString& reason);
    void reportUnconfirmedWrite(const QString& reason);
    bool isNew(const QString& what);
    void show(const QString& text);

    AppState& m_state;
    DiagnosticsLog& m_log;
    UserDefaults& m_defaults;
    QSet<QString> m_reported;
    std::optional<QString> m_pending;
};
