#include "Platform/Wayland/KWinWindows.h"

#include "Foundation/FileError.h"
#include "Platform/PrivateTempFolder.h"
#include "Platform/Wayland/KWinScriptAnswers.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {
const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");
// The script's names of the questions, in the order of KWinWindows::Question.
const QStringList questionNames{QStringLiteral("windows"), QStringLiteral("watch")};

// The script; LUMO holds the question and where to answer (%1, filled in as JSON). Windows that are neither
// normal windows nor dialogs (panels, the desktop, notifications) are not applications the user works in.
// KWin 5 names the active window activeClient, lists with clientList() and tells of a new active window
// with clientActivated; KWin 6 says activeWindow, windowList() and windowActivated. The question "watch" is
// answered with the active window at once and again at each change of it, for as long as the script is
// loaded.
const char* const scriptText = R"(
(function (LUMO) {
    function answer(asked) {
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
    }
    if (LUMO.question === "windows") {
        answer(workspace.windowList !== undefined ? workspace.windowList() : workspace.clientList());
        return;
    }
    var activated =
        workspace.windowActivated !== undefined ? workspace.windowActivated : workspace.clientActivated;
    activated.connect(function (window) { answer([window]); });
    answer([workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient]);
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
    m_watchContext.moveToThread(&m_watchThread);
    m_watchThread.start();
    // A KWin that starts anew (a crash, `kwin --replace`) has lost the script: it goes into the new one.
    m_kwinWatcher =
        std::make_unique<QDBusServiceWatcher>(kwinService, m_bus, QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(m_kwinWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, m_kwinWatcher.get(),
                     [this] { handleKWinOwnerChanged(); });
    handleKWinOwnerChanged();
}

KWinWindows::~KWinWindows()
{
    m_kwinWatcher.reset();
    m_watchThread.quit();
    m_watchThread.wait();
    const QString plugin = [this] {
        const std::lock_guard lock(m_pluginMutex);
        return m_watchPlugin;
    }();
    if (!plugin.isEmpty()) {
        unloadScript(plugin);
    }
    m_bus.unregisterObject(answersPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_answersThread.quit();
    m_answersThread.wait();
}

void KWinWindows::handleKWinOwnerChanged()
{
    // Reports of a KWin that is gone no longer say where the focus is.
    m_answers->watch({}, {});
    QMetaObject::invokeMethod(
        &m_watchContext, [this] { watchFocus(); }, Qt::QueuedConnection);
}

void KWinWindows::watchFocus()
{
    if (!m_bus.isConnected()) {
        return;
    }
    const QDBusReply<QString> kwin = kwinOwner();
    if (!kwin.isValid()) {
        return;
    }
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const QString path = writeScript(Question::watchFocus, token);
    if (path.isEmpty()) {
        return;
    }
    m_answers->watch(token, kwin.value());
    const QString plugin = QStringLiteral("lumo-focus-") + token;
    const QDBusReply<int> id =
        m_bus.call(QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface,
                                                  QStringLiteral("loadScript"))
                       << path << plugin,
                   QDBus::Block, answerLimitMs);
    if (id.isValid() && id.value() >= 0) {
        {
            const std::lock_guard lock(m_pluginMutex);
            m_watchPlugin = plugin;
        }
        // KWin reads the file once the script runs; its first report says it has.
        if (runScript(id.value())) {
            m_answers->waitForReport(answerLimitMs);
        }
    }
    QFile::remove(path);
}

std::optional<CompositorWindow> KWinWindows::focused()
{
    const std::optional<QString> report = m_answers->latestReport();
    if (!report) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(report->toUtf8());
    return document.isArray() && !document.array().isEmpty() ? windowOfEntry(document.array().first())
                                                             : std::nullopt;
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
    const QDBusReply<QString> kwin = kwinOwner();
    if (!kwin.isValid()) {
        return std::nullopt;
    }
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const QString path = writeScript(question, token);
    if (path.isEmpty()) {
        return std::nullopt;
    }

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
    unloadScript(plugin);
    QFile::remove(path);
    if (!answer) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer->toUtf8());
    return document.isArray() ? std::optional(document.array()) : std::nullopt;
}

QString KWinWindows::writeScript(Question question, const QString& token) const
{
    QString path;
    try {
        path = PrivateTempFolder::filePath(QStringLiteral("kwin-") + token + QStringLiteral(".js"));
    } catch (const FileError&) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(script(question, token).toUtf8()) < 0 || !file.flush()) {
        file.remove();
        return {};
    }
    return path;
}

QDBusReply<QString> KWinWindows::kwinOwner() const
{
    // Asked with a message of its own rather than through the connection's shared interface object, which
    // is not to be used from two threads at once.
    return m_bus.call(QDBusMessage::createMethodCall(
                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"))
                          << kwinService,
                      QDBus::Block, answerLimitMs);
}

void KWinWindows::unloadScript(const QString& plugin)
{
    m_bus.call(QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface,
                                              QStringLiteral("unloadScript"))
                   << plugin,
               QDBus::Block, answerLimitMs);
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
        {QStringLiteral("question"), questionNames.at(int(question))},
        {QStringLiteral("service"), m_bus.baseService()},
        {QStringLiteral("path"), answersPath},
        {QStringLiteral("interface"), answersInterface},
        {QStringLiteral("token"), token},
    };
    return QString::fromUtf8(scriptText)
        .arg(QString::fromUtf8(QJsonDocument(lumo).toJson(QJsonDocument::Compact)));
}
