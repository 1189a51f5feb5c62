// Update checking against a loopback feed: what a check finds, what a failure leaves, which addresses are
// fetched at all, and the button that starts a check.
#include "Updates/CheckForUpdatesButton.h"
#include "Updates/LumoUpdateModel.h"
#include "Updates/UpdateChecker.h"
#include "Updates/UpdatePrompt.h"

#include "AnswerTooLargeError.h"
#include "HttpTestServer.h"
#include "OpenedPages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int limitMs = 60000;
const QVersionNumber running(1, 4, 0);

QByteArray feed(const QString& version, const QString& displayVersion,
                const QString& page = QStringLiteral("https://example.org/lumo/download"))
{
    return QStringLiteral("{\"version\": \"%1\", \"displayVersion\": \"%2\", \"downloadPage\": \"%3\"}")
        .arg(version, displayVersion, page)
        .toUtf8();
}

// Runs one check the user asked for and returns what it reported.
UpdateCheckResult checkOnce(UpdateChecker& checker)
{
    std::optional<UpdateCheckResult> result;
    const QMetaObject::Connection connection =
        QObject::connect(&checker, &UpdateChecker::userCheckFinished,
                         [&](const UpdateCheckResult& finished) { result = finished; });
    checker.checkForUpdates();
    if (!QTest::qWaitFor([&] { return result.has_value(); }, limitMs)) {
        qFatal("the check did not finish");
    }
    QObject::disconnect(connection);
    return *result;
}

bool waitForIdle(UpdateChecker& checker)
{
    return QTest::qWaitFor([&] { return checker.canCheckForUpdates(); }, limitMs);
}
} // namespace

class UpdateCheckerTest : public QObject {
    Q_OBJECT

    // A server of its own for each test, so every count of requests is the test's own.
    std::unique_ptr<HttpTestServer> m_feed;

    HttpTestServer& server() { return *m_feed; }
    QUrl feedAddress() const { return m_feed->baseUrl().resolved(QUrl(QStringLiteral("/lumo/feed.json"))); }

private Q_SLOTS:
    void init() { m_feed = std::make_unique<HttpTestServer>(); }
    void cleanup() { m_feed.reset(); }

    void aCheckReportsWhatTheFeedSays_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<UpdateCheckResult::Kind>("kind");
        // What the model shows afterwards, having shown "1.5" before.
        QTest::addColumn<std::optional<QString>>("shown");

