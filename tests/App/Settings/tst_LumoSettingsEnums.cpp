#include "Settings/LumoLanguageChoice.h"
#include "Settings/LumoSettingsSection.h"
#include "Settings/LumoShortcutChoice.h"
#include "Settings/LumoSpeechBackendChoice.h"

#include <QTest>

class LumoSettingsEnumsTest : public QObject {
    Q_OBJECT

    template <typename Enum, typename FromRaw>
    static void checkRoundTrip(const QList<Enum>& all, FromRaw fromRaw, const QStringList& expectedRaw)
    {
        QStringList raw;
        for (const Enum value : all) {
            raw.append(rawValue(value));
            QCOMPARE(fromRaw(rawValue(value)), std::optional(value));
        }
        QCOMPARE(raw, expectedRaw);
        // Stored names are exact: another capitalisation names nothing.
        QCOMPARE(fromRaw(expectedRaw.first().toUpper()), std::nullopt);
        QCOMPARE(fromRaw(QString()), std::nullopt);
    }

private Q_SLOTS:
    void rawValuesInDeclarationOrder()
    {
        checkRoundTrip(allSettingsSections(), settingsSectionFromRaw,
                       {"dictation", "engine", "intelligence", "advanced", "privacy", "about"});
        checkRoundTrip(allLanguageChoices(), languageChoiceFromRaw, {"automatic", "danish", "english"});
        checkRoundTrip(allShortcutChoices(), shortcutChoiceFromRaw,
                       {"rightCommand", "leftCommand", "rightOption", "leftOption", "functionKey",
                        "leftCommandLeftOption", "leftCommandRightOption", "rightCommandLeftOption",
                        "rightCommandRightOption"});
        checkRoundTrip(allSpeechBackendChoices(), speechBackendChoiceFromRaw,
                       {"elevenLabsScribe", "groqWhisper", "openAIRealtimeWhisper", "openAIGPT4OTranscribe",
                        "openAIGPT4OMiniTranscribe20251215", "localZizive", "localWhisperKit"});
    }

    void titles()
    {
        QStringList sections;
        for (const auto section : allSettingsSections()) {
            sections.append(title(section));
        }
        QCOMPARE(sections,
                 QStringList({"Dictation", "Engine", "Intelligence", "Advanced", "Privacy", "About"}));
        QStringList languages;
        for (const auto language : allLanguageChoices()) {
            languages.append(title(language));
        }
        QCOMPARE(languages, QStringList({"Automatic", "Danish", "English"}));
        // Command and Option are named as the keys of this keyboard.
        QStringList shortcuts;
        for (const auto shortcut : allShortcutChoices()) {
            shortcuts.append(title(shortcut));
        }
        QCOMPARE(shortcuts, QStringList({"Right Super", "Left Super", "Right Alt", "Left Alt",
                                         "Function key (not available here)", "Left Super + Left Alt",
                                         "Left Super + Right Alt", "Right Super + Left Alt",
                                         "Right Super + Right Alt"}));
    }

    void shortcutKeys_data()
    {
        using Key = GlobalHotkey::Key;
        QTest::addColumn<std::set<Key>>("keys");
        QTest::addColumn<std::optional<LumoShortcutChoice>>("choice");
        QTest::newRow("left Super and left Alt") << std::set{Key::leftCommand, Key::leftOption}
                                                 << std::optional(LumoShortcutChoice::leftCommandLeftOption);
        QTest::newRow("right Alt alone")
            << std::set{Key::rightOption} << std::optional(LumoShortcutChoice::rightOption);
        QTest::newRow("function key")
            << std::set{Key::function} << std::optional(LumoShortcutChoice::functionKey);
        QTest::newRow("three keys") << std::set{Key::leftCommand, Key::leftOption, Key::rightOption}
                                    << std::optional<LumoShortcutChoice>();
        QTest::newRow("right Control") << std::set{Key::rightControl} << std::optional<LumoShortcutChoice>();
        QTest::newRow("nothing held") << std::set<Key>() << std::optional<LumoShortcutChoice>();
    }

    void shortcutKeys()
    {
        using Key = GlobalHotkey::Key;
        QFETCH(std::set<Key>, keys);
        QFETCH(std::optional<LumoShortcutChoice>, choice);
        QCOMPARE(shortcutChoiceFromKeys(keys), choice);
    }

