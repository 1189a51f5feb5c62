#include "Settings/LumoCredentialProvider.h"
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
        // The engines in the engine table's order, which is the engine page's.
        checkRoundTrip(allSpeechBackendChoices(), speechBackendChoiceFromRaw,
                       {"groqWhisper", "elevenLabsScribe", "openAIRealtimeWhisper", "openAIGPT4OTranscribe",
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

    // What the windows, the guide and the configuration tell the engines apart by, one row each.
    void engineFacts_data()
    {
        using C = LumoSpeechBackendChoice;
        using P = LumoCredentialProvider;
        QTest::addColumn<LumoSpeechBackendChoice>("choice");
        QTest::addColumn<LumoEngineSetup>("setup");
        QTest::addColumn<std::optional<LumoCredentialProvider>>("provider");
        QTest::addColumn<LumoSettingsSection>("setupSection");
        QTest::addColumn<LumoEngineTier>("tier");
        QTest::addColumn<bool>("takesRealtimeOptions");
        QTest::addColumn<std::optional<LLMSelection>>("companion");
        const LLMSelection groq{LLMProvider::groq(), LLMProvider::groq().defaultModel()};
        const LLMSelection openAI{LLMProvider::openAI(), LLMProvider::openAI().defaultModel()};
        const auto none = std::optional<LLMSelection>();
        const auto key = LumoEngineSetup::apiKey;
        const auto engine = LumoSettingsSection::engine;
        const auto recommended = LumoEngineTier::recommended;
        const auto advanced = LumoEngineTier::advanced;
        QTest::newRow("groqWhisper") << C::groqWhisper << key << std::optional(P::groq) << engine
                                     << recommended << false << std::optional(groq);
        QTest::newRow("elevenLabsScribe") << C::elevenLabsScribe << key << std::optional(P::elevenLabs)
                                          << engine << advanced << false << none;
        QTest::newRow("openAIRealtimeWhisper") << C::openAIRealtimeWhisper << key << std::optional(P::openAI)
                                               << engine << recommended << true << std::optional(openAI);
        QTest::newRow("openAIGPT4OTranscribe") << C::openAIGPT4OTranscribe << key << std::optional(P::openAI)
                                               << engine << recommended << false << std::optional(openAI);
        QTest::newRow("openAIGPT4OMiniTranscribe20251215")
            << C::openAIGPT4OMiniTranscribe20251215 << key << std::optional(P::openAI) << engine
            << recommended << false << std::optional(openAI);
        QTest::newRow("localZizive") << C::localZizive << LumoEngineSetup::ziziveRuntime
                                     << std::optional<LumoCredentialProvider>()
                                     << LumoSettingsSection::advanced << advanced << false << none;
        QTest::newRow("localWhisperKit")
            << C::localWhisperKit << LumoEngineSetup::onDeviceModel << std::optional<LumoCredentialProvider>()
            << engine << advanced << false << none;
    }

    void engineFacts()
    {
        QFETCH(LumoSpeechBackendChoice, choice);
        QFETCH(LumoEngineSetup, setup);
        QFETCH(std::optional<LumoCredentialProvider>, provider);
        QFETCH(LumoSettingsSection, setupSection);
        QFETCH(LumoEngineTier, tier);
        QFETCH(bool, takesRealtimeOptions);
        QFETCH(std::optional<LLMSelection>, companion);
        const LumoSpeechEngine& row = speechEngine(choice);
        QCOMPARE(row.setup, setup);
        QCOMPARE(::credentialProvider(choice), provider);
        QCOMPARE(::setupSection(choice), setupSection);
        QCOMPARE(row.tier, tier);
        QCOMPARE(row.takesRealtimeOptions, takesRealtimeOptions);
        QCOMPARE(row.companionLanguageModel(), companion);
        QCOMPARE(hasCompanionLanguageModel(choice), companion.has_value());
        // A cloud engine says what is missing and how its set-up failed.
        QCOMPARE(row.missingKeyStatus != nullptr, provider.has_value());
        QCOMPARE(row.setupFailurePrefix.isEmpty(), !provider.has_value());
    }

    void providerFacts_data()
    {
        using P = LumoCredentialProvider;
        using KeyCheck = CredentialValidator::Provider;
        QTest::addColumn<LumoCredentialProvider>("provider");
        QTest::addColumn<QStringList>("names"); // case name, display name, keyring account, environment
        QTest::addColumn<QString>("keyPage");
        QTest::addColumn<bool>("freeKeys");
        QTest::addColumn<CredentialValidator::Provider>("keyCheck");
        QTest::addColumn<std::optional<LLMProvider>>("languageModelProvider");
        QTest::newRow("elevenLabs") << P::elevenLabs
                                    << QStringList{"elevenLabs", "ElevenLabs", "elevenlabs.api-key",
                                                   "ELEVENLABS_API_KEY"}
                                    << "https://elevenlabs.io/app/settings/api-keys" << false
                                    << KeyCheck::elevenLabs << std::optional<LLMProvider>();
        QTest::newRow("groq") << P::groq << QStringList{"groq", "Groq", "groq.api-key", "GROQ_API_KEY"}
                              << "https://console.groq.com/keys" << true << KeyCheck::groq
                              << std::optional(LLMProvider::groq());
        QTest::newRow("openAI") << P::openAI
                                << QStringList{"openAI", "OpenAI", "openai.api-key", "OPENAI_API_KEY"}
                                << "https://platform.openai.com/api-keys" << false << KeyCheck::openAI
                                << std::optional(LLMProvider::openAI());
        QTest::newRow("anthropic") << P::anthropic
                                   << QStringList{"anthropic", "Anthropic", "anthropic.api-key",
                                                  "ANTHROPIC_API_KEY"}
                                   << "https://console.anthropic.com/settings/keys" << false
                                   << KeyCheck::anthropic << std::optional(LLMProvider::anthropic());
        QTest::newRow("gemini") << P::gemini
                                << QStringList{"gemini", "Gemini", "gemini.api-key", "GEMINI_API_KEY"}
                                << "https://aistudio.google.com/app/apikey" << false << KeyCheck::gemini
                                << std::optional(LLMProvider::gemini());
    }

    void providerFacts()
    {
        QFETCH(LumoCredentialProvider, provider);
        QFETCH(QStringList, names);
        QFETCH(QString, keyPage);
        QFETCH(bool, freeKeys);
        QFETCH(CredentialValidator::Provider, keyCheck);
        QFETCH(std::optional<LLMProvider>, languageModelProvider);
        const LumoCredentialProviderFacts& row = LumoCredentialProviders::facts(provider);
        QCOMPARE((QStringList{row.caseName, row.displayName, row.account, row.environmentVariable}), names);
        QCOMPARE(LumoCredentialProviders::account(provider), row.account);
        QCOMPARE(row.keyPage, QUrl(keyPage));
        QCOMPARE(row.freeKeys, freeKeys);
        QCOMPARE(row.keyCheck, keyCheck);
        QCOMPARE(row.languageModelProvider.has_value(), languageModelProvider.has_value());
        if (languageModelProvider) {
            QCOMPARE(*row.languageModelProvider, languageModelProvider->kind());
            QCOMPARE(::credentialProvider(*languageModelProvider), std::optional(provider));
        }
    }

    // The providers in the order the settings list them; the language models that need no key map to none.
    void providersInOrder()
    {
        using P = LumoCredentialProvider;
        QCOMPARE(LumoCredentialProviders::all(),
                 (QList<P>{P::elevenLabs, P::groq, P::openAI, P::anthropic, P::gemini}));
        for (const LLMProvider& provider :
             {LLMProvider::ollama(), LLMProvider::custom(QUuid::createUuid()),
              LLMProvider::claudeCLI(QString()), LLMProvider::codexCLI(QString()),
              LLMProvider::geminiCLI(QString())}) {
            QCOMPARE(::credentialProvider(provider), std::nullopt);
        }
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
