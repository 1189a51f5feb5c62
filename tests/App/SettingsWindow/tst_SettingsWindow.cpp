// The settings window on the offscreen platform in a temporary home, over the application core (a desktop
// of fakes, a keyring service of its own): the draft and its automatic save through the application, the
// pages, what happens each time the window is shown, the dictation page's controls, and the window as the
// keyboard and a screen reader meet it.
#include "AppCore.h"
#include "Core/AppState.h"
#include "LinuxWording.h"
#include "Settings/CompositorBindingLines.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/CompositorBindingRow.h"
#include "SettingsWindow/Sections/ShortcutRecorderButton.h"
#include "SettingsWindow/SettingsWindow.h"
#include "Theme/SymbolLabel.h"
#include "Theme/ToggleSwitch.h"

#include "Intelligence/DictationMode.h"

#include "CutOffWidgets.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestWait.h"

#include "Platform/Autostart.h"
#include "Platform/Keyring.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QUuid>

#include <limits>

namespace {
enum class Edit { typeTwoCharacters, repickShortcut, toggleSwitch };
// What the desktop answers of the dictation key, and in whose words: X11's granted key, sway without Lumo's
// lines, a desktop whose custom shortcut toggles and has not been used yet.
enum class KeyDesktop { x11, swayWithoutLines, customShortcut };

// Counts the writes of the settings record and the settings-changed notifications from now on.
struct SaveCounter {
    QSignalSpy writes{&UserDefaults::standard(), &UserDefaults::changed};
    QSignalSpy posts{&NotificationCenter::instance(), &NotificationCenter::posted};

    qsizetype recordWrites() const
    {
        return std::ranges::count_if(
            writes, [](const QList<QVariant>& call) { return call.at(0) == LumoDefaultsKeys::settings(); });
    }
    qsizetype notifications(const QString& name) const
    {
        return std::ranges::count_if(posts,
                                     [&name](const QList<QVariant>& call) { return call.at(0) == name; });
    }
};

LumoAppSettings storedRecord()
{
    return LumoAppSettings::decode(*UserDefaults::standard().data(LumoDefaultsKeys::settings()));
}

void writeRecord(const std::function<void(LumoAppSettings&)>& change)
{
    LumoAppSettings settings = UserDefaults::standard().contains(LumoDefaultsKeys::settings())
                                   ? storedRecord()
                                   : LumoAppSettings::defaults();
    change(settings);
    UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
}

// What a screen reader calls a widget.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Tab from the sidebar, pressed as a user does on whatever has the focus, until the focus is back on it: the
// widgets Tab reached, in order. Empty when it never came back.
QWidgetList tabRound(QWidget* sidebar)
{
    sidebar->setFocus(Qt::TabFocusReason);
    QWidgetList reached;
    for (int presses = 0; presses < 200; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == sidebar) {
            return reached;
        }
        reached.append(QApplication::focusWidget());
    }
    return {};
}

template <typename T> T* child(const QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    if (!found) {
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    }
    return found;
}
} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(KeyDesktop)
Q_DECLARE_METATYPE(LumoSettingsSection)

class SettingsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;
    std::unique_ptr<AppCore> m_core;
    // How often a window asked whether the dictation key can work.
    int m_accessChecks = 0;

    // Made on first use, so that it reads the settings a test stored before.
    AppCore& core()
    {
        if (!m_core) {
            m_core = std::make_unique<AppCore>(TestDesktop().make(), AppCoreOptions{m_service});
        }
        return *m_core;
    }

    qsizetype reloads()
    {
        const QList<AppDebugLogEntry>& entries = core().state().debugLogEntries();
        return std::ranges::count_if(entries, [](const AppDebugLogEntry& entry) {
            return entry.message == QLatin1String("Reloading configuration");
        });
    }

    std::unique_ptr<SettingsWindow> makeWindow(bool withApp = true, bool accessGranted = true)
    {
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        if (withApp) {
            options.app = &core();
        }
        options.accessibilityCheck = [this, accessGranted] {
            ++m_accessChecks;
            return KeyboardAccess{accessGranted, {}, false, {}};
        };
        options.applications = std::make_shared<FixedDesktopApplications>();
        options.autostartExecutable = QStringLiteral("/usr/bin/lumo");
        return std::make_unique<SettingsWindow>(std::move(options));
    }

    // The window on `section`, `width` pixels wide, as the desktop kind shows the dictation key.
    std::unique_ptr<SettingsWindow> tiledWindow(LumoSettingsSection section, KeyDesktop desktop, int width)
    {
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.applications = std::make_shared<FixedDesktopApplications>();
        options.lumoCommand = QStringLiteral("lumo");
        if (desktop != KeyDesktop::x11) {
            options.wording = LinuxWording::waylandDesktop();
        }
        options.accessibilityCheck = [desktop] {
            switch (desktop) {
            case KeyDesktop::x11:
                break;
            case KeyDesktop::swayWithoutLines:
                return KeyboardAccess{false, LinuxWording::swayBindingsMissing(), true, {}};
            case KeyDesktop::customShortcut:
                return KeyboardAccess{false, LinuxWording::desktopCustomShortcut(), false, {}, true};
            }
            return KeyboardAccess{true, {}, false, {}};
        };
        auto window = std::make_unique<SettingsWindow>(std::move(options));
        window->show();
        window->setSelectedSection(section);
        if (!QTest::qWaitForWindowExposed(window.get(), TestWait::limitMs())) {
            qFatal("the settings window was never shown");
        }
        // As a tiling compositor gives it, whatever its least size.
        window->setMinimumSize(0, 0);
        window->resize(width, 480);
        settleLayouts(*window);
        if (window->width() != width) {
            qFatal("the settings window is %d pixels wide, not %d", window->width(), width);
        }
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("LUMO_TEST_SERVICES"),
                 "needs the private keyring of scripts/test.sh; never the user's own");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::Id128));
    }

    void cleanup()
    {
        if (m_core) {
            m_core->shutdown();
            m_core.reset();
        }
        m_accessChecks = 0;
        for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
            Keyring::remove(m_service, LumoCredentialProviders::account(provider));
        }
        m_home.reset();
    }

    void shellLayout()
    {
        auto window = makeWindow();
        QCOMPARE(window->minimumSize(), QSize(640, 480));
        QCOMPARE(window->size(), QSize(780, 560));
        auto* sidebar = child<QListWidget>(*window, QStringLiteral("settingsSidebar"));
        QStringList titles;
        for (int row = 0; row < sidebar->count(); ++row) {
            titles.append(sidebar->item(row)->text());
        }
        QCOMPARE(titles,
                 (QStringList{"Dictation", "Engine", "Intelligence", "Advanced", "Privacy", "About"}));
        QCOMPARE(window->selectedSection(), LumoSettingsSection::dictation);
        sidebar->setCurrentRow(3);
        QCOMPARE(window->selectedSection(), LumoSettingsSection::advanced);
        QCOMPARE(
            child<QStackedWidget>(*window, QStringLiteral("settingsPages"))->currentWidget()->objectName(),
            QStringLiteral("settingsPage.advanced"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Advanced"));
    }

    // Tiled beside another window on a 1280-pixel output (sway's default split), every page shows whole, with
    // whatever the desktop's answer adds to the dictation page.
    void everyPageStaysWholeTiledAt640_data()
    {
        QTest::addColumn<LumoSettingsSection>("section");
        QTest::addColumn<KeyDesktop>("desktop");
        for (const LumoSettingsSection section : allSettingsSections()) {
            QTest::addRow("%s", qPrintable(rawValue(section))) << section << KeyDesktop::x11;
        }
        QTest::newRow("dictation on sway") << LumoSettingsSection::dictation << KeyDesktop::swayWithoutLines;
        QTest::newRow("dictation with a custom shortcut")
            << LumoSettingsSection::dictation << KeyDesktop::customShortcut;
    }

    void everyPageStaysWholeTiledAt640()
    {
        QFETCH(LumoSettingsSection, section);
        QFETCH(KeyDesktop, desktop);
        const auto window = tiledWindow(section, desktop, 640);
        const QStringList cut = cutOffWidgets(*window, bindingLineBlocks(*window));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // Tab goes from the sidebar through every control of the page as it reads, top to bottom and left to
    // right, and back to the sidebar: never onto the page itself, and onto nothing a screen reader cannot
    // name. Rows a page makes again when the draft changes (the modes, the rules) come where they are shown.
    void tabGoesThroughThePageAsItReads_data()
    {
        QTest::addColumn<LumoSettingsSection>("section");
        for (const LumoSettingsSection section : allSettingsSections()) {
            QTest::addRow("%s", qPrintable(rawValue(section))) << section;
        }
    }

    void tabGoesThroughThePageAsItReads()
    {
        QFETCH(LumoSettingsSection, section);
        writeRecord([](LumoAppSettings& settings) {
            settings.appModeRules = {AppModeRule{QUuid::createUuid(), QStringLiteral("OtherApp"),
                                                 QStringLiteral("Other"), DictationMode::cleanModeID()}};
        });
        auto window = makeWindow();
        window->show();
        window->setSelectedSection(section);
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), TestWait::limitMs()));
        // A change of the draft makes the mode rows and the rule rows again, after everything else.
        window->draft().edit([](LumoSettingsDraft& draft) { draft.vocabulary = {QStringLiteral("Lumo")}; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* sidebar = child<QWidget>(*window, QStringLiteral("settingsSidebar"));
        const QWidgetList reached = tabRound(sidebar);
        QVERIFY2(!reached.isEmpty(), "Tab never came back to the sidebar");
        // Where the widgets are in the page as it is scrolled now, the first one maybe above the window's
        // top.
        QPoint previous(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
        for (QWidget* widget : reached) {
            const QString what = QStringLiteral("%1 %2").arg(
                QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
            QVERIFY2(!accessibleName(widget).isEmpty(), qPrintable(what + QStringLiteral(" has no name")));
            const auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            QVERIFY2(!area || qobject_cast<QPlainTextEdit*>(widget),
                     qPrintable(what + QStringLiteral(" is a page")));
            const QRect box(widget->mapTo(window.get(), QPoint()), widget->size());
            // Lower down, or on the same line further right.
            const bool onSameLine = qAbs(qint64(box.top()) - previous.y()) < 8;
            QVERIFY2(box.top() > previous.y() || (onSameLine && box.left() > previous.x()),
                     qPrintable(what + QStringLiteral(" comes out of reading order")));
            previous = box.topLeft();
        }
        if (section == LumoSettingsSection::intelligence) {
            const auto at = [&reached, &window](const QString& name) {
                return reached.indexOf(child<QWidget>(*window, name));
            };
            QCOMPARE(at(QStringLiteral("ruleAppPicker")), at(QStringLiteral("addModeButton")) + 1);
        }
    }

    // Esc and Ctrl+W close the window, as they close a dialog, wherever the focus is in it.
    void escapeAndControlWClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Esc on a picker") << int(Qt::Key_Escape) << false << QStringLiteral("shortcutPicker");
        QTest::newRow("Ctrl+W on a picker") << int(Qt::Key_W) << true << QStringLiteral("shortcutPicker");
        QTest::newRow("Esc in the sidebar")
            << int(Qt::Key_Escape) << false << QStringLiteral("settingsSidebar");
    }

    void escapeAndControlWClose()
    {
        QFETCH(int, key);
        QFETCH(bool, control);
        QFETCH(QString, focus);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), TestWait::limitMs()));
        QWidget* focused = child<QWidget>(*window, focus);
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key(key), control ? Qt::ControlModifier : Qt::NoModifier);
        QVERIFY(!window->isVisible());
    }

    // While the recorder records, Esc cancels the recording and leaves the window open; the next Esc closes
    // it.
    void escapeWhileRecordingOnlyCancelsTheRecording()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), TestWait::limitMs()));
        auto* recorder = child<ShortcutRecorderButton>(*window, QStringLiteral("shortcutRecorder"));
        auto* record = child<QPushButton>(*window, QStringLiteral("recordShortcutButton"));
        record->setFocus(Qt::TabFocusReason);
        QTest::keyClick(record, Qt::Key_Space);
        QVERIFY(recorder->isRecording());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(recorder->statusText(), QStringLiteral("Recording cancelled."));
        QVERIFY(window->isVisible());
        QCOMPARE(window->draft().draft().shortcut, LumoShortcutChoice::rightCommand);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    // A screen reader names each picker by its label, not by the choice it shows; the access row says its
    // state in words.
    void pickersAreNamedByTheirLabels_data()
    {
        QTest::addColumn<LumoSettingsSection>("section");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("name");
        QTest::newRow("shortcut") << LumoSettingsSection::dictation << QStringLiteral("shortcutPicker")
                                  << QStringLiteral("Shortcut");
        QTest::newRow("dictation language") << LumoSettingsSection::dictation
                                            << QStringLiteral("languagePicker") << QStringLiteral("Language");
        QTest::newRow("engine language")
            << LumoSettingsSection::engine << QStringLiteral("engineLanguagePicker")
            << QStringLiteral("Language");
        QTest::newRow("rule's mode") << LumoSettingsSection::intelligence << QStringLiteral("ruleModePicker")
                                     << QStringLiteral("Mode");
    }

    void pickersAreNamedByTheirLabels()
    {
        QFETCH(LumoSettingsSection, section);
        QFETCH(QString, picker);
        QFETCH(QString, name);
        auto window = makeWindow();
        window->show();
        window->setSelectedSection(section);
        auto* combo = child<QComboBox>(*window, picker);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(combo);
        QCOMPARE(accessible->role(), QAccessible::ComboBox);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Value), combo->currentText());
        // Its list of choices is there to read and to open, the choice shown selected in it, also when the
        // program chose it.
        QCOMPARE(accessible->childCount(), 1);
        QCOMPARE(accessible->child(0)->object(), combo->view());
        combo->setCurrentIndex(combo->count() - 1);
        QCOMPARE(accessible->text(QAccessible::Value), combo->currentText());
        QCOMPARE(combo->view()->selectionModel()->selectedIndexes().value(0).row(), combo->count() - 1);
        QVERIFY(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
    }

    void accessStateIsSaidInWords()
    {
        auto window = makeWindow();
        window->show();
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(
            child<SymbolLabel>(*window, QStringLiteral("accessibilityStatus")));
        QCOMPARE(status->role(), QAccessible::StaticText);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Ready"));
    }

    // Three windows tiled on a 1280-pixel output leave each 427 pixels: narrower than a page needs. The page
    // then scrolls, sideways too, so every control can be brought into view, and the compositor's lines stay
    // whole, one line each as they go into its configuration.
    void everyPageScrollsToEveryControlTiledAt427_data() { everyPageStaysWholeTiledAt640_data(); }

    void everyPageScrollsToEveryControlTiledAt427()
    {
        QFETCH(LumoSettingsSection, section);
        QFETCH(KeyDesktop, desktop);
        const auto window = tiledWindow(section, desktop, 427);
        const QStringList unreachable = unreachableWidgets(*window);
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral("; "))));
        auto* page = qobject_cast<QScrollArea*>(
            child<QStackedWidget>(*window, QStringLiteral("settingsPages"))->currentWidget());
        QVERIFY(page);
        const QStringList outOfReach = controlsOutOfReach(*page, *window);
        QVERIFY2(outOfReach.isEmpty(), qPrintable(outOfReach.join(QStringLiteral("; "))));
        const QStringList broken = brokenBindingLines(*window);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    }

    void draftStartsFromTheStoredRecord()
    {
        writeRecord([](LumoAppSettings& settings) { settings.language = LumoLanguageChoice::danish; });
        auto window = makeWindow();
        QCOMPARE(window->draft().draft().language, LumoLanguageChoice::danish);
        QCOMPARE(child<QComboBox>(*window, QStringLiteral("languagePicker"))->currentText(),
                 QStringLiteral("Danish"));
        QCOMPARE(makeWindow(false)->draft().draft(), LumoSettingsDraft::preview());
    }

    void autoSave_data()
    {
        QTest::addColumn<bool>("withApp");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("saves");
        QTest::newRow("two characters typed, two saves") << true << Edit::typeTwoCharacters << 2;
        QTest::newRow("re-picking the shown value saves nothing") << true << Edit::repickShortcut << 0;
        QTest::newRow("a switch saves once") << true << Edit::toggleSwitch << 1;
        QTest::newRow("no application, no save") << false << Edit::typeTwoCharacters << 0;
        QTest::newRow("no application, a switch saves nothing") << false << Edit::toggleSwitch << 0;
    }
    void autoSave()
    {
        QFETCH(bool, withApp);
        QFETCH(Edit, edit);
        QFETCH(int, saves);
        auto window = makeWindow(withApp);
        window->show();
        SaveCounter counter;
        switch (edit) {
        case Edit::typeTwoCharacters:
            QTest::keyClicks(child<QPlainTextEdit>(*window, QStringLiteral("vocabularyEditor")),
                             QStringLiteral("ab"));
            QCOMPARE(window->draft().draft().vocabulary, QStringList{"ab"});
            break;
        case Edit::repickShortcut: {
            auto* picker = child<QComboBox>(*window, QStringLiteral("shortcutPicker"));
            Q_EMIT picker->activated(picker->currentIndex());
            break;
        }
        case Edit::toggleSwitch:
            QTest::mouseClick(child<ToggleSwitch>(*window, QStringLiteral("playSoundsSwitch")),
                              Qt::LeftButton);
            QCOMPARE(window->draft().draft().playSounds, false);
            break;
        }
        QCOMPARE(counter.recordWrites(), saves);
        QCOMPARE(counter.notifications(lumoSettingsDidChange()), saves);
        if (saves > 0) {
            QCOMPARE(storedRecord().draft(), window->draft().draft());
            QCOMPARE(core().state().settings().draft(), window->draft().draft());
        }
        QCOMPARE(UserDefaults::standard().contains(LumoDefaultsKeys::settings()), withApp && saves > 0);
    }

    // The picker and the recorder edit one field: a picked shortcut shows in the recorder, saved once.
    void pickedShortcutShowsInTheRecorder()
    {
        auto window = makeWindow();
        window->show();
        SaveCounter counter;
        auto* picker = child<QComboBox>(*window, QStringLiteral("shortcutPicker"));
        const int index = picker->findText(QStringLiteral("Left Super + Right Alt"));
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
        QCOMPARE(window->draft().draft().shortcut, LumoShortcutChoice::leftCommandRightOption);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("recordedShortcut"))->text(),
                 QStringLiteral("Left Super + Right Alt"));
        QCOMPARE(counter.recordWrites(), 1);
        QCOMPARE(storedRecord().shortcut, LumoShortcutChoice::leftCommandRightOption);
    }

    // The function key is never offered (no desktop here delivers it); a record that still holds it shows it
    // for what it is, until another shortcut is picked.
    void theFunctionKeyIsNotOffered()
    {
        auto window = makeWindow();
        window->show();
        auto* picker = child<QComboBox>(*window, QStringLiteral("shortcutPicker"));
        const auto rows = [picker] {
            QStringList texts;
            for (int index = 0; index < picker->count(); ++index) {
                texts.append(picker->itemText(index));
            }
            return texts;
        };
        const QStringList offered{"Right Super",
                                  "Left Super",
                                  "Right Alt",
                                  "Left Alt",
                                  "Left Super + Left Alt",
                                  "Left Super + Right Alt",
                                  "Right Super + Left Alt",
                                  "Right Super + Right Alt"};
        QCOMPARE(rows(), offered);

        window->draft().edit(
            [](LumoSettingsDraft& draft) { draft.shortcut = LumoShortcutChoice::functionKey; });
        QCOMPARE(rows(), offered + QStringList{QStringLiteral("Function key (not available here)")});
        QCOMPARE(picker->currentText(), QStringLiteral("Function key (not available here)"));

        Q_EMIT picker->activated(0);
        QCOMPARE(window->draft().draft().shortcut, LumoShortcutChoice::rightCommand);
        QCOMPARE(rows(), offered);
        QCOMPARE(picker->currentText(), QStringLiteral("Right Super"));
    }

    // A shortcut recorded with the keyboard is saved, shown in the picker, and the access is checked again.
    void recordedShortcutIsSavedAndAccessRechecked()
    {
        auto window = makeWindow();
        window->show();
        SaveCounter counter;
        const int checks = m_accessChecks;
        QTest::mouseClick(child<QPushButton>(*window, QStringLiteral("recordShortcutButton")),
                          Qt::LeftButton);
        for (const auto& [type, code] :
             {std::pair{QEvent::KeyPress, 64u}, std::pair{QEvent::KeyRelease, 64u}}) {
            QKeyEvent event(type, Qt::Key_Alt, Qt::NoModifier, code, 0, 0);
            QApplication::sendEvent(window.get(), &event);
        }
        QCOMPARE(window->draft().draft().shortcut, LumoShortcutChoice::leftOption);
        QCOMPARE(child<QComboBox>(*window, QStringLiteral("shortcutPicker"))->currentText(),
                 QStringLiteral("Left Alt"));
        QCOMPARE(counter.recordWrites(), 1);
        QCOMPARE(counter.notifications(lumoSettingsDidChange()), 1);
        QCOMPARE(m_accessChecks, checks + 1);
    }

    // The tray menu picks a mode while the window is open: the window's next save keeps that choice.
    void aModePickedElsewhereIsNotUndone()
    {
        auto window = makeWindow();
        window->show();
        const QUuid clean = DictationMode::cleanModeID();
        core().selectMode(*std::ranges::find(core().state().settings().modes, clean, &DictationMode::id));
        QCOMPARE(window->draft().draft().selectedModeID, clean);
        QTest::mouseClick(child<ToggleSwitch>(*window, QStringLiteral("showHUDSwitch")), Qt::LeftButton);
        QCOMPARE(storedRecord().selectedModeID, clean);
        QCOMPARE(storedRecord().showHUD, false);
    }

    // Restoring a minimised window is the desktop showing it again: a key being typed survives. The
    // application showing it reads the keyring again.
    void onlyTheApplicationShowingTheWindowReloadsTheKeys()
    {
        Keyring::write(m_service, QStringLiteral("groq.api-key"), "gsk_stored");
        auto window = makeWindow();
        window->show();
        window->setSelectedSection(LumoSettingsSection::engine);
        auto* field = child<QLineEdit>(*window, QStringLiteral("apiKeyField.groq"));
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("gsk_stored"), TestWait::limitMs());
        QTest::keyClicks(field, QStringLiteral("-typed"));

        window->setWindowState(Qt::WindowMinimized);
        window->setWindowState(Qt::WindowNoState);
        QVERIFY(window->isVisible());
        QCOMPARE(field->text(), QStringLiteral("gsk_stored-typed"));
        QCOMPARE(window->keys().keyText(LumoCredentialProvider::groq), QStringLiteral("gsk_stored-typed"));

        window->hide();
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("gsk_stored"), TestWait::limitMs());
    }

    void showingChecksTheKeyAccess_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::newRow("granted") << true << "Ready"
                                 << "Check again";
        QTest::newRow("no X display") << false << "Needs an X11 session"
                                      << "Check again";
    }
    void showingChecksTheKeyAccess()
    {
        QFETCH(bool, granted);
        QFETCH(QString, status);
        QFETCH(QString, button);
        auto window = makeWindow(true, granted);
        SaveCounter counter;
        // A granted key asks the application to reload, which installs it; the reload runs once the event
        // loop comes round.
        window->show();
        QCoreApplication::processEvents();
        QCOMPARE(reloads(), granted ? 1 : 0);
        QCOMPARE(window->viewState().accessibilityGranted(), granted);
        auto* access = child<QPushButton>(*window, QStringLiteral("accessibilityButton"));
        QCOMPARE(access->text(), button);
        QCOMPARE(child<SymbolLabel>(*window, QStringLiteral("accessibilityStatus"))->text(), status);
        QTest::mouseClick(access, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(reloads(), granted ? 2 : 0);
        QCOMPARE(counter.recordWrites(), 0);
        QCOMPARE(counter.posts.size(), 0);
    }

    // Where the desktop hands the key over through the compositor's bindings, the dictation page shows the
    // lines for the draft's key, with the command the window was given, and copies them; the block and the
    // desktop's trigger follow the desktop's answer as the application announces it.
    void keyHandOverFollowsTheDesktopAndTheKey()
    {
        AppState state;
        auto access = std::make_shared<KeyboardAccess>(KeyboardAccess{true, {}, false, {}});
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.accessibilityCheck = [access] { return *access; };
        options.applications = std::make_shared<FixedDesktopApplications>();
        options.autostartExecutable = QStringLiteral("/usr/bin/lumo");
        options.lumoCommand = QStringLiteral("'/opt/My Lumo/lumo'");
        options.state = &state;
        SettingsWindow window(std::move(options));
        window.show();
        auto* bindings = child<QWidget>(window, QStringLiteral("compositorBindings"));
        auto* trigger = child<QLabel>(window, QStringLiteral("assignedTrigger"));
        QVERIFY(!bindings->isVisibleTo(&window));
        QVERIFY(!trigger->isVisibleTo(&window));

        *access = KeyboardAccess{true, {}, true, {}};
        Q_EMIT state.keyboardAccessChanged();
        QVERIFY(bindings->isVisibleTo(&window));
        auto* sway = child<CompositorBindingRow>(window, QStringLiteral("swayBindings"));
        auto* hyprland = child<CompositorBindingRow>(window, QStringLiteral("hyprlandBindings"));
        const LumoShortcutChoice first = window.draft().draft().shortcut;
        QCOMPARE(sway->lines(), CompositorBindingLines::sway(first));
        QVERIFY(hyprland->lines().first().endsWith(
            QStringLiteral("exec, '/opt/My Lumo/lumo' --dictation press")));

        window.draft().edit(
            [](LumoSettingsDraft& draft) { draft.shortcut = LumoShortcutChoice::leftOption; });
        QCOMPARE(sway->lines(), CompositorBindingLines::sway(LumoShortcutChoice::leftOption));
        QCOMPARE(hyprland->lines(), CompositorBindingLines::hyprland(LumoShortcutChoice::leftOption,
                                                                     QStringLiteral("'/opt/My Lumo/lumo'")));
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        hyprland->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), hyprland->lines().join(u'\n') + u'\n');
        QCOMPARE(hyprland->copyButton()->text(), QStringLiteral("Copied"));
        window.draft().edit(
            [](LumoSettingsDraft& draft) { draft.shortcut = LumoShortcutChoice::rightCommand; });
        QCOMPARE(hyprland->copyButton()->text(), QStringLiteral("Copy"));

        *access = KeyboardAccess{true, {}, false, QStringLiteral("Ctrl+Alt+D")};
        Q_EMIT state.keyboardAccessChanged();
        QVERIFY(!bindings->isVisibleTo(&window));
        QVERIFY(trigger->isVisibleTo(&window));
        QCOMPARE(trigger->text(), QStringLiteral("Ctrl+Alt+D"));
    }

    // Where the desktop's custom shortcut toggles, the page shows the command to bind, ready to copy, and the
    // key's state as the dashboard's key row gives it; "Check again" asks the desktop once more before it
    // reads the answer.
    void aShortcutThatTogglesShowsItsCommandAndCheckAgainAsksTheDesktop()
    {
        AppState state;
        auto access = std::make_shared<KeyboardAccess>(
            KeyboardAccess{false, QStringLiteral("Bind it."), false, {}, true});
        int requests = 0;
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.accessibilityCheck = [access] { return *access; };
        options.accessRequest = [access, &requests] {
            ++requests;
            access->granted = true;
        };
        options.wording = LinuxWording::waylandDesktop();
        options.applications = std::make_shared<FixedDesktopApplications>();
        options.lumoCommand = QStringLiteral("lumo");
        options.state = &state;
        SettingsWindow window(std::move(options));
        window.show();
        auto* command = child<CompositorBindingRow>(window, QStringLiteral("customShortcut"));
        QVERIFY(command->isVisibleTo(&window));
        QCOMPARE(command->lines(), QStringList{QStringLiteral("lumo --dictation toggle")});
        auto* status = child<SymbolLabel>(window, QStringLiteral("accessibilityStatus"));
        QCOMPARE(status->text(), LinuxWording::customShortcutNeeded());
        auto* check = child<QPushButton>(window, QStringLiteral("accessibilityButton"));
        QCOMPARE(check->toolTip(), LinuxWording::waylandDesktop().enableGlobalKeys());

        check->click();
        QCOMPARE(requests, 1);
        QVERIFY(window.viewState().accessibilityGranted());
        QVERIFY(command->isVisibleTo(&window));
    }

    void launchAtLogin()
    {
        auto window = makeWindow();
        window->show();
        auto* toggle = child<ToggleSwitch>(*window, QStringLiteral("launchAtLoginSwitch"));
        QVERIFY(!toggle->isChecked());
        const Autostart autostart(QStringLiteral("/usr/bin/lumo"));
        SaveCounter counter;
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QVERIFY(autostart.isEnabled());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isChecked());
        QVERIFY(!autostart.isEnabled());
        // The login switch is no part of the settings record.
        QCOMPARE(counter.recordWrites(), 0);

        // Where the entry cannot be written the switch goes back to what the folder holds.
        QDir(m_home->path() + QStringLiteral("/.config/autostart")).removeRecursively();
        m_home->writeFile(QStringLiteral(".config/autostart"), "not a folder");
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isChecked());
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "tst_SettingsWindow.moc"