    void everyShortcutChoiceRoundTrips()
    {
        using Key = GlobalHotkey::Key;
        for (const LumoShortcutChoice choice : allShortcutChoices()) {
            QCOMPARE(shortcutChoiceFromKeys(::shortcutKeys(choice)), choice);
            for (const Key key : ::shortcutKeys(choice)) {
                QVERIFY(recordableShortcutKeys().count(key));
            }
        }
        QCOMPARE(::shortcutKeys(LumoShortcutChoice::functionKey), std::set{Key::function});
        QCOMPARE(rawValue(LumoShortcutChoice::functionKey), QStringLiteral("functionKey"));
        QVERIFY(!recordableShortcutKeys().count(Key::rightControl));
        QCOMPARE(recordableShortcutKeys().size(), size_t(5));
    }

    void engineMetadata_data()
    {
        QTest::addColumn<LumoSpeechBackendChoice>("choice");
        QTest::addColumn<QString>("shortTitle");
        QTest::addColumn<QString>("latencyHint");
        QTest::addColumn<QString>("processingTitle");
        QTest::addColumn<QString>("onboardingSubtitle");
        QTest::addColumn<bool>("isLocal");
        using C = LumoSpeechBackendChoice;
        QTest::newRow("elevenLabsScribe") << C::elevenLabsScribe << "ElevenLabs Scribe"
                                          << "Streaming — fastest"
                                          << "Realtime network transcription"
                                          << "Strong Danish in the cloud · realtime" << false;
        QTest::newRow("groqWhisper") << C::groqWhisper << "Groq Whisper"
                                     << "Batch — very fast"
                                     << "Network file transcription via Groq"
                                     << "Fast transcription · free key in 30 seconds" << false;
        QTest::newRow("openAIRealtimeWhisper") << C::openAIRealtimeWhisper << "OpenAI Realtime"
                                               << "Streaming — fastest"
                                               << "Realtime network transcription via OpenAI"
                                               << "Transcription + cleanup in one" << false;
        QTest::newRow("openAIGPT4OTranscribe") << C::openAIGPT4OTranscribe << "GPT-4o Transcribe"
                                               << "Batch"
                                               << "Network file transcription via OpenAI"
                                               << "Transcription + cleanup in one" << false;
        QTest::newRow("openAIGPT4OMiniTranscribe20251215")
            << C::openAIGPT4OMiniTranscribe20251215 << "GPT-4o Mini Transcribe"
            << "Batch"
            << "Network file transcription via OpenAI"
            << "Transcription + cleanup in one" << false;
        QTest::newRow("localZizive") << C::localZizive << "Zizive (Local)"
                                     << "Runs on this computer — Danish"
                                     << "Local transcription on this computer"
                                     << "Offline · needs one setup command in a terminal" << true;
        QTest::newRow("localWhisperKit")
            << C::localWhisperKit << "Whisper (Local)"
            << "Runs on this computer — CPU"
            << "Local transcription on this computer"
            << "Built in · downloads a model once, then runs entirely on your computer" << true;
    }

    void engineMetadata()
    {
        QFETCH(LumoSpeechBackendChoice, choice);
        QFETCH(QString, shortTitle);
        QFETCH(QString, latencyHint);
        QFETCH(QString, processingTitle);
        QFETCH(QString, onboardingSubtitle);
        QFETCH(bool, isLocal);
        QCOMPARE(::shortTitle(choice), shortTitle);
        QCOMPARE(::latencyHint(choice), latencyHint);
        QCOMPARE(::processingTitle(choice), processingTitle);
        QCOMPARE(::onboardingSubtitle(choice), onboardingSubtitle);
        QCOMPARE(::isLocal(choice), isLocal);
    }

    void whisperKitModelLabels_data()
    {
        QTest::addColumn<QString>("modelID");
        QTest::addColumn<QString>("label");
        QTest::newRow("turbo") << "large-v3-v20240930_turbo"
                               << "Large v3 Turbo — fastest";
        QTest::newRow("compressed, not offered") << "large-v3-v20240930_626MB"
                                                 << "Large v3 Turbo (compressed) — best for Danish";
        QTest::newRow("small") << "small"
                               << "Small — lightweight, lower accuracy";
        QTest::newRow("unknown id") << "base.en"
                                    << "base.en";
        QTest::newRow("other capitalisation") << "Small"
                                              << "Small";
    }

    void whisperKitModelLabels()
    {
        QFETCH(QString, modelID);
        QFETCH(QString, label);
        QCOMPARE(whisperKitModelLabel(modelID), label);
    }
};

QTEST_GUILESS_MAIN(LumoSettingsEnumsTest)
#include "tst_LumoSettingsEnums.moc"
