#include "StandInPortal.h"

#include "TestWait.h"

#include <QDBusConnection>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
}

StandInPortal::StandInPortal(QStringList arguments)
    : m_watcher(portalService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange)
{
    QSignalSpy registered(&m_watcher, &QDBusServiceWatcher::serviceRegistered);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(LUMO_TEST_PORTAL_PATH), arguments);
    m_ready =
        QTest::qWaitFor(
            [this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
            TestWait::limitMs()) &&
        m_process.canReadLine() &&
        QJsonDocument::fromJson(m_process.readLine()).object().value(QStringLiteral("ready")).toBool() &&
        (!registered.isEmpty() || registered.wait(TestWait::limitMs()));
}

StandInPortal::~StandInPortal()
{
    QSignalSpy unregistered(&m_watcher, &QDBusServiceWatcher::serviceUnregistered);
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(TestWait::limitMs())) {
        m_process.kill();
        m_process.waitForFinished(TestWait::limitMs());
    }
    if (m_ready && unregistered.isEmpty()) {
        unregistered.wait(TestWait::limitMs());
    }
}

void StandInPortal::act(const QString& line)
{
    m_process.write(line.toUtf8() + '\n');
}

void StandInPortal::readCalls()
{
    while (m_process.canReadLine()) {
        m_calls.append(QJsonDocument::fromJson(m_process.readLine()).object());
    }
}

QList<QJsonObject> StandInPortal::calls()
{
    readCalls();
    return m_calls;
}

std::optional<QJsonObject> StandInPortal::waitForCall(const QString& method)
{
    std::optional<QJsonObject> found;
    // The answer is whether the call came, which `found` says too.
    [[maybe_unused]] const bool came = QTest::qWaitFor(
        [&] {
            readCalls();
            for (; !found && m_seen < m_calls.size(); ++m_seen) {
                if (m_calls[m_seen].value(QStringLiteral("call")).toString() == method) {
                    found = m_calls[m_seen];
                }
            }
            return found.has_value();
        },
        TestWait::limitMs());
    return found;
}
