#include "Settings/LumoSpeechBackendChoice.h"

#include "Foundation/LinuxWording.h"

#include "Settings/CaseFromRaw.h"

#include <QCoreApplication>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("LumoSpeechBackendChoice", text);
}

QString localSuffix()
{
    //: Engine name suffix marking an on-device engine
    return tr("Local");
}
} // namespace

const QList<LumoSpeechBackendChoice>& allSpeechBackendChoices()
{
    using C = LumoSpeechBackendChoice;
    static const QList<C> choices{C::elevenLabsScribe,
                                  C::groqWhisper,
                                  C::openAIRealtimeWhisper,
                                  C::openAIGPT4OTranscribe,
                                  C::openAIGPT4OMiniTranscribe20251215,
                                  C::localZizive,
                                  C::localWhisperKit};
    return choices;
}

QString rawValue(LumoSpeechBackendChoice choice)
{
    switch (choice) {
    case LumoSpeechBackendChoice::elevenLabsScribe:
        return QStringLiteral("elevenLabsScribe");
    case LumoSpeechBackendChoice::groqWhisper:
        return QStringLiteral("groqWhisper");
    case LumoSpeechBackendChoice::openAIRealtimeWhisper:
        return QStringLiteral("openAIRealtimeWhisper");
    case LumoSpeechBackendChoice::openAIGPT4OTranscribe:
        return QStringLiteral("openAIGPT4OTranscribe");
    case LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215:
        return QStringLiteral("openAIGPT4OMiniTranscribe20251215");
    case LumoSpeechBackendChoice::localZizive:
        return QStringLiteral("localZizive");
    case LumoSpeechBackendChoice::localWhisperKit:
        return QStringLiteral("localWhisperKit");
    }
    Q_UNREACHABLE();
}

std::optional<LumoSpeechBackendChoice> speechBackendChoiceFromRaw(const QString& raw)
{
    return caseFromRaw(allSpeechBackendChoices(), raw);
}

bool isLocal(LumoSpeechBackendChoice choice)
{
    return choice == LumoSpeechBackendChoice::localZizive ||
           choice == LumoSpeechBackendChoice::localWhisperKit;
}

std::optional<LumoCredentialProvider> credentialProvider(LumoSpeechBackendChoice choice)
{
    switch (choice) {
    case LumoSpeechBackendChoice::elevenLabsScribe:
        return LumoCredentialProvider::elevenLabs;
    case LumoSpeechBackendChoice::groqWhisper:
        return LumoCredentialProvider::groq;
    case LumoSpeechBackendChoice::openAIRealtimeWhisper:
    case LumoSpeechBackendChoice::openAIGPT4OTranscribe:
    case LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215:
        return LumoCredentialProvider::openAI;
    case LumoSpeechBackendChoice::localZizive:
    case LumoSpeechBackendChoice::localWhisperKit:
        return std::nullopt;
    }
    Q_UNREACHABLE();
}

LumoSettingsSection setupSection(LumoSpeechBackendChoice choice)
{
    return choice == LumoSpeechBackendChoice::localZizive ? LumoSettingsSection::advanced
                                                          : LumoSettingsSection::engine;
}

QString shortTitle(LumoSpeechBackendChoice choice)
{
    switch (choice) {
    case LumoSpeechBackendChoice::elevenLabsScribe:
        return QStringLiteral("ElevenLabs Scribe");
    case LumoSpeechBackendChoice::groqWhisper:
        return QStringLiteral("Groq Whisper");
    case LumoSpeechBackendChoice::openAIRealtimeWhisper:
        return QStringLiteral("OpenAI Realtime");
    case LumoSpeechBackendChoice::openAIGPT4OTranscribe:
        return QStringLiteral("GPT-4o Transcribe");
    case LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215:
        return QStringLiteral("GPT-4o Mini Transcribe");
    case LumoSpeechBackendChoice::localZizive:
        return QStringLiteral("Zizive (") + localSuffix() + QLatin1Char(')');
    case LumoSpeechBackendChoice::localWhisperKit:
        return LinuxWording::whisperEngineName() + QStringLiteral(" (") + localSuffix() + QLatin1Char(')');
    }
    Q_UNREACHABLE();
}

QString latencyHint(LumoSpeechBackendChoice choice)
{
    switch (choice) {
    case LumoSpeechBackendChoice::elevenLabsScribe:
    case LumoSpeechBackendChoice::openAIRealtimeWhisper:
        //: Engine latency hint
        return tr("Streaming — fastest");
    //: Engine latency hint
    case LumoSpeechBackendChoice::groqWhisper:
        return tr("Batch — very fast");
    case LumoSpeechBackendChoice::openAIGPT4OTranscribe:
    case LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215:
        //: Engine latency hint
        return tr("Batch");
    case LumoSpeechBackendChoice::localZizive:
        return LinuxWording::ziziveLatencyHint();
    case LumoSpeechBackendChoice::localWhisperKit:
        return LinuxWording::whisperLatencyHint();
    }
    Q_UNREACHABLE();
}

QString processingTitle(LumoSpeechBackendChoice choice)
{
    switch (choice) {
    case LumoSpeechBackendChoice::elevenLabsScribe:
        //: Privacy panel: where audio is processed
        return tr("Realtime network transcription");
    case LumoSpeechBackendChoice::groqWhisper:
        //: Privacy panel: where audio is processed
        return tr("Network file transcription via Groq");
    case LumoSpeechBackendChoice::openAIRealtimeWhisper:
        //: Privacy panel: where audio is processed
        return tr("Realtime network transcription via OpenAI");
    case LumoSpeechBackendChoice::openAIGPT4OTranscribe:
    case LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215:
        //: Privacy panel: where audio is processed
        return tr("Network file transcription via OpenAI");
    case LumoSpeechBackendChoice::localZizive:
    case LumoSpeechBackendChoice::localWhisperKit:
        return LinuxWording::localProcessingTitle();
    }
    Q_UNREACHABLE();
}

QString onboardingSubtitle(LumoSpeechBackendChoice choice)
{
    switch (choice) {
    case LumoSpeechBackendChoice::elevenLabsScribe:
        //: Onboarding engine subtitle: ElevenLabs
        return tr("Strong Danish in the cloud · realtime");
    case LumoSpeechBackendChoice::groqWhisper:
        //: Onboarding engine subtitle: Groq
        return tr("Fast transcription · free key in 30 seconds");
    case LumoSpeechBackendChoice::openAIRealtimeWhisper:
    case LumoSpeechBackendChoice::openAIGPT4OTranscribe:
    case LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215:
        //: Onboarding engine subtitle: OpenAI
        return tr("Transcription + cleanup in one");
    case LumoSpeechBackendChoice::localZizive:
        return LinuxWording::ziziveOnboardingSubtitle();
    case LumoSpeechBackendChoice::localWhisperKit:
        return LinuxWording::whisperOnboardingSubtitle();
    }
    Q_UNREACHABLE();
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
