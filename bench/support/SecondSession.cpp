#include "SecondSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

#include <cstdio>

namespace {
const QString secretService = QStringLiteral("org.freedesktop.secrets");
} // namespace

SecondSession::~SecondSession()
{
    if (m_keyring.state() != QProcess::NotRunning) {
        m_keyring.terminate();
        m_keyring.waitForFinished(30000);
    }
}

bool SecondSession::start(int limitMs)
{
    if (!m_bus.start() || !m_runtime.isValid()) {
        std::fprintf(stderr, "SecondSession: the session bus did not start\n");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_keyring.setProcessEnvironment(environment);
    m_keyring.setStandardOutputFile(QProcess::nullDevice());
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keyring.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(limitMs)) {
        std::fprintf(stderr, "SecondSession: gnome-keyring-daemon did not start\n");
        return false;
    }
    // The password of the login keyring it makes and unlocks.
    m_keyring.write("lumo-test");
    m_keyring.closeWriteChannel();
    const QString connection = QStringLiteral("second-session");
    const bool answered = QTest::qWaitFor(
        [&] {
            const QDBusConnection bus =
                QDBusConnection::connectToBus(QString::fromUtf8(address()), connection);
            return bus.isConnected() && bus.interface()->isServiceRegistered(secretService).value();
        },
        limitMs);
    QDBusConnection::disconnectFromBus(connection);
    if (!answered) {
        std::fprintf(stderr, "SecondSession: the keyring did not appear on the session bus\n");
    }
    return answered;
}
