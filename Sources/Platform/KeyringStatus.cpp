#include "Platform/KeyringStatus.h"

KeyringStatus& KeyringStatus::instance()
{
    static KeyringStatus status;
    return status;
}

void KeyringStatus::report(State state)
{
    if (m_state.exchange(state) != state) {
        Q_EMIT changed();
    }
}
