#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Whether a key is in the keyring, remembered per service and account for the whole process, so that
// whatever draws (menus, the dashboard, the guide) asks memory and never waits on the keyring. Every read,
// save and delete through a credential store keeps it current; refresh() asks the keyring, on the keyring's
// own thread. changed() says when something remembered became different (a key learned in the background
// included), so that whoever shows readiness can look again.
class CredentialPresence : public QObject {
    Q_OBJECT
public:
    static CredentialPresence& instance();

    // Any thread. None until the key was asked about.
    std::optional<bool> lookup(const QString& service, const QString& account) const;
    // Any thread.
    void remember(const QString& service, const QString& account, bool present);

    // Asks the keyring which of `accounts` exist and remembers the answers; a keyring that fails the question
    // (or does not answer) counts as no key until the next refresh. An answer to a question asked before the
    // key was last saved, deleted or asked about again is dropped, whenever it arrives: it is older than what
    // is remembered. Main thread.
    [[nodiscard]] QCoro::Task<void> refresh(QString service, QStringList accounts);
    // The same, awaited by nobody and asked from the event loop, once the caller has gone on; a key already
    // being asked about is not asked again meanwhile. Any thread.
    void refreshInBackground(const QString& service, const QString& account);

Q_SIGNALS:
    // Emitted on the thread that remembered; receivers on the main thread get it queued.
    void changed();

private:
    using Key = std::pair<QString, QString>;

    // The next number in the order of questions asked and keys saved or deleted.
    quint64 nextTicket();
    // Remembers what the question or change numbered `ticket` found, unless what is remembered of the key
    // came from a later one.
    void remember(const Key& key, bool present, quint64 ticket);

    mutable QMutex m_mutex;
    QHash<Key, bool> m_present;
    // The number of the question or change that what is remembered of each key came from.
    QHash<Key, quint64> m_tickets;
    quint64 m_lastTicket = 0;
    QSet<Key> m_asking; // main thread only
};
