// The diagnostics window over a real log in a temporary home: the rows, the placeholder, Copy and Clear, the
// file's path, new lines arriving while the user reads, and the keys that close it.
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Diagnostics/DiagnosticsLogView.h"
#include "Diagnostics/DiagnosticsWindow.h"
#include "Theme/ElidedLabel.h"
#include "Theme/KMTheme.h"

#include "TemporaryHome.h"
#include "TestWait.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

namespace {
const QRegularExpression
    rowPattern(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z (.*)$"),
               QRegularExpression::DotMatchesEverythingOption);

// The messages of the shown rows, top to bottom, without their times.
QStringList shownMessages(const DiagnosticsWindow& window)
{
    QStringList messages;
    for (const QString& row : window.logView()->rowTexts()) {
        const QRegularExpressionMatch match = rowPattern.match(row);
        messages.append(match.hasMatch() ? match.captured(1)
                                         : QStringLiteral("<unexpected row: %1>").arg(row));
    }
    return messages;
}

QString topVisibleRow(const DiagnosticsLogView& view)
{
    return view.cursorForPosition(QPoint(4, 2)).block().text();
}
} // namespace

class DiagnosticsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<DiagnosticsLog> m_log;
    std::unique_ptr<DiagnosticsWindow> m_window;

    void logLines(int count, const QString& prefix)
    {
        for (int index = 0; index < count; ++index) {
            m_log->log(QStringLiteral("%1 %2").arg(prefix).arg(index));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_state = std::make_unique<AppState>();
        m_log = std::make_unique<DiagnosticsLog>(*m_state);
        m_window = std::make_unique<DiagnosticsWindow>(*m_state, *m_log);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), TestWait::limitMs()));
    }

    void cleanup()
    {
        m_window.reset();
        m_log.reset();
        m_state.reset();
        m_home.reset();
    }

    // Esc and Ctrl+W close the window, from the log being read as from its buttons.
    void escapeAndControlWClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("onTheLog");
        QTest::newRow("Esc on the log") << int(Qt::Key_Escape) << false << true;
        QTest::newRow("Ctrl+W on the log") << int(Qt::Key_W) << true << true;
        QTest::newRow("Esc on Copy") << int(Qt::Key_Escape) << false << false;
    }

    void escapeAndControlWClose()
    {
        QFETCH(int, key);
        QFETCH(bool, control);
        QFETCH(bool, onTheLog);
        logLines(3, QStringLiteral("line"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), TestWait::limitMs()));
        QWidget* focused = m_window->logView();
        if (!onTheLog) {
            focused = m_window->findChildren<QPushButton*>().constFirst();
        }
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key(key), control ? Qt::ControlModifier : Qt::NoModifier);
        QVERIFY(!m_window->isVisible());
    }

    void rowsShowTimeAndMessageNewestFirst()
    {
        QVERIFY(m_window->showsPlaceholder());
        m_log->log(QStringLiteral("Bootstrap started"));
        m_log->log(QStringLiteral("Reloading configuration"));
        QVERIFY(!m_window->showsPlaceholder());
        QCOMPARE(shownMessages(*m_window), QStringList({QStringLiteral("Reloading configuration"),
                                                        QStringLiteral("Bootstrap started")}));
        const AppDebugLogEntry newest = m_state->debugLogEntries().first();
        QCOMPARE(m_window->logView()->rowTexts().first(), DiagnosticsLog::formatTimestamp(newest.createdAt) +
                                                              QStringLiteral(" Reloading configuration"));
    }

    // As the log keeps it: the message's own line break, not a written-out "\n".
    void aMessageWithALineFeedIsOneRowOnTwoLines()
    {
        m_log->log(QStringLiteral("first line\nsecond line"));
        const QStringList rows = m_window->logView()->rowTexts();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().endsWith(QStringLiteral("first line") + QChar::LineSeparator +
                                      QStringLiteral("second line")));
        QCOMPARE(m_window->logView()->document()->firstBlock().layout()->lineCount(), 2);
    }

    void clearLeavesOnlyItsOwnLine()
    {
        logLines(3, QStringLiteral("line"));
        QTest::mouseClick(m_window->clearButton(), Qt::LeftButton);
        QCOMPARE(shownMessages(*m_window), QStringList{QStringLiteral("Debug log cleared")});
        QFile file(DiagnosticsLog::debugLogFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().endsWith(" Debug log cleared"));
        QCOMPARE(lines.last(), QByteArray());
    }

    void copyPutsTheLinesOldestFirst()
    {
        m_log->log(QStringLiteral("older"));
        m_log->log(QStringLiteral("newer"));
        const QList<AppDebugLogEntry> entries = m_state->debugLogEntries();
        QTest::mouseClick(m_window->copyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(),
                 DiagnosticsLog::formatTimestamp(entries.at(1).createdAt) + QStringLiteral(" older\n") +
                     DiagnosticsLog::formatTimestamp(entries.at(0).createdAt) + QStringLiteral(" newer"));
        QCOMPARE(shownMessages(*m_window).first(), QStringLiteral("Debug log copied to clipboard"));
    }

    void theOldestRowsGoBeyondTheLimit()
    {
        logLines(int(DiagnosticsLog::capacity) + 5, QStringLiteral("line"));
        const QStringList messages = shownMessages(*m_window);
        QCOMPARE(messages.size(), DiagnosticsLog::capacity);
        QCOMPARE(messages.first(), QStringLiteral("line %1").arg(DiagnosticsLog::capacity + 4));
        QCOMPARE(messages.last(), QStringLiteral("line 5"));
    }

    void newLinesKeepTheReadersSelectionAndPlace()
    {
        logLines(80, QStringLiteral("line"));
        DiagnosticsLogView* view = m_window->logView();
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        const QString topBefore = topVisibleRow(*view);
        QTextCursor selection(view->document()->findBlockByNumber(40));
        selection.select(QTextCursor::BlockUnderCursor);
        view->setTextCursor(selection);
        const QString selected = view->textCursor().selectedText();
        QVERIFY(selected.contains(QStringLiteral("line 39")));

        logLines(3, QStringLiteral("new"));
        QCOMPARE(view->textCursor().selectedText(), selected);
        QCOMPARE(topVisibleRow(*view), topBefore);

        // A reader at the top sees the new line.
        bar->setValue(bar->minimum());
        m_log->log(QStringLiteral("newest"));
        QVERIFY(topVisibleRow(*view).endsWith(QStringLiteral(" newest")));
    }

    // A window opened on a long log shows the newest lines at the top, with no caret among them, and the
    // keys still scroll it.
    void opensAtTheNewestLines()
    {
        m_window.reset();
        logLines(120, QStringLiteral("line"));
        m_window = std::make_unique<DiagnosticsWindow>(*m_state, *m_log);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), TestWait::limitMs()));
        DiagnosticsLogView* view = m_window->logView();
        view->setFocus();
        QApplication::processEvents();
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->minimum());
        QVERIFY2(topVisibleRow(*view).endsWith(QStringLiteral(" line 119")),
                 qPrintable(topVisibleRow(*view)));
        QVERIFY(!(view->textInteractionFlags() & Qt::TextSelectableByKeyboard));
        QTest::keyClick(view, Qt::Key_PageDown);
        QVERIFY(bar->value() > bar->minimum());
    }

    // The rows are in the muted colour of the appearance the window is drawn in, those shown when the
    // appearance changes as well as those that come after. The colour goes with the text: the view keeps the
    // window's palette, under which the style keeps what it draws of the view's scroll bar (under a palette
    // of the view's own, new with every window, those drawings would outlive the window).
    void rowsAreInTheMutedColourOfTheAppearance_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::newRow("dark") << KMAppearance::dark;
        QTest::newRow("light") << KMAppearance::light;
    }

    void rowsAreInTheMutedColourOfTheAppearance()
    {
        QFETCH(KMAppearance, appearance);
        const KMAppearance other =
            appearance == KMAppearance::dark ? KMAppearance::light : KMAppearance::dark;
        m_window->setPalette(KMTheme::palette(other));
        logLines(2, QStringLiteral("before"));
        m_window->setPalette(KMTheme::palette(appearance));
        logLines(2, QStringLiteral("after"));

        QStringList colours;
        for (QTextBlock block = m_window->logView()->document()->begin(); block.isValid();
             block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                colours.append(fragment.fragment().charFormat().foreground().color().name());
            }
        }
        QCOMPARE(colours, QStringList(4, KMTheme::textMuted.resolved(appearance).name()));
        QVERIFY(!m_window->logView()->testAttribute(Qt::WA_SetPalette));
    }

    void theFilePathIsElidedInTheMiddle()
    {
        ElidedLabel* path = m_window->pathLabel();
        QCOMPARE(QTextDocumentFragment::fromHtml(path->toolTip()).toPlainText(),
                 DiagnosticsLog::debugLogFilePath());
        m_window->resize(m_window->minimumSize());
        path->setFullText(QStringLiteral("/home/someone/") + QString(300, QLatin1Char('x')) +
                          QStringLiteral("/lumo/debug.log"));
        QVERIFY(path->text().startsWith(QStringLiteral("/home/someone/")));
        QVERIFY(path->text().endsWith(QStringLiteral("debug.log")));
        QVERIFY(path->text().contains(QChar(0x2026)));
        QVERIFY(path->fontMetrics().horizontalAdvance(path->text()) <= path->contentsRect().width());
    }
};

QTEST_MAIN(DiagnosticsWindowTest)
#include "tst_DiagnosticsWindow.moc"
