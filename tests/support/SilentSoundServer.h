#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QTemporaryDir>

#include <optional>

// A sound server as a badly overloaded machine has it: it takes connections and never answers. While the
// object lives, this process's sound clients (PULSE_SERVER) talk to it; the former address comes back when
// it goes.
class SilentSoundServer {
public:
    SilentSoundServer();
    ~SilentSoundServer();
    SilentSoundServer(const SilentSoundServer&) = delete;
    SilentSoundServer& operator=(const SilentSoundServer&) = delete;

    bool isListening() const { return m_server.isListening(); }
    // The machine is less busy again: this process's sound clients talk to the former server from now on,
    // while connections made meanwhile stay open and unanswered until the object goes.
    void recover();

private:
    QTemporaryDir m_folder;
    // Its connections wait among the pending ones, open and unanswered, until it goes.
    QLocalServer m_server;
    std::optional<QByteArray> m_formerAddress;
    bool m_recovered = false;
};
