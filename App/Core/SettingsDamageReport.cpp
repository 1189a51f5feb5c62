#include "Core/SettingsDamageReport.h"

#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"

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
}

void SettingsDamageReport::report(const LumoSettingsStore::Reading& reading)
{
    for (const QString& copy : m_defaults.keptAsideCopies()) {
        reportKeptFile(copy);
    }
    if (reading.membersKept && isNew(reading.unreadableMembers.join(QLatin1Char(',')) +
                                     reading.membersKept->copy.value_or(QString()))) {
        m_log.log(QStringLiteral("Settings members could not be read and take their defaults: %1 (%2)")
                      .arg(reading.unreadableMembers.join(QStringLiteral(", ")),
                           reading.membersKept->whereKept(QStringLiteral("the record"))));
    }
    if (reading.historyLimitStandsIn() && isNew(QStringLiteral("history limit"))) {
        m_log.log(
            QStringLiteral("The history limit stands at %1 until one is chosen, so that no dictation is "
                           "deleted for a limit that could not be read")
                .arg(reading.settings.historyLimit));
    }
    if (!reading.unreadable || !isNew(reading.unreadable->copy.value_or(reading.unreadable->reason))) {
        return;
    }
    m_log.log(reading.unreadable->logLine() + QStringLiteral(": ") + reading.unreadable->reason);
    if (reading.unreadable->copy) {
        //: Last error when the stored settings could not be read; %1 is where the old settings were kept
        show(tr("Settings could not be read; defaults in use (a copy is kept at %1)")
                 .arg(*reading.unreadable->copy));
    } else {
        //: Last error when the stored settings could not be read nor kept; %1 says why
        show(tr("Settings could not be read; defaults in use (no copy could be kept: %1)")
                 .arg(reading.unreadable->copyFailure));
    }
}

void SettingsDamageReport::reportKeptFile(const QString& copy)
{
    if (!isNew(copy)) {
        return;
    }
    m_log.log(
        QStringLiteral("Settings file did not parse whole; it was copied to %1 before a write, which kept "
                       "what could be read")
            .arg(copy));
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
