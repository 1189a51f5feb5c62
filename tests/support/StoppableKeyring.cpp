#include "StoppableKeyring.h"

#include "TestWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <QUuid>

#include <csignal>

StoppableKeyring::~StoppableKeyring()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        resume();
        m_daemon.terminate();
        m_daemon.waitForFinished(TestWait::limitMs());
    }
}

bool StoppableKeyring::start()
{
    if (!m_bus.start()) {
        m_problem = QStringLiteral("the private session bus did not start");
        return false;
    }
    // A control folder and a keyring file of its own, so that it never meets the keyring of the test
    // services.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                    QStringLiteral("--components=secrets"), QStringLiteral("--control-directory"),
                    m_control.path()});
    if (!m_daemon.waitForStarted(TestWait::limitMs())) {
        m_problem = QStringLiteral("gnome-keyring-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    m_daemon.write("lumo-test");
    m_daemon.closeWriteChannel();
    const QString connectionName = QStringLiteral("stoppable-keyring-") + QUuid::createUuid().toString();
    bool owned = false;
    {
        const QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromUtf8(m_bus.address()), connectionName);
        owned = QTest::qWaitFor(
            [&] {
                return bus.interface()
                    ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
                    .value();
            },
            TestWait::limitMs());
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!owned) {
        m_problem = QStringLiteral("the keyring did not take its name on the bus");
    }
    return owned;
}

void StoppableKeyring::stop()
{
    ::kill(pid_t(m_daemon.processId()), SIGSTOP);
}

void StoppableKeyring::resume()
{
    ::kill(pid_t(m_daemon.processId()), SIGCONT);
}

bool StoppableKeyring::store(const QString& service, const QString& account, const QByteArray& secret)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("store"), QStringLiteral("--label=Lumo test key"), QStringLiteral("service"),
                service, QStringLiteral("account"), account});
    if (!tool.waitForStarted(TestWait::limitMs())) {
        return false;
    }
    tool.write(secret);
    tool.closeWriteChannel();
    return tool.waitForFinished(TestWait::limitMs()) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}
