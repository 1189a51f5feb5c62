#include "CommandLine/InstanceForwarding.h"

#include "CommandLine/CommandLine.h"
#include "CommandLine/ForwardingTexts.h"

#include "Platform/SingleInstance.h"

#include <cstdio>
#include <cstdlib>

namespace {
int forwardToPrimary(const CommandLine& command, SingleInstance& instance)
{
    SingleInstance::CallResult result = SingleInstance::CallResult::failed;
    switch (command.request) {
    case CommandLine::Request::start:
        result = instance.callPrimary(QStringLiteral("Activate"));
        break;
    case CommandLine::Request::showSettings:
        result = instance.callPrimary(QStringLiteral("ShowSettings"),
                                      {command.section ? rawValue(*command.section) : QString()});
        break;
    case CommandLine::Request::showDiagnostics:
        result = instance.callPrimary(QStringLiteral("ShowDiagnostics"));
        break;
    case CommandLine::Request::quit:
        result = instance.callPrimary(QStringLiteral("Quit"));
        break;
    case CommandLine::Request::dictation:
        result = instance.callPrimary(QStringLiteral("Dictation"),
                                      {CommandLine::rawValue(command.dictationAction)});
        break;
    case CommandLine::Request::help:
    case CommandLine::Request::answer:
        return command.exitStatus;
    }
    switch (result) {
    case SingleInstance::CallResult::done:
        return 0;
    case SingleInstance::CallResult::notRunning:
        std::fprintf(stderr, "lumo: Lumo is not running\n");
        return 1;
    case SingleInstance::CallResult::noBus:
        std::fprintf(stderr, "lumo: there is no session bus to reach Lumo on (%s)\n",
                     qPrintable(instance.problem()));
        return 1;
    case SingleInstance::CallResult::failed:
        std::fprintf(stderr, ForwardingTexts::notAnswered, qPrintable(instance.problem()));
        return 1;
    }
    return 1;
}
} // namespace

void InstanceForwarding::forwardAndExit(const CommandLine& command, SingleInstance& instance)
{
    const int status = forwardToPrimary(command, instance);
    // The process has nothing left to tear down, and must not: Qt's D-Bus thread may still be dispatching a
    // signal from the bus while the exit handlers unregister the types it needs, which prints warnings after
    // the one line a key binding or a script reads (or worse). The streams are flushed and the process ends.
    std::fflush(nullptr);
    std::_Exit(status);
}
