#include "LumoProcess.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <csignal>

LumoProcess::LumoProcess(QString executable)
    : m_executable(std::move(executable))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

LumoProcess::~LumoProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(TestWait::limitMs());
    }
}

bool LumoProcess::start(const QStringList& arguments)
{
    m_process.start(m_executable, arguments);
    return m_process.waitForStarted(30000);
}

QStringList LumoProcess::logMessages()
{
    return logMessagesIn(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QStringList LumoProcess::logMessagesIn(const QString& dataHome)
{
    QFile file(dataHome + QStringLiteral("/lumo/debug.log"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList messages;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // "2026-12-13T18:12:22.123Z message"
        const qsizetype space = line.indexOf(' ');
        if (space > 0) {
            messages.append(QString::fromUtf8(line.mid(space + 1)));
        }
    }
    return messages;
}

bool LumoProcess::waitForLogMessage(const QString& prefix, int limitMs)
{
    return QTest::qWaitFor(
        [&] {
            const QStringList messages = logMessages();
            return std::any_of(messages.cbegin(), messages.cend(),
                               [&](const QString& message) { return message.startsWith(prefix); });
        },
        limitMs);
}

bool LumoProcess::terminate(int limitMs)
{
    // An ended process has no id: a kill of 0 would end the test's own process group.
    if (m_process.state() == QProcess::NotRunning) {
        return true;
    }
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, limitMs);
}

QList<qint64> LumoProcess::processesWithHome(const QString& home)
{
    const QByteArray wanted = "HOME=" + QFile::encodeName(home);
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) {
            continue;
        }
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(wanted)) {
            found.append(pid);
        }
    }
    return found;
}
