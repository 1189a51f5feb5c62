#pragma once

#include "Platform/Wayland/CompositorWindows.h"

#include <QDBusConnection>
#include <QDBusReply>
#include <QJsonArray>
#include <QString>
#include <QThread>

#include <memory>
#include <mutex>

class KWinScriptAnswers;
class QDBusServiceWatcher;

// The windows of KDE Plasma's KWin, asked through its D-Bus scripting (org.kde.KWin, /Scripting): no other
// interface of KWin tells which window has the focus. Each question is a small script of ours, written to
// Lumo's private temporary folder, loaded into KWin, run, and unloaded again; the script calls back with the
// windows (KWinScriptAnswers), and only KWin's own answer to that very question counts. The script speaks
// both KWin 5 (workspace.activeClient, clientList()) and KWin 6 (workspace.activeWindow, windowList()).
//
// The focused window is asked at every press of the dictation key, where a question to a slow or hung KWin
// would hold back the recording and lose the first words. So it is never asked there: one script stays in
// KWin for as long as this object lives and reports each change of the active window, and focused() answers
// with the latest report. The script is put in place off the main thread, again whenever KWin's name gets
// a new owner; until its first report, and while KWin is away, the focused window is unknown.
class KWinWindows final : public CompositorWindows {
public:
    static constexpr int answerLimitMs = 5000;
    // The object and interface the scripts call back on.
    static inline const QString answersPath = QStringLiteral("/dk/tesk/lumo/KWinScriptAnswers");
    static inline const QString answersInterface = QStringLiteral("dk.tesk.lumo.KWinScriptAnswers");

    KWinWindows();
    ~KWinWindows() override;
    KWinWindows(const KWinWindows&) = delete;
    KWinWindows& operator=(const KWinWindows&) = delete;

    // The active window as KWin last reported it; asks nothing.
    std::optional<CompositorWindow> focused() override;
    QList<CompositorWindow> windows() override;

private:
    enum class Question { windows, watchFocus };

    // The windows the script reports (normal windows and dialogs only: no panels, no desktop); none when
    // KWin is not there or did not answer in time.
    std::optional<QJsonArray> ask(Question question);
    bool runScript(int id);
    QString script(Question question, const QString& token) const;
    // Writes the script's file; empty when it could not be written.
    QString writeScript(Question question, const QString& token) const;
    // The unique name that owns KWin's name now.
    QDBusReply<QString> kwinOwner() const;
    void unloadScript(const QString& plugin);
    // Puts the reporting script into the KWin that owns its name now (on the watch thread).
    void watchFocus();
    void handleKWinOwnerChanged();

    QString m_connectionName;
    QDBusConnection m_bus;
    QThread m_answersThread;
    std::unique_ptr<KWinScriptAnswers> m_answers;
    // The reporting script is loaded here, where a KWin that does not answer holds up nobody.
    QThread m_watchThread;
    QObject m_watchContext;
    // The reporting script's name in KWin; written on the watch thread, read at the end.
    std::mutex m_pluginMutex;
    QString m_watchPlugin;
    std::unique_ptr<QDBusServiceWatcher> m_kwinWatcher;
};
