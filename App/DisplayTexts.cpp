#include "DisplayTexts.h"

#include <QDir>

QString DisplayTexts::displayTitle(const DictationMode& mode)
{
    if (mode.id == DictationMode::rawModeID()) {
        //: Built-in mode: insert transcript untouched
        return tr("Raw");
    }
    if (mode.id == DictationMode::cleanModeID()) {
        //: Built-in mode: LLM cleanup of the transcript
        return tr("Clean text");
    }
    if (mode.id == DictationMode::professionalModeID()) {
        //: Built-in mode: professional tone rewrite
        return tr("Professional");
    }
    if (mode.id == DictationMode::vibeCodeModeID()) {
        //: Built-in mode: speech to coding-agent prompt
        return tr("VibeCode");
    }
    if (mode.id == DictationMode::askAIModeID()) {
        //: Built-in mode: answer the spoken question
        return tr("Ask AI");
    }
    return mode.name;
}

QString DisplayTexts::displaySubtitle(const DictationMode& mode)
{
    if (mode.id == DictationMode::rawModeID()) {
        //: Mode subtitle
        return tr("Inserts exactly what the engine heard — no LLM.");
    }
    if (mode.id == DictationMode::cleanModeID()) {
        //: Mode subtitle
        return tr("Fixes punctuation and removes filler words. Keeps your wording.");
    }
    if (mode.id == DictationMode::professionalModeID()) {
        //: Mode subtitle
        return tr("Rewrites your words as polished, professional text.");
    }
    if (mode.id == DictationMode::vibeCodeModeID()) {
        //: Mode subtitle
        return tr("Turns spoken intent into a precise prompt for a coding agent.");
    }
    if (mode.id == DictationMode::askAIModeID()) {
        //: Mode subtitle
        return tr("Answers your spoken question and inserts the answer.");
    }
    switch (mode.behavior) {
    case DictationMode::Behavior::insertRaw:
        //: Mode subtitle for custom raw modes
        return tr("Inserts the transcript untouched.");
    case DictationMode::Behavior::rewrite:
        //: Mode subtitle for custom rewrite modes
        return tr("Rewrites the transcript with your prompt.");
    case DictationMode::Behavior::answer:
        //: Mode subtitle for custom answer modes
        return tr("Answers using your prompt.");
    }
    Q_UNREACHABLE();
    return {};
}

QString DisplayTexts::displayTitle(const LLMProvider& provider)
{
    using Case = LLMProvider::Case;
    switch (provider.kind()) {
    case Case::openAI:
        //: LLM provider name
        return tr("OpenAI");
    case Case::groq:
        //: LLM provider name
        return tr("Groq");
    case Case::anthropic:
        //: LLM provider name
        return tr("Anthropic (Claude)");
    case Case::ollama:
        //: LLM provider name
        return tr("Ollama (local)");
    case Case::custom:
        //: LLM provider name
        return tr("Custom endpoint");
    case Case::gemini:
        //: LLM provider name
        return tr("Gemini");
    case Case::claudeCLI:
        //: LLM provider name — local coding CLI
        return tr("Claude Code (CLI)");
    case Case::codexCLI:
        //: LLM provider name — local coding CLI
        return tr("Codex (CLI)");
    case Case::geminiCLI:
        //: LLM provider name — local coding CLI
        return tr("Gemini CLI");
    }
    Q_UNREACHABLE();
    return {};
}

QString DisplayTexts::keptRecording(const QString& path)
{
    const QString home = QDir::homePath();
    const QString shown =
        path.startsWith(home + QLatin1Char('/')) ? QLatin1Char('~') + path.mid(home.size()) : path;
    //: Under a failed dictation's error on the dashboard and in the menu; %1 is the recording's file
    return tr("Recording kept: %1").arg(shown);
}
