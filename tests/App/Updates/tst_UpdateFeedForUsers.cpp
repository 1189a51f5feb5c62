// The update feed's address rules as a build for users has them: this program compiles the feed reader
// itself, without the test hooks that every other test program is built with.
#include "Updates/UpdateFeed.h"

#include <QTest>

class UpdateFeedForUsersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyHttpsIsFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << QStringLiteral("https://updates.example.org/lumo.json") << true;
        QTest::newRow("https to 127.0.0.1") << QStringLiteral("https://127.0.0.1:8443/feed.json") << true;
        QTest::newRow("http to 127.0.0.1") << QStringLiteral("http://127.0.0.1:8080/feed.json") << false;
        QTest::newRow("http to ::1") << QStringLiteral("http://[::1]:8080/feed.json") << false;
        QTest::newRow("http elsewhere") << QStringLiteral("http://192.0.2.1/feed.json") << false;
    }

    void onlyHttpsIsFetched()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(UpdateFeed::isAllowedAddress(QUrl(address)), allowed);
    }

    void theEnvironmentCannotPointTheFeedElsewhere()
    {
        qputenv("LUMO_UPDATE_FEED_URL", "http://127.0.0.1:8080/feed.json");
        QCOMPARE(UpdateFeed::configuredAddress(), QUrl());
    }
};

QTEST_GUILESS_MAIN(UpdateFeedForUsersTest)
#include "tst_UpdateFeedForUsers.moc"
