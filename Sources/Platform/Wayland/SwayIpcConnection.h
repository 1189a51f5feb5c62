#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

// One connection to sway's IPC socket (i3's interface, which sway speaks), kept for as long as its owners
// live: subscribed to every event Lumo follows (bindings, the key bar's state, windows and workspaces), and
// asked questions on the same socket, so that answers and events arrive in the order sway sent them: the
// focus a binding's press finds is the focus sway had when it ran the binding. Nothing here waits on the
// socket: every byte comes through the event loop, each question has one deadline for its whole answer
// however slowly it trickles in, and a message longer than SwayIpcMessage::maximumPayload ends the connection
// instead of being held.
//
// A connection that fails (no socket, a refused subscription, bytes that are not sway's framing, an answer
// too late, sway closing it) says why, and is made and subscribed again after a pause that doubles from
// firstRetryMs up to lastRetryMs. The pause starts again from firstRetryMs only once a subscription has held
// for heldMs: one that sway takes and that breaks again at once (a message too long, an answer that stalls
// half-way, each time) is no recovery. When that happens again after a failure, keepsFailing() says so, the
// reason staying said, until a subscription holds. Main thread only.
class SwayIpcConnection final : public QObject {
    Q_OBJECT
public:
    static constexpr int answerLimitMs = 5000;
    static constexpr int firstRetryMs = 1000;
    static constexpr int lastRetryMs = 30000;
    // Longer than any answer may take, so that a subscription whose first answer fails never counts as held.
    static constexpr int heldMs = 2 * answerLimitMs;

    // `socketPath`: the session's sway IPC socket (SWAYSOCK).
    explicit SwayIpcConnection(QString socketPath, QObject* parent = nullptr);
    ~SwayIpcConnection() override;

    // Connects and subscribes, unless connected or connecting already; a pending retry is made now.
    void open();
    // Whether sway took the subscription on the connection open now.
    bool isSubscribed() const { return m_subscribed; }
    // Why the connection is down, or keeps failing; empty while it is up (once it has held, after it kept
    // failing), and before it first failed.
    QString problem() const { return m_problem; }
    // A subscription made again after a failure broke again before it held, and none has held since.
    bool keepsFailing() const { return m_keepsFailing; }
    // The pause before the connection is made again, while a retry waits; 0 otherwise.
    int retryPauseMs() const { return m_retryTimer.isActive() ? m_retryTimer.interval() : 0; }
    // Sends a question; its answer comes as `answered`, the questions answered in the order asked. False, and
    // nothing sent, while not subscribed.
    bool ask(quint32 type, const QByteArray& payload = {});
    // The subscription request sent after each connect.
    static QByteArray subscription();
    // Reads now what sway has already sent and the event loop has not delivered yet, waiting for nothing:
    // for a decision taken at an event that overtook them (a click handled before sway's focus events
    // that came first). Does nothing while a message is being handled.
    void readWaiting();

Q_SIGNALS:
    // sway took the subscription: the first time, and again after each failure.
    void subscribed();
    void event(quint32 type, const QByteArray& payload);
    void answered(quint32 type, const QByteArray& payload);
    // The connection went down (each time it does).
    void failed(const QString& reason);
    // A subscription held after the connection kept failing: problem() is empty again.
    void recovered();

private:
    void readMessages();
    void handle(quint32 type, const QByteArray& payload);
    void expectAnswer();
    void answerArrived();
    void fail(const QString& reason);
    void held();

    QString m_socketPath;
    QLocalSocket m_socket;
    QByteArray m_received;
    // When each question still unanswered must have its whole answer; the subscription is the first.
    QQueue<QDeadlineTimer> m_deadlines;
    QTimer m_answerTimer;
    QTimer m_retryTimer;
    // Runs from a subscription until it has held.
    QTimer m_heldTimer;
    int m_retryMs = firstRetryMs;
    bool m_subscribed = false;
    // The connection failed, and no subscription has held since.
    bool m_unsettled = false;
    bool m_keepsFailing = false;
    // Connected or connecting, and not yet failed.
    bool m_live = false;
    // Counts the connections made and ended: a receiver that ended the connection stops the reading of it.
    quint64 m_connection = 0;
    // Within readMessages: the socket is being read already.
    bool m_reading = false;
    QString m_problem;
};
