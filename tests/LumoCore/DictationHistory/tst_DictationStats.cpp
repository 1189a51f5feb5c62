#include "DictationHistory/DictationStats.h"

#include <QTest>

namespace {
using Items = QList<DictationHistoryItem>;

const QTimeZone copenhagen("Europe/Copenhagen");
const DictationCalendar iso{copenhagen, Qt::Monday, 4};
const DictationCalendar sundayFirst{copenhagen, Qt::Sunday, 1};

QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), copenhagen);
}

QString words(int count)
{
    QStringList list;
    for (int index = 0; index < count; ++index) {
        list.append(QStringLiteral("w%1").arg(index));
    }
    return list.join(QLatin1Char(' '));
}

DictationHistoryItem item(const QString& raw, std::optional<QString> cleaned = std::nullopt,
                          std::optional<double> audioSeconds = std::nullopt,
                          const QString& backend = QStringLiteral("groq"), double elapsed = 1,
                          QDateTime createdAt = QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC))
{
    return DictationHistoryItem{QUuid::createUuid(),
                                raw,
                                std::move(cleaned),
                                backend,
                                std::nullopt,
                                std::nullopt,
                                std::nullopt,
                                std::nullopt,
                                audioSeconds,
                                elapsed,
                                DictationInsertionStatus::notInserted,
                                std::move(createdAt)};
}
} // namespace

Q_DECLARE_METATYPE(DictationCalendar)

class DictationStatsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wordCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("blanks only") << QStringLiteral(" \t\n\u00a0 ") << qint64(0);
        QTest::newRow("line break, tab, several spaces")
            << QStringLiteral("one\ntwo\tthree    four") << qint64(4);
        QTest::newRow("leading and trailing blanks") << QStringLiteral("  one two  \n") << qint64(2);
        QTest::newRow("no-break space") << QStringLiteral("100\u00a0km") << qint64(2);
        QTest::newRow("narrow no-break and ideographic space")
            << QStringLiteral("a\u202fb\u3000c") << qint64(3);
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c") << qint64(3);
        QTest::newRow("punctuation stays in its word") << QStringLiteral("Hello, world!") << qint64(2);
        QTest::newRow("combining accent and emoji")
            << QStringLiteral("cafe\u0301 \U0001F44D\U0001F3FD") << qint64(2);
        QTest::newRow("a space carrying a mark") << QStringLiteral("a \u0301 b") << qint64(2);
        QTest::newRow("Latin-1 and CR LF")
            << QStringLiteral("na\u00efve\r\ncaf\u00e9 \u00bfs\u00ed?") << qint64(3);
    }
    void wordCount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(DictationStats::wordCount(text), expected);
    }

    void noRecordsGiveZeros()
    {
        QCOMPARE(DictationStats::compute({}, local(2026, 12, 16, 10), iso), DictationStats());
    }

    void perRecordFigures_data()
    {
        QTest::addColumn<Items>("items");
        QTest::addColumn<qint64>("wordsTotal");
        QTest::addColumn<double>("spoken");
        QTest::addColumn<double>("saved");
        QTest::newRow("cleaned text counts, not raw")
            << Items{item(QStringLiteral("one two three"), QStringLiteral("one two"))} << qint64(2) << 0.8
            << 2.2;
        QTest::newRow("150 words without duration")
            << Items{item(words(150))} << qint64(150) << 60.0 << 165.0;
        QTest::newRow("10 words spoken in 30 s")
            << Items{item(words(10), std::nullopt, 30.0)} << qint64(10) << 30.0 << 0.0;
        QTest::newRow("zero duration is taken as it is")
            << Items{item(words(4), std::nullopt, 0.0)} << qint64(4) << 0.0 << 6.0;
        QTest::newRow("slow record does not reduce the others")
            << Items{item(words(10), std::nullopt, 30.0), item(words(150))} << qint64(160) << 90.0 << 165.0;
    }
    void perRecordFigures()
    {
        QFETCH(Items, items);
        QFETCH(qint64, wordsTotal);
        QFETCH(double, spoken);
        QFETCH(double, saved);
        const DictationStats stats = DictationStats::compute(items, local(2026, 12, 16, 10), iso);
        QCOMPARE(stats.totalDictations, items.size());
        QCOMPARE(stats.wordsTotal, wordsTotal);
        QCOMPARE(stats.spokenSecondsTotal, spoken);
        QCOMPARE(stats.estimatedSavedSeconds, saved);
    }

    void averagesPerBackend()
    {
        const Items items{item(QStringLiteral("a"), {}, {}, QStringLiteral("groq"), 1),
                          item(QStringLiteral("b"), {}, {}, QStringLiteral("groq"), 2),
                          item(QStringLiteral("c"), {}, {}, QStringLiteral("local"), 0.5),
                          item(QStringLiteral("d"), {}, {}, QStringLiteral("groq"), 3)};
        const DictationStats stats = DictationStats::compute(items, local(2026, 12, 16, 10), iso);
        QCOMPARE(stats.averageTranscriptionSecondsByBackend,
                 (QMap<QString, double>{{"groq", 2.0}, {"local", 0.5}}));
    }

    void todayAndThisWeek_data()
    {
        QTest::addColumn<DictationCalendar>("calendar");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("thisWeek");
        const QDateTime wednesday = local(2026, 12, 16, 10);
        QTest::newRow("earlier today") << iso << wednesday << local(2026, 12, 16, 0, 5) << true << true;
        QTest::newRow("late yesterday evening")
            << iso << wednesday << local(2026, 12, 15, 23, 55) << false << true;
        QTest::newRow("same week number last year")
            << iso << wednesday << local(2025, 12, 17, 10) << false << false;
        QTest::newRow("Monday just after midnight, Sunday in UTC")
            << iso << wednesday << local(2026, 12, 14, 0, 30) << false << true;
        QTest::newRow("Sunday before, Monday-first week")
            << iso << wednesday << local(2026, 12, 13, 12) << false << false;
        QTest::newRow("Sunday before, Sunday-first week")
            << sundayFirst << wednesday << local(2026, 12, 13, 12) << false << true;
        QTest::newRow("later today") << iso << wednesday << local(2026, 12, 16, 23, 59) << true << true;
        QTest::newRow("tomorrow") << iso << wednesday << local(2026, 12, 17, 0, 0) << false << true;
        QTest::newRow("across new year, ISO week")
            << iso << local(2027, 1, 1, 9) << local(2026, 12, 31, 9) << false << true;
        QTest::newRow("across new year, Sunday-first week")
            << sundayFirst << local(2027, 1, 1, 9) << local(2026, 12, 27, 9) << false << true;
        QTest::newRow("Sunday before new year, ISO week")
            << iso << local(2027, 1, 1, 9) << local(2026, 12, 27, 9) << false << false;
    }
    void todayAndThisWeek()
    {
        QFETCH(DictationCalendar, calendar);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, createdAt);
        QFETCH(bool, today);
        QFETCH(bool, thisWeek);
        const DictationStats stats = DictationStats::compute(
            {item(QStringLiteral("three words here"), {}, {}, QStringLiteral("groq"), 1, createdAt.toUTC())},
            now.toUTC(), calendar);
        QCOMPARE(stats.wordsToday, today ? 3 : 0);
        QCOMPARE(stats.wordsThisWeek, thisWeek ? 3 : 0);
        QCOMPARE(stats.wordsTotal, 3);
    }

    void weekOfYear_data()
    {
        QTest::addColumn<DictationCalendar>("calendar");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("week");
        QTest::newRow("ISO: Thursday 1 January is week 1") << iso << QDate(2026, 1, 1) << 2026 << 1;
        QTest::newRow("ISO: 28 December in week 53") << iso << QDate(2026, 12, 28) << 2026 << 53;
        QTest::newRow("ISO: Friday 1 January still in last year's week 53")
            << iso << QDate(2027, 1, 1) << 2026 << 53;
        QTest::newRow("ISO: 4 January starts week 1") << iso << QDate(2027, 1, 4) << 2027 << 1;
        QTest::newRow("ISO: 29 December in next year's week 1") << iso << QDate(2025, 12, 29) << 2026 << 1;
        QTest::newRow("Sunday-first: 26 December in week 52")
            << sundayFirst << QDate(2026, 12, 26) << 2026 << 52;
        QTest::newRow("Sunday-first: 27 December in next year's week 1")
            << sundayFirst << QDate(2026, 12, 27) << 2027 << 1;
        QTest::newRow("Sunday-first: 1 January in week 1") << sundayFirst << QDate(2027, 1, 1) << 2027 << 1;
        QTest::newRow("Monday-first, 7 days: Sunday 3 January in last year's week 52")
            << DictationCalendar{copenhagen, Qt::Monday, 7} << QDate(2027, 1, 3) << 2026 << 52;
        QTest::newRow("Monday-first, 1 day: 1 January 2027 in week 1")
            << DictationCalendar{copenhagen, Qt::Monday, 1} << QDate(2027, 1, 1) << 2027 << 1;
    }
    void weekOfYear()
    {
        QFETCH(DictationCalendar, calendar);
        QFETCH(QDate, date);
        QFETCH(int, year);
        QFETCH(int, week);
        const DictationCalendar::Week actual = calendar.week(QDateTime(date, QTime(12, 0), copenhagen));
        QCOMPARE(actual.yearForWeekOfYear, year);
        QCOMPARE(actual.weekOfYear, week);
    }
};

QTEST_GUILESS_MAIN(DictationStatsTest)
#include "tst_DictationStats.moc"
