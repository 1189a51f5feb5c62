#include "Settings/LumoSpeechBackendChoice.h"

#include "LinuxWording.h"
#include "Settings/ApiRoots.h"
#include "Settings/CaseFromRaw.h"

#include "Backends/GroqWhisperBackend.h"
#include "Backends/LocalZiziveBackend.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/OpenAIRealtimeWhisperBackend.h"
#include "Backends/ScribeRealtimeBackend.h"
#include "Backends/WhisperKitBackend.h"
#include "Foundation/UrlPath.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
using C = LumoSpeechBackendChoice;

// How much audio a realtime engine sends at a time.
constexpr qint64 realtimeChunkMilliseconds = 200;

QString tr(const char* text)
{
    return QCoreApplication::translate("LumoSpeechBackendChoice", text);
}

QString localSuffix()
{
    //: Engine name suffix marking an on-device engine
    return tr("Local");
}

QString addYourKey()
{
    //: First-run guide: title of the key entry
    return tr("Add your key");
}

QString openAIMissingKey()
{
    //: Status message
    return tr("Add an OpenAI API key in Settings");
}

QString transcriptionAndCleanup()
{
    //: Onboarding engine subtitle: OpenAI
    return tr("Transcription + cleanup in one");
}

QString streaming()
{
    //: Engine latency hint
    return tr("Streaming — fastest");
}

QString batch()
{
    //: Engine latency hint
    return tr("Batch");
}

QString openAIFileTranscription()
{
    //: Privacy panel: where audio is processed
    return tr("Network file transcription via OpenAI");
}

std::optional<LLMSelection> openAIModel()
{
    return LLMSelection{LLMProvider::openAI(), LLMProvider::openAI().defaultModel()};
}

std::optional<LLMSelection> noModel()
{
    return std::nullopt;
}

QUrl scribeSocket()
{
    return ApiRoots::socketOrigin(ApiRoots::elevenLabs());
}

QUrl groqBase()
{
    return appendingPath(ApiRoots::groq(), QStringLiteral("openai"));
}

// The two upload engines differ only in their model.
template <const char* model, const char* displayName> struct OpenAIUpload {
    static QStringList identity(const LumoSpeechEngineInputs&)
    {
        return {ApiRoots::openAI().toString(), QLatin1String(model)};
    }
    static SharedSpeechToTextBackend build(const LumoSpeechEngineInputs& inputs)
    {
        return std::make_shared<OpenAIAudioTranscriptionBackend>(
            inputs.apiKey, ApiRoots::openAI(), QLatin1String(model), QLatin1String(displayName));
    }
};
constexpr char gpt4o[] = "gpt-4o-transcribe";
constexpr char gpt4oName[] = "OpenAI GPT-4o Transcribe";
constexpr char gpt4oMini[] = "gpt-4o-mini-transcribe-2025-12-15";
constexpr char gpt4oMiniName[] = "OpenAI GPT-4o Mini Transcribe 2025-12-15";

