#include "Dictation/DictationInteractionMode.h"

QString rawValue(DictationInteractionMode mode)
{
    return mode == DictationInteractionMode::pushToTalk ? QStringLiteral("pushToTalk")
                                                        : QStringLiteral("toggle");
}

std::optional<DictationInteractionMode> dictationInteractionModeFromRaw(const QString& raw)
{
    if (raw == QLatin1String("pushToTalk")) {
        return DictationInteractionMode::pushToTalk;
    }
    if (raw == QLatin1String("toggle")) {
        return DictationInteractionMode::toggle;
    }
    return std::nullopt;
}
