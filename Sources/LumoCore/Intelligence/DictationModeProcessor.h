#pragma once

#include "Intelligence/ChatClient.h"
#include "Intelligence/DictationMode.h"
#include "Intelligence/LLMSelection.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The result of running a transcript through a mode. llmErrorDescription says why a model that should have
// answered produced nothing usable; it is none in every other case.
struct DictationModeOutcome {
    QString text;
    bool usedLLM = false;
    std::optional<QString> llmErrorDescription;

    friend bool operator==(const DictationModeOutcome&, const DictationModeOutcome&) = default;
};

// Builds the client for a selection; may throw (a missing key, an unusable endpoint). It is awaited: finding
// a key may mean asking the keyring, which the main thread never waits for.
using ChatClientFactory = std::function<QCoro::Task<std::shared_ptr<const ChatClient>>(LLMSelection)>;

// Runs one transcript through one mode. It never fails: whatever goes wrong on the model's side ends in the
// trimmed transcript and a reason, so a dictation is never lost to a model problem. Time-outs are the
// caller's.
class DictationModeProcessor {
public:
    DictationModeProcessor(std::optional<LLMSelection> defaultLLM, ChatClientFactory makeChatClient);

    const std::optional<LLMSelection>& defaultLLM() const { return m_defaultLLM; }

    // The token reaches the client's call; a cancelled call ends like any other failed one.
    [[nodiscard]] QCoro::Task<DictationModeOutcome> process(QString transcript, DictationMode mode,
                                                            CancellationToken token = {}) const;

private:
    std::optional<LLMSelection> m_defaultLLM;
    ChatClientFactory m_makeChatClient;
};
