#pragma once

#include "Platform/Wayland/SwayIpcConnection.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

// The dictation key through sway's own key bindings, delivered over its IPC socket: a binding whose command
// is `nop lumo --dictation press` (release, toggle, cancel) does nothing in sway itself, and sway reports
// every binding it runs to the programs subscribed to its "binding" events. So a key stroke reaches the
// running Lumo as one message on a socket it keeps open, with no program started for it (a binding that
// runs `lumo --dictation ...` pays a process start and a bus connection on every stroke, before the
// recording may end).
//
// sway runs a `--release` binding only when no other key went down while the key was held. The key's
// release is heard anyway through a bar of the configuration that draws nothing (keyBarID): sway reports
// each time the key's modifier comes and goes, as if to show and hide that bar, and the modifier going away
// while a press is held ends it like the release binding would.
//
// The connection is made again after a failure (SwayIpcConnection); while it is down, or keeps failing,
// problem() says why, and a key held when it goes down is let go. At most maximumPendingActions key actions
// wait to be handed on, one per turn of the event loop; a flood beyond that is dropped. Main thread only.
class SwayBindingEvents final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumPendingActions = 16;
    // The id of the bar whose showing and hiding tells the key's modifier.
    static constexpr QLatin1StringView keyBarID{"lumo-dictation-key"};

    // `connection`: the session's connection to sway, which others may share.
    explicit SwayBindingEvents(std::shared_ptr<SwayIpcConnection> connection, QObject* parent = nullptr);
    // On a connection of its own to this sway IPC socket.
    explicit SwayBindingEvents(const QString& socketPath, QObject* parent = nullptr);

    // The command of a binding that hands `action` (press, release, toggle, cancel) to Lumo.
    static QString bindingCommand(const QString& action);
    // The action such a binding hands over; none for any other command.
    static std::optional<QString> actionOf(const QString& command);
    // Whether sway's configuration text binds a key that starts and ends a dictation: a press and a release
    // line, or a toggle.
    static bool bindsDictation(const QString& configuration);

    // Connects, subscribes and reads sway's configuration; `failed` says when that did not work, or when the
    // connection went down later, and `listening` when sway took the subscription (again), and when one held
    // after the connection kept failing.
    void listen();
    // Whether sway took the subscription: from then on every binding it runs is reported.
    bool isListening() const { return m_connection->isSubscribed(); }
    // Whether the configuration sway loaded last binds the dictation key (bindsDictation), as it answered
    // after each subscription and each reload; none until sway first answered. Lines in files the
    // configuration includes are not seen: those show at the first press.
    std::optional<bool> configurationBindsDictation() const { return m_configurationBinds; }
    // The reason the events stopped or never came; empty while listening or until the first failure.
    QString problem() const { return m_connection->problem(); }
    // The connection keeps breaking soon after sway takes it (SwayIpcConnection::keepsFailing).
    bool keepsFailing() const { return m_connection->keepsFailing(); }

Q_SIGNALS:
    void dictationPressed();
    void dictationReleased();
    void dictationToggled();
    void cancelPressed();
    void listening();
    void failed(const QString& reason);
    // sway answered with its configuration: configurationBindsDictation() holds its answer.
    void configurationRead();

private:
    enum class Action { press, release, toggle, cancel };

    void handleEvent(quint32 type, const QByteArray& payload);
    void handleAnswer(quint32 type, const QByteArray& payload);
    void handleBinding(const QByteArray& payload);
    void handleBarState(const QByteArray& payload);
    void handleFailure(const QString& reason);
    void enqueue(Action action);
    void deliverNext();

    std::shared_ptr<SwayIpcConnection> m_connection;
    std::optional<bool> m_configurationBinds;
    // A press came from sway, and neither its release nor the modifier's going away yet.
    bool m_held = false;
    QQueue<Action> m_pending;
    QTimer m_delivery;
    qsizetype m_dropped = 0;
};
