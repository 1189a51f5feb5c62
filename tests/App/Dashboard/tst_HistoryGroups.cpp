// What the dashboard's history shows of a list of dictations: the items a search keeps and their groups.
#include "Dashboard/History/HistoryGroups.h"

#include <QTest>

namespace {
const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);

// "raw|cleaned|app|mode|minutes after noon"; an empty part is absent.
DictationHistoryItem item(const QString& description)
{
    const QStringList parts = description.split(u'|');
    const auto optional = [&](int index) {
        const QString part = parts.value(index);
        return part.isEmpty() ? std::nullopt : std::optional(part);
    };
    DictationHistoryItem item;
    item.id = QUuid::createUuidV5(QUuid(), description);
    item.rawTranscript = parts.value(0);
    item.cleanedTranscript = optional(1);
    item.targetAppName = optional(2);
    item.modeName = optional(3);
    item.createdAt = noon.addSecs(parts.value(4).toInt() * 60);
    return item;
}

QList<DictationHistoryItem> items(const QStringList& descriptions)
{
    QList<DictationHistoryItem> list;
    for (const QString& description : descriptions) {
        list.append(item(description));
    }
    return list;
}

QStringList rawTexts(const QList<DictationHistoryItem>& list)
{
    QStringList texts;
    for (const DictationHistoryItem& entry : list) {
        texts.append(entry.rawTranscript);
    }
    return texts;
}

// "App: raw, raw; App: raw".
QString describe(const QList<HistoryGroup>& groups)
{
    QStringList parts;
    for (const HistoryGroup& group : groups) {
        parts.append(group.app + QStringLiteral(": ") + rawTexts(group.items).join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("; "));
}
} // namespace

class HistoryGroupsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("kept");

        const QStringList history{QStringLiteral("hello world|||Raw|3"),
                                  QStringLiteral("meeting notes|Meeting notes, cleaned|Mail|Clean text|2"),
                                  QStringLiteral("café au lait|||Raw|1"),
                                  QStringLiteral("two  spaces|||Raw|0"),
                                  QStringLiteral("nospace||Slack|Raw|0")};
        QTest::newRow("empty keeps all, in order")
            << history << QString()
            << QStringList{QStringLiteral("hello world"), QStringLiteral("meeting notes"),
                           QStringLiteral("café au lait"), QStringLiteral("two  spaces"),
                           QStringLiteral("nospace")};
        QTest::newRow("capitals find lower case")
            << history << QStringLiteral("HELLO") << QStringList{QStringLiteral("hello world")};
        QTest::newRow("lower case finds capitals of the cleaned text")
            << history << QStringLiteral("meeting notes, c") << QStringList{QStringLiteral("meeting notes")};
        QTest::newRow("raw transcript of a cleaned item")
            << history << QStringLiteral("ting no") << QStringList{QStringLiteral("meeting notes")};
        QTest::newRow("a single space filters")
            << history << QStringLiteral(" ")
            << QStringList{QStringLiteral("hello world"), QStringLiteral("meeting notes"),
                           QStringLiteral("café au lait"), QStringLiteral("two  spaces")};
        QTest::newRow("never trimmed")
            << history << QStringLiteral("  spaces") << QStringList{QStringLiteral("two  spaces")};
        QTest::newRow("accents must match") << history << QStringLiteral("cafe") << QStringList();
        QTest::newRow("accented capital")
            << history << QStringLiteral("CAFÉ") << QStringList{QStringLiteral("café au lait")};
        QTest::newRow("mode name is not searched")
            << history << QStringLiteral("Clean text") << QStringList();
        QTest::newRow("application is not searched") << history << QStringLiteral("Slack") << QStringList();
        QTest::newRow("no match") << history << QStringLiteral("zebra") << QStringList();
    }

    void search()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, search);
        QFETCH(QStringList, kept);
        QCOMPARE(rawTexts(HistoryGroups::filtered(items(history), search)), kept);
    }

    void grouping_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("groups");

        QTest::newRow("empty") << QStringList() << QString();
        QTest::newRow("no application goes to General")
            << QStringList{QStringLiteral("a|||Raw|1"), QStringLiteral("b||Mail||0")}
            << QStringLiteral("General: a; Mail: b");
        QTest::newRow("an application named General shares the group")
            << QStringList{QStringLiteral("a|||Raw|2"), QStringLiteral("b||General||1"),
                           QStringLiteral("c||Mail||0")}
            << QStringLiteral("General: a, b; Mail: c");
        QTest::newRow("newest group first, newest item first")
            << QStringList{QStringLiteral("m1||Mail||1"), QStringLiteral("s1||Slack||5"),
                           QStringLiteral("m2||Mail||9"), QStringLiteral("s2||Slack||7")}
            << QStringLiteral("Mail: m2, m1; Slack: s2, s1");
        QTest::newRow("equal dates keep the list's order")
            << QStringList{QStringLiteral("first||Mail||4"), QStringLiteral("second||Mail||4"),
                           QStringLiteral("third||Mail||4")}
            << QStringLiteral("Mail: first, second, third");
        QTest::newRow("names compared exactly")
            << QStringList{QStringLiteral("a||Mail||2"), QStringLiteral("b||mail||1"),
                           QStringLiteral("c||Mail ||0")}
            << QStringLiteral("Mail: a; mail: b; Mail : c");
    }

    void grouping()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, groups);
        QCOMPARE(describe(HistoryGroups::byApp(items(history))), groups);
    }

    // What the dictation pasted: the engine's and the model's spaces around the text were never pasted.
    void shownTextIsWhatWasPasted_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cleaned") << QStringLiteral("raw|cleaned|||0") << QStringLiteral("cleaned");
        QTest::newRow("raw") << QStringLiteral("raw||||0") << QStringLiteral("raw");
        QTest::newRow("raw as the engine sent it")
            << QStringLiteral(" Hello there. \n||||0") << QStringLiteral("Hello there.");
        QTest::newRow("cleaned with a line break after it")
            << QStringLiteral(" raw |Cleaned.\n|||0") << QStringLiteral("Cleaned.");
    }

    void shownTextIsWhatWasPasted()
    {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        QCOMPARE(HistoryGroups::shownText(item(description)), shown);
    }
};

QTEST_GUILESS_MAIN(HistoryGroupsTest)
#include "tst_HistoryGroups.moc"
