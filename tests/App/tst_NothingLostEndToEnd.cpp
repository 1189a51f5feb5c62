// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: clipboard
// lumo-test-resource: microphone
// lumo-test-resource: former-keyring
// The real application keeps what the user made when something goes wrong around it: a settings file that
// does not parse or lies behind a link that leads nowhere, the session ending while the dictation key is
// held. The key is held with xdotool while the sound server's pipe source plays a tone, and a loopback
// provider answers the upload; what Lumo kept is read from its files and its diagnostics log, and what it
// tells the user from its dashboard over the accessibility bus.
#include "AccessibleTree.h"
#include "HistoryFile.h"
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "Xdotool.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Flow/RecordingsKeptAtQuit.h"
#include "Settings/LumoAppSettings.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoSettingsStore.h"

#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <memory>

using namespace ProviderMessages;

namespace {
constexpr int limitMs = 60000;

// How many dictations the history file holds; -1 when it cannot be read.
qsizetype historySize()
{
    QFile file(DictationHistoryStore::defaultFilePath());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array().size() : -1;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qsizetype logCount(const QString& prefix)
{
    const QStringList messages = LumoProcess::logMessages();
    return std::count_if(messages.cbegin(), messages.cend(),
                         [&](const QString& message) { return message.startsWith(prefix); });
}

bool waitForLogCount(const QString& prefix, qsizetype count)
{
    return QTest::qWaitFor([&] { return logCount(prefix) >= count; }, limitMs);
}

// Whether the process shows a label that reads `text`, however its lines are broken.
bool showsLabel(qint64 pid, const QString& text)
{
    const QList<AccessibleTree::Node> nodes = AccessibleTree::nodes(pid);
    return std::any_of(nodes.cbegin(), nodes.cend(), [&](const AccessibleTree::Node& node) {
        return node.showing && node.role == QLatin1String("label") && node.name.simplified() == text;
    });
}
} // namespace

class NothingLostEndToEndTest : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<PacedMicrophone> m_microphone;
    std::unique_ptr<LumoProcess> m_lumo;

    // A start after an earlier one in the same home finds that one's lines in the log already.
    bool startLumo()
    {
        const qsizetype installed = logCount(QStringLiteral("Hotkey installed"));
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        return m_lumo->start() && waitForLogCount(QStringLiteral("Hotkey installed"), installed + 1);
    }

    // Holds the right Super key (the default dictation key) while a tone plays, then does what the test asks
    // while still recording, then lets go.
    bool dictate(const std::function<bool()>& whileRecording = [] { return true; })
    {
        const qsizetype recordings = logCount(QStringLiteral("Recording started"));
        if (!xdotool({QStringLiteral("keydown"), QStringLiteral("Super_R")})) {
            return false;
        }
        const bool recording = waitForLogCount(QStringLiteral("Recording started"), recordings + 1);
        // Speech before the recording has really begun would be lost, as it would with a person.
        QTest::qWait(400);
        m_microphone->play(TestMicrophone::sine(16000));
        QTest::qWait(1200);
        const bool done = whileRecording();
        return xdotool({QStringLiteral("keyup"), QStringLiteral("Super_R")}) && recording && done;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_server.setHandler([](const RecordedRequest& request) {
            if (!request.path.endsWith(QLatin1String("/audio/transcriptions"))) {
                return ScriptedResponse::json(404, "{}");
            }
            return ScriptedResponse::json(200, transcriptBody(QStringLiteral("One more dictation.")));
        });
        m_microphone = std::make_unique<PacedMicrophone>();
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", "gsk_end-to-end-key-0123456789abcdef");
    }

    void cleanup()
    {
        if (m_lumo) {
            QVERIFY(m_lumo->terminate());
            m_lumo.reset();
        }
        m_home.reset();
    }

