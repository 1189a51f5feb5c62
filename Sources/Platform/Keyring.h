#pragma once

#include "Foundation/LumoError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The desktop keyring failed a call: no keyring is on the session bus, the collection is locked, the call was
// refused, the keyring did not answer in time, or there is no session bus at all. The text of a refusal is
// the keyring's (or D-Bus's) own.
class KeyringError : public LumoError {
public:
    enum class Kind { failed, notAnswering, noSessionBus };

    explicit KeyringError(QString message, Kind kind = Kind::failed);
    Kind kind() const { return m_kind; }
    QString description() const override { return m_message; }

private:
    QString m_message;
    Kind m_kind;
};

// One secret of a service, as found by a search.
struct KeyringItem {
    QString account;
    QByteArray secret;
};

// Password items in the desktop keyring (the Secret Service on the session bus), identified by the two
// attributes "service" and "account" whoever created them. Every failure throws KeyringError; nothing is ever
// kept anywhere but in the keyring.
//
// The calls are synchronous for their caller, who needs the value at once, but they run on a thread of their
// own, and the caller waits for the answer at most answerLimit. A keyring that has not answered in that time
// is "not answering" (KeyringStatus): its call is cancelled and fails with Kind::notAnswering, and so does
// every later call, at once, until the keyring answers the question that is asked again in the background.
// Without a session bus every call fails at once with Kind::noSessionBus.
namespace Keyring {
inline constexpr int answerLimitSeconds = 10;

// The secret of the item, or none when there is no such item.
std::optional<QByteArray> read(const QString& service, const QString& account);
// Whether such an item exists, without loading its secret.
bool contains(const QString& service, const QString& account);
// Creates the item in the default collection, or replaces the secret of the existing one.
void write(const QString& service, const QString& account, const QByteArray& secret);
// Removes the item; false when there was none.
bool remove(const QString& service, const QString& account);
// Every item of the service that the keyring can show without asking the user to unlock it, with its secret.
QList<KeyringItem> items(const QString& service);
} // namespace Keyring
