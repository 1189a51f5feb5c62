#pragma once

#include "Foundation/LumoError.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CancellationError : public LumoError {
public:
    QString description() const override;
};

class CancellationSubscription;

// A cancellation signal shared by copies of one token. cancel() may come from any thread and fires once;
// observers run afterwards on the thread of their context object, so main-thread code never races with it.
// A default-constructed token never fires unless someone holding a copy cancels it.
class CancellationToken {
public:
    CancellationToken();

    void cancel() const;
    bool isCancelled() const;
    void throwIfCancelled() const;

    // Calls handler once on context's thread after cancel(); at once (queued) when already cancelled.
    // The handler is dropped when the subscription or the context is destroyed first.
    [[nodiscard]] CancellationSubscription onCancel(QObject* context, std::function<void()> handler) const;

    // A token that fires with this one and may also be cancelled on its own.
    CancellationToken child() const;

private:
    struct State;
    explicit CancellationToken(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
    friend class CancellationSubscription;
};

class CancellationSubscription {
public:
    CancellationSubscription() = default;
    CancellationSubscription(CancellationSubscription&& other) noexcept;
    CancellationSubscription& operator=(CancellationSubscription&& other) noexcept;
    CancellationSubscription(const CancellationSubscription&) = delete;
    CancellationSubscription& operator=(const CancellationSubscription&) = delete;
    ~CancellationSubscription();

    void reset();

private:
    friend class CancellationToken;
    CancellationSubscription(std::weak_ptr<CancellationToken::State> state, quint64 id,
                             std::shared_ptr<std::atomic_bool> alive);
    std::weak_ptr<CancellationToken::State> m_state;
    quint64 m_id = 0;
    std::shared_ptr<std::atomic_bool> m_alive;
};
