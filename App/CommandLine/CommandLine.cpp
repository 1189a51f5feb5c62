#include "CommandLine/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QList<CommandLine::DictationAction> dictationActions{
    CommandLine::DictationAction::press, CommandLine::DictationAction::release,
    CommandLine::DictationAction::toggle, CommandLine::DictationAction::cancel};

QString sectionNames()
{
    QStringList names;
    for (const LumoSettingsSection section : allSettingsSections()) {
        names.append(rawValue(section));
    }
    return names.join(QStringLiteral(", "));
}

CommandLine answer(QString output, QString error, int status)
{
    CommandLine line;
    line.request = CommandLine::Request::answer;
    line.output = std::move(output);
    line.error = std::move(error);
    line.exitStatus = status;
    return line;
}

CommandLine usageError(const QString& problem)
{
    return answer(QString(), QStringLiteral("lumo: %1\nTry 'lumo --help'.\n").arg(problem), 2);
}
// The parser with every option, for parsing and for the help text alike.
struct Parser {
    QCommandLineParser parser;
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("CommandLine", "Show this help and exit.")};
    const QCommandLineOption version{
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Show the version and exit.")};
    const QCommandLineOption settings{
        QStringLiteral("settings"),
        QCoreApplication::translate("CommandLine", "Open Settings, on PAGE when given (%1).")
            .arg(sectionNames())};
    const QCommandLineOption diagnostics{QStringLiteral("diagnostics"),
                                         QCoreApplication::translate("CommandLine", "Open Diagnostics.")};
    const QCommandLineOption quit{QStringLiteral("quit"),
                                  QCoreApplication::translate("CommandLine", "Quit the running Lumo.")};
    const QCommandLineOption dictation{
        QStringLiteral("dictation"),
        QCoreApplication::translate(
            "CommandLine", "Drive the running Lumo's dictation as its key does: press, release, toggle "
                           "(start or stop) or cancel. For the key bindings of a desktop."),
        QStringLiteral("action")};

    Parser()
    {
        parser.setApplicationDescription(QCoreApplication::translate(
            "CommandLine", "Push-to-talk dictation: hold the dictation key, speak and let go; the text is "
                           "pasted where you type."));
        parser.addOptions({help, version, settings, diagnostics, quit, dictation});
        parser.addPositionalArgument(QStringLiteral("PAGE"),
                                     QCoreApplication::translate("CommandLine", "The page of --settings."),
                                     QStringLiteral("[PAGE]"));
    }
};
} // namespace

QString CommandLine::helpText()
{
    // The usage line names the program as users type it, wherever it was started from.
    return Parser().parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                                              QStringLiteral("Usage: lumo"));
}

QString CommandLine::rawValue(DictationAction action)
{
    switch (action) {
    case DictationAction::press:
        return QStringLiteral("press");
    case DictationAction::release:
        return QStringLiteral("release");
    case DictationAction::toggle:
        return QStringLiteral("toggle");
    case DictationAction::cancel:
        return QStringLiteral("cancel");
    }
    Q_UNREACHABLE();
}

QStringList CommandLine::arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    return arguments;
}

CommandLine CommandLine::parse(const QStringList& arguments, const QString& version)
{
    Parser options;
    QCommandLineParser& parser = options.parser;
    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(options.help)) {
        CommandLine line;
        line.request = Request::help;
        return line;
    }
    if (parser.isSet(options.version)) {
        return answer(QStringLiteral("lumo %1\n").arg(version), QString(), 0);
    }

    const int requests = int(parser.isSet(options.settings)) + int(parser.isSet(options.diagnostics)) +
                         int(parser.isSet(options.quit)) + int(parser.isSet(options.dictation));
    if (requests > 1) {
        return usageError(QStringLiteral("--settings, --diagnostics, --quit and --dictation go alone"));
    }
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty() && (!parser.isSet(options.settings) || positional.size() > 1)) {
        return usageError(QStringLiteral("unexpected argument '%1'").arg(positional.constLast()));
    }

    CommandLine line;
    if (parser.isSet(options.settings)) {
        line.request = Request::showSettings;
        if (!positional.isEmpty()) {
            line.section = settingsSectionFromRaw(positional.constFirst());
            if (!line.section) {
                return usageError(QStringLiteral("unknown settings page '%1' (pages: %2)")
                                      .arg(positional.constFirst(), sectionNames()));
            }
        }
    } else if (parser.isSet(options.diagnostics)) {
        line.request = Request::showDiagnostics;
    } else if (parser.isSet(options.quit)) {
        line.request = Request::quit;
    } else if (parser.isSet(options.dictation)) {
        const QString action = parser.value(options.dictation);
        const auto known =
            std::find_if(dictationActions.cbegin(), dictationActions.cend(),
                         [&action](DictationAction candidate) { return rawValue(candidate) == action; });
        if (known == dictationActions.cend()) {
            return usageError(
                QStringLiteral("unknown dictation action '%1' (press, release, toggle or cancel)")
                    .arg(action));
        }
        line.request = Request::dictation;
        line.dictationAction = *known;
    }
    return line;
}