// The rows stand in the order the engine page shows them: Groq leads the recommended engines.
const QList<LumoSpeechEngine>& engines()
{
    static const QList<LumoSpeechEngine> table{
        {
            .choice = C::groqWhisper,
            .rawValue = QStringLiteral("groqWhisper"),
            .setup = LumoEngineSetup::apiKey,
            .provider = LumoCredentialProvider::groq,
            .tier = LumoEngineTier::recommended,
            .shortTitle = [] { return QStringLiteral("Groq Whisper"); },
            .latencyHint =
                [] {
                    //: Engine latency hint
                    return tr("Batch — very fast");
                },
            .processingTitle =
                [] {
                    //: Privacy panel: where audio is processed
                    return tr("Network file transcription via Groq");
                },
            .guideTitle = [] { return QStringLiteral("Groq"); },
            .onboardingSubtitle =
                [] {
                    //: Onboarding engine subtitle: Groq
                    return tr("Fast transcription · free key in 30 seconds");
                },
            .setupTitle = addYourKey,
            .setupExplanation = LinuxWording::keySetupExplanation,
            .symbol = QStringLiteral("bolt.fill"),
            .companionLanguageModel =
                [] {
                    return std::optional(
                        LLMSelection{LLMProvider::groq(), LLMProvider::groq().defaultModel()});
                },
            .missingKeyStatus =
                [] {
                    //: Status message
                    return tr("Add a Groq API key in Settings");
                },
            .setupFailurePrefix = QStringLiteral("Groq API key/backend setup failed: "),
            .readyLogName = QStringLiteral("Groq Whisper"),
            .identity = [](const LumoSpeechEngineInputs&) { return QStringList{groqBase().toString()}; },
            .build = [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
                return std::make_shared<GroqWhisperBackend>(inputs.apiKey, groqBase(),
                                                            QStringLiteral("whisper-large-v3"), 0.0);
            },
        },
        {
            .choice = C::elevenLabsScribe,
            .rawValue = QStringLiteral("elevenLabsScribe"),
            .setup = LumoEngineSetup::apiKey,
            .provider = LumoCredentialProvider::elevenLabs,
            .tier = LumoEngineTier::advanced,
            .shortTitle = [] { return QStringLiteral("ElevenLabs Scribe"); },
            .latencyHint = streaming,
            .processingTitle =
                [] {
                    //: Privacy panel: where audio is processed
                    return tr("Realtime network transcription");
                },
            .guideTitle = [] { return QStringLiteral("ElevenLabs Scribe"); },
            .onboardingSubtitle =
                [] {
                    //: Onboarding engine subtitle: ElevenLabs
                    return tr("Strong Danish in the cloud · realtime");
                },
            .setupTitle = addYourKey,
            .setupExplanation = LinuxWording::keySetupExplanation,
            .symbol = QStringLiteral("waveform.badge.mic"),
            .companionLanguageModel = noModel,
            .missingKeyStatus =
                [] {
                    //: Status message
                    return tr("Add an ElevenLabs API key in Settings");
                },
            .setupFailurePrefix = QStringLiteral("API key/backend setup failed: "),
            .readyLogName = QStringLiteral("ElevenLabs"),
            .identity = [](const LumoSpeechEngineInputs&) { return QStringList{scribeSocket().toString()}; },
            .build = [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
                return std::make_shared<ScribeRealtimeBackend>(ScribeRealtimeBackend::Configuration{
                    inputs.apiKey, scribeSocket(), QStringLiteral("scribe_v2_realtime"),
                    realtimeChunkMilliseconds, inputs.log});
            },
        },
        {
            .choice = C::openAIRealtimeWhisper,
            .rawValue = QStringLiteral("openAIRealtimeWhisper"),
            .setup = LumoEngineSetup::apiKey,
            .provider = LumoCredentialProvider::openAI,
            .tier = LumoEngineTier::recommended,
            .takesRealtimeOptions = true,
            .shortTitle = [] { return QStringLiteral("OpenAI Realtime"); },
            .latencyHint = streaming,
            .processingTitle =
                [] {
                    //: Privacy panel: where audio is processed
                    return tr("Realtime network transcription via OpenAI");
                },
            .guideTitle = [] { return QStringLiteral("OpenAI"); },
            .onboardingSubtitle = transcriptionAndCleanup,
            .setupTitle = addYourKey,
            .setupExplanation = LinuxWording::keySetupExplanation,
            .symbol = QStringLiteral("dot.radiowaves.left.and.right"),
            .companionLanguageModel = openAIModel,
            .missingKeyStatus = openAIMissingKey,
            .setupFailurePrefix = QStringLiteral("OpenAI Realtime API key/backend setup failed: "),
            .readyLogName = QStringLiteral("OpenAI GPT Realtime Whisper"),
            .identity =
                [](const LumoSpeechEngineInputs&) {
                    return QStringList{ApiRoots::socketOrigin(ApiRoots::openAI()).toString(),
                                       ApiRoots::openAI().toString()};
                },
            .build = [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
                const QUrl upload = ApiRoots::openAI();
                return std::make_shared<OpenAIRealtimeWhisperBackend>(
                    OpenAIRealtimeWhisperBackend::Configuration{
                        inputs.apiKey, ApiRoots::socketOrigin(upload), QStringLiteral("gpt-realtime-whisper"),
                        realtimeChunkMilliseconds, inputs.log, upload});
            },
        },
        {
            .choice = C::openAIGPT4OTranscribe,
            .rawValue = QStringLiteral("openAIGPT4OTranscribe"),
            .setup = LumoEngineSetup::apiKey,
            .provider = LumoCredentialProvider::openAI,
            .tier = LumoEngineTier::recommended,
            .shortTitle = [] { return QStringLiteral("GPT-4o Transcribe"); },
            .latencyHint = batch,
            .processingTitle = openAIFileTranscription,
            .guideTitle = [] { return QStringLiteral("OpenAI"); },
            .onboardingSubtitle = transcriptionAndCleanup,
            .setupTitle = addYourKey,
            .setupExplanation = LinuxWording::keySetupExplanation,
            .symbol = QStringLiteral("cloud"),
            .companionLanguageModel = openAIModel,
            .missingKeyStatus = openAIMissingKey,
            .setupFailurePrefix = QStringLiteral("OpenAI API key/backend setup failed: "),
            .identity = &OpenAIUpload<gpt4o, gpt4oName>::identity,
            .build = &OpenAIUpload<gpt4o, gpt4oName>::build,
        },
        {
            .choice = C::openAIGPT4OMiniTranscribe20251215,
            .rawValue = QStringLiteral("openAIGPT4OMiniTranscribe20251215"),
            .setup = LumoEngineSetup::apiKey,
            .provider = LumoCredentialProvider::openAI,
            .tier = LumoEngineTier::recommended,
            .shortTitle = [] { return QStringLiteral("GPT-4o Mini Transcribe"); },
            .latencyHint = batch,
            .processingTitle = openAIFileTranscription,
            .guideTitle = [] { return QStringLiteral("OpenAI"); },
            .onboardingSubtitle = transcriptionAndCleanup,
            .setupTitle = addYourKey,
            .setupExplanation = LinuxWording::keySetupExplanation,
            .symbol = QStringLiteral("cloud"),
            .companionLanguageModel = openAIModel,
            .missingKeyStatus = openAIMissingKey,
            .setupFailurePrefix = QStringLiteral("OpenAI API key/backend setup failed: "),
            .identity = &OpenAIUpload<gpt4oMini, gpt4oMiniName>::identity,
            .build = &OpenAIUpload<gpt4oMini, gpt4oMiniName>::build,
        },
        {
            .choice = C::localZizive,
            .rawValue = QStringLiteral("localZizive"),
            .setup = LumoEngineSetup::ziziveRuntime,
            .tier = LumoEngineTier::advanced,
            .shortTitle = [] { return QStringLiteral("Zizive (") + localSuffix() + QLatin1Char(')'); },
            .latencyHint = LinuxWording::ziziveLatencyHint,
            .processingTitle = LinuxWording::localProcessingTitle,
            .guideTitle = [] { return QStringLiteral("Zizive"); },
            .onboardingSubtitle = LinuxWording::ziziveOnboardingSubtitle,
            .setupTitle = LinuxWording::ziziveSetupTitle,
            .setupExplanation = LinuxWording::ziziveSetupExplanation,
            .symbol = QStringLiteral("internaldrive"),
            .companionLanguageModel = noModel,
            .identity =
                [](const LumoSpeechEngineInputs&) {
                    const LocalZiziveRuntimeStatus status = LocalZiziveBackend::runtimeStatus();
                    return QStringList{status.pythonURL.value_or(QUrl()).toLocalFile(),
                                       status.hfHomeURL.toLocalFile()};
                },
            .build = [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
                return std::make_shared<LocalZiziveBackend>(std::nullopt, std::nullopt, inputs.log);
            },
        },
        {
            .choice = C::localWhisperKit,
            .rawValue = QStringLiteral("localWhisperKit"),
            .setup = LumoEngineSetup::onDeviceModel,
            .tier = LumoEngineTier::advanced,
            .shortTitle =
                [] {
                    return LinuxWording::whisperEngineName() + QStringLiteral(" (") + localSuffix() +
                           QLatin1Char(')');
                },
            .latencyHint = LinuxWording::whisperLatencyHint,
            .processingTitle = LinuxWording::localProcessingTitle,
            .guideTitle = LinuxWording::whisperEngineName,
            .onboardingSubtitle = LinuxWording::whisperOnboardingSubtitle,
            .setupTitle =
                [] {
                    //: First-run guide: title of the on-device model step
                    return tr("Download the on-device model");
                },
            .setupExplanation = LinuxWording::whisperSetupExplanation,
            .symbol = QStringLiteral("cpu"),
            .companionLanguageModel = noModel,
            .identity =
                [](const LumoSpeechEngineInputs& inputs) { return QStringList{inputs.whisperKitModel}; },
            .build = [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
                return std::make_shared<WhisperKitBackend>(inputs.whisperKitModel, inputs.log);
            },
        },
    };
    return table;
}
} // namespace

