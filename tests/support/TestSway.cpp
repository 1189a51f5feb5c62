#include "TestSway.h"

#include "TestWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <functional>

namespace TestSway {

QString display()
{
    return qEnvironmentVariable("LUMO_TEST_WAYLAND_DISPLAY");
}

QString ipcSocket()
{
    return qEnvironmentVariable("LUMO_TEST_SWAYSOCK");
}

bool isRunning()
{
    return !display().isEmpty() && !ipcSocket().isEmpty() &&
           swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")});
}

std::optional<QByteArray> run(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    // wl-copy leaves a child behind that serves the clipboard with our standard error still open: the
    // process's own end is what counts.
    const bool ended =
        QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, TestWait::limitMs());
    if (!ended) {
        process.kill();
        process.waitForFinished(TestWait::limitMs());
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<QByteArray> swaymsg(const QStringList& arguments)
{
    return run(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), ipcSocket()} + arguments);
}

namespace {
QString focusedIn(const QJsonObject& node)
{
    if (node.value(QStringLiteral("focused")).toBool()) {
        return node.value(QStringLiteral("app_id")).toString();
    }
    for (const QString& children : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
        for (const QJsonValue child : node.value(children).toArray()) {
            const QString found = focusedIn(child.toObject());
            if (!found.isEmpty()) {
                return found;
            }
        }
    }
    return {};
}
} // namespace

QString focusedAppID()
{
    const std::optional<QByteArray> tree = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    return tree ? focusedIn(QJsonDocument::fromJson(*tree).object()) : QString();
}

bool focus(const QString& appID)
{
    return swaymsg({QStringLiteral("[app_id=\"%1\"] focus").arg(appID)}) &&
           QTest::qWaitFor([&appID] { return focusedAppID() == appID; }, TestWait::limitMs());
}

std::optional<QByteArray> paste(const QString& mimeType)
{
    return run(QStringLiteral("wl-paste"),
               {QStringLiteral("--no-newline"), QStringLiteral("--type"), mimeType});
}

QStringList pasteTypes()
{
    const std::optional<QByteArray> types = run(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")});
    return types ? QString::fromUtf8(*types).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

bool copy(const QByteArray& data, const QString& mimeType)
{
    return run(QStringLiteral("wl-copy"), {QStringLiteral("--type"), mimeType}, data).has_value();
}

} // namespace TestSway
