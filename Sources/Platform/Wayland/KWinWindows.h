#pragma once

#include "Platform/Wayland/CompositorWindows.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QString>
#include <QThread>

#include <memory>

class KWinScriptAnswers;

// The windows of KDE Plasma's KWin, asked through its D-Bus scripting (org.kde.KWin, /Scripting): no other
// interface of KWin tells which window has the focus. Each question is a small script of ours, written to
// Lumo's private temporary folder, loaded into KWin, run, and unloaded again; the script calls back with the
// windows (KWinScriptAnswers), and only KWin's own answer to that very question counts. The script speaks
// both KWin 5 (workspace.activeClient, clientList()) and KWin 6 (workspace.activeWindow, windowList()).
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

    std::optional<CompositorWindow> focused() override;
    QList<CompositorWindow> windows() override;

private:
    enum class Question { focused, windows };

    // The windows the script reports (normal windows and dialogs only: no panels, no desktop); none when
    // KWin is not there or did not answer in time.
    std::optional<QJsonArray> ask(Question question);
    bool runScript(int id);
    QString script(Question question, const QString& token) const;

    QString m_connectionName;
    QDBusConnection m_bus;
    QThread m_answersThread;
    std::unique_ptr<KWinScriptAnswers> m_answers;
};
