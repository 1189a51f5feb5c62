#include "Foundation/UuidText.h"

#include <QTest>

class UuidTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The stored text is QUuid's hyphenated form in upper case, and reads back as the same UUID.
    void writesTheHyphenatedFormInUpperCase_data()
    {
        QTest::addColumn<QUuid>("uuid");
        QTest::newRow("nil") << QUuid();
        QTest::newRow("every bit set")
            << QUuid(0xffffffff, 0xffff, 0xffff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff);
        QTest::newRow("each digit once")
            << QUuid(0x01234567, 0x89ab, 0xcdef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef);
        for (int i = 0; i < 8; ++i) {
            QTest::addRow("random %d", i) << QUuid::createUuid();
        }
    }
    void writesTheHyphenatedFormInUpperCase()
    {
        QFETCH(QUuid, uuid);
        const QString text = UuidText::write(uuid);
        QCOMPARE(text, uuid.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(UuidText::parse(text), std::optional<QUuid>(uuid));
        QByteArray bytes(UuidText::size, '?');
        UuidText::writeTo(uuid, bytes.data());
        QCOMPARE(bytes, text.toLatin1());
    }
};

QTEST_GUILESS_MAIN(UuidTextTest)
#include "tst_UuidText.moc"
