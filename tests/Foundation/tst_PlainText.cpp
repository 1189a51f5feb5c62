#include "Foundation/PlainText.h"

#include <QTest>

class PlainTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutControlCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text stays")
            << QStringLiteral("Grüße, ✓ 👍🏽 done.") << QStringLiteral("Grüße, ✓ 👍🏽 done.");
        QTest::newRow("tab and line feed stay") << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
        QTest::newRow("end of a bracketed paste")
            << QStringLiteral("a\x1b[201~b") << QStringLiteral("a[201~b");
        QTest::newRow("bell, backspace, NUL")
            << QStringLiteral("a\a\bb") + QChar(0) + QStringLiteral("c") << QStringLiteral("abc");
        QTest::newRow("DEL") << QStringLiteral("a\x7f"
                                               "b")
                             << QStringLiteral("ab");
        QTest::newRow("C1, the one-character CSI among them") << QStringLiteral("a\x80\x9b"
                                                                                "b\x85"
                                                                                "c")
                                                              << QStringLiteral("abc");
        QTest::newRow("carriage return before a line feed")
            << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
        QTest::newRow("carriage return alone") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
        QTest::newRow("no-break space is text") << QStringLiteral("a\xa0"
                                                                  "b")
                                                << QStringLiteral("a\xa0"
                                                                  "b");
    }

    void withoutControlCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PlainText::withoutControlCharacters(text), expected);
    }
};

QTEST_GUILESS_MAIN(PlainTextTest)
#include "tst_PlainText.moc"
