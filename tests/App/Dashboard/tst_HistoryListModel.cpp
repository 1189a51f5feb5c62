// The history list's model: the flat list of group headers and rows the dashboard lays out, built from the
// items, the search, the folded groups and the open row, and keeping those three across new items.
#include "Dashboard/History/HistoryListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);

// "raw|cleaned|app|minutes after noon"; an empty part is absent.
DictationHistoryItem item(const QString& description)
{
    const QStringList parts = description.split(u'|');
    const auto optional = [&](int index) {
        const QString part = parts.value(index);
        return part.isEmpty() ? std::nullopt : std::optional(part);
    };
    DictationHistoryItem item;
    item.id = QUuid::createUuidV5(QUuid(), parts.value(0));
    item.rawTranscript = parts.value(0);
    item.cleanedTranscript = optional(1);
    item.targetAppName = optional(2);
    item.createdAt = noon.addSecs(parts.value(3).toInt() * 60);
    return item;
}

// Newest first, as AppState holds them: two mails, a note with a cleaned text, a dictation without an app.
QList<DictationHistoryItem> history()
{
    return {item(QStringLiteral("loose words|||40")), item(QStringLiteral("second mail||Mail|30")),
            item(QStringLiteral("a note|A note.|Notes|20")), item(QStringLiteral("first mail||Mail|10"))};
}

// The entries as the list shows them: "# HEADER · n" for a header ("+" when folded), the shown text for a
// row ("* text" when open).
QStringList describe(const HistoryListModel& model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        const QString text = index.data().toString();
        if (index.data(HistoryListModel::KindRole).toInt() == int(HistoryListEntry::Kind::header)) {
            lines.append((index.data(HistoryListModel::FoldedRole).toBool() ? u'+' : u'#') +
                         QStringLiteral(" ") + text);
        } else {
            lines.append(index.data(HistoryListModel::ExpandedRole).toBool() ? QStringLiteral("* ") + text
                                                                             : text);
        }
    }
    return lines;
}
} // namespace

class HistoryListModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("folded");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("everything") << QString() << QStringList() << QString()
                                    << QStringList{"# GENERAL · 1", "loose words", "# MAIL · 2",
                                                   "second mail",   "first mail",  "# NOTES · 1",
                                                   "A note."};
        QTest::newRow("the raw text is searched, the cleaned one shown")
            << QStringLiteral("A NOTE") << QStringList() << QString()
            << QStringList{"# NOTES · 1", "A note."};
        QTest::newRow("a header counts the matches only")
            << QStringLiteral("first") << QStringList() << QString()
            << QStringList{"# MAIL · 1", "first mail"};
        QTest::newRow("the application is not searched")
            << QStringLiteral("Notes") << QStringList() << QString() << QStringList();
        QTest::newRow("a folded group keeps its header and count")
            << QString() << QStringList{"Mail"} << QString()
            << QStringList{"# GENERAL · 1", "loose words", "+ MAIL · 2", "# NOTES · 1", "A note."};
        QTest::newRow("a folded group's rows never show, even matching")
            << QStringLiteral("mail") << QStringList{"Mail"} << QString() << QStringList{"+ MAIL · 2"};
        QTest::newRow("the open row")
            << QString() << QStringList() << QStringLiteral("second mail")
            << QStringList{"# GENERAL · 1", "loose words", "# MAIL · 2", "* second mail",
                           "first mail",    "# NOTES · 1", "A note."};
    }

    void entries()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, folded);
        QFETCH(QString, opened);
        QFETCH(QStringList, entries);
        HistoryListModel model;
        const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(history());
        model.setSearchText(search);
        for (const QString& app : std::as_const(folded)) {
            model.toggleFolded(app);
        }
        if (!opened.isEmpty()) {
            model.toggleExpanded(item(opened).id);
        }
        QCOMPARE(describe(model), entries);
    }

    // New items (a dictation, a delete) keep the search, the folds and the open row.
    void newItemsKeepWhatTheUserSet()
    {
        HistoryListModel model;
        model.setItems(history());
        model.setSearchText(QStringLiteral("mail"));
        model.toggleFolded(QStringLiteral("Notes"));
        model.toggleExpanded(item(QStringLiteral("first mail")).id);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        const quint64 generation = model.itemsGeneration();

        model.setItems(QList<DictationHistoryItem>{item(QStringLiteral("third mail||Mail|50"))} + history());
        QCOMPARE(resets.size(), 1);
        QVERIFY(model.itemsGeneration() != generation);
        QCOMPARE(describe(model), (QStringList{"# MAIL · 3", "third mail", "second mail", "* first mail"}));
        QCOMPARE(model.foldedGroups(), QSet<QString>{QStringLiteral("Notes")});

        // Opening another row closes the open one; opening it again closes it.
        model.toggleExpanded(item(QStringLiteral("third mail")).id);
        QCOMPARE(describe(model), (QStringList{"# MAIL · 3", "* third mail", "second mail", "first mail"}));
        model.toggleExpanded(item(QStringLiteral("third mail")).id);
        QCOMPARE(model.expandedItem(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(HistoryListModelTest)
#include "tst_HistoryListModel.moc"
