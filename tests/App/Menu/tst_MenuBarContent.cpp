// The tray popup's content over the real application core (temporary home, a keyring service of its own, a
// desktop of fakes): what it shows for each state of AppState, the mode buttons, and what its buttons do.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/ModeReadiness.h"
#include "Core/SettingsOperations.h"
#include "Menu/MenuBarContent.h"
#include "Menu/MenuHistoryRow.h"
#include "Menu/ModeButton.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/SettingsWindow.h"
#include "Theme/BorderlessButton.h"
#include "Theme/ElidedLabel.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"
#include "Theme/ProminentButton.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/WindowRouter.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "ShownToolTip.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Platform/Keyring.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "TestWait.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace {
const QStringList keyVariables{QStringLiteral("GROQ_API_KEY"), QStringLiteral("OPENAI_API_KEY"),
                               QStringLiteral("ELEVENLABS_API_KEY"), QStringLiteral("ANTHROPIC_API_KEY"),
                               QStringLiteral("GEMINI_API_KEY")};
constexpr int cleanIndex = 1;

DictationHistoryItem historyItem(const QString& raw, std::optional<QString> cleaned = std::nullopt)
{
    DictationHistoryItem item;
    item.id = QUuid::createUuid();
    item.rawTranscript = raw;
    item.cleanedTranscript = std::move(cleaned);
    item.backend = QStringLiteral("groq-whisper-large-v3");
    item.createdAt = QDateTime::currentDateTimeUtc();
    return item;
}

QStringList postedNames(const QSignalSpy& spy)
{
    QStringList names;
    for (const QList<QVariant>& arguments : spy) {
        names.append(arguments.at(0).toString());
    }
    return names;
}

QStringList logMessages(const AppState& state)
{
    QStringList messages;
    for (const AppDebugLogEntry& entry : state.debugLogEntries()) {
        messages.append(entry.message);
    }
    return messages;
}
} // namespace

class MenuBarContentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<WindowRouter> m_router;
    std::unique_ptr<LumoUpdateModel> m_updates;
    std::unique_ptr<MenuBarContent> m_content;

    AppState& state() { return AppCoreInternals::state(*m_core); }

    // The settings, in force and stored, with the default language model of the rewrite modes set to
    // `provider`: stored too, because a change of the credentials reloads them.
    void useDefaultModel(std::optional<LLMProvider> provider,
                         const QUuid& selected = DictationMode::rawModeID())
    {
        LumoAppSettings settings = state().settings();
        settings.defaultLLM =
            provider ? std::optional(LLMSelection{*provider, QStringLiteral("m")}) : std::nullopt;
        settings.selectedModeID = selected;
        state().setSettings(settings);
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
    }

    ModeButton* cleanButton() { return m_content->modeButtons().value(cleanIndex); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& variable : keyVariables) {
            qunsetenv(variable.toLatin1().constData());
        }
        // No command-line tool can be found.
        qputenv("LUMO_CLI_PATH", "/nonexistent");
        qputenv("PATH", "/nonexistent");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_core = std::make_unique<AppCore>(TestDesktop().make(), AppCoreOptions{m_service});
        m_updates = std::make_unique<LumoUpdateModel>(QUrl(), QVersionNumber(1, 0));
        m_router = std::make_unique<WindowRouter>(*m_core, *m_updates);
        m_content = std::make_unique<MenuBarContent>(*m_core, *m_router, m_updates->updater());
        m_content->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_content.get(), TestWait::limitMs()));
    }

    void cleanup()
    {
        m_content.reset();
        m_router.reset();
        m_updates.reset();
        m_core.reset();
        for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
            Keyring::remove(m_service, LumoCredentialProviders::account(provider));
        }
        qunsetenv("OPENAI_API_KEY");
        m_home.reset();
    }

    void statusDotAndToggleFollowTheDictation_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("transcribing");
        QTest::addColumn<QColor>("dot");
        QTest::addColumn<bool>("glows");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<bool>("enabled");

        const auto color = [](const KMAdaptiveColor& adaptive) {
            return adaptive.resolved(KMAppearance::light);
        };
        const QString start = QStringLiteral("Start dictation");
        const QString stop = QStringLiteral("Stop dictation");
        QTest::newRow("idle") << false << false << color(KMTheme::stateIdle) << false << start
                              << QStringLiteral("mic.fill") << color(KMTheme::teal) << true;
        QTest::newRow("recording") << true << false << color(KMTheme::stateRecording) << true << stop
                                   << QStringLiteral("stop.fill") << color(KMTheme::ember) << true;
        QTest::newRow("transcribing") << false << true << color(KMTheme::stateForging) << false << start
                                      << QStringLiteral("mic.fill") << color(KMTheme::teal) << false;
        // A dictation recorded while an earlier one is still forged can be stopped from here.
        QTest::newRow("recording wins") << true << true << color(KMTheme::stateRecording) << true << stop
                                        << QStringLiteral("stop.fill") << color(KMTheme::ember) << true;
    }

    void statusDotAndToggleFollowTheDictation()
    {
        QFETCH(bool, recording);
        QFETCH(bool, transcribing);
        state().setRecording(recording);
        state().setTranscribing(transcribing);
        // The palette colours of these are the same in both appearances.
        QTEST(m_content->statusTint(), "dot");
        QTEST(m_content->statusGlows(), "glows");
        QTEST(m_content->toggleButton()->text(), "title");
        QTEST(m_content->toggleButton()->symbol(), "symbol");
        QTEST(m_content->toggleButton()->tint(), "tint");
        QTEST(m_content->toggleButton()->isEnabled(), "enabled");
    }

    void theStatusMessageIsShown()
    {
        state().setStatusMessage(QStringLiteral("Add a Groq API key in Settings"));
        QCOMPARE(m_content->statusLabel()->text(), QStringLiteral("Add a Groq API key in Settings"));
    }

    void modeButtonsShowReadinessAndSelection_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("tile");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<QString>("toolTip");

        const QColor cyan = KMTheme::cyan.resolved(KMAppearance::light);
        const QColor petrol = KMTheme::petrol.resolved(KMAppearance::light);
        const QColor hover = KMTheme::surfaceHover.resolved(KMAppearance::light);
        const QColor muted = KMTheme::textMuted.resolved(KMAppearance::light);
        const QString setup = QStringLiteral("Requires setup — click to open Settings");
        const QString sparkles = QStringLiteral("sparkles");
        const QString key = QStringLiteral("key.slash");
        QTest::newRow("ready, selected")
            << true << true << sparkles << cyan << petrol << 1.0 << QStringLiteral("Clean text");
        QTest::newRow("ready, not selected")
            << true << false << sparkles << hover << muted << 1.0 << QStringLiteral("Clean text");
        QTest::newRow("not ready, selected") << false << true << key << cyan << petrol << 0.5 << setup;
        QTest::newRow("not ready, not selected") << false << false << key << hover << muted << 0.5 << setup;
    }

    void modeButtonsShowReadinessAndSelection()
    {
        QFETCH(bool, ready);
        QFETCH(bool, selected);
        m_content->setPalette(KMTheme::palette(KMAppearance::light));
        if (ready) {
            qputenv("OPENAI_API_KEY", "sk-test");
        }
        useDefaultModel(LLMProvider::openAI(),
                        selected ? DictationMode::cleanModeID() : DictationMode::rawModeID());
        m_content->refreshModes();

        QCOMPARE(m_content->modeButtons().size(), DictationMode::builtInModes().size());
        ModeButton* button = cleanButton();
        QCOMPARE(button->choice().mode.id, DictationMode::cleanModeID());
        QCOMPARE(button->choice().isReady, ready);
        QCOMPARE(button->choice().isSelected, selected);
        QTEST(button->shownSymbol(), "symbol");
        QTEST(button->tileColor(), "tile");
        QTEST(button->symbolColor(), "ink");
        QTEST(button->opacity(), "opacity");
        QTEST(shownToolTip(button), "toolTip");
        QCOMPARE(button->size(), QSize(30, 24));
        // To a screen reader: one mode among the others, checked when it is the selected one.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(accessible->role(), QAccessible::RadioButton);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Clean text"));
        QVERIFY(accessible->state().checkable);
        QCOMPARE(bool(accessible->state().checked), selected);
    }

    void aModeNameIsShownAsWritten()
    {
        DictationMode mail = DictationMode::builtInModes().first();
        mail.id = QUuid::createUuid();
        mail.name = QStringLiteral("<b>Mail</b> & co");
        LumoAppSettings settings = state().settings();
        settings.modes.append(mail);
        settings.selectedModeID = mail.id;
        state().setSettings(settings);

        const ModeButton* button = m_content->modeButtons().last();
        QCOMPARE(button->choice().mode.id, mail.id);
        QCOMPARE(shownToolTip(button), QStringLiteral("<b>Mail</b> & co"));
        QCOMPARE(m_content->activeModeLabel()->text(), QStringLiteral("<b>Mail</b> & co"));
    }

    void readinessFollowsSettingsOllamaAndCredentials()
    {
        useDefaultModel(std::nullopt);
        QVERIFY(!cleanButton()->choice().isReady);

        // Settings: a local Ollama model is ready until a probe fails.
        useDefaultModel(LLMProvider::ollama());
        QVERIFY(cleanButton()->choice().isReady);
        state().setOllamaReachable(false);
        QVERIFY(!cleanButton()->choice().isReady);

        // Credentials: a key saved for the provider makes the mode ready once the change is announced.
        useDefaultModel(LLMProvider::openAI());
        QVERIFY(!cleanButton()->choice().isReady);
        QVERIFY(awaitOutcome(
                    m_core->saveCredential(QStringLiteral("sk-saved-key"), LumoCredentialProvider::openAI))
                    .succeeded());
        QVERIFY(QTest::qWaitFor([this] { return cleanButton()->choice().isReady; }));
    }

    void aModeThatIsNotReadyOpensTheSettings()
    {
        useDefaultModel(LLMProvider::openAI());
        const QUuid selectedBefore = state().settings().selectedModeID;
        const std::optional<QByteArray> storedBefore =
            UserDefaults::standard().data(LumoDefaultsKeys::settings());
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        QSignalSpy opened(m_content.get(), &MenuBarContent::windowOpened);

        QTest::mouseClick(cleanButton(), Qt::LeftButton);
        // The settings window shows the section of language models and modes; nothing else was asked.
        const auto* settings = qobject_cast<SettingsWindow*>(m_router->settingsWindow());
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(settings->selectedSection(), LumoSettingsSection::intelligence);
        QCOMPARE(postedNames(posted), QStringList());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(state().settings().selectedModeID, selectedBefore);
        QCOMPARE(UserDefaults::standard().data(LumoDefaultsKeys::settings()), storedBefore);
    }

    void aReadyModeBecomesTheSelectedOneWithoutAReload()
    {
        qputenv("OPENAI_API_KEY", "sk-test");
        useDefaultModel(LLMProvider::openAI());
        m_content->refreshModes();
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);

        QTest::mouseClick(cleanButton(), Qt::LeftButton);
        QCOMPARE(state().settings().selectedModeID, DictationMode::cleanModeID());
        const std::optional<QByteArray> stored = UserDefaults::standard().data(LumoDefaultsKeys::settings());
        QVERIFY(stored);
        QCOMPARE(LumoAppSettings::decode(*stored).selectedModeID, DictationMode::cleanModeID());
        QCOMPARE(postedNames(posted), QStringList());
        QCOMPARE(logMessages(state()).first(), QStringLiteral("Selected mode: Clean text"));
        QVERIFY(cleanButton()->choice().isSelected);

        // Choosing it again changes nothing, and says nothing.
        const qsizetype lines = state().debugLogEntries().size();
        QTest::mouseClick(cleanButton(), Qt::LeftButton);
        QCOMPARE(state().debugLogEntries().size(), lines);
    }

    void theCaptionNamesTheActiveModeWhileTheButtonsShowTheSelection()
    {
        QCOMPARE(m_content->activeModeLabel()->text(), QStringLiteral("Raw"));
        state().setActiveModeOverride(DictationMode::builtInModes().at(4));
        QCOMPARE(m_content->activeModeLabel()->text(), QStringLiteral("Ask AI"));
        QVERIFY(m_content->modeButtons().first()->choice().isSelected);
    }

    void latestAndRecentAppearWhenThereIsSomethingToShow_data()
    {
        QTest::addColumn<bool>("keepRecent");
        QTest::addColumn<QString>("lastTranscript");
        QTest::addColumn<int>("historyCount");
        QTest::addColumn<bool>("latestShown");
        QTest::addColumn<int>("rows");

        QTest::newRow("nothing yet") << true << QString() << 0 << false << 0;
        QTest::newRow("one dictation") << true << QStringLiteral("Hello there") << 1 << true << 1;
        QTest::newRow("five dictations, three rows")
            << true << QStringLiteral("Hello there") << 5 << true << 3;
        QTest::newRow("latest not kept") << false << QStringLiteral("Hello there") << 2 << false << 2;
    }

    void latestAndRecentAppearWhenThereIsSomethingToShow()
    {
        QFETCH(bool, keepRecent);
        QFETCH(QString, lastTranscript);
        QFETCH(int, historyCount);
        LumoAppSettings settings = state().settings();
        settings.keepRecentTranscript = keepRecent;
        state().setSettings(settings);
        state().setLastTranscript(lastTranscript);
        QList<DictationHistoryItem> items;
        for (int index = 0; index < historyCount; ++index) {
            items.append(historyItem(QStringLiteral("dictation %1").arg(index)));
        }
        state().setHistoryItems(items);

        QTEST(!m_content->latestSection()->isHidden(), "latestShown");
        QCOMPARE(m_content->latestLabel()->text(), lastTranscript);
        QTEST(int(m_content->historyRows().size()), "rows");
        QCOMPARE(!m_content->recentSection()->isHidden(), historyCount > 0);
        for (qsizetype index = 0; index < m_content->historyRows().size(); ++index) {
            QCOMPARE(m_content->historyRows().at(index)->item(), items.at(index));
        }
    }

    void historyRowsCopyTheCleanedTextElseTheRawAndReinsertTheItem_data()
    {
        QTest::addColumn<DictationHistoryItem>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("cleaned") << historyItem(QStringLiteral("um hello"), QStringLiteral("Hello."))
                                 << QStringLiteral("Hello.");
        QTest::newRow("raw only") << historyItem(QStringLiteral("plain words"))
                                  << QStringLiteral("plain words");
        // The engine's space before the text was never pasted.
        QTest::newRow("raw as the engine sent it")
            << historyItem(QStringLiteral(" plain words ")) << QStringLiteral("plain words");
    }

    void historyRowsCopyTheCleanedTextElseTheRawAndReinsertTheItem()
    {
        QFETCH(DictationHistoryItem, item);
        QFETCH(QString, text);
        state().setHistoryItems({item});
        MenuHistoryRow* row = m_content->historyRows().value(0);
        QVERIFY(row);
        QCOMPARE(row->textLabel()->text(), text);
        QVERIFY(row->copyButton()->isHidden());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(row, &enter);
        QVERIFY(row->isHovering());
        QVERIFY(!row->copyButton()->isHidden());

        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(row->copyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), text);
        QSignalSpy reinsert(m_content.get(), &MenuBarContent::reinsertRequested);
        QTest::mouseClick(row->reinsertButton(), Qt::LeftButton);
        QCOMPARE(reinsert.size(), 1);
        QCOMPARE(reinsert.first().first().value<DictationHistoryItem>(), item);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
        QVERIFY(!row->isHovering());
        QVERIFY(row->copyButton()->isHidden());
    }

    void theLatestTranscriptIsCopiedAsItIs()
    {
        state().setLastTranscript(QStringLiteral("<b>not markup</b>"));
        QTest::mouseClick(m_content->latestCopyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("<b>not markup</b>"));
        QCOMPARE(m_content->latestLabel()->linesAt(300), QStringList{QStringLiteral("<b>not markup</b>")});
    }

    void theLastErrorIsShownWhileThereIsOne()
    {
        QVERIFY(m_content->lastErrorLabel()->isHidden());
        state().setLastError(QStringLiteral("The Groq API key was rejected."));
        QVERIFY(!m_content->lastErrorLabel()->isHidden());
        QCOMPARE(m_content->lastErrorLabel()->text(), QStringLiteral("The Groq API key was rejected."));
        state().setLastError(std::nullopt);
        QVERIFY(m_content->lastErrorLabel()->isHidden());

        // A failed dictation's error says where its recording was kept, with the way to its folder.
        QVERIFY(m_content->keptRecordingRow()->isHidden());
        const QString path =
            QDir::homePath() + QStringLiteral("/.local/share/lumo/recovered-audio/dictation-x.wav");
        state().setLastError(QStringLiteral("Transcription failed. Please try again."), path);
        QVERIFY(!m_content->keptRecordingRow()->isHidden());
        QCOMPARE(m_content->keptRecordingLabel()->fullText(),
                 QStringLiteral("Recording kept: ~/.local/share/lumo/recovered-audio/dictation-x.wav"));
        QCOMPARE(m_content->showRecordingButton()->text(), QStringLiteral("Show in Folder"));
        state().setLastError(QStringLiteral("The Groq API key was rejected."));
        QVERIFY(m_content->keptRecordingRow()->isHidden());
    }

    void theFooterOpensTheWindows()
    {
        const QList<BorderlessButton*> footer = m_content->footerButtons();
        QStringList titles;
        for (const BorderlessButton* button : footer) {
            titles.append(button->text());
        }
        QCOMPARE(titles, QStringList({QStringLiteral("Open Lumo"), QStringLiteral("Settings"),
                                      QStringLiteral("Diagnostics"), QStringLiteral("Check for Updates…"),
                                      QStringLiteral("Quit")}));
        // Without a feed (the package) it says where updates come from, rather than sitting there dead.
        QVERIFY(footer.at(3)->isEnabled());
        QCOMPARE(footer.at(3)->toolTip(), QStringLiteral("Lumo's updates come from your package manager"));
        // Each text is shown whole: a wide system font gets narrower letters, never a cut button.
        for (const BorderlessButton* button : footer) {
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }

        QSignalSpy opened(m_content.get(), &MenuBarContent::windowOpened);
        QTest::mouseClick(footer.at(2), Qt::LeftButton);
        QVERIFY(m_router->diagnosticsWindow() && m_router->diagnosticsWindow()->isVisible());
        QTest::mouseClick(footer.at(0), Qt::LeftButton);
        QVERIFY(m_router->mainWindow() && m_router->mainWindow()->isVisible());
        QCOMPARE(opened.size(), 2);
    }

    void longTextIsCutToItsLines()
    {
        const QString words = QStringLiteral("word ").repeated(200).trimmed();
        state().setLastTranscript(words);
        const QStringList lines = m_content->latestLabel()->linesAt(300);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
    }
};

QTEST_MAIN(MenuBarContentTest)
#include "tst_MenuBarContent.moc"
