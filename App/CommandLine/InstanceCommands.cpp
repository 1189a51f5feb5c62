#include "CommandLine/InstanceCommands.h"

#include "CommandLine/CommandLine.h"
#include "Core/Application.h"
#include "Core/DiagnosticsLog.h"
#include "Windows/WindowRouter.h"

#include "Platform/SingleInstance.h"

#include <QApplication>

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
    app.noteKeyBindingUsed();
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
} // namespace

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
