#include "TestSway.h"

#include "TestWait.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>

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

namespace {
// A tool as a client of the test's sway, its error output going to the test's own. wl-copy leaves a child
// behind that serves the clipboard on the tool's channels: on a pipe of ours, which closes with the tool, the
// child's first message (WAYLAND_DEBUG writes one for every event) would end it and empty the clipboard.
void prepare(QProcess& process)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// Waits for the tool's own end, keeping the event loop running: wl-copy's child keeps serving after it.
bool finished(QProcess& process)
{
    const bool ended =
        QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, TestWait::limitMs());
    if (!ended) {
        process.kill();
        process.waitForFinished(TestWait::limitMs());
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

std::optional<QByteArray> run(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    prepare(process);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!finished(process)) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<QByteArray> swaymsg(const QStringList& arguments)
{
    return run(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), ipcSocket()} + arguments);
}

bool bind(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!swaymsg({line})) {
            qWarning() << "sway refused" << line;
            return false;
        }
    }
    return true;
}

bool unbind(const QStringList& lines)
{
    bool all = true;
    for (const QString& line : lines) {
        // `bindsym [--option ...] keys command`: the same options and keys name the binding to take back.
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        qsizetype keys = 1;
        while (keys < words.size() && words.at(keys).startsWith(QLatin1String("--"))) {
            ++keys;
        }
        all = swaymsg({QStringLiteral("un") + words.mid(0, keys + 1).join(u' ')}).has_value() && all;
    }
    return all;
}

namespace {
// The configuration the services started sway with, beside its IPC socket.
QString configurationFile()
{
    return QFileInfo(ipcSocket()).dir().filePath(QStringLiteral("config"));
}

bool rewriteConfiguration(const std::function<QString(QString)>& change)
{
    QFile file(configurationFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString changed = change(QString::fromUtf8(file.readAll()));
    file.close();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(changed.toUtf8()) >= 0 &&
           file.flush() && swaymsg({QStringLiteral("reload")}).has_value();
}
} // namespace

bool configure(const QStringList& lines)
{
    return rewriteConfiguration([&](QString text) { return text + lines.join(u'\n') + u'\n'; });
}

bool unconfigure(const QStringList& lines)
{
    return rewriteConfiguration([&](QString text) { return text.remove(lines.join(u'\n') + u'\n'); });
}

QString xwaylandDisplay()
{
    // sway gives the programs it starts its Xwayland's display; one of them writes it down.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("display"));
    if (!swaymsg({QStringLiteral("exec printf %s \"$DISPLAY\" > '%1.new' && mv '%1.new' '%1'").arg(path)}) ||
        !QTest::qWaitFor([&path] { return QFile::exists(path); }, TestWait::limitMs())) {
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

namespace {
// The node of the tree that has the keyboard focus; empty when none has.
QJsonObject focusedIn(const QJsonObject& node)
{
    if (node.value(QStringLiteral("focused")).toBool()) {
        return node;
    }
    for (const QString& children : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
        for (const QJsonValue child : node.value(children).toArray()) {
            const QJsonObject found = focusedIn(child.toObject());
            if (!found.isEmpty()) {
                return found;
            }
        }
    }
    return {};
}

QJsonObject focusedNode()
{
    const std::optional<QByteArray> tree = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    return tree ? focusedIn(QJsonDocument::fromJson(*tree).object()) : QJsonObject();
}
} // namespace

QColor desktopColour()
{
    return QColor(63, 63, 63);
}

QString focusedAppID()
{
    const QJsonObject node = focusedNode();
    const QString appID = node.value(QStringLiteral("app_id")).toString();
    return appID.isEmpty()
               ? node.value(QStringLiteral("window_properties")).toObject().value(u"class").toString()
               : appID;
}

QRect focusedWindowRect()
{
    const QJsonObject rect = focusedNode().value(QStringLiteral("rect")).toObject();
    return QRect(rect.value(u"x").toInt(), rect.value(u"y").toInt(), rect.value(u"width").toInt(),
                 rect.value(u"height").toInt());
}

QSize layoutSize()
{
    const std::optional<QByteArray> outputs = swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")});
    QRect layout;
    for (const QJsonValue output : QJsonDocument::fromJson(outputs.value_or(QByteArray())).array()) {
        const QJsonObject rect = output.toObject().value(QStringLiteral("rect")).toObject();
        layout |= QRect(rect.value(u"x").toInt(), rect.value(u"y").toInt(), rect.value(u"width").toInt(),
                        rect.value(u"height").toInt());
    }
    return layout.size();
}

bool focus(const QString& appID)
{
    return swaymsg({QStringLiteral("[app_id=\"%1\"] focus").arg(appID)}) &&
           QTest::qWaitFor([&appID] { return focusedAppID() == appID; }, TestWait::limitMs());
}

QImage screenshot()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("screen.png"));
    return run(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("png"), path}) ? QImage(path)
                                                                                            : QImage();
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

void startCopy(QProcess& process, const QByteArray& data, const QString& mimeType)
{
    prepare(process);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("wl-copy"), {QStringLiteral("--type"), mimeType});
    process.write(data);
    process.closeWriteChannel();
}

ForegroundCopy::ForegroundCopy()
    : m_process(std::make_unique<QProcess>())
{
}

ForegroundCopy::~ForegroundCopy()
{
    if (m_process->state() != QProcess::NotRunning) {
        thaw();
        m_process->kill();
        m_process->waitForFinished(TestWait::limitMs());
    }
}

bool ForegroundCopy::start(const QByteArray& data, const QString& mimeType)
{
    prepare(*m_process);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(QStringLiteral("wl-copy"),
                     {QStringLiteral("--foreground"), QStringLiteral("--type"), mimeType});
    m_process->write(data);
    m_process->closeWriteChannel();
    return QTest::qWaitFor([&] { return pasteTypes().contains(mimeType) && paste(mimeType) == data; },
                           TestWait::limitMs());
}

bool ForegroundCopy::freeze()
{
    return signal(SIGSTOP);
}

bool ForegroundCopy::thaw()
{
    return signal(SIGCONT);
}

bool ForegroundCopy::signal(int number)
{
    // Never pid 0, which would signal this test's whole process group.
    const qint64 id = m_process->processId();
    return id > 0 && ::kill(pid_t(id), number) == 0;
}

bool copy(const QByteArray& data, const QString& mimeType)
{
    QProcess process;
    startCopy(process, data, mimeType);
    return finished(process);
}

} // namespace TestSway
