#pragma once

#include "Intelligence/ChatClient.h"

#include <QCoro/QCoroTask>

#include <memory>

// A chat-client factory's answer that is there at once, for factories that need not wait for anything.
inline QCoro::Task<std::shared_ptr<const ChatClient>> readyClient(std::shared_ptr<const ChatClient> client)
{
    co_return client;
}
