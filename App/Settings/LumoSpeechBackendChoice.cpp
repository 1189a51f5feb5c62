#include "Settings/LumoSpeechBackendChoice.h"

#include "Settings/ApiRoots.h"
#include "Settings/CaseFromRaw.h"

#include "Backends/GroqWhisperBackend.h"
#include "Backends/LocalZiziveBackend.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/OpenAIRealtimeWhisperBackend.h"
#include "Backends/ScribeRealtimeBackend.h"
#include "Backends/WhisperKitBackend.h"
#include "Foundation/LinuxWording.h"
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

const QList<LumoSpeechEngine>& engines()
{
    static const QList<LumoSpeechEngine> table{
        {C::elevenLabsScribe, QStringLiteral("elevenLabsScribe"), LumoCredentialProvider::elevenLabs, false,
         [] { return QStringLiteral("ElevenLabs Scribe"); }, streaming,
         [] {
             //: Privacy panel: where audio is processed
             return tr("Realtime network transcription");
         },
         [] { return QStringLiteral("ElevenLabs Scribe"); },
         [] {
             //: Onboarding engine subtitle: ElevenLabs
             return tr("Strong Danish in the cloud · realtime");
         },
         addYourKey, LinuxWording::keySetupExplanation, QStringLiteral("waveform.badge.mic"), noModel,
         [] {
             //: Status message
             return tr("Add an ElevenLabs API key in Settings");
         },
         QStringLiteral("API key/backend setup failed: "), QStringLiteral("ElevenLabs"),
         [](const LumoSpeechEngineInputs&) { return QStringList{scribeSocket().toString()}; },
         [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
             return std::make_shared<ScribeRealtimeBackend>(ScribeRealtimeBackend::Configuration{
                 inputs.apiKey, scribeSocket(), QStringLiteral("scribe_v2_realtime"),
                 realtimeChunkMilliseconds, inputs.log});
         }},
        {C::groqWhisper, QStringLiteral("groqWhisper"), LumoCredentialProvider::groq, false,
         [] { return QStringLiteral("Groq Whisper"); },
         [] {
             //: Engine latency hint
             return tr("Batch — very fast");
         },
         [] {
             //: Privacy panel: where audio is processed
             return tr("Network file transcription via Groq");
         },
         [] { return QStringLiteral("Groq"); },
         [] {
             //: Onboarding engine subtitle: Groq
             return tr("Fast transcription · free key in 30 seconds");
         },
         addYourKey, LinuxWording::keySetupExplanation, QStringLiteral("bolt.fill"),
         [] {
             return std::optional(LLMSelection{LLMProvider::groq(), LLMProvider::groq().defaultModel()});
         },
         [] {
             //: Status message
             return tr("Add a Groq API key in Settings");
         },
         QStringLiteral("Groq API key/backend setup failed: "), QStringLiteral("Groq Whisper"),
         [](const LumoSpeechEngineInputs&) { return QStringList{groqBase().toString()}; },
         [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
             return std::make_shared<GroqWhisperBackend>(inputs.apiKey, groqBase(),
                                                         QStringLiteral("whisper-large-v3"), 0.0);
         }},
        {C::openAIRealtimeWhisper, QStringLiteral("openAIRealtimeWhisper"), LumoCredentialProvider::openAI,
         false, [] { return QStringLiteral("OpenAI Realtime"); }, streaming,
         [] {
             //: Privacy panel: where audio is processed
             return tr("Realtime network transcription via OpenAI");
         },
         [] { return QStringLiteral("OpenAI"); }, transcriptionAndCleanup, addYourKey,
         LinuxWording::keySetupExplanation, QStringLiteral("dot.radiowaves.left.and.right"), openAIModel,
         openAIMissingKey, QStringLiteral("OpenAI Realtime API key/backend setup failed: "),
         QStringLiteral("OpenAI GPT Realtime Whisper"),
         [](const LumoSpeechEngineInputs&) {
             return QStringList{ApiRoots::socketOrigin(ApiRoots::openAI()).toString(),
                                ApiRoots::openAI().toString()};
         },
         [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
             const QUrl upload = ApiRoots::openAI();
             return std::make_shared<OpenAIRealtimeWhisperBackend>(
                 OpenAIRealtimeWhisperBackend::Configuration{inputs.apiKey, ApiRoots::socketOrigin(upload),
                                                             QStringLiteral("gpt-realtime-whisper"),
                                                             realtimeChunkMilliseconds, inputs.log, upload});
         }},
        {C::openAIGPT4OTranscribe, QStringLiteral("openAIGPT4OTranscribe"), LumoCredentialProvider::openAI,
         false, [] { return QStringLiteral("GPT-4o Transcribe"); }, batch, openAIFileTranscription,
         [] { return QStringLiteral("OpenAI"); }, transcriptionAndCleanup, addYourKey,
         LinuxWording::keySetupExplanation, QStringLiteral("cloud"), openAIModel, openAIMissingKey,
         QStringLiteral("OpenAI API key/backend setup failed: "), QString(),
         &OpenAIUpload<gpt4o, gpt4oName>::identity, &OpenAIUpload<gpt4o, gpt4oName>::build},
        {C::openAIGPT4OMiniTranscribe20251215, QStringLiteral("openAIGPT4OMiniTranscribe20251215"),
         LumoCredentialProvider::openAI, false, [] { return QStringLiteral("GPT-4o Mini Transcribe"); },
         batch, openAIFileTranscription, [] { return QStringLiteral("OpenAI"); }, transcriptionAndCleanup,
         addYourKey, LinuxWording::keySetupExplanation, QStringLiteral("cloud"), openAIModel,
         openAIMissingKey, QStringLiteral("OpenAI API key/backend setup failed: "), QString(),
         &OpenAIUpload<gpt4oMini, gpt4oMiniName>::identity, &OpenAIUpload<gpt4oMini, gpt4oMiniName>::build},
        {C::localZizive, QStringLiteral("localZizive"), std::nullopt, true,
         [] { return QStringLiteral("Zizive (") + localSuffix() + QLatin1Char(')'); },
         LinuxWording::ziziveLatencyHint, LinuxWording::localProcessingTitle,
         [] { return QStringLiteral("Zizive"); },
         [] {
             //: Onboarding engine subtitle: Zizive
             return tr("Offline · needs one setup command in Terminal");
         },
         LinuxWording::ziziveSetupTitle, LinuxWording::ziziveSetupExplanation,
         QStringLiteral("internaldrive"), noModel, nullptr, QString(), QString(),
         [](const LumoSpeechEngineInputs&) {
             const LocalZiziveRuntimeStatus status = LocalZiziveBackend::runtimeStatus();
             return QStringList{status.pythonURL.value_or(QUrl()).toLocalFile(),
                                status.hfHomeURL.toLocalFile()};
         },
         [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
             return std::make_shared<LocalZiziveBackend>(std::nullopt, std::nullopt, inputs.log);
         }},
        {C::localWhisperKit, QStringLiteral("localWhisperKit"), std::nullopt, true,
         [] { return QStringLiteral("WhisperKit (") + localSuffix() + QLatin1Char(')'); },
         LinuxWording::whisperLatencyHint, LinuxWording::localProcessingTitle,
         [] { return QStringLiteral("WhisperKit"); }, LinuxWording::whisperOnboardingSubtitle,
         [] {
             //: First-run guide: title of the on-device model step
             return tr("Download the on-device model");
         },
         LinuxWording::whisperSetupExplanation, QStringLiteral("cpu"), noModel, nullptr, QString(), QString(),
         [](const LumoSpeechEngineInputs& inputs) { return QStringList{inputs.whisperKitModel}; },
         [](const LumoSpeechEngineInputs& inputs) -> SharedSpeechToTextBackend {
             return std::make_shared<WhisperKitBackend>(inputs.whisperKitModel, inputs.log);
         }},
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
    return speechEngine(choice).runsLocally;
}

std::optional<LumoCredentialProvider> credentialProvider(LumoSpeechBackendChoice choice)
{
    return speechEngine(choice).provider;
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
