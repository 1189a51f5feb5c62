#include "Platform/Wayland/KWinWindows.h"

#include "Foundation/FileError.h"
#include "Platform/PrivateTempFolder.h"
#include "Platform/Wayland/KWinScriptAnswers.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {
const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");

// The script; LUMO holds the question and where to answer (%1, filled in as JSON). Windows that are neither
// normal windows nor dialogs (panels, the desktop, notifications) are not applications the user works in.
// KWin 5 names the active window activeClient and lists with clientList(); KWin 6 says activeWindow and
// windowList().
const char* const scriptText = R"(
(function (LUMO) {
    var active = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
    var all = workspace.windowList !== undefined ? workspace.windowList() : workspace.clientList();
    var asked = LUMO.question === "focused" ? (active ? [active] : []) : all;
    var windows = [];
    for (var i = 0; i < asked.length; ++i) {
        var window = asked[i];
        if (!window || !(window.normalWindow || window.dialog)) {
            continue;
        }
        var appID = String(window.resourceClass || "") || String(window.desktopFileName || "");
        windows.push({appID: appID, pid: window.pid});
    }
    callDBus(LUMO.service, LUMO.path, LUMO.interface, "answer", LUMO.token, JSON.stringify(windows));
})(%1);
)";

std::optional<CompositorWindow> windowOfEntry(const QJsonValue& value)
{
    const QJsonObject window = value.toObject();
    const QString appID = window.value(QStringLiteral("appID")).toString();
    if (appID.isEmpty()) {
        return std::nullopt;
    }
    return CompositorWindow{appID, window.value(QStringLiteral("pid")).toInteger()};
}
} // namespace

KWinWindows::KWinWindows()
    : m_connectionName(QStringLiteral("lumo-kwin-windows-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    , m_answers(std::make_unique<KWinScriptAnswers>())
{
    m_answers->moveToThread(&m_answersThread);
    m_answersThread.start();
    m_bus.registerObject(answersPath, m_answers.get(), QDBusConnection::ExportScriptableSlots);
}

KWinWindows::~KWinWindows()
{
    m_bus.unregisterObject(answersPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_answersThread.quit();
    m_answersThread.wait();
}

std::optional<CompositorWindow> KWinWindows::focused()
{
    const std::optional<QJsonArray> answer = ask(Question::focused);
    return answer && !answer->isEmpty() ? windowOfEntry(answer->first()) : std::nullopt;
}

QList<CompositorWindow> KWinWindows::windows()
{
    QList<CompositorWindow> windows;
    for (const QJsonValue& value : ask(Question::windows).value_or(QJsonArray())) {
        if (std::optional<CompositorWindow> window = windowOfEntry(value)) {
            windows.append(std::move(*window));
        }
    }
    return windows;
}

std::optional<QJsonArray> KWinWindows::ask(Question question)
{
    if (!m_bus.isConnected()) {
        return std::nullopt;
    }
    // The answer must come from whoever holds KWin's name now, not from a program that calls in first.
    const QDBusReply<QString> kwin = m_bus.interface()->serviceOwner(kwinService);
    if (!kwin.isValid()) {
        return std::nullopt;
    }
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    QString path;
    try {
        path = PrivateTempFolder::filePath(QStringLiteral("kwin-") + token + QStringLiteral(".js"));
    } catch (const FileError&) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(script(question, token).toUtf8()) < 0 || !file.flush()) {
        file.remove();
        return std::nullopt;
    }
    file.close();

    m_answers->expect(token, kwin.value());
    const QString plugin = QStringLiteral("lumo-windows-") + token;
    const QDBusReply<int> id =
        m_bus.call(QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface,
                                                  QStringLiteral("loadScript"))
                       << path << plugin,
                   QDBus::Block, answerLimitMs);
    std::optional<QString> answer;
    if (id.isValid() && id.value() >= 0 && runScript(id.value())) {
        answer = m_answers->wait(answerLimitMs);
    }
    // Unloaded whatever happened: a script that did not answer in time must not stay in KWin.
    m_bus.call(QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface,
                                              QStringLiteral("unloadScript"))
                   << plugin,
               QDBus::Block, answerLimitMs);
    QFile::remove(path);
    if (!answer) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer->toUtf8());
    return document.isArray() ? std::optional(document.array()) : std::nullopt;
}

bool KWinWindows::runScript(int id)
{
    // KWin 6 puts a loaded script under /Scripting/ScriptN, KWin 5 under /N.
    for (const QString& path :
         {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        const QDBusMessage reply = m_bus.call(
            QDBusMessage::createMethodCall(kwinService, path, scriptInterface, QStringLiteral("run")),
            QDBus::Block, answerLimitMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            return true;
        }
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownObject")) {
            return false;
        }
    }
    return false;
}

QString KWinWindows::script(Question question, const QString& token) const
{
    // The values go in as JSON, which is valid JavaScript: nothing in them can change what the script does.
    const QJsonObject lumo{
        {QStringLiteral("question"),
         question == Question::focused ? QStringLiteral("focused") : QStringLiteral("windows")},
        {QStringLiteral("service"), m_bus.baseService()},
        {QStringLiteral("path"), answersPath},
        {QStringLiteral("interface"), answersInterface},
        {QStringLiteral("token"), token},
    };
    return QString::fromUtf8(scriptText)
        .arg(QString::fromUtf8(QJsonDocument(lumo).toJson(QJsonDocument::Compact)));
}
