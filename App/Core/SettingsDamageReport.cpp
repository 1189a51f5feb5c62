#include "Core/SettingsDamageReport.h"

#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

SettingsDamageReport::SettingsDamageReport(AppState& state, DiagnosticsLog& log, UserDefaults& defaults,
                                           QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_log(log)
    , m_defaults(defaults)
{
    connect(&defaults, &UserDefaults::keptAside, this, &SettingsDamageReport::reportKeptFile);
    connect(&defaults, &UserDefaults::writeFailed, this,
            [this](const QString&, const QString& reason) { reportFailedWrite(reason); });
    connect(&defaults, &UserDefaults::writeUnconfirmed, this,
            [this](const QString&, const QString& reason) { reportUnconfirmedWrite(reason); });
}

void SettingsDamageReport::report(const LumoSettingsStore::Reading& reading)
{
    for (const UserDefaults::KeptCopy& copy : m_defaults.keptAsideCopies()) {
        reportKeptFile(copy.path, copy.standIns);
    }
    if (reading.membersKept && isNew(reading.unreadableMembers.join(QLatin1Char(',')) +
                                     reading.membersKept->copy.value_or(QString()))) {
        m_log.log(unreadableMembersLine(reading.unreadableMembers) +
                  QStringLiteral(" (%1)").arg(reading.membersKept->whereKept(QStringLiteral("the record"))));
    }
    if (reading.historyLimitStandsIn()) {
        reportStandInLimit(reading.settings.historyLimit);
    }
    if (reading.unreadable && isNew(reading.unreadable->copy.value_or(reading.unreadable->reason))) {
        reportUnreadable(*reading.unreadable);
    }
}

void SettingsDamageReport::reportUnreadable(const LumoSettingsStore::UnreadableRecord& unreadable)
{
    m_log.log(unreadable.logLine() + QStringLiteral(": ") + unreadable.reason);
    if (unreadable.copy) {
        //: Last error when the stored settings could not be read; %1 is where the old settings were kept
        show(tr("Settings could not be read; defaults in use (a copy is kept at %1)").arg(*unreadable.copy));
    } else {
        //: Last error when the stored settings could not be read nor kept; %1 says why
        show(tr("Settings could not be read; defaults in use (no copy could be kept: %1)")
                 .arg(unreadable.copyFailure));
    }
}

void SettingsDamageReport::reportStandInLimit(qint64 limit)
{
    if (isNew(QStringLiteral("history limit"))) {
        m_log.log(
            QStringLiteral("The history limit stands at %1 until one is chosen, so that no dictation is "
                           "deleted for a limit that could not be read")
                .arg(limit));
    }
}

// "Settings members could not be read and take their defaults: historyLimit; list elements could not be
// read and are left out: modes[3]", or either part alone.
QString SettingsDamageReport::unreadableMembersLine(const QStringList& unreadable)
{
    QStringList members;
    QStringList elements;
    for (const QString& each : unreadable) {
        (each.endsWith(QLatin1Char(']')) ? elements : members).append(each);
    }
    QString line;
    if (!members.isEmpty()) {
        line = QStringLiteral("Settings members could not be read and take their defaults: ") +
               members.join(QStringLiteral(", "));
    }
    if (!elements.isEmpty()) {
        line +=
            (line.isEmpty() ? QStringLiteral("Settings list elements") : QStringLiteral("; list elements")) +
            QStringLiteral(" could not be read and are left out: ") + elements.join(QStringLiteral(", "));
    }
    return line;
}

void SettingsDamageReport::reportKeptFile(const QString& copy, const QStringList& standIns)
{
    if (!isNew(copy)) {
        return;
    }
    m_log.log(
        QStringLiteral("Settings file did not parse whole; it was copied to %1 before a write, which kept "
                       "what could be read")
            .arg(copy));
    if (standIns.contains(LumoDefaultsKeys::settings())) {
        // The record was not among what could be read: its stand-in went into the file in its place.
        reportUnreadable(
            {QStringLiteral("no record could be read from the damaged settings file"), copy, {}});
        reportStandInLimit(LumoSettingsStore::standIn().historyLimit);
        return;
    }
    //: Last error when the settings file was damaged; %1 is where a copy of it was kept
    show(tr("The settings file was damaged. What could be read was kept, and a copy of the file is at %1.")
             .arg(copy));
}

void SettingsDamageReport::reportFailedWrite(const QString& reason)
{
    m_log.log(QStringLiteral("Settings could not be saved; the settings file keeps what it held: ") + reason);
    //: Last error when the settings could not be written (a full disk); %1 says why
    show(tr("Settings could not be saved, and the settings file was left as it was: %1").arg(reason));
}

void SettingsDamageReport::reportUnconfirmedWrite(const QString& reason)
{
    m_log.log(QStringLiteral("Settings saved, but they may not be on the disk yet: ") + reason);
    //: Last error when the settings were saved but the disk did not confirm it; %1 says why
    show(tr("Settings were saved, but may not be on the disk yet: %1").arg(reason));
}

bool SettingsDamageReport::isNew(const QString& what)
{
    if (m_reported.contains(what)) {
        return false;
    }
    m_reported.insert(what);
    return true;
}

void SettingsDamageReport::show(const QString& text)
{
    m_state.setLastError(text);
    m_pending = text;
}

void SettingsDamageReport::showPending()
{
    if (m_pending) {
        m_state.setLastError(*m_pending);
        m_pending.reset();
    }
}
