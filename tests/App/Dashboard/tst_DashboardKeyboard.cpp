// lumo-test-resource: clipboard
// The dashboard by the keys alone, in the main window over the real core (temporary home, its own keyring
// service, a desktop of fakes), with the keys pressed on whatever has the keyboard: Tab goes through every
// control in the order they stand and leaves the text field without typing a tab, the header's menu opens
// from the keyboard, the mode row is one stop the arrows go along, and the history's rows open, copy,
// delete and go up and down from the keyboard, moving along a spring unless the desktop asks for less motion.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/HistoryOperations.h"
#include "Dashboard/DashboardHeader.h"
#include "Dashboard/DashboardView.h"
#include "Dashboard/History/HistoryGroupHeader.h"
#include "Dashboard/History/HistoryListView.h"
#include "Dashboard/History/HistoryRow.h"
#include "Dashboard/History/HistorySearchField.h"
#include "Dashboard/History/HistorySection.h"
#include "Dashboard/ModeChip.h"
#include "Dashboard/ModePicker.h"
#include "Dashboard/Scratchpad.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Theme/BorderlessButton.h"
#include "Theme/KMMotion.h"
#include "Theme/LineClampLabel.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/MainWindow.h"
#include "Windows/MainWindowMenu.h"
#include "Windows/WindowRouter.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Platform/UserDefaults.h"
#include "TestWait.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {
constexpr int limitMs = 30000;

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

QWidget* focused()
{
    return QApplication::focusWidget();
}
} // namespace

class DashboardKeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<LumoUpdateModel> m_updates;
    std::unique_ptr<WindowRouter> m_router;
    MainWindow* m_window = nullptr;

    HistorySection* history() const { return m_window->findChild<HistorySection*>(); }

    // Two dictations into Mail, the newer first, and one into no known application, the newest of all.
    bool storeThree()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::pair<QString, std::optional<QString>> entries[] = {
            {QStringLiteral("first mail"), u"Mail"_qs},
            {QStringLiteral("second mail"), u"Mail"_qs},
            {QStringLiteral("loose words"), std::nullopt}};
        int age = 300;
        for (const auto& [text, app] : entries) {
            const QDateTime createdAt = now.addSecs(-age);
            age -= 100;
            const DictationHistoryStore writer(DictationHistoryStore::defaultFilePath(), 200,
                                               [createdAt] { return createdAt; });
            if (!awaitOutcome(writer.add(text, std::nullopt, QStringLiteral("groq"), std::nullopt, app,
                                         std::nullopt, std::nullopt, 2.0, 1.0,
                                         DictationInsertionStatus::inserted))
                     .succeeded()) {
                return false;
            }
        }
        return awaitOutcome(AppCoreInternals::history(*m_core).reloadHistory()).succeeded();
    }

    HistoryRow* row(const QString& text) const
    {
        for (HistoryRow* each : history()->shownRows()) {
            if (each->textLabel()->text() == text) {
                return each;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        m_core = std::make_unique<AppCore>(
            TestDesktop().make(),
            AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                               .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))});
        m_updates = std::make_unique<LumoUpdateModel>(QUrl(), QVersionNumber(1, 0));
        m_router = std::make_unique<WindowRouter>(*m_core, *m_updates);
        QVERIFY(storeThree());
        m_router->showMainWindow();
        m_window = qobject_cast<MainWindow*>(m_router->mainWindow());
        QVERIFY(m_window);
        m_window->resize(860, 620);
        QVERIFY(QTest::qWaitForWindowActive(m_window, TestWait::limitMs()));
        KMMotion::instance().setReduced(true);
    }

    void cleanup()
    {
        KMMotion::instance().setReduced(false);
        m_router.reset();
        m_updates.reset();
        m_core->shutdown();
        m_core.reset();
        m_home.reset();
    }

    // From the text field Tab goes on through everything below it and round to the top; no tab is typed.
    void tabGoesThroughEveryControlInOrder()
    {
        DashboardView* dashboard = m_window->dashboard();
        QPlainTextEdit* editor = dashboard->scratchpad()->editor();
        QCOMPARE(focused(), editor);
        QTest::keyClicks(editor, QStringLiteral("hello"));

        HistorySection* section = history();
        HistoryGroupHeader* general = section->shownHeaders().value(0);
        HistoryGroupHeader* mail = section->shownHeaders().value(1);
        HistoryRow* loose = row(QStringLiteral("loose words"));
        HistoryRow* second = row(QStringLiteral("second mail"));
        QVERIFY(general && mail && loose && second);
        const QList<QWidget*> expected{dashboard->scratchpad()->clearButton(),
                                       section->searchField()->lineEdit(),
                                       section->clearButton(),
                                       general,
                                       loose,
                                       loose->copyButton(),
                                       loose->reinsertButton(),
                                       loose->deleteButton(),
                                       mail,
                                       second};
        QList<QWidget*> reached;
        for (qsizetype tab = 0; tab < expected.size(); ++tab) {
            press(Qt::Key_Tab);
            reached.append(focused());
        }
        QCOMPARE(reached, expected);
        QCOMPARE(editor->toPlainText(), QStringLiteral("hello"));

        // Back from the text field: the mode row (on the selected mode), then the header's menu.
        editor->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        auto* chip = qobject_cast<ModeChip*>(focused());
        QVERIFY(chip);
        QVERIFY(chip->choice().isSelected);
        QVERIFY(chip->isChecked());
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), dashboard->header()->menuButton());
        // Round from the top to the last entry.
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), row(QStringLiteral("first mail")));
    }

    // The header's menu opens from its button by Space or Return, and by F10 from anywhere on the dashboard;
    // its items are then chosen with the arrows.
    void theMenuOpensFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space on the button") << int(Qt::Key_Space);
        QTest::newRow("Return on the button") << int(Qt::Key_Return);
        QTest::newRow("F10 in the text field") << int(Qt::Key_F10);
    }

    void theMenuOpensFromTheKeyboard()
    {
        QFETCH(int, key);
        if (key != Qt::Key_F10) {
            m_window->dashboard()->header()->menuButton()->setFocus(Qt::TabFocusReason);
        }
        press(Qt::Key(key));
        QTRY_VERIFY(m_window->menu()->isVisible());
        QTest::keyClick(m_window->menu(), Qt::Key_Down);
        QTest::keyClick(m_window->menu(), Qt::Key_Down);
        QTest::keyClick(m_window->menu(), Qt::Key_Return);
        QTRY_VERIFY(m_router->diagnosticsWindow() && m_router->diagnosticsWindow()->isVisible());
    }

    void theArrowsGoAlongTheModes()
    {
        ModePicker* modes = m_window->dashboard()->modePicker();
        const QList<ModeChip*> chips = modes->chips();
        QVERIFY(chips.size() > 2);
        ModeChip* selected = modes->keyboardStop();
        selected->setFocus(Qt::TabFocusReason);
        const qsizetype at = chips.indexOf(selected);
        press(Qt::Key_Right);
        QCOMPARE(focused(), chips.value(at + 1));
        press(Qt::Key_End);
        QCOMPARE(focused(), chips.constLast());
        press(Qt::Key_Home);
        QCOMPARE(focused(), chips.constFirst());
        // The row is one stop: Tab leaves it for the text field.
        press(Qt::Key_Tab);
        QCOMPARE(focused(), m_window->dashboard()->scratchpad()->editor());
    }

    // A row opens and closes by Space and Return, copies by the copy keys, and Up and Down go from entry to
    // entry; its buttons show while the keyboard is on it.
    void aRowWorksFromTheKeyboard()
    {
        HistoryRow* second = row(QStringLiteral("second mail"));
        QVERIFY(!second->copyButton()->isVisible());
        second->setFocus(Qt::TabFocusReason);
        QVERIFY(second->copyButton()->isVisible());
        press(Qt::Key_Space);
        QTRY_VERIFY(row(QStringLiteral("second mail"))->isExpanded());
        press(Qt::Key_Return);
        QTRY_VERIFY(!row(QStringLiteral("second mail"))->isExpanded());

        QApplication::clipboard()->setText(QStringLiteral("before"));
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second mail"));

        press(Qt::Key_Down);
        QCOMPARE(focused(), row(QStringLiteral("first mail")));
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(focused(), history()->headerOf(QStringLiteral("Mail")));
        // Folding by Space leaves the keyboard on the header.
        press(Qt::Key_Space);
        QTRY_VERIFY(history()->headerOf(QStringLiteral("Mail"))->isFolded());
        QCOMPARE(focused(), history()->headerOf(QStringLiteral("Mail")));
    }

    // Delete on a row deletes it; the keyboard goes to the entry that took its place.
    void deletingKeepsTheKeyboardInTheList()
    {
        row(QStringLiteral("second mail"))->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Delete);
        QTRY_VERIFY_WITH_TIMEOUT(!row(QStringLiteral("second mail")), limitMs);
        QCOMPARE(focused(), row(QStringLiteral("first mail")));
    }

    // Opening a row moves the entries along a spring; while the desktop asks for reduced motion they land
    // at once.
    void rowsMoveUnlessMotionIsReduced()
    {
        HistoryListView* list = history()->list();
        HistoryRow* loose = row(QStringLiteral("loose words"));
        loose->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_VERIFY(row(QStringLiteral("loose words"))->isExpanded());
        QVERIFY(!list->isMoving());

        KMMotion::instance().setReduced(false);
        press(Qt::Key_Space);
        QTRY_VERIFY(!row(QStringLiteral("loose words"))->isExpanded());
        QVERIFY(list->isMoving());
        QTRY_VERIFY(!list->isMoving());
    }
};

QTEST_MAIN(DashboardKeyboardTest)
#include "tst_DashboardKeyboard.moc"
