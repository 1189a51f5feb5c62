// lumo-test-resource: portal
// What Lumo reads of the desktop's settings portal: the colour scheme and whether to reduce motion.
#include "Platform/DesktopColorScheme.h"
#include "Platform/DesktopMotionPreference.h"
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

using namespace Qt::StringLiterals;

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A setting's value as the test gives it: "true" and "false" are booleans, anything else a number.
QVariant settingValue(const QString& word)
{
    if (word == QLatin1String("true") || word == QLatin1String("false")) {
        return word == QLatin1String("true");
    }
    return word.toUInt();
}

// The settings portal as the desktop runs it, in a process of its own on the test session bus (this program
// started with --fake-portal and then "NAMESPACE KEY VALUE" for each setting it offers). Each line
// "NAMESPACE KEY VALUE" on its input announces a change.
class FakeSettingsPortal : public QDBusVirtualObject {
public:
    explicit FakeSettingsPortal(QHash<std::pair<QString, QString>, QVariant> settings)
        : m_settings(std::move(settings))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != settingsInterface || message.member() != QLatin1String("Read")) {
            return false;
        }
        const QList<QVariant> arguments = message.arguments();
        const auto setting =
            m_settings.constFind({arguments.value(0).toString(), arguments.value(1).toString()});
        if (setting == m_settings.constEnd()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        // The portal wraps the value in one more variant than the signal does.
        const QVariant inner = QVariant::fromValue(QDBusVariant(*setting));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }

private:
    QHash<std::pair<QString, QString>, QVariant> m_settings;
};

int runFakePortal(const QStringList& words)
{
    QHash<std::pair<QString, QString>, QVariant> settings;
    for (qsizetype index = 0; index + 2 < words.size(); index += 3) {
        settings.insert({words.at(index), words.at(index + 1)}, settingValue(words.at(index + 2)));
    }
    FakeSettingsPortal portal(settings);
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
               << QVariant::fromValue(QDBusVariant(settingValue(QString::fromUtf8(words[2]))));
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
    // `settings`: "NAMESPACE KEY VALUE" for each setting the portal offers.
    PortalProcess(const QStringList& settings, QDBusServiceWatcher& watcher)
        : m_watcher(watcher)
    {
        QSignalSpy registered(&m_watcher, &QDBusServiceWatcher::serviceRegistered);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{QStringLiteral("--fake-portal")} + settings.join(u' ').split(u' '));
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

    void change(const QString& setting) { m_process.write((setting + u'\n').toUtf8()); }

private:
    QDBusServiceWatcher& m_watcher;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace

QString colorSchemeSetting(uint scheme)
{
    return QStringLiteral("org.freedesktop.appearance color-scheme %1").arg(scheme);
}

class DesktopSettingsPortalTest : public QObject {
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
        PortalProcess portal({colorSchemeSetting(scheme)}, m_portalWatcher);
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
        PortalProcess portal({colorSchemeSetting(2)}, m_portalWatcher);
        QVERIFY(portal.isReady());
        DesktopColorScheme scheme;
        QSignalSpy changed(&scheme, &DesktopColorScheme::changed);
        portal.change(QStringLiteral("org.gnome.desktop.interface color-scheme 1"));
        portal.change(colorSchemeSetting(1));
        QVERIFY(changed.wait(TestWait::limitMs()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(scheme.prefersDark());
    }

    // The portal's own setting, and GNOME's switch where the desktop's portal does not have that yet.
    void motionIsReducedWhenTheDesktopAsks_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("no portal settings") << QStringList{} << false;
        QTest::newRow("reduced motion")
            << QStringList{u"org.freedesktop.appearance reduced-motion 1"_s} << true;
        QTest::newRow("no preference")
            << QStringList{u"org.freedesktop.appearance reduced-motion 0"_s} << false;
        QTest::newRow("an unknown value is no preference")
            << QStringList{u"org.freedesktop.appearance reduced-motion 7"_s} << false;
        QTest::newRow("GNOME animations off")
            << QStringList{u"org.gnome.desktop.interface enable-animations false"_s} << true;
        QTest::newRow("GNOME animations on")
            << QStringList{u"org.gnome.desktop.interface enable-animations true"_s} << false;
    }

    void motionIsReducedWhenTheDesktopAsks()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, reduced);
        PortalProcess portal(settings, m_portalWatcher);
        QVERIFY(portal.isReady());
        DesktopMotionPreference motion;
        QCOMPARE(motion.reducesMotion(), reduced);
    }

    void motionFollowsChanges()
    {
        PortalProcess portal({u"org.gnome.desktop.interface enable-animations true"_s}, m_portalWatcher);
        QVERIFY(portal.isReady());
        DesktopMotionPreference motion;
        QSignalSpy changed(&motion, &DesktopMotionPreference::changed);
        portal.change(u"org.gnome.desktop.interface enable-animations false"_s);
        QVERIFY(changed.wait(TestWait::limitMs()));
        QVERIFY(motion.reducesMotion());
        // Already reduced: the portal's own setting adds nothing to announce.
        portal.change(u"org.freedesktop.appearance reduced-motion 1"_s);
        portal.change(u"org.gnome.desktop.interface enable-animations true"_s);
        portal.change(u"org.freedesktop.appearance reduced-motion 0"_s);
        QVERIFY(changed.wait(TestWait::limitMs()));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!motion.reducesMotion());
    }

private:
    QDBusServiceWatcher m_portalWatcher{portalService, QDBusConnection::sessionBus(),
                                        QDBusServiceWatcher::WatchForOwnerChange};
};

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--fake-portal") == 0) {
        QCoreApplication app(argc, argv);
        return runFakePortal(QCoreApplication::arguments().mid(2));
    }
    QGuiApplication app(argc, argv);
    DesktopSettingsPortalTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DesktopSettingsPortal.moc"