const QList<LumoSpeechBackendChoice>& allSpeechBackendChoices()
{
    static const QList<LumoSpeechBackendChoice> choices = [] {
        QList<LumoSpeechBackendChoice> all;
        for (const LumoSpeechEngine& engine : engines()) {
            all.append(engine.choice);
        }
        return all;
    }();
    return choices;
}

const LumoSpeechEngine& speechEngine(LumoSpeechBackendChoice choice)
{
    const QList<LumoSpeechEngine>& table = engines();
    const auto row = std::find_if(table.cbegin(), table.cend(), [choice](const LumoSpeechEngine& engine) {
        return engine.choice == choice;
    });
    Q_ASSERT(row != table.cend());
    return *row;
}

QString rawValue(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).rawValue;
}

std::optional<LumoSpeechBackendChoice> speechBackendChoiceFromRaw(const QString& raw)
{
    return caseFromRaw(allSpeechBackendChoices(), raw);
}

bool isLocal(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).setup != LumoEngineSetup::apiKey;
}

bool hasCompanionLanguageModel(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).companionLanguageModel().has_value();
}

std::optional<LumoCredentialProvider> credentialProvider(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).provider;
}

LumoSettingsSection setupSection(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).setup == LumoEngineSetup::ziziveRuntime ? LumoSettingsSection::advanced
                                                                        : LumoSettingsSection::engine;
}

QString shortTitle(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).shortTitle();
}

QString latencyHint(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).latencyHint();
}

QString processingTitle(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).processingTitle();
}

QString onboardingSubtitle(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).onboardingSubtitle();
}

QString whisperKitModelLabel(const QString& modelID)
{
    if (modelID == QLatin1String("large-v3-v20240930_turbo")) {
        //: WhisperKit model option
        return tr("Large v3 Turbo — fastest");
    }
    if (modelID == QLatin1String("large-v3-v20240930_626MB")) {
        //: WhisperKit model option
        return tr("Large v3 Turbo (compressed) — best for Danish");
    }
    if (modelID == QLatin1String("small")) {
        //: WhisperKit model option
        return tr("Small — lightweight, lower accuracy");
    }
    return modelID;
}
