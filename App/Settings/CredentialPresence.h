#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <utility>

class QThreadPool;

// Whether a key is in the keyring, remembered per service and account for the whole process, so that
// whatever draws (menus, the dashboard, the guide) asks memory and never waits on the keyring. Every read,
// save and delete through a credential store keeps it current; refresh() asks the keyring off the main
// thread. changed() says when something remembered became different (a key learned in the background
// included), so that whoever shows readiness can look again.
//
// Every question about keys (a read, a save, a delete, a refresh) runs on one thread of its own
// (questions()), so the keyring answers them in the order they were asked, and each is numbered as it is
// asked (ask()): what a question found is remembered unless what is remembered of the key came from a
// question asked later, whenever its answer arrives.
class CredentialPresence : public QObject {
    Q_OBJECT
public:
    static CredentialPresence& instance();

    // Any thread. None until the key was asked about.
    std::optional<bool> lookup(const QString& service, const QString& account) const;

    // The thread the questions about keys run on, one after the other in the order they were handed over;
    // it ends with the application, once the question being answered has its answer (those not yet asked
    // are dropped).
    QThreadPool& questions() const { return *m_questions; }
    // The number of a question being asked now. Any thread.
    quint64 ask() { return ++m_lastTicket; }
    // Remembers what the question numbered `ticket` found, unless what is remembered of the key came from a
    // question asked later. Any thread.
    void remember(const QString& service, const QString& account, bool present, quint64 ticket);

    // Asks the keyring which of `accounts` exist and remembers the answers; a keyring that fails the question
    // (or does not answer) counts as no key until the next refresh. Main thread.
    [[nodiscard]] QCoro::Task<void> refresh(QString service, QStringList accounts);
    // The same, awaited by nobody and handed over from the event loop, once the caller has gone on; a key
    // already being asked about is not asked again meanwhile. Any thread.
    void refreshInBackground(const QString& service, const QString& account);

Q_SIGNALS:
    // Emitted on the thread that remembered; receivers on the main thread get it queued.
    void changed();

private:
    using Key = std::pair<QString, QString>;

    CredentialPresence();
    // Asks the keyring whether each of `accounts` is in it, and remembers the answers as those of question
    // `ticket`. On the questions' thread.
    static void askKeyring(const QString& service, const QStringList& accounts, quint64 ticket);

    QThreadPool* m_questions;
    std::atomic<quint64> m_lastTicket{0};
    mutable QMutex m_mutex;
    QHash<Key, bool> m_present;
    // The number of the question that what is remembered of each key came from.
    QHash<Key, quint64> m_tickets;
    // The keys a background refresh is out for.
    QSet<Key> m_asking;
};
