#include "PrivateSessionBus.h"

#include "TestWait.h"

#include <QFile>

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(TestWait::limitMs());
    }
}

bool PrivateSessionBus::start()
{
    if (!m_folder.isValid()) {
        return false;
    }
    QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        return false;
    }
    config.write("<busconfig><type>session</type><listen>unix:path=" +
                 m_folder.filePath(QStringLiteral("bus")).toUtf8() +
                 "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    config.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                    QStringLiteral("--config-file=") + config.fileName()});
    if (!m_daemon.waitForStarted(TestWait::limitMs())) {
        return false;
    }
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(TestWait::limitMs())) {
            return false;
        }
    }
    m_address = m_daemon.readLine().trimmed();
    if (m_address.isEmpty()) {
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
    return true;
}
