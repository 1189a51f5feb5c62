#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop's own sound settings, where the user picks the microphone the sound server records from. Only
// programs of a fixed list are ever started, each with fixed arguments: nothing from outside goes into the
// command.
namespace SoundSettings {

struct Program {
    QString executable;
    QStringList arguments;
    // The $XDG_CURRENT_DESKTOP names whose own settings this is; empty for a program any desktop may use.
    QStringList desktops;

    friend bool operator==(const Program&, const Program&) = default;
};

// Every program Lumo knows, in the order it prefers them after the running desktop's own.
const QList<Program>& knownPrograms();

// The installed program to open (found in PATH): the running desktop's own first, else the first of the
// list; none when none is installed.
std::optional<Program> installedProgram();

// Starts the installed program on its own; false when none is installed or it did not start.
bool open();

} // namespace SoundSettings
