#pragma once

#include "Intelligence/DictationMode.h"

#include <optional>

// A rewrite mode ("Tidy") that asks `llm` to tidy the text up, or the default model without one.
DictationMode tidyMode(std::optional<LLMSelection> llm);
// The same with a model of `provider`'s.
DictationMode tidyModeWith(LLMProvider provider);
