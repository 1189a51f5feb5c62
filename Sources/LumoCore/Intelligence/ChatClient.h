#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/LumoError.h"

#include <QCoro/QCoroTask>
#include <QString>

// One completion through a language model: a system text and a user text in, the reply text out. No history,
// no streaming, no retry. Clients are immutable values; a call keeps no state for the next one, and several
// calls may run at once on one client.
class ChatClient {
public:
    virtual ~ChatClient() = default;

    // The factory's identifier for an HTTP client ("openai", an endpoint's name), "cli.<tool>" otherwise.
    virtual QString id() const = 0;
    // May fail with ChatClientError, or with the transport's, the JSON decoder's or the process runner's own
    // error, unchanged. A cancelled token fails with CancellationError.
    [[nodiscard]] virtual QCoro::Task<QString> complete(QString system, QString user,
                                                        CancellationToken token = {}) const = 0;
};

class ChatClientError : public LumoError {
public:
    enum class Kind { httpError, invalidResponse, emptyCompletion, truncated };

    static ChatClientError httpError(int status, QString body);
    static ChatClientError invalidResponse() { return ChatClientError(Kind::invalidResponse); }
    static ChatClientError emptyCompletion() { return ChatClientError(Kind::emptyCompletion); }
    static ChatClientError truncated() { return ChatClientError(Kind::truncated); }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString& body() const { return m_body; }

    QString description() const override;
    // The description with an HTTP body replaced by its length, for places that must not carry it.
    QString redactedDescription() const;

    friend bool operator==(const ChatClientError& a, const ChatClientError& b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_body == b.m_body;
    }

private:
    explicit ChatClientError(Kind kind, int status = 0, QString body = {})
        : m_kind(kind)
        , m_status(status)
        , m_body(std::move(body))
    {
    }

    Kind m_kind;
    int m_status;
    QString m_body;
};