        using Kind = UpdateCheckResult::Kind;
        const std::optional<QString> before = QStringLiteral("1.5");
        QTest::newRow("newer") << 200 << feed(QStringLiteral("1.6.0"), QStringLiteral("1.6"))
                               << Kind::updateFound << std::optional<QString>(QStringLiteral("1.6"));
        QTest::newRow("newer by a fourth number")
            << 200 << feed(QStringLiteral("1.4.0.1"), QStringLiteral("1.4 fix")) << Kind::updateFound
            << std::optional<QString>(QStringLiteral("1.4 fix"));
        QTest::newRow("equal") << 200 << feed(QStringLiteral("1.4"), QStringLiteral("1.4")) << Kind::upToDate
                               << std::optional<QString>();
        QTest::newRow("older") << 200 << feed(QStringLiteral("1.3.9"), QStringLiteral("1.3.9"))
                               << Kind::upToDate << std::optional<QString>();
        QTest::newRow("empty display version") << 200 << feed(QStringLiteral("2.0.0"), QString())
                                               << Kind::updateFound << std::optional<QString>(QString());
        QTest::newRow("server error")
            << 500 << feed(QStringLiteral("9.0"), QStringLiteral("9.0")) << Kind::failed << before;
        QTest::newRow("not JSON") << 200 << QByteArray("<rss/>") << Kind::failed << before;
        QTest::newRow("no version") << 200
                                    << QByteArray(
                                           "{\"displayVersion\": \"2\", \"downloadPage\": \"https://x.org\"}")
                                    << Kind::failed << before;
        QTest::newRow("version with words")
            << 200 << feed(QStringLiteral("2.0-beta"), QStringLiteral("2.0 beta")) << Kind::failed << before;
        QTest::newRow("plain http download page")
            << 200
            << feed(QStringLiteral("2.0"), QStringLiteral("2.0"), QStringLiteral("http://example.org/get"))
            << Kind::failed << before;
    }

    void aCheckReportsWhatTheFeedSays()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(UpdateCheckResult::Kind, kind);
        QFETCH(std::optional<QString>, shown);

        // The quiet check at start finds 1.5.
        server().enqueue(ScriptedResponse::json(200, feed(QStringLiteral("1.5.0"), QStringLiteral("1.5"))));
        QTest::ignoreMessage(QtInfoMsg, "Update available: 1.5");
        LumoUpdateModel model(feedAddress(), running);
        QVERIFY(waitForIdle(model.updater()));
        QCOMPARE(model.availableVersion(), std::optional<QString>(QStringLiteral("1.5")));

        server().enqueue(ScriptedResponse::json(status, body));
        if (kind == UpdateCheckResult::Kind::failed) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Update check failed: ")));
        }
        const UpdateCheckResult result = checkOnce(model.updater());
        QCOMPARE(result.kind, kind);
        QCOMPARE(model.availableVersion(), shown);
        QCOMPARE(server().requests().last().path, QStringLiteral("/lumo/feed.json"));
        QVERIFY(model.updater().canCheckForUpdates());
    }

    // The feed's size limit holds while it downloads: a feed without end is cut off at the limit instead of
    // filling memory until the time-out.
    void aFeedWithoutEndIsCutOffAtItsLimit()
    {
        ScriptedResponse endless = ScriptedResponse::json(200, QByteArray(4096, ' '));
        endless.chunked = true;
        endless.endless = true;
        server().enqueue(endless);
        UpdateChecker checker(feedAddress(), running);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Update check failed: ")));
        const UpdateCheckResult result = checkOnce(checker);
        QCOMPARE(result.kind, UpdateCheckResult::Kind::failed);
        QCOMPARE(result.failure,
                 AnswerTooLargeError(AnswerTooLargeError::Kind::httpBody, UpdateFeed::maximumDocumentSize)
                     .description());
    }

    void beforeAnyAnswerNothingIsAvailable()
    {
        server().enqueue(ScriptedResponse::json(200, feed(QStringLiteral("3.0"), QStringLiteral("3.0"))));
        QTest::ignoreMessage(QtInfoMsg, "Update available: 3.0");
        LumoUpdateModel model(feedAddress(), running);
        QCOMPARE(model.availableVersion(), std::optional<QString>());
        QVERIFY(!model.updater().canCheckForUpdates());
        QVERIFY(waitForIdle(model.updater()));
        QCOMPARE(model.availableVersion(), std::optional<QString>(QStringLiteral("3.0")));
    }

    void redirectsStayWithinTheFeedsOrigin_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<UpdateCheckResult::Kind>("kind");
        QTest::newRow("same origin") << QByteArray("/lumo/moved.json")
                                     << UpdateCheckResult::Kind::updateFound;
        QTest::newRow("elsewhere, plain http")
            << QByteArray("http://192.0.2.1/feed.json") << UpdateCheckResult::Kind::failed;
    }

    void redirectsStayWithinTheFeedsOrigin()
    {
        QFETCH(QByteArray, location);
        QFETCH(UpdateCheckResult::Kind, kind);
        UpdateChecker checker(feedAddress(), running);
        ScriptedResponse redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", location}};
        server().enqueue(redirect);
        server().enqueue(ScriptedResponse::json(200, feed(QStringLiteral("1.7"), QStringLiteral("1.7"))));
        if (kind == UpdateCheckResult::Kind::failed) {
            QTest::ignoreMessage(QtWarningMsg, "Update check failed: the feed answered HTTP 302");
        }
        QCOMPARE(checkOnce(checker).kind, kind);
    }

    void onlyHttpsOrLoopbackIsFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << QStringLiteral("https://updates.example.org/lumo.json") << true;
        QTest::newRow("http to 127.0.0.1") << QStringLiteral("http://127.0.0.1:8080/feed.json") << true;
        QTest::newRow("http to ::1") << QStringLiteral("http://[::1]:8080/feed.json") << true;
        QTest::newRow("http to a name") << QStringLiteral("http://localhost:8080/feed.json") << false;
        QTest::newRow("http elsewhere") << QStringLiteral("http://192.0.2.1/feed.json") << false;
        QTest::newRow("file") << QStringLiteral("file:///tmp/feed.json") << false;
        QTest::newRow("with a password")
            << QStringLiteral("https://user:secret@example.org/feed.json") << false;
    }

    void onlyHttpsOrLoopbackIsFetched()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(UpdateFeed::isAllowedAddress(QUrl(address)), allowed);
    }

    void plainHttpElsewhereIsRefusedWithoutARequest()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Update check failed: refused ")));
        LumoUpdateModel model(QUrl(QStringLiteral("http://192.0.2.1/feed.json")), running);
        QVERIFY(waitForIdle(model.updater()));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Update check failed: refused ")));
        QCOMPARE(checkOnce(model.updater()).kind, UpdateCheckResult::Kind::failed);
        QCOMPARE(model.availableVersion(), std::optional<QString>());
        QCOMPARE(server().requests().size(), 0);
    }

    void theButtonIsDisabledWhileACheckRuns()
    {
        UpdateChecker checker(feedAddress(), running);
        CheckForUpdatesButton button(checker, 11);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), QStringLiteral("Check for Updates…"));

        server().enqueue(ScriptedResponse::json(200, feed(QStringLiteral("1.0"), QStringLiteral("1.0"))));
        bool finished = false;
        connect(&checker, &UpdateChecker::userCheckFinished, this, [&] { finished = true; });
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(!button.isEnabled());
        // A second press meanwhile starts nothing.
        checker.checkForUpdates();
        QVERIFY(QTest::qWaitFor([&] { return finished; }, limitMs));
        QVERIFY(button.isEnabled());
        QCOMPARE(server().requests().size(), 1);
    }

    void theUserIsToldWhatTheirCheckFound_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        const QString page = QStringLiteral("https://example.org/lumo/2.0");
        QTest::newRow("newer") << 200
                               << feed(QStringLiteral("2.0.0"), QStringLiteral("2.0 <b>beta</b>"), page)
                               << QStringLiteral("Lumo 2.0 <b>beta</b> is available")
                               << QStringList{QStringLiteral("Close"), QStringLiteral("Open Download Page")};
        QTest::newRow("newer without a display version")
            << 200 << feed(QStringLiteral("2.0.0"), QString(), page)
            << QStringLiteral("Lumo 2.0.0 is available")
            << QStringList{QStringLiteral("Close"), QStringLiteral("Open Download Page")};
        QTest::newRow("up to date") << 200 << feed(QStringLiteral("1.4.0"), QStringLiteral("1.4"))
                                    << QStringLiteral("Lumo is up to date.")
                                    << QStringList{QStringLiteral("OK")};
        QTest::newRow("failed") << 500 << QByteArray("{}")
                                << QStringLiteral("Lumo could not check for updates. Please try again later.")
                                << QStringList{QStringLiteral("OK")};
    }

    void theUserIsToldWhatTheirCheckFound()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        OpenedPages browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
        UpdateChecker checker(feedAddress(), running);
        UpdatePrompt prompt(checker);
        server().enqueue(ScriptedResponse::json(status, body));
        if (status != 200) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Update check failed: ")));
        }
        checkOnce(checker);

        QMessageBox* message = prompt.message();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(message->text(), text);
        QStringList shown;
        for (const QAbstractButton* button : message->buttons()) {
            shown.append(button->text().remove(QLatin1Char('&')));
        }
        shown.sort();
        QCOMPARE(shown, buttons);
        // Only the page is opened, and only when asked; nothing is fetched beyond the feed.
        for (QAbstractButton* button : message->buttons()) {
            if (button->text() == QStringLiteral("Open Download Page")) {
                button->click();
                QCOMPARE(browser.pages, QList<QUrl>{QUrl(QStringLiteral("https://example.org/lumo/2.0"))});
            }
        }
        QCOMPARE(server().requests().size(), 1);
    }

    // The default build and the package have no feed: nothing is fetched, and "Check for Updates…" says
    // where the updates come from instead of sitting there disabled with no word why.
    void withoutAFeedTheCheckSaysWhereUpdatesComeFrom()
    {
        qunsetenv("LUMO_UPDATE_FEED_URL");
        QCOMPARE(UpdateFeed::configuredAddress(), QUrl());
        LumoUpdateModel model;
        UpdatePrompt prompt(model.updater());
        CheckForUpdatesButton button(model.updater(), 11);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.toolTip(), QStringLiteral("Lumo's updates come from your package manager"));
        QSignalSpy finished(&model.updater(), &UpdateChecker::userCheckFinished);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(finished.wait(limitMs));

        QMessageBox* message = prompt.message();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("Lumo is updated by your package manager."));
        QVERIFY(message->informativeText().contains(QStringLiteral("software centre or apt")));
        QCOMPARE(model.availableVersion(), std::optional<QString>());
        QCOMPARE(server().requests().size(), 0);
    }

    void aTestBuildTakesTheFeedFromTheEnvironment()
    {
        qputenv("LUMO_UPDATE_FEED_URL", feedAddress().toEncoded());
        const auto restore = qScopeGuard([] { qunsetenv("LUMO_UPDATE_FEED_URL"); });
        QCOMPARE(UpdateFeed::configuredAddress(), feedAddress());
        server().enqueue(ScriptedResponse::json(200, feed(QStringLiteral("0.0.1"), QStringLiteral("0.0.1"))));
        LumoUpdateModel model;
        QVERIFY(waitForIdle(model.updater()));
        QCOMPARE(server().requests().size(), 1);
        QCOMPARE(model.availableVersion(), std::optional<QString>());
    }
};

QTEST_MAIN(UpdateCheckerTest)
#include "tst_UpdateChecker.moc"
