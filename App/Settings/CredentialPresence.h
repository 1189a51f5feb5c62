#pragma once

#include "Foundation/AsyncMutex.h"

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
// save and delete through a credential store keeps it current; refresh() asks the keyring off the main
// thread. changed() says when something remembered became different (a key learned in the background
// included), so that whoever shows readiness can look again.
//
// The keyring is asked about keys one question at a time, in the order the questions were asked (ask()),
// and each question is numbered as it is asked: what a question found is remembered unless what is
// remembered of the key came from a question asked later, whenever its answer arrives.
class CredentialPresence : public QObject {
    Q_OBJECT
public:
    // A question about keys (a read, a save, a delete, a refresh), from the moment it was asked until its
    // answer is remembered: its number, and its turn at the keyring.
    class Question {
    public:
        Question(quint64 ticket, AsyncMutex::Lock turn);
        quint64 ticket() const { return m_ticket; }

    private:
        quint64 m_ticket;
        AsyncMutex::Lock m_turn;
    };

    static CredentialPresence& instance();

    // Any thread. None until the key was asked about.
    std::optional<bool> lookup(const QString& service, const QString& account) const;

    // Numbers a question at once, then waits until the questions asked before it have been answered. The
    // asker keeps the question until it has remembered what the keyring said. Main thread.
    [[nodiscard]] QCoro::Task<Question> ask();
    // Remembers what the question numbered `ticket` found, unless what is remembered of the key came from a
    // question asked later. Any thread.
    void remember(const QString& service, const QString& account, bool present, quint64 ticket);

    // Asks the keyring which of `accounts` exist and remembers the answers; a keyring that fails the question
    // (or does not answer) counts as no key until the next refresh. Main thread.
    [[nodiscard]] QCoro::Task<void> refresh(QString service, QStringList accounts);
    // The same, awaited by nobody and asked from the event loop, once the caller has gone on; a key already
    // being asked about is not asked again meanwhile. Any thread.
    void refreshInBackground(const QString& service, const QString& account);

Q_SIGNALS:
    // Emitted on the thread that remembered; receivers on the main thread get it queued.
    void changed();

private:
    using Key = std::pair<QString, QString>;

    mutable QMutex m_mutex;
    QHash<Key, bool> m_present;
    // The number of the question that what is remembered of each key came from.
    QHash<Key, quint64> m_tickets;
    quint64 m_lastTicket = 0; // main thread only
    AsyncMutex m_turns;       // main thread only
    QSet<Key> m_asking;       // main thread only
};
