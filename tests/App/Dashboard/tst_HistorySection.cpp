// lumo-test-resource: clipboard
// The dashboard's history section over the real application core, whose history store writes into a
// temporary home and whose desktop is one of fakes: what it shows for a history and a search, folding and
// opening, and what its buttons do to the clipboard and the store.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/HistoryOperations.h"
#include "Dashboard/History/HistoryGroupHeader.h"
#include "Dashboard/History/HistoryRow.h"
#include "Dashboard/History/HistorySearchField.h"
#include "Dashboard/History/HistorySection.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Theme/BorderlessButton.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestWait.h"

#include "DictationHistory/DictationHistoryStore.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int limitMs = 30000;

struct Entry {
    QString raw;
    std::optional<QString> cleaned;
    std::optional<QString> app;
    std::optional<QString> mode;
    std::optional<double> seconds;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
};

QStringList shownTexts(const QList<HistoryRow*>& rows)
{
    QStringList texts;
    for (const HistoryRow* row : rows) {
        texts.append(row->textLabel()->text());
    }
    return texts;
}

QStringList headerLabels(const QList<HistoryGroupHeader*>& headers)
{
    QStringList labels;
    for (const HistoryGroupHeader* header : headers) {
        labels.append(header->label());
    }
    return labels;
}

void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
}
} // namespace

class HistorySectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<ReinsertOnReturn> m_reinsert;
    std::unique_ptr<QWidget> m_window;
    HistorySection* m_section = nullptr;

    AppState& state() { return AppCoreInternals::state(*m_core); }

    // Writes the entries into the history file, each with its own time, and loads the history again.
    bool store(const QList<Entry>& entries)
    {
        for (const Entry& entry : entries) {
            const QDateTime createdAt = entry.createdAt;
            const DictationHistoryStore writer(DictationHistoryStore::defaultFilePath(), 200,
                                               [createdAt] { return createdAt; });
            const auto added = awaitOutcome(writer.add(
                entry.raw, entry.cleaned, QStringLiteral("groq"), entry.mode, entry.app, std::nullopt,
                std::nullopt, entry.seconds, 1.0, DictationInsertionStatus::inserted));
            if (!added.succeeded()) {
                return false;
            }
        }
        return awaitOutcome(AppCoreInternals::history(*m_core).reloadHistory()).succeeded();
    }

    QStringList storedTexts()
    {
        const DictationHistoryStore reader(DictationHistoryStore::defaultFilePath(), 200);
        QStringList texts;
        for (const DictationHistoryItem& item :
             awaitOutcome(reader.listRecent()).value.value_or(QList<DictationHistoryItem>())) {
            texts.append(item.rawTranscript);
        }
        return texts;
    }

    void search(const QString& text) { m_section->searchField()->lineEdit()->setText(text); }
    HistoryRow* row(const QString& shown)
    {
        for (HistoryRow* row : m_section->shownRows()) {
            if (row->textLabel()->text() == shown) {
                return row;
            }
        }
        return nullptr;
    }

    // Three dictations into two applications and one without: General holds the newest.
    bool storeThree()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return store(
            {{QStringLiteral("first mail"), std::nullopt, QStringLiteral("Mail"), std::nullopt, std::nullopt,
              now.addSecs(-300)},
             {QStringLiteral("a note"), QStringLiteral("A note."), QStringLiteral("Notes"),
              QStringLiteral("Clean text"), 2.4, now.addSecs(-200)},
             {QStringLiteral("second mail"), std::nullopt, QStringLiteral("Mail"), std::nullopt, std::nullopt,
              now.addSecs(-100)},
             {QStringLiteral("loose words"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, now}});
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_core = std::make_unique<AppCore>(TestDesktop().make(),
                                           AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-history")});
        m_reinsert = std::make_unique<ReinsertOnReturn>(*m_core);
        m_window = std::make_unique<QWidget>();
        m_window->resize(712, 900);
        m_section = new HistorySection(*m_core, *m_reinsert, m_window.get());
        m_section->setGeometry(0, 0, 712, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), TestWait::limitMs()));
    }

    void cleanup()
    {
        m_window.reset();
        m_reinsert.reset();
        m_core.reset();
        m_home.reset();
    }

    void emptyHistoryShowsTheCardAndOnlyTheTitle()
    {
        search(QStringLiteral("typed before"));
        QVERIFY(m_section->emptyCard()->isVisible());
        QVERIFY(!m_section->searchField()->isVisible());
        QVERIFY(!m_section->clearButton()->isVisible());
        QVERIFY(!m_section->noMatch()->isVisible());
        QVERIFY(m_section->shownRows().isEmpty());
    }

    void searchWithoutMatchSaysSo()
    {
        QVERIFY(storeThree());
        search(QStringLiteral("Zebra"));
        QVERIFY(m_section->noMatch()->isVisible());
        QCOMPARE(m_section->noMatchText(), QStringLiteral("No matches for “Zebra”"));
        QVERIFY(m_section->searchField()->isVisible());
        QVERIFY(m_section->clearButton()->isVisible());
        QVERIFY(!m_section->emptyCard()->isVisible());
        QVERIFY(m_section->shownHeaders().isEmpty());
    }

    void groupsAndRowsFollowTheSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("everything") << QString()
                                    << QStringList{QStringLiteral("GENERAL · 1"), QStringLiteral("MAIL · 2"),
                                                   QStringLiteral("NOTES · 1")}
                                    << QStringList{QStringLiteral("loose words"),
                                                   QStringLiteral("second mail"),
                                                   QStringLiteral("first mail"), QStringLiteral("A note.")};
        QTest::newRow("capitals") << QStringLiteral("MAIL") << QStringList{QStringLiteral("MAIL · 2")}
                                  << QStringList{QStringLiteral("second mail"), QStringLiteral("first mail")};
        QTest::newRow("count of matches only")
            << QStringLiteral("first") << QStringList{QStringLiteral("MAIL · 1")}
            << QStringList{QStringLiteral("first mail")};
        QTest::newRow("the cleaned text shows, the raw one is searched too")
            << QStringLiteral("a note") << QStringList{QStringLiteral("NOTES · 1")}
            << QStringList{QStringLiteral("A note.")};
        QTest::newRow("the application is not searched")
            << QStringLiteral("Notes") << QStringList() << QStringList();
    }

    void groupsAndRowsFollowTheSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, rows);
        QVERIFY(storeThree());
        this->search(search);
        QCOMPARE(headerLabels(m_section->shownHeaders()), headers);
        QCOMPARE(shownTexts(m_section->shownRows()), rows);
    }

    // A row that stays on screen while the user types is the same row: it is not built again.
    void searchKeepsTheRowsThatStay()
    {
        QVERIFY(storeThree());
        HistoryRow* before = row(QStringLiteral("first mail"));
        QCOMPARE(m_section->builtRowCount(), 4);
        search(QStringLiteral("f"));
        search(QStringLiteral("fi"));
        QCOMPARE(m_section->builtRowCount(), 1);
        search(QString());
        QCOMPARE(m_section->builtRowCount(), 4);
        QCOMPARE(row(QStringLiteral("first mail")), before);
    }

    // A row's text is selected with the pointer (a double click takes a word). What selects it is made only
    // when the pointer comes over the text, as it lays the text out anew at every paint; the text looks the
    // same before and after.
    void aRowsTextIsSelectedWithThePointer()
    {
        QVERIFY(storeThree());
        LineClampLabel* text = row(QStringLiteral("second mail"))->textLabel();
        QVERIFY(text->isSelectable());
        QVERIFY(!text->findChild<QLabel*>());
        const QImage looks = text->grab().toImage();

        const QPoint start = text->mapTo(m_window.get(), QPoint(1, text->height() / 2));
        QTest::mouseMove(m_window.get(), start);
        auto* selecting = text->findChild<QLabel*>();
        QVERIFY(selecting);
        QCOMPARE(text->grab().toImage(), looks);
        QVERIFY(!text->hasSelectedText());
        QTest::mouseDClick(selecting, Qt::LeftButton, {}, QPoint(10, text->height() / 2));
        QVERIFY(text->hasSelectedText());
    }

    // A long history builds rows only for what is on screen; scrolling builds the rows that come into view
    // and drops those far out of it. The list is as tall as all its rows.
    void onlyRowsOnScreenAreBuilt()
    {
        QList<DictationHistoryItem> items;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int index = 0; index < 200; ++index) {
            DictationHistoryItem item;
            item.id = QUuid::createUuid();
            item.rawTranscript = QStringLiteral("dictation number %1").arg(index);
            item.targetAppName = index % 2 == 0 ? QStringLiteral("Mail") : QStringLiteral("Notes");
            item.createdAt = now.addSecs(-index);
            items.append(item);
        }
        // In a scrolling column, as on the dashboard.
        m_window.reset();
        auto window = std::make_unique<QScrollArea>();
        window->setWidgetResizable(true);
        window->resize(712, 600);
        m_section = new HistorySection(*m_core, *m_reinsert);
        window->setWidget(m_section);
        m_window = std::move(window);
        state().setHistoryItems(items);
        // Until the window's first paint only what shows is built; the rows a screen below it just after.
        const auto builtBelow = [this](int bottom) {
            for (const HistoryListEntry& entry : m_section->model().entries()) {
                const HistoryRow* row = m_section->rowOf(entry.item.id);
                if (entry.kind != HistoryListEntry::Kind::header && row && row->geometry().top() > bottom) {
                    return true;
                }
            }
            return false;
        };
        m_window->show();
        const QRect shown = m_section->list()->visibleRegion().boundingRect();
        QVERIFY(!shown.isEmpty());
        QVERIFY(m_section->builtRowCount() > 0);
        QVERIFY(!builtBelow(shown.bottom() + 48));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), TestWait::limitMs()));
        QTRY_VERIFY_WITH_TIMEOUT(builtBelow(shown.bottom() + shown.height() / 2), TestWait::limitMs());

        QCOMPARE(m_section->model().rowCount(), 202);
        // Rows not built start with a guess of their height and are measured in the background: the list
        // ends up exactly as tall as its rows.
        const int width = m_section->list()->width();
        int exact = 0;
        for (const HistoryListEntry& entry : m_section->model().entries()) {
            exact += entry.kind == HistoryListEntry::Kind::header
                         ? HistoryGroupHeader::heightHint()
                         : HistoryRow::heightFor(entry.item, false, width);
        }
        exact += 8 * (m_section->model().rowCount() - 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_section->list()->height(), exact, TestWait::limitMs());
        QVERIFY2(m_section->builtRowCount() < 40, qPrintable(QString::number(m_section->builtRowCount())));
        const QRect last = m_section->list()->entryRect(201);
        QCOMPARE(m_section->list()->height(), last.bottom() + 1);
        const QUuid firstId = m_section->model().entry(1).item.id;
        const QUuid lastId = m_section->model().entry(201).item.id;
        QVERIFY(m_section->rowOf(firstId));
        QVERIFY(!m_section->rowOf(lastId));

        auto* scroll = static_cast<QScrollArea*>(m_window.get());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(m_section->rowOf(lastId));
        QVERIFY(m_section->rowOf(lastId)->isVisible());
        QCOMPARE(m_section->rowOf(lastId)->geometry(), last);
        QVERIFY(!m_section->rowOf(firstId));
        QVERIFY2(m_section->builtRowCount() < 40, qPrintable(QString::number(m_section->builtRowCount())));
    }

    // Rows that are not built are laid out with the row's height rule: it gives what the built row's own
    // layout gives, closed and open, so the list does not jump when a row is built, and what a built row
    // measures itself at.
    void rowHeightRuleMatchesTheRow_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<QString>>("cleaned");
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::addColumn<int>("width");

        const QString longText = QStringLiteral("Could you send me the revised figures for the third quarter "
                                                "before Friday, and include the notes from Tuesday? ")
                                     .repeated(6);
        QTest::newRow("one word") << QStringLiteral("Hello") << std::optional<QString>()
                                  << std::optional<QString>() << std::optional<double>() << 712;
        QTest::newRow("long, narrow") << longText << std::optional<QString>()
                                      << std::optional(QStringLiteral("Raw")) << std::optional(2.4) << 300;
        QTest::newRow("cleaned and long")
            << longText << std::optional(longText.toUpper()) << std::optional(QStringLiteral("Clean text"))
            << std::optional(12.0) << 712;
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\n\nthree\nfour") << std::optional<QString>()
                                     << std::optional<QString>() << std::optional<double>() << 500;
    }

    void rowHeightRuleMatchesTheRow()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<QString>, cleaned);
        QFETCH(std::optional<QString>, mode);
        QFETCH(std::optional<double>, seconds);
        QFETCH(int, width);
        DictationHistoryItem item;
        item.id = QUuid::createUuid();
        item.rawTranscript = raw;
        item.cleanedTranscript = cleaned;
        item.modeName = mode;
        item.audioDurationSeconds = seconds;
        item.createdAt = QDateTime::currentDateTimeUtc();
        HistoryRow row(item);
        for (const bool expanded : {false, true}) {
            row.setExpanded(expanded);
            QCOMPARE(HistoryRow::heightFor(item, expanded, width), row.heightForWidth(width));
            // What the list measures a built row by, open or closed.
            QCOMPARE(row.closedHeight(width), HistoryRow::heightFor(item, false, width));
        }
        // The buttons that show under the pointer do not change the row's height.
        hover(&row);
        QCOMPARE(HistoryRow::heightFor(item, true, width), row.heightForWidth(width));
    }

    // A huge transcript costs what a short one does: a closed row lays out its first lines only, the last
    // one cut with an ellipsis; an open row shows far more, yet still not megabytes, and ends in an ellipsis
    // too.
    void hugeTranscriptShowsItsFirstLines()
    {
        const QString start = QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(40);
        const QString huge = start + QString(2 * 1024 * 1024, u'x');
        QVERIFY(store({{huge, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        QDateTime::currentDateTimeUtc()}}));
        const QList<HistoryRow*> rows = m_section->shownRows();
        QCOMPARE(rows.size(), 1);
        const LineClampLabel* label = rows.constFirst()->textLabel();
        const QStringList lines = label->linesAt(label->width());
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.constLast().endsWith(u'…'));
        QCOMPARE(lines, LineClampLabel::clampedLines(start, label->font(), 3, label->width()));

        Q_EMIT rows.constFirst()->toggleExpanded();
        QTRY_VERIFY(m_section->shownRows().constFirst()->isExpanded());
        const LineClampLabel* open = m_section->shownRows().constFirst()->textLabel();
        const QStringList openLines = open->linesAt(open->width());
        QVERIFY(openLines.size() > 3);
        QVERIFY(openLines.constLast().endsWith(u'…'));
        QVERIFY(start.startsWith(openLines.constFirst()));
    }

    void foldingHidesRowsAndKeepsTheCount()
    {
        QVERIFY(storeThree());
        HistoryGroupHeader* mail = m_section->headerOf(QStringLiteral("Mail"));
        QTest::mouseClick(mail, Qt::LeftButton);
        QVERIFY(mail->isFolded());
        QCOMPARE(mail->label(), QStringLiteral("MAIL · 2"));
        QCOMPARE(shownTexts(m_section->shownRows()),
                 (QStringList{QStringLiteral("loose words"), QStringLiteral("A note.")}));

        // A folded group stays folded while a search hides it, and its rows never show.
        search(QStringLiteral("zebra"));
        search(QStringLiteral("mail"));
        QCOMPARE(headerLabels(m_section->shownHeaders()), QStringList{QStringLiteral("MAIL · 2")});
        QVERIFY(m_section->shownRows().isEmpty());

        // The list builds what it shows anew: the header that went out of sight is another one now.
        mail = m_section->headerOf(QStringLiteral("Mail"));
        QVERIFY(mail && mail->isFolded());
        QTest::mouseClick(mail, Qt::LeftButton);
        QVERIFY(!mail->isFolded());
        QCOMPARE(m_section->shownRows().size(), 2);
    }

    void oneRowIsOpenAtATime()
    {
        QVERIFY(storeThree());
        HistoryRow* note = row(QStringLiteral("A note."));
        HistoryRow* mail = row(QStringLiteral("first mail"));
        QCOMPARE(note->textLabel()->maximumLines(), 3);
        QVERIFY(!note->rawBlock());

        QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(40, 10));
        QVERIFY(note->isExpanded());
        QVERIFY(note->rawBlock() && note->rawBlock()->isVisible());
        QVERIFY(note->textLabel()->maximumLines() > 3);

        QTest::mouseClick(mail, Qt::LeftButton, {}, QPoint(40, 10));
        QVERIFY(mail->isExpanded());
        QVERIFY(!note->isExpanded());
        QVERIFY(!note->rawBlock()->isVisible());
        // Without a cleaned text there is no raw block.
        QVERIFY(!mail->rawBlock());

        QTest::mouseClick(mail, Qt::LeftButton, {}, QPoint(40, 10));
        QVERIFY(!mail->isExpanded());
        QCOMPARE(m_section->expandedItem(), std::nullopt);
    }

    void metaLine_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::addColumn<QStringList>("chips");

        QTest::newRow("one word") << QStringLiteral("Hello") << std::optional<QString>()
                                  << std::optional<double>() << QStringList{QStringLiteral("1 words")};
        QTest::newRow("mode and 2.4 s")
            << QStringLiteral("two words") << std::optional(QStringLiteral("<b>Raw</b>"))
            << std::optional(2.4)
            << QStringList{QStringLiteral("<b>Raw</b>"), QStringLiteral("2 words"), QStringLiteral("2 s")};
        QTest::newRow("59.6 s") << QStringLiteral("a b c") << std::optional<QString>() << std::optional(59.6)
                                << QStringList{QStringLiteral("3 words"), QStringLiteral("60 s")};
    }

    void metaLine()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<QString>, mode);
        QFETCH(std::optional<double>, seconds);
        QFETCH(QStringList, chips);
        QVERIFY(store({{raw, std::nullopt, std::nullopt, mode, seconds, QDateTime::currentDateTimeUtc()}}));
        QCOMPARE(row(raw)->chipTexts(), chips);
    }

    void timestampShowsTheDateOnlyBeforeToday_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("daysBefore");
        QTest::addColumn<QString>("text");

        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("today") << english << 0 << QStringLiteral("9:05\u202fAM|9:05 AM");
        QTest::newRow("yesterday") << english << 1
                                   << QStringLiteral("Dec 13, 2026 9:05\u202fAM|Dec 13, 2026 9:05 AM");
        QTest::newRow("today, German") << german << 0 << QStringLiteral("09:05");
        QTest::newRow("last year, German") << german << 365 << QStringLiteral("14. Dez. 2025 09:05");
    }

    // The time alone today, with the short date before; hours and minutes only, whatever the locale's short
    // format holds.
    void timestampShowsTheDateOnlyBeforeToday()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, daysBefore);
        QFETCH(QString, text);
        const QLocale before;
        QLocale::setDefault(locale);
        const QDateTime now(QDate(2026, 12, 14), QTime(15, 0));
        const QDateTime created = QDateTime(QDate(2026, 12, 14), QTime(9, 5)).addDays(-daysBefore);
        const QString shown = HistoryRow::rowTimestamp(created.toUTC(), now);
        QLocale::setDefault(before);
        // Newer locale data puts a narrow no-break space before AM.
        QVERIFY2(text.split(u'|').contains(shown), qPrintable(shown));
    }

    void actionsShowWhileHovering()
    {
        QVERIFY(storeThree());
        HistoryRow* mail = row(QStringLiteral("first mail"));
        QVERIFY(!mail->copyButton()->isVisible());
        hover(mail);
        QVERIFY(mail->isHovering());
        for (const BorderlessButton* button :
             {mail->copyButton(), mail->reinsertButton(), mail->deleteButton()}) {
            QVERIFY(button->isVisible());
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(mail, &leave);
        QVERIFY(!mail->reinsertButton()->isVisible());
    }

    // Copy leaves the shown text (the cleaned one) on the clipboard and opens nothing.
    void copyPutsTheShownTextOnTheClipboard()
    {
        QVERIFY(storeThree());
        QApplication::clipboard()->setText(QStringLiteral("before"));
        HistoryRow* note = row(QStringLiteral("A note."));
        hover(note);
        QTest::mouseClick(note->copyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A note."));
        QVERIFY(!note->isExpanded());
    }

    void deleteRemovesTheItemFromTheStore()
    {
        QVERIFY(storeThree());
        HistoryRow* mail = row(QStringLiteral("first mail"));
        hover(mail);
        QTest::mouseClick(mail->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownTexts(m_section->shownRows()),
                                  (QStringList{QStringLiteral("loose words"), QStringLiteral("second mail"),
                                               QStringLiteral("A note.")}),
                                  limitMs);
        QCOMPARE(storedTexts(), (QStringList{QStringLiteral("loose words"), QStringLiteral("second mail"),
                                             QStringLiteral("a note")}));
        QCOMPARE(m_section->builtRowCount(), 3);
    }

    void clearAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void clearAsksFirst()
    {
        QFETCH(bool, confirm);
        QVERIFY(storeThree());
        QTest::mouseClick(m_section->clearButton(), Qt::LeftButton);
        QMessageBox* question = m_section->clearConfirmation();
        QVERIFY(question && question->isVisible());
        QCOMPARE(question->text(), QStringLiteral("Clear history?"));
        QAbstractButton* answer = nullptr;
        for (QAbstractButton* button : question->buttons()) {
            if (question->buttonRole(button) ==
                (confirm ? QMessageBox::DestructiveRole : QMessageBox::RejectRole)) {
                answer = button;
            }
        }
        QVERIFY(answer);
        answer->click();
        QTRY_VERIFY(!m_section->clearConfirmation());

        if (confirm) {
            QTRY_VERIFY_WITH_TIMEOUT(m_section->emptyCard()->isVisible(), limitMs);
            QCOMPARE(storedTexts(), QStringList());
            QCOMPARE(m_section->builtRowCount(), 0);
        } else {
            QCOMPARE(storedTexts().size(), 4);
            QCOMPARE(m_section->shownRows().size(), 4);
        }
    }

    // The question is wide enough for its title as the window manager shows it ("Clear history? — Lumo" in
    // a bold face beside the title bar's buttons), and its icon is a symbol in the theme's colour rather than
    // the style's own warning sign.
    void clearQuestionReadsInFull_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::newRow("light") << KMAppearance::light;
        QTest::newRow("dark") << KMAppearance::dark;
    }

    void clearQuestionReadsInFull()
    {
        QFETCH(KMAppearance, appearance);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Lumo"));
        KMTheme::apply(appearance);
        QVERIFY(storeThree());
        QTest::mouseClick(m_section->clearButton(), Qt::LeftButton);
        QMessageBox* question = m_section->clearConfirmation();
        QVERIFY(question && question->isVisible());

        QFont titleFont = question->font();
        titleFont.setBold(true);
        const int titleBar =
            QFontMetrics(titleFont).horizontalAdvance(QStringLiteral("Clear history? — Lumo"));
        QVERIFY2(question->width() >= qMax(340, titleBar + 100),
                 qPrintable(QString::number(question->width())));

        QCOMPARE(question->icon(), QMessageBox::NoIcon);
        const QImage icon = question->iconPixmap().toImage();
        QVERIFY(!icon.isNull());
        const QColor teal = KMTheme::teal.resolved(appearance);
        bool drawnInTeal = false;
        for (int y = 0; y < icon.height() && !drawnInTeal; ++y) {
            for (int x = 0; x < icon.width() && !drawnInTeal; ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                drawnInTeal = pixel.alpha() == 255 && pixel.rgb() == teal.rgb();
            }
        }
        QVERIFY(drawnInTeal);
        question->reject();
        QTRY_VERIFY(!m_section->clearConfirmation());
    }

    // A new dictation shows up without a search, fold or open row being reset.
    void followsTheHistoryLive()
    {
        QVERIFY(storeThree());
        search(QStringLiteral("mail"));
        QTest::mouseClick(row(QStringLiteral("first mail")), Qt::LeftButton, {}, QPoint(40, 10));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(store({{QStringLiteral("third mail"), std::nullopt, QStringLiteral("Mail"), std::nullopt,
                        std::nullopt, now},
                       {QStringLiteral("not shown"), std::nullopt, QStringLiteral("Slack"), std::nullopt,
                        std::nullopt, now}}));
        QCOMPARE(shownTexts(m_section->shownRows()),
                 (QStringList{QStringLiteral("third mail"), QStringLiteral("second mail"),
                              QStringLiteral("first mail")}));
        QVERIFY(row(QStringLiteral("first mail"))->isExpanded());
        QCOMPARE(m_section->searchField()->lineEdit()->text(), QStringLiteral("mail"));
    }

    // Reinsert waits until the user has gone back to another application, then pastes there once.
    void reinsertPastesOnceLumoLosesTheFocus()
    {
        QVERIFY(storeThree());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), TestWait::limitMs()));
        HistoryRow* note = row(QStringLiteral("A note."));
        hover(note);
        QTest::mouseClick(note->reinsertButton(), Qt::LeftButton);
        QVERIFY(m_section->reinsert().waiting());
        QCOMPARE(state().statusMessage(), QStringLiteral("Switch to the application to paste into"));
        QCOMPARE(state().lastTranscript(), QString());
        // Alt alone is the start of the window manager's Alt+Tab, the way back: the reinsert still waits.
        QTest::keyClick(m_window.get(), Qt::Key_Alt);
        QVERIFY(m_section->reinsert().waiting());

        // The offscreen platform takes the focus from a closed window without telling: it is told here, as
        // the X11 platform tells when another application takes the focus (tst_DashboardHistoryOnX11).
        m_window->close();
        QTRY_COMPARE(QGuiApplication::focusWindow(), nullptr);
        Q_EMIT qApp->focusWindowChanged(nullptr);
        QCOMPARE(state().lastTranscript(), QStringLiteral("A note."));
        QCOMPARE(state().statusMessage(), QStringLiteral("Reinserted from history"));
        QVERIFY(!m_section->reinsert().waiting());
    }

    // A reinsert waits for the user's return only so long, and only while nothing else is done first; then
    // it pastes nothing, not even when the user goes to another application later, and says so.
    void reinsertExpires_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        const QString cancelled = QStringLiteral("Reinsert cancelled; nothing was pasted");
        QTest::newRow("its time passes")
            << QString() << QStringLiteral("Reinsert expired; nothing was pasted");
        QTest::newRow("a click in Lumo") << QStringLiteral("click") << cancelled;
        QTest::newRow("a key in Lumo") << QStringLiteral("key") << cancelled;
        QTest::newRow("a dictation") << QStringLiteral("dictation") << cancelled;
    }

    void reinsertExpires()
    {
        QFETCH(QString, action);
        QFETCH(QString, status);
        QVERIFY(storeThree());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), TestWait::limitMs()));
        ReinsertOnReturn reinsert(*m_core, action.isEmpty() ? std::chrono::milliseconds(200)
                                                            : ReinsertOnReturn::defaultExpiry);
        reinsert.request(state().historyItems().constFirst());
        QVERIFY(reinsert.waiting());

        QLineEdit* field = m_section->searchField()->lineEdit();
        if (action == QLatin1String("click")) {
            QTest::mouseClick(field, Qt::LeftButton);
        } else if (action == QLatin1String("key")) {
            QTest::keyClick(field, Qt::Key_A);
        } else if (action == QLatin1String("dictation")) {
            state().setStarting(true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!reinsert.waiting(), limitMs);
        QCOMPARE(state().statusMessage(), status);
        state().setStarting(false);

        m_window->close();
        QTRY_COMPARE(QGuiApplication::focusWindow(), nullptr);
        Q_EMIT qApp->focusWindowChanged(nullptr);
        QCOMPARE(state().lastTranscript(), QString());
        QCOMPARE(state().statusMessage(), status);
    }
};

QTEST_MAIN(HistorySectionTest)
#include "tst_HistorySection.moc"
