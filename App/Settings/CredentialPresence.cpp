#include "Settings/CredentialPresence.h"

#include "Foundation/Detached.h"
#include "Foundation/OffThread.h"
#include "Platform/Keyring.h"

#include <QCoreApplication>
#include <QMutexLocker>

CredentialPresence& CredentialPresence::instance()
{
    static CredentialPresence* const presence = [] {
        static CredentialPresence object;
        // Its background questions run on the main thread, whoever asked first.
        if (QCoreApplication::instance()) {
            object.moveToThread(QCoreApplication::instance()->thread());
        }
        return &object;
    }();
    return *presence;
}

std::optional<bool> CredentialPresence::lookup(const QString& service, const QString& account) const
{
    const QMutexLocker locker(&m_mutex);
    const auto found = m_present.constFind({service, account});
    return found == m_present.cend() ? std::nullopt : std::optional(*found);
}

CredentialPresence::Question::Question(quint64 ticket, AsyncMutex::Lock turn)
    : m_ticket(ticket)
    , m_turn(std::move(turn))
{
}

QCoro::Task<CredentialPresence::Question> CredentialPresence::ask()
{
    // Numbered before the wait: the number is the order in which the questions were asked.
    const quint64 ticket = ++m_lastTicket;
    AsyncMutex::Lock turn = co_await m_turns.lock();
    co_return Question(ticket, std::move(turn));
}

void CredentialPresence::remember(const QString& service, const QString& account, bool present,
                                  quint64 ticket)
{
    const Key key{service, account};
    bool differs = false;
    {
        const QMutexLocker locker(&m_mutex);
        if (m_tickets.value(key) > ticket) {
            return;
        }
        const auto found = m_present.constFind(key);
        differs = found == m_present.cend() || *found != present;
        m_present.insert(key, present);
        m_tickets.insert(key, ticket);
    }
    if (differs) {
        Q_EMIT changed();
    }
}

QCoro::Task<void> CredentialPresence::refresh(QString service, QStringList accounts)
{
    const Question question = co_await instance().ask();
    auto ask = [service, accounts] {
        QList<bool> present;
        for (const QString& account : accounts) {
            try {
                present.append(Keyring::contains(service, account));
            } catch (const KeyringError&) {
                present.append(false);
            }
        }
        return present;
    };
    const QList<bool> present = co_await runOffThread(std::move(ask));
    for (qsizetype index = 0; index < accounts.size(); ++index) {
        instance().remember(service, accounts.at(index), present.at(index), question.ticket());
    }
}

void CredentialPresence::refreshInBackground(const QString& service, const QString& account)
{
    // Queued even on the main thread: the question may start a thread of the pool, and a thread cannot start
    // while another thread is loading a library, as several do early in a start; whoever asked (the tray
    // popup being built) would wait for that load.
    QMetaObject::invokeMethod(
        this,
        [this, key = Key{service, account}] {
            if (m_asking.contains(key)) {
                return;
            }
            m_asking.insert(key);
            startDetached(
                [](Key key) -> QCoro::Task<void> {
                    QStringList accounts{key.second};
                    co_await instance().refresh(key.first, std::move(accounts));
                    instance().m_asking.remove(key);
                }(key),
                QStringLiteral("key presence"));
        },
        Qt::QueuedConnection);
}
