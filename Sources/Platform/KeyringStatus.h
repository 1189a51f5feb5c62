#pragma once

#include <QObject>

#include <atomic>

// Whether the desktop keyring answers, as the keyring's calls found it. A keyring that does not answer makes
// every call fail at once (instead of waiting again) until a call made in the background gets an answer; the
// application core follows changed() to read the keys again then.
class KeyringStatus : public QObject {
    Q_OBJECT
public:
    enum class State {
        unknown,      // nothing asked yet
        answering,    // the last call got an answer (an error is an answer too)
        notAnswering, // a call got no answer in time
        noSessionBus, // there is no session bus to reach a keyring on
    };

    static KeyringStatus& instance();

    // Any thread.
    State state() const { return m_state.load(); }
    // Called by the keyring's calls on their thread; changed() follows when the state is a new one.
    void report(State state);

Q_SIGNALS:
    // Emitted on the reporting thread: receivers on the main thread get them queued.
    void changed();
    // The keyring answers again after it did not: what it was asked meanwhile may have been carried out
    // after all, and whoever shows keys reads them again.
    void answersAgain();

private:
    std::atomic<State> m_state{State::unknown};
};
