#include "SpeechToText/MicrophoneProfile.h"

QString rawValue(MicrophoneProfile profile)
{
    return profile == MicrophoneProfile::nearField ? QStringLiteral("nearField") : QStringLiteral("farField");
}

std::optional<MicrophoneProfile> microphoneProfileFromRaw(const QString& raw)
{
    if (raw == QLatin1String("nearField")) {
        return MicrophoneProfile::nearField;
    }
    if (raw == QLatin1String("farField")) {
        return MicrophoneProfile::farField;
    }
    return std::nullopt;
}

QString openAINoiseReductionType(MicrophoneProfile profile)
{
    return profile == MicrophoneProfile::nearField ? QStringLiteral("near_field")
                                                   : QStringLiteral("far_field");
}
