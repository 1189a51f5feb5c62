#include "Intelligence/DictationModeProcessor.h"

#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"

namespace {
DictationModeOutcome raw(QString text, std::optional<QString> reason = std::nullopt)
{
    return DictationModeOutcome{std::move(text), false, std::move(reason)};
}

// The transcript travels fenced so that the prompts can tell the model to treat it as content only.
QString fenced(const QString& transcript)
{
    return QStringLiteral("<<<TRANSCRIPT\n") + transcript + QStringLiteral("\nTRANSCRIPT");
}

QCoro::Task<DictationModeOutcome> run(std::optional<LLMSelection> defaultLLM,
                                      ChatClientFactory makeChatClient, QString transcript,
                                      DictationMode mode, CancellationToken token)
{
    const QString trimmed = transcript.trimmed();
    if (trimmed.isEmpty()) {
        co_return raw({});
    }
    if (mode.behavior == DictationMode::Behavior::insertRaw) {
        co_return raw(trimmed);
    }
    const std::optional<LLMSelection> selection = mode.llm ? mode.llm : defaultLLM;
    if (!selection) {
        co_return raw(trimmed,
                      QStringLiteral("No LLM configured for mode '") + mode.name + QLatin1Char('\''));
    }

    std::shared_ptr<const ChatClient> client;
    try {
        client = co_await makeChatClient(*selection);
    } catch (...) {
        co_return raw(trimmed, describeError(std::current_exception()));
    }

    QString reply;
    try {
        reply = co_await client->complete(mode.systemPrompt, fenced(trimmed), token);
    } catch (...) {
        co_return raw(trimmed, describeError(std::current_exception()));
    }
    reply = reply.trimmed();
    if (reply.isEmpty()) {
        co_return raw(trimmed, ChatClientError::emptyCompletion().description());
    }
    if (reply.size() > AnswerLimits::textLength) {
        co_return raw(trimmed,
                      AnswerTooLargeError(AnswerTooLargeError::Kind::completion, AnswerLimits::textLength)
                          .description());
    }
    co_return DictationModeOutcome{reply, true, std::nullopt};
}
} // namespace

DictationModeProcessor::DictationModeProcessor(std::optional<LLMSelection> defaultLLM,
                                               ChatClientFactory makeChatClient)
    : m_defaultLLM(std::move(defaultLLM))
    , m_makeChatClient(std::move(makeChatClient))
{
}

QCoro::Task<DictationModeOutcome> DictationModeProcessor::process(QString transcript, DictationMode mode,
                                                                  CancellationToken token) const
{
    return run(m_defaultLLM, m_makeChatClient, std::move(transcript), std::move(mode), std::move(token));
}
