#include "CommandLine/KeyBindingCommand.h"

#include "Platform/InstanceAddress.h"
#include "Platform/SessionBus.h"

#include <dbus/dbus.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// The actions CommandLine accepts for --dictation.
constexpr std::array<const char*, 4> knownActions{"press", "release", "toggle", "cancel"};
constexpr char optionName[] = "--dictation";

bool isKnownAction(const char* action)
{
    for (const char* known : knownActions) {
        if (std::strcmp(action, known) == 0) {
            return true;
        }
    }
    return false;
}

// The address SessionBus found the bus at: libdbus is never left to look for one itself, because where it
// finds none it launches one through the X display.
std::string sessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return address;
    }
    const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    char* escaped = dbus_address_escape_value(socket.c_str());
    std::string unixAddress = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return unixAddress;
}

struct ConnectionClose {
    void operator()(DBusConnection* connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
struct ErrorFree {
    DBusError error;
    ErrorFree() { dbus_error_init(&error); }
    ~ErrorFree() { dbus_error_free(&error); }
    ErrorFree(const ErrorFree&) = delete;
    ErrorFree& operator=(const ErrorFree&) = delete;
};
} // namespace

std::optional<std::string> KeyBindingCommand::dictationAction(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], optionName) == 0 && isKnownAction(argv[2])) {
        return std::string(argv[2]);
    }
    const size_t nameLength = std::strlen(optionName);
    if (argc == 2 && std::strncmp(argv[1], optionName, nameLength) == 0 && argv[1][nameLength] == '=' &&
        isKnownAction(argv[1] + nameLength + 1)) {
        return std::string(argv[1] + nameLength + 1);
    }
    return std::nullopt;
}

KeyBindingCommand::Result KeyBindingCommand::send(const std::string& action, std::string& problem)
{
    if (!SessionBus::isAvailable()) {
        return Result::notDelivered;
    }
    ErrorFree connecting;
    const std::unique_ptr<DBusConnection, ConnectionClose> bus(
        dbus_connection_open_private(sessionBusAddress().c_str(), &connecting.error));
    if (!bus) {
        return Result::notDelivered;
    }
    // A lost connection must not end the process before it has said what happened.
    dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
    if (!dbus_bus_register(bus.get(), &connecting.error)) {
        return Result::notDelivered;
    }
    const std::unique_ptr<DBusMessage, MessageUnref> call(dbus_message_new_method_call(
        InstanceAddress::busName, InstanceAddress::objectPath, InstanceAddress::interfaceName, "Dictation"));
    const char* argument = action.c_str();
    if (!call || !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID)) {
        return Result::notDelivered;
    }
    // Nothing may start Lumo behind the caller's back: a command for the running instance finds it or not.
    dbus_message_set_auto_start(call.get(), FALSE);
    ErrorFree calling;
    const std::unique_ptr<DBusMessage, MessageUnref> reply(dbus_connection_send_with_reply_and_block(
        bus.get(), call.get(), InstanceAddress::callTimeoutMs, &calling.error));
    if (reply) {
        return Result::done;
    }
    if (dbus_error_has_name(&calling.error, DBUS_ERROR_SERVICE_UNKNOWN) ||
        dbus_error_has_name(&calling.error, DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        return Result::notDelivered;
    }
    problem = calling.error.message != nullptr ? calling.error.message : "";
    return Result::failed;
}
