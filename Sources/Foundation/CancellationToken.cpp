#include "Foundation/CancellationToken.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <map>
#include <mutex>

QString CancellationError::description() const
{
    return QStringLiteral("The operation was cancelled.");
}

namespace {
struct Observer {
    QPointer<QObject> context;
    bool direct = false; // runs on the cancelling thread; only for linking child tokens
    std::function<void()> handler;
    std::shared_ptr<std::atomic_bool> alive;
};

void deliver(Observer observer)
{
    if (observer.direct) {
        observer.handler();
        return;
    }
    if (!observer.context) {
        return;
    }
    QMetaObject::invokeMethod(
        observer.context.data(),
        [handler = std::move(observer.handler), alive = observer.alive] {
            if (alive->load()) {
                handler();
            }
        },
        Qt::QueuedConnection);
}
} // namespace

struct CancellationToken::State {
    std::atomic_bool cancelled{false};
    std::mutex mutex;
    quint64 nextId = 1;
    std::map<quint64, Observer> observers;
    // A child removes its link from the parent when it goes, so long-lived parents do not collect them.
    std::weak_ptr<State> parent;
    quint64 parentLinkId = 0;

    quint64 add(Observer observer)
    {
        std::unique_lock lock(mutex);
        if (cancelled.load()) {
            lock.unlock();
            deliver(std::move(observer));
            return 0;
        }
        const quint64 id = nextId++;
        observers.emplace(id, std::move(observer));
        return id;
    }

    void remove(quint64 id)
    {
        std::lock_guard lock(mutex);
        observers.erase(id);
    }

    void cancel()
    {
        std::map<quint64, Observer> fired;
        {
            std::lock_guard lock(mutex);
            if (cancelled.exchange(true)) {
                return;
            }
            fired.swap(observers);
        }
        for (auto& [id, observer] : fired) {
            deliver(std::move(observer));
        }
    }

    ~State()
    {
        if (auto p = parent.lock()) {
            p->remove(parentLinkId);
        }
    }
};

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

CancellationToken::CancellationToken(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

void CancellationToken::cancel() const
{
    m_state->cancel();
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled.load();
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled()) {
        throw CancellationError();
    }
}

CancellationSubscription CancellationToken::onCancel(QObject* context, std::function<void()> handler) const
{
    auto alive = std::make_shared<std::atomic_bool>(true);
    const quint64 id = m_state->add(Observer{context, false, std::move(handler), alive});
    return CancellationSubscription(m_state, id, alive);
}

CancellationToken CancellationToken::child() const
{
    auto childState = std::make_shared<State>();
    std::weak_ptr<State> weakChild = childState;
    childState->parent = m_state;
    childState->parentLinkId = m_state->add(Observer{nullptr, true,
                                                     [weakChild] {
                                                         if (auto c = weakChild.lock()) {
                                                             c->cancel();
                                                         }
                                                     },
                                                     nullptr});
    return CancellationToken(childState);
}

CancellationSubscription::CancellationSubscription(std::weak_ptr<CancellationToken::State> state, quint64 id,
                                                   std::shared_ptr<std::atomic_bool> alive)
    : m_state(std::move(state))
    , m_id(id)
    , m_alive(std::move(alive))
{
}

CancellationSubscription::CancellationSubscription(CancellationSubscription&& other) noexcept
    : m_state(std::move(other.m_state))
    , m_id(std::exchange(other.m_id, 0))
    , m_alive(std::move(other.m_alive))
{
}

CancellationSubscription& CancellationSubscription::operator=(CancellationSubscription&& other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
        m_alive = std::move(other.m_alive);
    }
    return *this;
}

CancellationSubscription::~CancellationSubscription()
{
    reset();
}

void CancellationSubscription::reset()
{
    if (m_alive) {
        m_alive->store(false);
    }
    if (auto state = m_state.lock(); state && m_id != 0) {
        state->remove(m_id);
    }
    m_state.reset();
    m_id = 0;
    m_alive.reset();
}
