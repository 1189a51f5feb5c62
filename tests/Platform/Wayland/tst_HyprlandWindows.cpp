// The windows of Hyprland, asked over its request socket. Hyprland is not in Debian 12: a stand-in serves
// its documented requests on a local socket as Hyprland does (one request per connection, a JSON answer,
// then the connection closes) and records what it was asked.
#include "Platform/Wayland/HyprlandWindows.h"
#include "Platform/Wayland/WaylandDesktopApplications.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
const QByteArray activeWindow = R"({"address":"0x5a1","mapped":true,"class":"org.gnome.TextEditor",
    "title":"notes.txt","pid":4242,"focusHistoryID":0})";
const QByteArray clients = R"([
    {"address":"0x5a0","mapped":true,"class":"firefox","title":"A page","pid":100},
    {"address":"0x5a1","mapped":true,"class":"org.gnome.TextEditor","title":"notes.txt","pid":4242},
    {"address":"0x5a2","mapped":false,"class":"hidden.Dialog","title":"","pid":101},
    {"address":"0x5a3","mapped":true,"class":"firefox","title":"Another page","pid":100}
])";

class StandInHyprland {
public:
    StandInHyprland(const QString& path, QList<QByteArray>* asked)
        : m_asked(asked)
    {
        m_server.listen(path);
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            QLocalSocket* client = m_server.nextPendingConnection();
            QObject::connect(client, &QLocalSocket::readyRead, [this, client] {
                const QByteArray request = client->readAll();
                m_asked->append(request);
                client->write(request == "j/activewindow" ? activeWindow
                              : request == "j/clients"    ? clients
                                                          : QByteArray("unknown request"));
                client->disconnectFromServer();
            });
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        });
    }
    bool isListening() const { return m_server.isListening(); }

private:
    QList<QByteArray>* m_asked;
    QLocalServer m_server;
};
} // namespace

class HyprlandWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The requests are answered while the synchronous calls wait: the stand-in runs on a thread of its own.
    void focusedAndRunningApplications()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral(".socket.sock"));
        StandInHyprland* hyprland = nullptr;
        // Written on the stand-in's thread, read here only once it is gone.
        QList<QByteArray> asked;
        QThread thread;
        QObject onThread;
        onThread.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            &onThread, [&] { hyprland = new StandInHyprland(path, &asked); }, Qt::BlockingQueuedConnection);
        QVERIFY(hyprland && hyprland->isListening());

        WaylandDesktopApplications applications(std::make_unique<HyprlandWindows>(path));
        const std::optional<DesktopApplication> front = applications.frontmost();
        QVERIFY(front);
        QCOMPARE(front->bundleID, QStringLiteral("org.gnome.TextEditor"));
        QVERIFY(!front->isThisProcess);
        const QStringList running = [&] {
            QStringList ids;
            for (const DesktopApplication& application : applications.running()) {
                ids << application.bundleID;
            }
            return ids;
        }();
        // One entry per application, in Hyprland's order; a window not on screen is left out.
        QCOMPARE(running, (QStringList{QStringLiteral("firefox"), QStringLiteral("org.gnome.TextEditor")}));

        QMetaObject::invokeMethod(
            &onThread, [&] { delete hyprland; }, Qt::BlockingQueuedConnection);
        QCOMPARE(asked, (QList<QByteArray>{"j/activewindow", "j/clients"}));
        thread.quit();
        thread.wait();
    }

    void findsTheSessionsSocket_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("found");
        QTest::newRow("current versions") << "abc_123" << true;
        QTest::newRow("no Hyprland") << "" << false;
        QTest::newRow("a signature leading elsewhere") << "../abc_123" << false;
    }

    void findsTheSessionsSocket()
    {
        QFETCH(QString, signature);
        QFETCH(bool, found);
        QTemporaryDir runtime;
        const QString instance = runtime.filePath(QStringLiteral("hypr/abc_123"));
        QVERIFY(QDir().mkpath(instance));
        QLocalServer server;
        QVERIFY(server.listen(instance + QStringLiteral("/.socket.sock")));
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("HYPRLAND_INSTANCE_SIGNATURE", signature.toUtf8());
        const std::optional<QString> socket = HyprlandWindows::sessionSocket();
        QCOMPARE(socket.has_value(), found);
        if (found) {
            QCOMPARE(*socket, instance + QStringLiteral("/.socket.sock"));
        }
    }
};

QTEST_GUILESS_MAIN(HyprlandWindowsTest)
#include "tst_HyprlandWindows.moc"
