// lumo-test-resource: lumo-instance
// What a desktop's key binding runs at every stroke of the dictation key: `lumo --dictation ...` reaches the
// running instance through the bus client library alone, no Qt at all, so the command starts about as fast
// as a bare bus client. A stand-in owns the instance's name on the test's session bus and holds the command's
// call, so that the waiting command can be looked at.
#include "TestWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {
const QString busName = QStringLiteral("dk.tesk.lumo");
const QString objectPath = QStringLiteral("/dk/tesk/lumo");

// The names of the shared objects mapped into process `pid`, without ".so" and their versions.
QStringList mappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) {
        return {};
    }
    static const QRegularExpression sharedObject(QStringLiteral("/([^/\\s]+?)\\.so[.\\d]*$"));
    QStringList libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = sharedObject.match(QString::fromLocal8Bit(line));
        if (match.hasMatch() && !libraries.contains(match.captured(1))) {
            libraries.append(match.captured(1));
        }
    }
    return libraries;
}
} // namespace

// Owns the running instance's interface and answers no call until told to.
class HeldInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dk.tesk.lumo.Application")
public:
    QList<QDBusMessage> calls;

public Q_SLOTS:
    void Dictation(const QString&, const QDBusMessage& message) { hold(message); }

private:
    void hold(const QDBusMessage& message)
    {
        message.setDelayedReply(true);
        calls.append(message);
    }
};

class InstanceForwardingTest : public QObject {
    Q_OBJECT

    HeldInstance m_instance;

private Q_SLOTS:
    void initTestCase()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs the session bus of scripts/test.sh");
        QVERIFY(bus.registerObject(objectPath, &m_instance, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(busName));
    }

    void cleanupTestCase()
    {
        QDBusConnection::sessionBus().unregisterService(busName);
        QDBusConnection::sessionBus().unregisterObject(objectPath);
    }

    // Both forms a key binding may write send the very call the application's forwarding sends.
    void theKeyBindingCommandMapsNoQt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("action");
        QTest::newRow("--dictation release")
            << QStringList{QStringLiteral("--dictation"), QStringLiteral("release")}
            << QStringLiteral("release");
        QTest::newRow("--dictation=press")
            << QStringList{QStringLiteral("--dictation=press")} << QStringLiteral("press");
    }

    void theKeyBindingCommandMapsNoQt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, action);
        m_instance.calls.clear();
        QProcess command;
        command.start(QStringLiteral(LUMO_EXECUTABLE), arguments);
        QTRY_VERIFY_WITH_TIMEOUT(!m_instance.calls.isEmpty(), TestWait::limitMs());
        const QStringList libraries = mappedLibraries(command.processId());
        const QDBusMessage call = m_instance.calls.constFirst();
        QDBusConnection::sessionBus().send(call.createReply());
        QVERIFY(command.waitForFinished(TestWait::limitMs()));
        QCOMPARE(command.exitCode(), 0);

        QCOMPARE(call.path(), objectPath);
        QCOMPARE(call.interface(), QStringLiteral("dk.tesk.lumo.Application"));
        QCOMPARE(call.member(), QStringLiteral("Dictation"));
        QCOMPARE(call.arguments(), QVariantList{action});
        // The command's own map: it speaks D-Bus through the bus client library.
        QVERIFY2(libraries.contains(QStringLiteral("libdbus-1")), qPrintable(libraries.join(u' ')));
        static const QRegularExpression qtOrApplication(
            QStringLiteral("^(libQt6|libLumo|lumo-(application|start))"));
        QCOMPARE(libraries.filter(qtOrApplication), QStringList());
    }

    // An instance that got the call and refused it is not asked again (a toggle taken twice would start and
    // stop at once): the command says what the forwarding says and fails.
    void aRefusedCallIsNotSentAgain()
    {
        m_instance.calls.clear();
        QProcess command;
        command.start(QStringLiteral(LUMO_EXECUTABLE),
                      {QStringLiteral("--dictation"), QStringLiteral("toggle")});
        QTRY_VERIFY_WITH_TIMEOUT(!m_instance.calls.isEmpty(), TestWait::limitMs());
        QDBusConnection::sessionBus().send(
            m_instance.calls.constFirst().createErrorReply(QDBusError::Failed, QStringLiteral("refused")));
        QVERIFY(command.waitForFinished(TestWait::limitMs()));

        QCOMPARE(command.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(command.readAllStandardError()),
                 QStringLiteral("lumo: Lumo is running but did not answer: refused\n"));
        // A call sent again before the command ended has reached the bus before this round trip's answer.
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(busName));
        QCoreApplication::processEvents();
        QCOMPARE(m_instance.calls.size(), 1);
    }
};

QTEST_GUILESS_MAIN(InstanceForwardingTest)
#include "tst_InstanceForwarding.moc"