    // A settings file that does not parse cuts no dictation from the history, however the start meets it: the
    // migration's first write replaces it, and what stands in for a record it lost is the largest history
    // limit, in this run and the next. A record that could be read keeps its limit; bytes before it that open
    // a quote the settings format never closes take it with them. The file as it was is kept aside before
    // anything is written over it.
    void aDamagedSettingsFileCutsNoHistory_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("validRecord");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<qint64>("historyLimit");
        QByteArray noise(600, '\0');
        for (int index = 0; index < noise.size(); ++index) {
            noise[index] = char((index * 7919 + 13) % 251);
        }
        // Quotes in pairs, and one left open.
        QVERIFY(noise.left(500).count('"') % 2 == 0 && noise.count('"') % 2 == 1);
        QTest::newRow("random bytes") << noise << false << QByteArray() << qint64(200);
        QTest::newRow("bytes before a valid record") << noise.left(500) + '\n'
                                                     << true << QByteArray() << qint64(160);
        QTest::newRow("bytes before a valid record that open a quote") << noise + '\n'
                                                                       << true << QByteArray() << qint64(200);
        QTest::newRow("bytes after a valid record") << QByteArray() << true << noise << qint64(160);
    }

    void aDamagedSettingsFileCutsNoHistory()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, validRecord);
        QFETCH(QByteArray, after);
        QFETCH(qint64, historyLimit);
        const QString path = UserDefaults::standard().filePath();
        if (validRecord) {
            LumoAppSettings settings = LumoAppSettings::defaults();
            settings.historyLimit = 160;
            UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
        }
        const QByteArray damaged = before + contentsOf(path) + after;
        m_home->writeFile(QStringLiteral(".config/dk.tesk/lumo.conf"), damaged);
        QVERIFY(writeHistoryFile(150));

        for (const qsizetype expected : {151, 152}) {
            QVERIFY(startLumo());
            const qsizetype saved = logCount(QStringLiteral("History saved."));
            QVERIFY(dictate());
            QVERIFY(waitForLogCount(QStringLiteral("History saved."), saved + 1));
            QCOMPARE(historySize(), expected);
            QVERIFY(m_lumo->terminate());
        }
        QCOMPARE(LumoSettingsStore().load().historyLimit, historyLimit);
        const QDir folder = QFileInfo(path).dir();
        const QStringList copies = folder.entryList({QStringLiteral("lumo-damaged-*.conf")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(contentsOf(folder.filePath(copies.constFirst())), damaged);
    }

    // A settings file behind a link that leads nowhere (into a dotfiles folder not mounted yet, or round in a
    // loop) is out of reach, not missing: a dictation cuts nothing from a history longer than the default
    // limit, the link still points where it pointed with nothing written in its place or where it leads, and
    // the user is told.
    void aSettingsLinkThatLeadsNowhereCutsNoHistory_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("said");
        const QString file = QStringLiteral(".config/dk.tesk/lumo.conf");
        const QString loop = QStringLiteral(".config/dk.tesk/loop.conf");
        QTest::newRow("link into a dotfiles folder not mounted yet")
            << QStringList{file, QStringLiteral("dotfiles/lumo.conf")} << QStringLiteral("leads nowhere");
        QTest::newRow("links in a loop")
            << QStringList{file, loop, loop, file} << QStringLiteral("goes round in a loop");
    }

    void aSettingsLinkThatLeadsNowhereCutsNoHistory()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, said);
        const QDir home(m_home->path());
        QVERIFY(home.mkpath(QStringLiteral(".config/dk.tesk")));
        for (qsizetype at = 0; at + 1 < links.size(); at += 2) {
            QVERIFY(QFile::link(home.filePath(links.at(at + 1)), home.filePath(links.at(at))));
        }
        const QDir settingsFolder(home.filePath(QStringLiteral(".config/dk.tesk")));
        const auto entries = [&] {
            return settingsFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot);
        };
        const QStringList linksOnly = entries();
        QVERIFY(writeHistoryFile(150));

        QVERIFY(startLumo());
        QVERIFY(dictate());
        QVERIFY(waitForLogCount(QStringLiteral("History saved."), 1));
        QCOMPARE(historySize(), 151);
        QVERIFY(m_lumo->terminate());

        for (qsizetype at = 0; at + 1 < links.size(); at += 2) {
            QCOMPARE(QFileInfo(home.filePath(links.at(at))).symLinkTarget(), home.filePath(links.at(at + 1)));
        }
        QCOMPARE(entries(), linksOnly);
        QVERIFY(!home.exists(QStringLiteral("dotfiles")));
        const QString told =
            QStringLiteral("Settings could not be read; defaults in use (no copy could be kept: "
                           "the link \"%1\" to \"%2\" %3): the settings file is out of reach")
                .arg(home.filePath(links.at(0)), home.filePath(links.at(1)), said);
        QCOMPARE(logCount(told), 1);
    }

    // The session ends (a logout, a shutdown) while the key is held: Lumo stops the recording, asks no
    // engine, keeps what was said in the recovery folder and says where in its log before it ends. The next
    // start tells the user on the dashboard, naming the file with a way to its folder, and only that start.
    void terminatedWhileRecordingKeepsTheRecording()
    {
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        QVERIFY(startLumo());
        const qsizetype requests = m_server.requests().size();
        QVERIFY(dictate([this] { return m_lumo->terminate(); }));

        QCOMPARE(logCount(QStringLiteral("Lumo quits while recording; the recording is kept")), 1);
        const QString kept =
            QStringLiteral("Transcription failed: Lumo quit while recording. Captured audio kept at ");
        const QStringList failures =
            LumoProcess::logMessages().filter(QStringLiteral("Transcription failed: "));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.constFirst().startsWith(kept), qPrintable(failures.constFirst()));
        const QString path = failures.constFirst().mid(kept.size());
        QCOMPARE(
            QFileInfo(path).path(),
            QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("lumo/recovered-audio")));
        const QByteArray wav = contentsOf(path);
        QVERIFY(wav.size() > 44);
        const quint32 rate = qFromLittleEndian<quint32>(wav.constData() + 24);
        // The tone played for a second of the recording, in the silence that the microphone gives around it
        // (however long the recording went on before Lumo stopped it): nearly all of it is in the file.
        const QByteArray samples = wavSamples(wav);
        qsizetype sounding = 0;
        for (qsizetype at = 0; at + 1 < samples.size(); at += 2) {
            sounding += qFromLittleEndian<qint16>(samples.constData() + at) != 0;
        }
        QVERIFY2(
            sounding >= qsizetype(rate) * 3 / 4,
            qPrintable(
                QStringLiteral("%1 of %2 samples at %3 Hz").arg(sounding).arg(samples.size() / 2).arg(rate)));
        QCOMPARE(m_server.requests().size(), requests);

        QVERIFY(startLumo());
        const QString shown = QLatin1Char('~') + path.mid(m_home->path().size());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return AccessibleTree::shows(m_lumo->pid(), QStringLiteral("label"),
                                             QStringLiteral("Recording kept: ") + shown);
            },
            limitMs));
        QVERIFY(showsLabel(m_lumo->pid(), RecordingsKeptAtQuit::message(1)));
        QVERIFY(AccessibleTree::shows(m_lumo->pid(), QStringLiteral("push button"),
                                      QStringLiteral("Show in Folder")));
        QCOMPARE(logCount(QStringLiteral("Recordings kept as Lumo quit last time: ") + path), 1);
        QVERIFY(!QFileInfo::exists(QFileInfo(path).dir().filePath(QStringLiteral("kept-at-quit"))));
    }
};

QTEST_MAIN(NothingLostEndToEndTest)
#include "tst_NothingLostEndToEnd.moc"
