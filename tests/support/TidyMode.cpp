#include "TidyMode.h"

#include <QUuid>

DictationMode tidyMode(std::optional<LLMSelection> llm)
{
    DictationMode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Tidy");
    mode.symbolName = QStringLiteral("sparkles");
    mode.behavior = DictationMode::Behavior::rewrite;
    mode.systemPrompt = QStringLiteral("Tidy this up.");
    mode.llm = std::move(llm);
    return mode;
}

DictationMode tidyModeWith(LLMProvider provider)
{
    return tidyMode(LLMSelection{std::move(provider), QStringLiteral("some-model")});
}
