#include "Platform/SoundSettings.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace SoundSettings {

const QList<Program>& knownPrograms()
{
    // Each opens on its input page where it has one.
    static const QList<Program> programs = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}, {QStringLiteral("GNOME")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}, {QStringLiteral("KDE")}},
        {QStringLiteral("cinnamon-settings"), {QStringLiteral("sound")}, {QStringLiteral("X-Cinnamon")}},
        {QStringLiteral("budgie-control-center"), {QStringLiteral("sound")}, {QStringLiteral("Budgie")}},
        {QStringLiteral("mate-volume-control"), {QStringLiteral("--page=input")}, {QStringLiteral("MATE")}},
        {QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}, {}},
        {QStringLiteral("pavucontrol-qt"), {QStringLiteral("--tab=4")}, {}},
    };
    return programs;
}

std::optional<Program> installedProgram()
{
    const QStringList current =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto installed = [](const Program& program) {
        return !QStandardPaths::findExecutable(program.executable).isEmpty();
    };
    const QList<Program>& programs = knownPrograms();
    for (const Program& program : programs) {
        const bool ours = std::any_of(program.desktops.cbegin(), program.desktops.cend(),
                                      [&](const QString& desktop) { return current.contains(desktop); });
        if (ours && installed(program)) {
            return program;
        }
    }
    const auto first = std::find_if(programs.cbegin(), programs.cend(), installed);
    return first == programs.cend() ? std::nullopt : std::optional(*first);
}

bool open()
{
    const std::optional<Program> program = installedProgram();
    return program && QProcess::startDetached(program->executable, program->arguments);
}

} // namespace SoundSettings
