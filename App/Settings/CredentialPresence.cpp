#include "Settings/CredentialPresence.h"

#include "Foundation/OffThread.h"
#include "Platform/Keyring.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThreadPool>

CredentialPresence::CredentialPresence()
    // A child of the application: it waits for the question being answered when the application ends, while
    // the keyring's own thread is still there to answer it.
    : m_questions(new QThreadPool(QCoreApplication::instance()))
{
    m_questions->setMaxThreadCount(1);
    // The questions not yet asked are dropped first (the application is going, and with it whoever awaits
    // them): a keyring that does not answer would hold the end for its whole limit once per question.
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QObject::destroyed, m_questions, &QThreadPool::clear,
                Qt::DirectConnection);
    }
}

CredentialPresence& CredentialPresence::instance()
{
    static CredentialPresence* const presence = [] {
        static CredentialPresence object;
        // Its background questions are handed over on the main thread, whoever asked first.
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

void CredentialPresence::askKeyring(const QString& service, const QStringList& accounts, quint64 ticket)
{
    for (const QString& account : accounts) {
        bool present = false;
        try {
            present = Keyring::contains(service, account);
        } catch (const KeyringError&) {
        }
        instance().remember(service, account, present, ticket);
    }
}

QCoro::Task<void> CredentialPresence::refresh(QString service, QStringList accounts)
{
    auto question = [service, accounts, ticket = instance().ask()] { askKeyring(service, accounts, ticket); };
    co_await runOffThread(std::move(question), &instance().questions());
}

void CredentialPresence::refreshInBackground(const QString& service, const QString& account)
{
    // Handed over from the event loop even on the main thread: the question may start the questions'
    // thread, and a thread cannot start while another thread is loading a library, as several do early in a
    // start; whoever asked (the tray popup being built) would wait for that load.
    QMetaObject::invokeMethod(
        this,
        [this, key = Key{service, account}] {
            {
                const QMutexLocker locker(&m_mutex);
                if (m_asking.contains(key)) {
                    return;
                }
                m_asking.insert(key);
            }
            // Nobody awaits it: it runs to its end, also when the application ends meanwhile.
            m_questions->start([this, key, ticket = ask()] {
                askKeyring(key.first, {key.second}, ticket);
                const QMutexLocker locker(&m_mutex);
                m_asking.remove(key);
            });
        },
        Qt::QueuedConnection);
}
