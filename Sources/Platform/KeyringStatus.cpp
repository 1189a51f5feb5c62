#include "Platform/KeyringStatus.h"

KeyringStatus& KeyringStatus::instance()
{
    static KeyringStatus status;
    return status;
}

void KeyringStatus::report(State state)
{
    const State previous = m_state.exchange(state);
    if (previous == state) {
        return;
    }
    Q_EMIT changed();
    if (previous == State::notAnswering && state == State::answering) {
        Q_EMIT answersAgain();
    }
}
