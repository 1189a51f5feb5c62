// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: clipboard
// lumo-test-resource: microphone
// lumo-test-resource: former-keyring
// lumo-test-timeout: 900
// lumo-test-sanitized-case: firstDictationInTheGuide:first dictation
// The real application started with an empty home: its main window shows the first-run guide, which the test
// walks through the desktop's accessibility bus as a screen reader would (pressing the buttons by their
// names, reading what the guide shows). On the last step the dictation key is held with xdotool while the
// pipe source plays spoken words, the loopback Groq answers the upload and the chat, and the text lands in
// the guide's own field. The Groq key comes from the environment.
#include "AccessibleTree.h"
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "X11Windows.h"
#include "Xdotool.h"

#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoKeychainCredentialStore.h"

#include "DictationHistory/DictationHistoryStore.h"

#include "Platform/Keyring.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using Formats = QMap<QString, QByteArray>;

namespace {
constexpr int limitMs = 60000;
const QByteArray apiKey = "gsk_first-start-key-0123456789abcdef";
const QString transcript = u"Hello Lumo, this is my first dictation."_s;
const QString cleaned = u"Hello Lumo, this is my first dictation, cleaned."_s;
const QString pushButton = u"push button"_s;
// The guide's cards are one choice among several.
const QString radioButton = u"radio button"_s;
const QString label = u"label"_s;
const QString readyLine = u"Lumo is ready."_s;
const Formats userCopy{{u"text/plain"_s, "the user's copy"}};
} // namespace

