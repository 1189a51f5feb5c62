// lumo-test-resource: lumo-instance
// What a desktop's key binding runs at every stroke of the dictation key: `lumo --dictation ...` (and
// --quit) reach the running instance with QtCore and QtDBus alone, so the command starts in a fraction of the
// time a program that maps the whole application's libraries takes. A stand-in owns the instance's name on
// the test's session bus and holds the command's call, so that the waiting command can be looked at.
#include "TestWait.h"

#include <QDBusConnection>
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
    void Quit(const QDBusMessage& message) { hold(message); }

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

    void theCommandMapsNoApplicationLibrary_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("callArguments");
        QTest::newRow("dictation release")
            << QStringList{QStringLiteral("--dictation"), QStringLiteral("release")}
            << QStringLiteral("Dictation") << QVariantList{QStringLiteral("release")};
        QTest::newRow("quit") << QStringList{QStringLiteral("--quit")} << QStringLiteral("Quit")
                              << QVariantList{};
    }

    void theCommandMapsNoApplicationLibrary()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, method);
        QFETCH(QVariantList, callArguments);
        m_instance.calls.clear();
        QProcess command;
        command.start(QStringLiteral(LUMO_EXECUTABLE), arguments);
        QTRY_VERIFY_WITH_TIMEOUT(!m_instance.calls.isEmpty(), TestWait::limitMs());
        const QStringList libraries = mappedLibraries(command.processId());
        const QDBusMessage call = m_instance.calls.constFirst();
        QDBusConnection::sessionBus().send(call.createReply());
        QVERIFY(command.waitForFinished(TestWait::limitMs()));

        QCOMPARE(call.member(), method);
        QCOMPARE(call.arguments(), callArguments);
        // The command's own map: it speaks D-Bus through Qt.
        QVERIFY2(libraries.contains(QStringLiteral("libQt6DBus")), qPrintable(libraries.join(u' ')));
        static const QRegularExpression application(QStringLiteral(
            "^(libQt6(Gui|Widgets|Svg|Network|WebSockets)|libpulse|libsndfile|libsoxr|libcanberra|"
            "libatspi|libsecret|libxcb|libwayland|libLumo|lumo-application)"));
        QCOMPARE(libraries.filter(application), QStringList());
    }
};

QTEST_GUILESS_MAIN(InstanceForwardingTest)
#include "tst_InstanceForwarding.moc"
