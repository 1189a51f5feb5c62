#include "Intelligence/LLMProvider.h"

#include "Foundation/Json.h"
#include "Foundation/UuidText.h"

#include <array>
#include <utility>

namespace {
using Case = LLMProvider::Case;

// The stored case keys, in declaration order.
constexpr std::array<std::pair<Case, const char*>, 9> kCaseKeys{{
    {Case::openAI, "openAI"},
    {Case::groq, "groq"},
    {Case::anthropic, "anthropic"},
    {Case::ollama, "ollama"},
    {Case::custom, "custom"},
    {Case::gemini, "gemini"},
    {Case::claudeCLI, "claudeCLI"},
    {Case::codexCLI, "codexCLI"},
    {Case::geminiCLI, "geminiCLI"},
}};
static_assert(static_cast<int>(Case::geminiCLI) == 8, "stored case numbers only grow");

const QString kEndpointID = QStringLiteral("endpointID");
const QString kModel = QStringLiteral("model");

QString caseKey(Case kind)
{
    return QLatin1String(kCaseKeys[static_cast<size_t>(kind)].second);
}
} // namespace

LLMProvider LLMProvider::custom(QUuid endpointID)
{
    return LLMProvider(Case::custom, {}, endpointID);
}

QString LLMProvider::displayName() const
{
    switch (m_case) {
    case Case::openAI:
        return QStringLiteral("OpenAI");
    case Case::groq:
        return QStringLiteral("Groq");
    case Case::anthropic:
        return QStringLiteral("Anthropic (Claude)");
    case Case::ollama:
        return QStringLiteral("Ollama (local)");
    case Case::custom:
        return QStringLiteral("Custom endpoint");
    case Case::gemini:
        return QStringLiteral("Gemini");
    case Case::claudeCLI:
    case Case::codexCLI:
    case Case::geminiCLI:
        return cliTool()->displayName();
    }
    Q_UNREACHABLE();
    return {};
}

bool LLMProvider::requiresAPIKey() const
{
    // A custom endpoint says for itself whether it wants a key.
    switch (m_case) {
    case Case::openAI:
    case Case::groq:
    case Case::anthropic:
    case Case::gemini:
        return true;
    default:
        return false;
    }
}

bool LLMProvider::runsLocally() const
{
    return m_case == Case::ollama || isCLI();
}

std::optional<LumoCLITool> LLMProvider::cliTool() const
{
    switch (m_case) {
    case Case::claudeCLI:
        return LumoCLITool::claude;
    case Case::codexCLI:
        return LumoCLITool::codex;
    case Case::geminiCLI:
        return LumoCLITool::gemini;
    default:
        return std::nullopt;
    }
}

QString LLMProvider::defaultModel() const
{
    switch (m_case) {
    case Case::openAI:
        return QStringLiteral("gpt-4o-mini");
    case Case::groq:
        return QStringLiteral("llama-3.3-70b-versatile");
    case Case::anthropic:
        return QStringLiteral("claude-haiku-4-5-20251001");
    case Case::ollama:
        return QStringLiteral("gemma3");
    case Case::custom:
        return {};
    case Case::gemini:
        return QStringLiteral("gemini-2.5-flash");
    case Case::claudeCLI:
    case Case::codexCLI:
    case Case::geminiCLI:
        return m_cliModel.isEmpty() ? cliTool()->defaultModel() : m_cliModel;
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<QUrl> LLMProvider::defaultBaseURL() const
{
    switch (m_case) {
    case Case::openAI:
        return QUrl(QStringLiteral("https://api.openai.com/v1"));
    case Case::groq:
        return QUrl(QStringLiteral("https://api.groq.com/openai/v1"));
    case Case::ollama:
        return QUrl(QStringLiteral("http://127.0.0.1:11434/v1"));
    case Case::gemini:
        return QUrl(QStringLiteral("https://generativelanguage.googleapis.com/v1beta/openai"));
    default:
        return std::nullopt;
    }
}

QJsonObject LLMProvider::toJson() const
{
    QJsonObject payload;
    if (m_case == Case::custom) {
        payload.insert(kEndpointID, UuidText::write(m_endpointID));
    } else if (isCLI()) {
        payload.insert(kModel, m_cliModel);
    }
    return QJsonObject{{caseKey(m_case), payload}};
}

LLMProvider LLMProvider::fromJson(const QJsonValue& value)
{
    const QJsonObject object = Json::object(value, {});
    std::optional<Case> found;
    int keys = 0;
    for (const auto& [kind, key] : kCaseKeys) {
        if (object.contains(QLatin1String(key))) {
            found = kind;
            ++keys;
        }
    }
    if (keys != 1) {
        throw JsonError(JsonError::Kind::typeMismatch, {},
                        QStringLiteral("Invalid number of keys found, expected one."));
    }
    const QString key = caseKey(*found);
    const QJsonObject payload = Json::object(object, key);
    switch (*found) {
    case Case::custom:
        return custom(UuidText::read(payload, kEndpointID));
    case Case::claudeCLI:
    case Case::codexCLI:
    case Case::geminiCLI:
        return LLMProvider(*found, Json::string(payload, kModel));
    default:
        return LLMProvider(*found);
    }
}

size_t qHash(const LLMProvider& provider, size_t seed) noexcept
{
    seed = qHash(static_cast<int>(provider.kind()), seed);
    if (provider.kind() == LLMProvider::Case::custom) {
        return qHash(provider.endpointID(), seed);
    }
    return provider.isCLI() ? qHash(provider.cliModel(), seed) : seed;
}
