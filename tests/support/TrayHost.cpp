#include "TrayHost.h"

#include "TestWait.h"

#include <QTest>

#include <algorithm>

namespace {
const QString hostClass = QStringLiteral("trayer");
} // namespace

TrayHost::~TrayHost()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        m_process.waitForFinished(TestWait::limitMs());
    }
}

bool TrayHost::start()
{
    m_process.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                               QStringLiteral("--SetDockType"), QStringLiteral("true")});
    return m_process.waitForStarted(TestWait::limitMs()) &&
           QTest::qWaitFor([this] { return m_windows.trayOwner().has_value(); }, TestWait::limitMs());
}

bool TrayHost::embeds(X11Windows& windows, quint32 window)
{
    const QList<quint32> hosts = windows.windowsOfClass(hostClass);
    return std::any_of(hosts.cbegin(), hosts.cend(),
                       [&](quint32 host) { return windows.isDescendant(window, host); });
}
