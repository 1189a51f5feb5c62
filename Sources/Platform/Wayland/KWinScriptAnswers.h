#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

// Where a script that Lumo runs inside KWin delivers its answer: a D-Bus object (interface
// dk.tesk.lumo.KWinScriptAnswers, method `answer(token, text)`) on a bus connection of our own. Any program
// on the session bus can call it, so an answer counts only when it comes from the connection that owns
// KWin's name and carries the token of the question asked, and only the first such answer; everything else
// is dropped unread. The script that stays in KWin to report each change of the active window answers
// under a token of its own, as often as the focus moves: its latest report is kept.
//
// The object lives on a thread of its own with its own event loop: the question is asked synchronously on
// the main thread, which waits here while the answer arrives.
class KWinScriptAnswers : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dk.tesk.lumo.KWinScriptAnswers")
public:
    using QObject::QObject;

    // From now on only the answer to `token` from `sender` (a unique bus name) counts; an earlier answer
    // that was not collected is forgotten.
    void expect(const QString& token, const QString& sender);
    // The expected answer, waiting up to `limitMs` for it; none when it did not come in time.
    std::optional<QString> wait(int limitMs);

    // From now on the reports under `token` from `sender` are the active window's; the last one is
    // forgotten. An empty sender stops the reports counting (KWin went away).
    void watch(const QString& token, const QString& sender);
    // The latest report; none before the first.
    std::optional<QString> latestReport() const;
    // Waits up to `limitMs` for the first report under the watch's token; whether it came.
    bool waitForReport(int limitMs);

public Q_SLOTS:
    Q_SCRIPTABLE void answer(const QString& token, const QString& text);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    QString m_token;
    QString m_sender;
    std::optional<QString> m_answer;
    QString m_watchToken;
    QString m_watchSender;
    std::optional<QString> m_report;
};
