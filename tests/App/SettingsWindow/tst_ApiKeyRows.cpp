// The API-key rows of the settings window over the application core, against the real keyring (a service of
// its own per test) and a loopback provider: loading, saving, removing, the key check and its stale-result
// rule. Keys must never reach a log line or Qt's message handler.
#include "AppCore.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/Sections/EngineCard.h"
#include "SettingsWindow/SettingsWindow.h"
#include "Theme/KMTheme.h"

#include "HttpTestServer.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Platform/Keyring.h"
#include "Platform/NotificationCenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

namespace {
using Provider = LumoCredentialProvider;
constexpr int limitMs = 60000;

// Every key of this test carries this mark, so a leak into any output can be found.
const QString keyMark = QStringLiteral("LUMOTESTKEY");
QString testKey(const QString& name)
{
    return QStringLiteral("gsk_%1_%2").arg(keyMark, name);
}

QStringList& capturedMessages()
{
    static QStringList messages;
    return messages;
}

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages().append(message);
}

ScriptedResponse answer(int status, const QByteArray& body = "{}", int delayMs = 0)
{
    ScriptedResponse response = ScriptedResponse::json(status, body);
    response.delayMs = delayMs;
    return response;
}
} // namespace

class ApiKeyRowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<SettingsWindow> m_window;
    QWidget* m_page = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
    // Every status the Groq row has shown since the window opened, in order.
    QStringList m_statuses;

    // The Groq key as the keyring holds it, asked directly; none without one.
    std::optional<QString> stored() const
    {
        const std::optional<QByteArray> key = Keyring::read(m_service, QStringLiteral("groq.api-key"));
        return key ? std::optional(QString::fromUtf8(*key)) : std::nullopt;
    }
    void seed(const QString& key) const
    {
        Keyring::write(m_service, QStringLiteral("groq.api-key"), key.toUtf8());
    }

    void openWindow(std::optional<CredentialValidator::Endpoints> endpoints = std::nullopt)
    {
        if (!m_core) {
            m_core = std::make_unique<AppCore>(TestDesktop().make(), AppCoreOptions{m_service});
        }
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.app = m_core.get();
        if (endpoints) {
            options.keyCheckEndpoints = *endpoints;
        } else {
            options.keyCheckEndpoints.openAIRoot = options.keyCheckEndpoints.groqRoot =
                options.keyCheckEndpoints.elevenLabsRoot = options.keyCheckEndpoints.anthropicRoot =
                    options.keyCheckEndpoints.geminiRoot = m_server->baseUrl();
        }
        options.accessibilityCheck = [] { return KeyboardAccess{false, {}, false, {}}; };
        options.applications = std::make_shared<FixedDesktopApplications>();
        options.autostartExecutable = QStringLiteral("/usr/bin/lumo");
        m_window = std::make_unique<SettingsWindow>(std::move(options));
        m_statuses.clear();
        connect(&keys(), &ApiKeyFields::statusChanged, this, [this](Provider provider) {
            if (provider == Provider::groq) {
                m_statuses.append(keys().status(provider).value_or(QString()));
            }
        });
        m_window->show();
        m_window->setSelectedSection(LumoSettingsSection::engine);
        m_page = m_window->findChild<QWidget*>(QStringLiteral("settingsPage.engine"));
        if (!loaded()) {
            qFatal("the keys were not read");
        }
    }

    // Every field has its keyring's answer.
    bool loaded() const
    {
        return QTest::qWaitFor(
            [this] {
                return std::none_of(LumoCredentialProviders::all().cbegin(),
                                    LumoCredentialProviders::all().cend(), [this](Provider provider) {
                                        return keys().status(provider) ==
                                               QStringLiteral("Reading the keyring …");
                                    });
            },
            limitMs);
    }
    // Waits until the Groq row has said `status` since the window opened.
    bool said(const QString& status) const
    {
        return QTest::qWaitFor([&] { return m_statuses.contains(status); }, limitMs);
    }

    template <typename T> T* groq(const QString& name) const
    {
        T* found = m_page->findChild<T*>(name + QStringLiteral(".groq"));
        if (!found) {
            qFatal("no %s.groq", qPrintable(name));
        }
        return found;
    }
    QLineEdit* field() const { return groq<QLineEdit>(QStringLiteral("apiKeyField")); }
    QString status() const { return groq<QLabel>(QStringLiteral("keyStatus"))->text(); }
    void save() const
    {
        QTest::mouseClick(groq<QPushButton>(QStringLiteral("saveKeyButton")), Qt::LeftButton);
    }
    void remove() const
    {
        QTest::mouseClick(groq<QPushButton>(QStringLiteral("removeKeyButton")), Qt::LeftButton);
    }
    ApiKeyFields& keys() const { return m_window->keys(); }
    // The key badge of the Groq engine card (the last of its badges).
    QString keyBadge() const
    {
        auto* card = m_page->findChild<EngineCard*>(QStringLiteral("engineCard.groqWhisper"));
        return card ? card->badges().constLast().text : QStringLiteral("<no Groq card>");
    }

    // Saves `key` and waits until its check has ended.
    void saveAndWait(const QString& key)
    {
        QSignalSpy finished(&keys(), &ApiKeyFields::checkFinished);
        keys().setKeyText(Provider::groq, key);
        save();
        QVERIFY(finished.wait(limitMs));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("LUMO_TEST_SERVICES"),
                 "needs the private keyring of scripts/test.sh; never the user's own");
        m_previousHandler = qInstallMessageHandler(captureMessage);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(m_previousHandler);
        const QStringList leaked = capturedMessages().filter(keyMark);
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(u'\n')));
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::Id128));
        m_server = std::make_unique<HttpTestServer>();
        m_server->setDefaultResponse(answer(200));
    }

    void cleanup()
    {
        m_window.reset();
        if (m_core) {
            m_core->shutdown();
            m_core.reset();
        }
        m_server.reset();
        m_home.reset();
    }

    void showingLoadsTheStoredKeys()
    {
        seed(testKey("seeded"));
        openWindow();
        QCOMPARE(m_statuses, (QStringList{QStringLiteral("Reading the keyring …"),
                                          QStringLiteral("Saved in the keyring")}));
        QCOMPARE(field()->text(), testKey("seeded"));
        QCOMPARE(field()->echoMode(), QLineEdit::Password);
        QVERIFY(field()->inputMethodHints().testFlags(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                                      Qt::ImhHiddenText));
        QCOMPARE(status(), QStringLiteral("Saved in the keyring"));
        for (const Provider provider :
             {Provider::elevenLabs, Provider::openAI, Provider::anthropic, Provider::gemini}) {
            QCOMPARE(keys().keyText(provider), QString());
            QCOMPARE(keys().status(provider), QStringLiteral("No saved key"));
        }
        QVERIFY(groq<QPushButton>(QStringLiteral("removeKeyButton"))->isEnabled());
    }

    void saveStoresTheTrimmedKeyAndChecksIt()
    {
        openWindow();
        QSignalSpy posts(&NotificationCenter::instance(), &NotificationCenter::posted);
        QSignalSpy finished(&keys(), &ApiKeyFields::checkFinished);
        keys().setKeyText(Provider::groq, QStringLiteral(" ") + testKey("k1") + QStringLiteral("\n"));
        save();
        // The keyring answers off the main thread; the row says so meanwhile.
        QCOMPARE(status(), QStringLiteral("Saving in the keyring …"));
        QVERIFY(finished.wait(limitMs));
        QCOMPARE(field()->text(), testKey("k1"));
        QCOMPARE(m_statuses.mid(m_statuses.indexOf(QStringLiteral("Saving in the keyring …"))),
                 (QStringList{QStringLiteral("Saving in the keyring …"),
                              QStringLiteral("Saved — checking key …"), QStringLiteral("Key ✓ — works")}));
        QCOMPARE(stored(), testKey("k1"));
        QCOMPARE(posts.count(), 1);
        QCOMPARE(posts.at(0).at(0).toString(), lumoCredentialsDidChange());
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().at(0).header("authorization"), ("Bearer " + testKey("k1")).toUtf8());
    }

    // The status line says what the provider answered, and the engine card agrees with it: only a key the
    // provider accepted gets a tick, one it refused is said to be rejected (in the error colour), and a key
    // typed since, not checked, is there with no tick.
    void resultTexts_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("badge");
        const QString works = QStringLiteral("Key ✓");
        const QString rejected = QStringLiteral("Key rejected");
        const QString notVerified = QStringLiteral("Key not verified");
        QTest::newRow("works") << 200 << QByteArray("{}") << "Key ✓ — works" << works;
        QTest::newRow("rejected") << 401 << QByteArray("{}") << "Key rejected — check it" << rejected;
        QTest::newRow("no credit") << 402 << QByteArray("billing") << "No credit on the account — add billing"
                                   << rejected;
        QTest::newRow("rate-limited")
            << 429 << QByteArray("slow down") << "Key works (rate-limited right now)" << works;
        QTest::newRow("no access") << 403 << QByteArray("{}") << "Account lacks access to this model"
                                   << rejected;
        QTest::newRow("server") << 503 << QByteArray() << "Provider error — try again later" << notVerified;
        QTest::newRow("anything else") << 418 << QByteArray("{}") << "Couldn't verify the key" << notVerified;
    }
    void resultTexts()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, badge);
        m_server->setDefaultResponse(answer(httpStatus, body));
        openWindow();
        saveAndWait(testKey("status"));
        QCOMPARE(status(), text);
        QCOMPARE(keyBadge(), badge);
        auto* line = groq<QLabel>(QStringLiteral("keyStatus"));
        QCOMPARE(line->palette().color(QPalette::WindowText),
                 (badge == QLatin1String("Key rejected") ? KMTheme::stateError : KMTheme::textMuted)
                     .resolved(line));
        // A key typed since has not been checked: the card shows it as there, with no tick.
        keys().setKeyText(Provider::groq, testKey("other"));
        QCOMPARE(keyBadge(), QStringLiteral("Key set"));
    }

    // Enter in the key field saves it, as "Save key" does.
    void enterSavesTheKey()
    {
        openWindow();
        QSignalSpy finished(&keys(), &ApiKeyFields::checkFinished);
        field()->setFocus();
        QTest::keyClicks(field(), testKey("typed"));
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(finished.wait(limitMs));
        QCOMPARE(stored(), testKey("typed"));
        QVERIFY(m_statuses.contains(QStringLiteral("Saved — checking key …")));
        QCOMPARE(status(), QStringLiteral("Key ✓ — works"));
    }

    void unreachableProvidersReadAsNetwork_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused port") << true;
        QTest::newRow("deadline") << false;
    }
    void unreachableProvidersReadAsNetwork()
    {
        QFETCH(bool, refused);
        CredentialValidator::Endpoints endpoints;
        if (refused) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            endpoints.groqRoot = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        } else {
            ScriptedResponse stall;
            stall.stall = true;
            m_server->setDefaultResponse(stall);
            endpoints.groqRoot = m_server->baseUrl();
            endpoints.deadline = std::chrono::milliseconds(300);
        }
        openWindow(endpoints);
        saveAndWait(testKey("unreachable"));
        QCOMPARE(status(), QStringLiteral("Couldn't reach the provider — check your internet"));
    }

    // "Save key" with a blank field removes the stored key and checks nothing.
    void blankSaveRemovesWithoutARequest()
    {
        seed(testKey("old"));
        openWindow();
        QSignalSpy posts(&NotificationCenter::instance(), &NotificationCenter::posted);
        keys().setKeyText(Provider::groq, QStringLiteral("  \n"));
        QVERIFY(groq<QPushButton>(QStringLiteral("removeKeyButton"))->isEnabled());
        save();
        QCOMPARE(status(), QStringLiteral("Removing from the keyring …"));
        QVERIFY(said(QStringLiteral("Removed")));
        QCOMPARE(field()->text(), QString());
        QCOMPARE(stored(), std::nullopt);
        QCOMPARE(posts.count(), 1);
        QVERIFY(!groq<QPushButton>(QStringLiteral("removeKeyButton"))->isEnabled());
        // The next save's request is the first the provider sees.
        saveAndWait(testKey("next"));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().at(0).header("authorization"), ("Bearer " + testKey("next")).toUtf8());
    }

    void saveAndRemoveRoundTrip()
    {
        openWindow();
        saveAndWait(testKey("round"));
        QCOMPARE(stored(), testKey("round"));
        QSignalSpy posts(&NotificationCenter::instance(), &NotificationCenter::posted);
        remove();
        QVERIFY(said(QStringLiteral("Removed")));
        QCOMPARE(field()->text(), QString());
        QCOMPARE(stored(), std::nullopt);
        QCOMPARE(posts.count(), 1);
        QCOMPARE(posts.at(0).at(0).toString(), lumoCredentialsDidChange());

        // Shown again, the window finds nothing stored.
        m_window->hide();
        m_window->show();
        QVERIFY(loaded());
        QCOMPARE(status(), QStringLiteral("No saved key"));
    }

    void staleResults_data()
    {
        QTest::addColumn<QString>("during"); // what happens while the check runs
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("status");
        QTest::newRow("typing drops the result") << "type" << testKey("k1") + "x"
                                                 << "Saved — checking key …";
        QTest::newRow("blanks around the key keep it") << "blanks"
                                                       << " " + testKey("k1") + " "
                                                       << "Key ✓ — works";
        QTest::newRow("removing drops the result") << "remove" << QString() << "Removed";
    }
    void staleResults()
    {
        QFETCH(QString, during);
        QFETCH(QString, field);
        QFETCH(QString, status);
        ScriptedResponse held = answer(200);
        held.held = true;
        m_server->setDefaultResponse(held);
        openWindow();
        QSignalSpy finished(&keys(), &ApiKeyFields::checkFinished);
        keys().setKeyText(Provider::groq, testKey("k1"));
        save();
        // The check has begun, and waits for the provider until the test lets it answer.
        QVERIFY(m_server->waitForRequests(1, limitMs));
        if (during == QLatin1String("type")) {
            QTest::keyClicks(this->field(), QStringLiteral("x"));
        } else if (during == QLatin1String("blanks")) {
            keys().setKeyText(Provider::groq, " " + testKey("k1") + " ");
        } else {
            remove();
            QVERIFY(said(QStringLiteral("Removed")));
        }
        m_server->releaseHeld();
        QVERIFY(finished.wait(limitMs));
        QCOMPARE(this->field()->text(), field);
        QCOMPARE(this->status(), status);
    }

    // Key A is saved, then key B before A's answer: B's result shows, A's late answer is dropped.
    void theLastSavedKeyWins()
    {
        m_server->setHandler([](const RecordedRequest& request) {
            return request.header("authorization").endsWith("_A") ? answer(401, "{}", 1500) : answer(200);
        });
        openWindow();
        QSignalSpy finished(&keys(), &ApiKeyFields::checkFinished);
        keys().setKeyText(Provider::groq, testKey("A"));
        save();
        QVERIFY(m_server->waitForRequests(1, limitMs));
        keys().setKeyText(Provider::groq, testKey("B"));
        save();
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, limitMs));
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(status(), QStringLiteral("Key ✓ — works"));
        QCOMPARE(stored(), testKey("B"));
    }

    // A check still running when the window goes away changes nothing and is not left behind.
    void closingTheWindowDuringACheck()
    {
        ScriptedResponse stall;
        stall.stall = true;
        m_server->setDefaultResponse(stall);
        openWindow();
        keys().setKeyText(Provider::groq, testKey("closing"));
        save();
        QVERIFY(m_server->waitForRequests(1, limitMs));
        m_window.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, limitMs);
    }
};

QTEST_MAIN(ApiKeyRowsTest)
#include "tst_ApiKeyRows.moc"
