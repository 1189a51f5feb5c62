// lumo-test-resource: portal
#include "Platform/DesktopColorScheme.h"
#include "TestWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>

#include <unistd.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal as the desktop runs it, in a process of its own on the test session bus (this program
// started with --fake-portal SCHEME). Each line "NAMESPACE KEY VALUE" on its input announces a change.
class FakeSettingsPortal : public QDBusVirtualObject {
public:
    explicit FakeSettingsPortal(uint scheme)
        : m_scheme(scheme)
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != settingsInterface || message.member() != QLatin1String("Read")) {
            return false;
        }
        const QList<QVariant> arguments = message.arguments();
        if (arguments.value(0).toString() != QLatin1String("org.freedesktop.appearance") ||
            arguments.value(1).toString() != QLatin1String("color-scheme")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        // The portal wraps the value in one more variant than the signal does.
        const QVariant inner = QVariant::fromValue(QDBusVariant(m_scheme));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }

private:
    uint m_scheme;
};

int runFakePortal(uint scheme)
{
    FakeSettingsPortal portal(scheme);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(portalPath, &portal) || !bus.registerService(portalService)) {
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QFile in;
    in.open(STDIN_FILENO, QIODevice::ReadOnly);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        const QList<QByteArray> words = in.readLine().trimmed().split(' ');
        if (words.size() != 3) {
            QCoreApplication::quit();
            return;
        }
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << QString::fromUtf8(words[0]) << QString::fromUtf8(words[1])
               << QVariant::fromValue(QDBusVariant(words[2].toUInt()));
        bus.send(signal);
    });
    QTextStream(stdout) << "ready" << Qt::endl;
    return QCoreApplication::exec();
}

// Every test starts its own portal under the same name. Qt's client follows who owns a name from the bus's
// announcements, which reach it some time after the fact: a portal counts as running once this process has
// seen it take the name, and as gone once it has seen it give the name up. Otherwise the previous portal's
// departure, still on its way, would be taken as the news about the next one.
class PortalProcess {
public:
    PortalProcess(uint scheme, QDBusServiceWatcher& watcher)
        : m_watcher(watcher)
    {
        QSignalSpy registered(&m_watcher, &QDBusServiceWatcher::serviceRegistered);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--fake-portal"), QString::number(scheme)});
        m_ready = m_process.waitForReadyRead(TestWait::limitMs()) &&
                  m_process.readLine().trimmed() == "ready" &&
                  (!registered.isEmpty() || registered.wait(TestWait::limitMs()));
    }

    ~PortalProcess()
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

    bool isReady() const { return m_ready; }

    void change(const QString& nameSpace, const QString& key, uint scheme)
    {
        m_process.write(QStringLiteral("%1 %2 %3\n").arg(nameSpace, key).arg(scheme).toUtf8());
    }

private:
    QDBusServiceWatcher& m_watcher;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace

class DesktopColorSchemeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void portalDecides_data()
    {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("prefer dark") << 1u << true;
        QTest::newRow("prefer light") << 2u << false;
        // The offscreen platform's palette is light.
        QTest::newRow("no preference falls back to the palette") << 0u << false;
    }

    void portalDecides()
    {
        QFETCH(uint, scheme);
        QFETCH(bool, dark);
        PortalProcess portal(scheme, m_portalWatcher);
        QVERIFY(portal.isReady());
        DesktopColorScheme colorScheme;
        QCOMPARE(colorScheme.prefersDark(), dark);
    }

    void withoutPortalThePaletteDecides()
    {
        DesktopColorScheme colorScheme;
        QCOMPARE(colorScheme.portalPreference(), DesktopColorScheme::Preference::noPreference);
        QCOMPARE(colorScheme.prefersDark(), false);
    }

    void followsChanges()
    {
        PortalProcess portal(2, m_portalWatcher);
        QVERIFY(portal.isReady());
        DesktopColorScheme colorScheme;
        QSignalSpy changed(&colorScheme, &DesktopColorScheme::changed);
        portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
        portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
        QVERIFY(changed.wait(TestWait::limitMs()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(colorScheme.prefersDark());
    }

private:
    QDBusServiceWatcher m_portalWatcher{portalService, QDBusConnection::sessionBus(),
                                        QDBusServiceWatcher::WatchForOwnerChange};
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--fake-portal") == 0) {
        QCoreApplication app(argc, argv);
        return runFakePortal(QByteArray(argv[2]).toUInt());
    }
    QGuiApplication app(argc, argv);
    DesktopColorSchemeTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DesktopColorScheme.moc"
