// What the windows do with the history and the mode selection, through the application core in a temporary
// home with a recording desktop.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/HistoryOperations.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int limitMs = 60000;

DictationModeOutcome outcome(const QString& text, bool usedLLM, std::optional<QString> failure = std::nullopt)
{
    return DictationModeOutcome{text, usedLLM, std::move(failure)};
}
} // namespace

Q_DECLARE_METATYPE(DictationModeOutcome)

class HistoryOperationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    RecordingPasteKeys* m_keys = nullptr;
    std::unique_ptr<AppCore> m_core;

    AppState& state() { return AppCoreInternals::state(*m_core); }
    HistoryOperations& history() { return AppCoreInternals::history(*m_core); }

    void save(const QString& raw, const DictationModeOutcome& modeOutcome,
              DictationInsertionStatus status = DictationInsertionStatus::inserted)
    {
        TranscriptionResult result;
        result.text = raw;
        result.backend = QStringLiteral("groq-whisper-large-v3");
        result.elapsedSeconds = 0.4;
        result.audioDurationSeconds = 2.5;
        result.detectedLanguage = QStringLiteral("da");
        const PendingDictationHistoryEntry entry{result, modeOutcome, QStringLiteral("Clean text"),
                                                 QStringLiteral("Test Editor"), QStringLiteral("da")};
        QVERIFY(awaitOutcome(history().savePendingHistory(entry, status)).succeeded());
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        TestDesktop desktop;
        m_core = std::make_unique<AppCore>(
            desktop.make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                               .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))});
        m_keys = desktop.pasteKeys;
        QSignalSpy finished(m_core.get(), &AppCore::bootstrapFinished);
        m_core->start();
        QVERIFY(finished.wait(limitMs));
    }

    void cleanup()
    {
        m_core->shutdown();
        m_core.reset();
        m_home.reset();
    }

    // A cleaned text is kept only when a model produced one that differs from the raw transcript.
    void savedItem_data()
    {
        QTest::addColumn<DictationModeOutcome>("modeOutcome");
        QTest::addColumn<std::optional<QString>>("cleaned");
        QTest::newRow("model rewrote") << outcome(QStringLiteral("Hello, world."), true)
                                       << std::optional(QStringLiteral("Hello, world."));
        QTest::newRow("model returned the raw text")
            << outcome(QStringLiteral("hello world"), true) << std::optional<QString>();
        QTest::newRow("model failed")
            << outcome(QStringLiteral("hello world"), false, QStringLiteral("HTTP 401"))
            << std::optional<QString>();
    }

    void savedItem()
    {
        QFETCH(DictationModeOutcome, modeOutcome);
        QFETCH(std::optional<QString>, cleaned);
        save(QStringLiteral("hello world"), modeOutcome, DictationInsertionStatus::notInserted);
        QCOMPARE(state().historyItems().size(), 1);
        const DictationHistoryItem& item = state().historyItems().constFirst();
        QCOMPARE(item.rawTranscript, QStringLiteral("hello world"));
        QCOMPARE(item.cleanedTranscript, cleaned);
        QCOMPARE(item.backend, QStringLiteral("groq-whisper-large-v3"));
        QCOMPARE(item.modeName, QStringLiteral("Clean text"));
        QCOMPARE(item.targetAppName, QStringLiteral("Test Editor"));
        QCOMPARE(item.detectedLanguage, QStringLiteral("da"));
        QCOMPARE(item.requestedLanguage, QStringLiteral("da"));
        QCOMPARE(item.audioDurationSeconds, 2.5);
        QCOMPARE(item.elapsedTranscriptionSeconds, 0.4);
        QCOMPARE(item.insertionStatus, DictationInsertionStatus::notInserted);
    }

    void reinsertPastesTheShownTextWhateverTheSetting()
    {
        m_core->updateSettings([](LumoAppSettings& settings) { settings.pasteAutomatically = false; });
        DictationHistoryItem item;
        item.rawTranscript = QStringLiteral("raw words");
        item.cleanedTranscript = QStringLiteral("Cleaned words.");
        history().reinsertTranscript(item);
        item.cleanedTranscript.reset();
        history().reinsertTranscript(item);
        QCOMPARE(m_keys->pasted,
                 (QStringList{QStringLiteral("Cleaned words."), QStringLiteral("raw words")}));
        QCOMPARE(state().lastTranscript(), QStringLiteral("raw words"));
        QCOMPARE(state().statusMessage(), QStringLiteral("Reinserted from history"));
    }

    void deleteAndClear()
    {
        for (int number = 1; number <= 3; ++number) {
            save(QStringLiteral("item %1").arg(number),
                 outcome(QStringLiteral("item %1").arg(number), false));
        }
        QCOMPARE(state().historyItems().size(), 3);
        const auto isSecond = [](const DictationHistoryItem& item) { return item.rawTranscript == "item 2"; };
        const QList<DictationHistoryItem> items = state().historyItems();
        QSignalSpy changed(&state(), &AppState::historyItemsChanged);
        history().deleteHistoryItem(*std::find_if(items.cbegin(), items.cend(), isSecond));
        QVERIFY(changed.wait(limitMs));
        QCOMPARE(state().historyItems().size(), 2);
        QVERIFY(std::none_of(state().historyItems().cbegin(), state().historyItems().cend(), isSecond));
        history().clearHistory();
        QVERIFY(changed.wait(limitMs));
        QVERIFY(state().historyItems().isEmpty());
    }

    void selectModeStoresWithoutAnnouncing()
    {
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        const QList<DictationMode> modes = state().settings().modes;
        const DictationMode& clean = modes.at(1);
        const DictationMode& professional = modes.at(2);

        state().setRecording(true);
        m_core->selectMode(clean);
        QCOMPARE(state().hudState()->modeTitle(), QStringLiteral("Clean text"));
        QCOMPARE(state().hudState()->modeSymbol(), clean.symbolName);
        // A digit's mode stays in the HUD.
        state().setActiveModeOverride(modes.at(3));
        state().hudState()->setModeTitle(QStringLiteral("VibeCode"));
        m_core->selectMode(professional);
        QCOMPARE(state().hudState()->modeTitle(), QStringLiteral("VibeCode"));
        QCOMPARE(state().settings().selectedModeID, professional.id);
        QCOMPARE(LumoAppSettings::decode(*UserDefaults::standard().data(LumoDefaultsKeys::settings()))
                     .selectedModeID,
                 professional.id);
        QVERIFY(posted.isEmpty());
        const qsizetype lines = state().debugLogEntries().size();
        m_core->selectMode(professional);
        QCOMPARE(state().debugLogEntries().size(), lines);
        QCOMPARE(state().debugLogEntries().constFirst().message,
                 QStringLiteral("Selected mode: Professional"));
    }
};

QTEST_MAIN(HistoryOperationsTest)
#include "tst_HistoryOperations.moc"
