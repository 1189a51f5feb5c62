#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <optional>

// The dictation key through sway's own key bindings, delivered over its IPC socket: a binding whose command
// is `nop lumo --dictation press` (release, toggle, cancel) does nothing in sway itself, and sway reports
// every binding it runs to the programs subscribed to its "binding" events. So a key stroke reaches the
// running Lumo as one message on a socket it keeps open, with no program started for it (a binding that
// runs `lumo --dictation ...` pays a process start and a bus connection on every stroke, before the
// recording may end). Main thread only.
class SwayBindingEvents final : public QObject {
    Q_OBJECT
public:
    // `socketPath`: the session's sway IPC socket.
    explicit SwayBindingEvents(QString socketPath, QObject* parent = nullptr);

    // The command of a binding that hands `action` (press, release, toggle, cancel) to Lumo.
    static QString bindingCommand(const QString& action);
    // The action such a binding hands over; none for any other command.
    static std::optional<QString> actionOf(const QString& command);
    // Whether sway's configuration text binds a key that starts and ends a dictation: a press and a release
    // line, or a toggle.
    static bool bindsDictation(const QString& configuration);

    // Connects, subscribes and reads sway's configuration; `failed` says when that did not work, or when sway
    // ended the connection.
    void listen();
    // Whether sway took the subscription: from then on every binding it runs is reported.
    bool isListening() const { return m_subscribed && m_problem.isEmpty(); }
    // Whether the configuration sway loaded last binds the dictation key (bindsDictation), as it answered
    // after listen(). Lines in files the configuration includes are not seen: those show at the first press.
    bool configurationBindsDictation() const { return m_configurationBinds; }
    // The reason the events stopped or never came; empty while listening or until the first failure.
    QString problem() const { return m_problem; }

Q_SIGNALS:
    void dictationPressed();
    void dictationReleased();
    void dictationToggled();
    void cancelPressed();
    void failed(const QString& reason);
    // sway answered with its configuration: configurationBindsDictation() holds its answer.
    void configurationRead();

private:
    void readMessages();
    void handleBinding(const QByteArray& payload);
    void fail(const QString& reason);

    QString m_socketPath;
    QLocalSocket m_socket;
    QByteArray m_received;
    bool m_subscribed = false;
    bool m_configurationBinds = false;
    QString m_problem;
};
