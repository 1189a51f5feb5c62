#include "CommandLine/InstanceCommands.h"

#include "CommandLine/CommandLine.h"
#include "Core/Application.h"
#include "Core/DiagnosticsLog.h"
#include "Windows/WindowRouter.h"

#include "Platform/SingleInstance.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {
void showSettings(WindowRouter& router, const QString& section)
{
    if (const std::optional<LumoSettingsSection> known = settingsSectionFromRaw(section)) {
        router.showSettingsSection(*known);
    } else {
        router.showSettings();
    }
}

void dictate(Application& app, const QString& action)
{
    app.log().log(QStringLiteral("Dictation command: ") + action);
    if (action == CommandLine::rawValue(CommandLine::DictationAction::press)) {
        app.pressDictationKey();
    } else if (action == CommandLine::rawValue(CommandLine::DictationAction::release)) {
        app.releaseDictationKey();
    } else if (action == CommandLine::rawValue(CommandLine::DictationAction::toggle)) {
        app.toggleDictation();
    } else if (action == CommandLine::rawValue(CommandLine::DictationAction::cancel)) {
        app.cancelDictation();
    }
}

int forward(const CommandLine& command, SingleInstance& instance)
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
        std::fprintf(stderr, "lumo: Lumo is running but did not answer: %s\n",
                     qPrintable(instance.problem()));
        return 1;
    }
    return 1;
}
} // namespace

void InstanceCommands::forwardAndExit(const CommandLine& command, SingleInstance& instance)
{
    const int status = forward(command, instance);
    // The process has nothing left to tear down, and must not: Qt's D-Bus thread may still be dispatching a
    // signal from the bus while the exit handlers unregister the types it needs, which prints warnings after
    // the one line a key binding or a script reads (or worse). The streams are flushed and the process ends.
    std::fflush(nullptr);
    std::_Exit(status);
}

void InstanceCommands::serve(SingleInstance& instance, Application& app, WindowRouter& router)
{
    QObject::connect(&instance, &SingleInstance::activationRequested, &router, &WindowRouter::showMainWindow);
    QObject::connect(&instance, &SingleInstance::settingsRequested, &router,
                     [&router](const QString& section) { showSettings(router, section); });
    QObject::connect(&instance, &SingleInstance::diagnosticsRequested, &router,
                     &WindowRouter::showDiagnostics);
    QObject::connect(&instance, &SingleInstance::quitRequested, qApp, &QApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::dictationRequested, &router,
                     [&app](const QString& action) { dictate(app, action); });
}

void InstanceCommands::apply(const CommandLine& command, WindowRouter& router)
{
    switch (command.request) {
    case CommandLine::Request::showSettings:
        showSettings(router, command.section ? rawValue(*command.section) : QString());
        break;
    case CommandLine::Request::showDiagnostics:
        router.showDiagnostics();
        break;
    case CommandLine::Request::start:
    case CommandLine::Request::quit:
    case CommandLine::Request::dictation:
    case CommandLine::Request::help:
    case CommandLine::Request::answer:
        break;
    }
}
