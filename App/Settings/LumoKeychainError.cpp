#include "Settings/LumoKeychainError.h"

LumoKeychainError::LumoKeychainError(QString status, KeyringError::Kind kind)
    : m_status(std::move(status))
    , m_kind(kind)
{
}
