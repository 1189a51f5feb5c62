#pragma once

#include "Settings/LumoSettingsSection.h"

#include <QString>
#include <QStringList>

#include <optional>

// What `lumo` was asked to do on its command line. Parsing needs no display and no session bus, so that
// --help and --version answer anywhere, and a desktop's key binding can drive the running instance.
struct CommandLine {
    enum class Request {
        start,           // start Lumo, or show the running instance's main window
        showSettings,    // open the settings window (on `section` when given)
        showDiagnostics, // open the Diagnostics window
        quit,            // end the running instance
        dictation,       // press, release, toggle or cancel the running instance's dictation
        help,            // print helpText() and exit
        answer,          // nothing to run: print `output` (or `error`) and exit with `exitStatus`
    };
    enum class DictationAction { press, release, toggle, cancel };

    Request request = Request::start;
    std::optional<LumoSettingsSection> section;
    DictationAction dictationAction = DictationAction::press;
    QString output;
    QString error;
    int exitStatus = 0;

    // `arguments` includes the program name, as argv does.
    static CommandLine parse(const QStringList& arguments, const QString& version);
    // The arguments of main() as parse() takes them.
    static QStringList arguments(int argc, char** argv);

    // The text of --help. Needs the application object (Qt names the options' help through it).
    static QString helpText();

    // Whether the request acts only on a running instance, so it never starts one (and needs no display).
    bool needsRunningInstance() const { return request == Request::quit || request == Request::dictation; }

    // The name the running instance knows the action by.
    static QString rawValue(DictationAction action);
};