class FirstStartEndToEndTest : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    ScriptedResponse m_transcription;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<PacedMicrophone> m_microphone;
    std::unique_ptr<LumoProcess> m_lumo;
    QByteArray m_speech;

    qint64 pid() const { return m_lumo->pid(); }

    int logCount(const QString& prefix) const
    {
        return int(LumoProcess::logMessages()
                       .filter(QRegularExpression(u"^"_s + QRegularExpression::escape(prefix)))
                       .size());
    }

    bool press(const QString& name, const QString& role = pushButton) const
    {
        return QTest::qWaitFor([&] { return AccessibleTree::press(pid(), role, name); }, limitMs);
    }

    // Whether a showing node of Lumo's tree names or holds `text`.
    bool showsText(const QString& text) const
    {
        const QList<AccessibleTree::Node> nodes = AccessibleTree::nodes(pid());
        return std::any_of(nodes.cbegin(), nodes.cend(), [&text](const AccessibleTree::Node& node) {
            return node.showing &&
                   (node.name.contains(text) || node.text.contains(text) || node.description.contains(text));
        });
    }

    bool waitForLog(const QString& prefix, int count) const
    {
        return QTest::qWaitFor([&] { return logCount(prefix) >= count; }, limitMs);
    }

    // The text the guide's test field holds, as the accessibility bus reads it.
    QString fieldText() const
    {
        for (const AccessibleTree::Node& node : AccessibleTree::nodes(pid())) {
            if (node.showing && node.role == u"text"_s && !node.text.isEmpty()) {
                return node.text;
            }
        }
        return {};
    }

    // Makes Lumo's main window the active one, so the paste lands in the guide. Found here rather than by
    // `xdotool search`: its walk of the window tree ends in an X error when a window closes under it.
    bool activateLumo() const
    {
        X11Windows windows;
        QList<quint32> found = windows.viewableWindows(u"lumo"_s, u"Lumo"_s);
        // The HUD of the dictation just made may still be fading out: no window the desktop activates.
        found.removeIf([&windows](quint32 window) { return windows.isOverrideRedirect(window); });
        return found.size() == 1 &&
               xdotool({u"windowactivate"_s, u"--sync"_s, QString::number(found.constFirst())});
    }

    // Holds the right Super key (the default dictation key) while the words are spoken, then lets go.
    bool dictate()
    {
        const int recordings = logCount(u"Recording started"_s);
        if (!xdotool({u"keydown"_s, u"Super_R"_s})) {
            return false;
        }
        const bool recording = waitForLog(u"Recording started"_s, recordings + 1);
        // Speech before the recording has really begun would be lost, as it would with a person.
        QTest::qWait(400);
        m_microphone->play(m_speech);
        QTest::qWait(int(m_speech.size() / 32) + 300);
        return xdotool({u"keyup"_s, u"Super_R"_s}) && recording;
    }

    // From the welcome to the test field: the permissions (the environment grants both; the guide's poll
    // finds them), Groq, its key typed and saved unless the environment has one, Clean text (Groq brings
    // its model, so the language-model step is passed over), the recap, "Try it".
    bool walkToTheTestField(bool typeKey)
    {
        if (!press(u"Begin"_s) || !press(u"Continue"_s) || !press(u"Groq"_s, radioButton) ||
            !press(u"Set up"_s)) {
            return false;
        }
        // The last step of each reload these choices cause: the dictation key installed, or kept as it is.
        const QString keyStep = u"Hotkey "_s;
        if (typeKey) {
            const int reloads = logCount(keyStep);
            if (!activateLumo() || !AccessibleTree::focus(pid(), u"password text"_s) ||
                !xdotool({u"type"_s, u"--delay"_s, u"5"_s, QString::fromLatin1(apiKey)}) ||
                !press(u"Save"_s) || !waitForLog(keyStep, reloads + 1)) {
                return false;
            }
        }
        const int reloads = logCount(keyStep);
        return press(u"Continue"_s) && press(u"Clean text"_s, radioButton) &&
               waitForLog(keyStep, reloads + 1) && press(u"Continue"_s) && press(u"Try it"_s) &&
               activateLumo();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        const std::optional<QByteArray> speech =
            TestMicrophone::speech(u"Hello Lumo, this is my first dictation."_s);
        QVERIFY2(speech, "needs espeak-ng and sox");
        m_speech = *speech;
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        // The guide's widgets are read and pressed through the accessibility bus.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_server.setHandler([this](const RecordedRequest& request) {
            if (request.path.endsWith(QLatin1String("/chat/completions"))) {
                return ScriptedResponse::json(200, ProviderMessages::chatBody(cleaned));
            }
            if (request.path.endsWith(QLatin1String("/audio/transcriptions"))) {
                return m_transcription;
            }
            return ScriptedResponse::json(404, "{}");
        });
        m_microphone = std::make_unique<PacedMicrophone>();
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qunsetenv("GROQ_API_KEY");
        // The session keyring outlives the home folder: no key may be left from an earlier test.
        Keyring::remove(LumoKeychainCredentialStore::defaultService(), QStringLiteral("groq.api-key"));
        m_transcription = ScriptedResponse::json(200, ProviderMessages::transcriptBody(transcript));
    }

    void cleanup()
    {
        if (m_lumo) {
            QVERIFY(m_lumo->terminate());
            m_lumo.reset();
        }
        Keyring::remove(LumoKeychainCredentialStore::defaultService(), QStringLiteral("groq.api-key"));
        m_home.reset();
    }

    // The first dictation lands in the guide's field and turns the hint into "Lumo is ready."; the user's
    // clipboard comes back; Done ends the guide and the main window shows the dashboard. The same text
    // dictated again after a new start of the test is no success; a key the provider refuses is none either,
    // and the recording is kept.
    void firstDictationInTheGuide_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("keyInEnvironment");
        QTest::newRow("first dictation") << u"first"_s << false;
        // Its first test dictation is the one that must work with the key only in the environment.
        QTest::newRow("key only in the environment, then the same transcript again") << u"again"_s << true;
        QTest::newRow("provider refuses the key") << u"refused"_s << true;
    }

    void firstDictationInTheGuide()
    {
        QFETCH(QString, variant);
        QFETCH(bool, keyInEnvironment);
        if (keyInEnvironment) {
            qputenv("GROQ_API_KEY", apiKey);
        }
        if (variant == u"refused"_s) {
            m_transcription = ScriptedResponse::json(401, R"({"error":{"message":"Invalid API Key"}})");
        }
        TargetApplication clipboardOwner;
        QVERIFY(clipboardOwner.start());
        QVERIFY(clipboardOwner.copy(userCopy));
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(m_lumo->start());
        QVERIFY(LumoProcess::waitForLogMessage(u"Bootstrap started"_s));
        QVERIFY(walkToTheTestField(!keyInEnvironment));

        if (variant == u"again"_s) {
            // A first test succeeds; Back and "Try it" start a new one whose baseline is that text.
            QVERIFY(dictate());
            QVERIFY(waitForLog(u"History saved. insertionStatus=inserted"_s, 1));
            QTRY_VERIFY_WITH_TIMEOUT(AccessibleTree::shows(pid(), label, readyLine), limitMs);
            QVERIFY(press(u"Back"_s));
            QVERIFY(press(u"Try it"_s));
            QVERIFY(activateLumo());
            QTRY_VERIFY_WITH_TIMEOUT(!AccessibleTree::shows(pid(), label, readyLine), limitMs);
        }
        const int saved = logCount(u"History saved."_s);
        const int failures = logCount(u"Transcription failed: "_s);
        QVERIFY(dictate());

        if (variant == u"refused"_s) {
            QVERIFY(waitForLog(u"Transcription failed: "_s, failures + 1));
            const QString failure =
                LumoProcess::logMessages().filter(u"Transcription failed: "_s).constLast();
            const QString kept = u". Captured audio kept at "_s;
            QVERIFY2(failure.contains(kept), qPrintable(failure));
            QVERIFY(QFile::exists(failure.mid(failure.indexOf(kept) + kept.size())));
            QVERIFY(AccessibleTree::shows(pid(), label, u"Hold and speak — Lumo writes it right here."_s));
            QVERIFY(!AccessibleTree::shows(pid(), label, readyLine));
            return;
        }
        QVERIFY(waitForLog(u"History saved. insertionStatus=inserted"_s, saved + 1));
        QTRY_VERIFY_WITH_TIMEOUT(fieldText().contains(cleaned), limitMs);
        if (variant == u"again"_s) {
            QVERIFY(!AccessibleTree::shows(pid(), label, readyLine));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(AccessibleTree::shows(pid(), label, readyLine), limitMs);
        QFile history(DictationHistoryStore::defaultFilePath());
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QJsonArray items = QJsonDocument::fromJson(history.readAll()).array();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()[u"insertionStatus"_s].toString(), u"inserted"_s);
        QTRY_COMPARE_WITH_TIMEOUT(clipboardOwner.clipboard().value_or(Formats()).value(u"text/plain"_s),
                                  userCopy.value(u"text/plain"_s), limitMs);
        QVERIFY(press(u"Done"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false),
            limitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!AccessibleTree::shows(pid(), pushButton, u"Done"_s), limitMs);
    }

    // A newcomer who picks the on-device engine and declines its download is never told that Lumo listens:
    // the dashboard says the model is missing, with the way to its download; a press says so too and records
    // nothing; and nothing is fetched from the model hub without the user's yes.
    void aDeclinedModelIsNeverFetched()
    {
        HttpTestServer hub;
        hub.setDefaultResponse(ScriptedResponse::json(404, "{}"));
        qputenv("HF_ENDPOINT", hub.baseUrl().toString().toUtf8());
        const auto noHub = qScopeGuard([] { qunsetenv("HF_ENDPOINT"); });
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(m_lumo->start());
        QVERIFY(LumoProcess::waitForLogMessage(u"Bootstrap started"_s));
        QVERIFY(press(u"Begin"_s) && press(u"Continue"_s) && press(u"Whisper"_s, radioButton) &&
                press(u"Set up"_s));
        // The setup step asks at once whether to download the model: no.
        QVERIFY(press(u"Cancel"_s));
        QVERIFY(press(u"Skip"_s));

        const QString missing =
            u"The Whisper model is not downloaded yet — download it in Settings › Engine"_s;
        QTRY_VERIFY_WITH_TIMEOUT(showsText(missing), limitMs);
        QVERIFY(!showsText(u"Lumo is listening"_s));
        const int recordings = logCount(u"Recording started"_s);
        const int refusals = logCount(u"Nothing recorded: "_s);
        QVERIFY(xdotool({u"key"_s, u"Super_R"_s}));
        QVERIFY(waitForLog(u"Nothing recorded: "_s, refusals + 1));
        QCOMPARE(LumoProcess::logMessages().filter(u"Nothing recorded: "_s).constLast(),
                 u"Nothing recorded: "_s + missing);
        QCOMPARE(logCount(u"Recording started"_s), recordings);

        // The way to the download asks first; declined again, nothing is fetched.
        QVERIFY(press(u"Open Settings"_s));
        QVERIFY(press(u"Cancel"_s));
        QVERIFY(showsText(missing));
        QVERIFY(hub.requests().isEmpty());
    }
};

QTEST_MAIN(FirstStartEndToEndTest)
#include "tst_FirstStartEndToEnd.moc"
