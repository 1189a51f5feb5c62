#include "Platform/Wayland/SwayBindingEvents.h"

#include "Platform/Wayland/SwayIpcMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {
Q_LOGGING_CATEGORY(swayLog, "dk.tesk.lumo.sway")

constexpr QLatin1StringView commandPrefix("nop lumo --dictation ");
} // namespace

SwayBindingEvents::SwayBindingEvents(std::shared_ptr<SwayIpcConnection> connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
    m_delivery.setSingleShot(true);
    m_delivery.setInterval(0);
    connect(&m_delivery, &QTimer::timeout, this, &SwayBindingEvents::deliverNext);
    SwayIpcConnection* sway = m_connection.get();
    connect(sway, &SwayIpcConnection::event, this, &SwayBindingEvents::handleEvent);
    connect(sway, &SwayIpcConnection::answered, this, &SwayBindingEvents::handleAnswer);
    connect(sway, &SwayIpcConnection::subscribed, this, [this] {
        m_connection->ask(SwayIpcMessage::getConfig);
        Q_EMIT listening();
    });
    connect(sway, &SwayIpcConnection::failed, this, &SwayBindingEvents::handleFailure);
    connect(sway, &SwayIpcConnection::recovered, this, &SwayBindingEvents::listening);
}

SwayBindingEvents::SwayBindingEvents(const QString& socketPath, QObject* parent)
    : SwayBindingEvents(std::make_shared<SwayIpcConnection>(socketPath), parent)
{
}

QString SwayBindingEvents::bindingCommand(const QString& action)
{
    return QString(commandPrefix) + action;
}

std::optional<QString> SwayBindingEvents::actionOf(const QString& command)
{
    // sway joins a command's words with single spaces whatever stood between them in the configuration.
    if (!command.startsWith(commandPrefix)) {
        return std::nullopt;
    }
    const QString action = command.mid(commandPrefix.size());
    for (const char* known : {"press", "release", "toggle", "cancel"}) {
        if (action == QLatin1String(known)) {
            return action;
        }
    }
    return std::nullopt;
}

bool SwayBindingEvents::bindsDictation(const QString& configuration)
{
    // A binding line as sway reads it: options, keys, then the command, its words apart by any blanks.
    static const QRegularExpression binding(
        QStringLiteral(R"(^\s*bind(?:sym|code)\s+(?:--\S+\s+)*\S+\s+nop\s+lumo\s+--dictation\s+(\w+)\s*$)"),
        QRegularExpression::MultilineOption);
    QStringList actions;
    for (const QRegularExpressionMatch& match : binding.globalMatch(configuration)) {
        actions.append(match.captured(1));
    }
    return (actions.contains(u"press") && actions.contains(u"release")) || actions.contains(u"toggle");
}

void SwayBindingEvents::listen()
{
    m_connection->open();
}

void SwayBindingEvents::handleEvent(quint32 type, const QByteArray& payload)
{
    if (type == SwayIpcMessage::bindingEvent) {
        handleBinding(payload);
    } else if (type == SwayIpcMessage::barStateUpdateEvent) {
        handleBarState(payload);
    } else if (type == SwayIpcMessage::workspaceEvent &&
               QJsonDocument::fromJson(payload).object().value(u"change").toString() == u"reload") {
        // The user added the lines and reloaded, as the texts say: the key counts from then on.
        m_connection->ask(SwayIpcMessage::getConfig);
    }
}

void SwayBindingEvents::handleAnswer(quint32 type, const QByteArray& payload)
{
    if (type == SwayIpcMessage::getConfig) {
        m_configurationBinds =
            bindsDictation(QJsonDocument::fromJson(payload).object().value(u"config").toString());
        Q_EMIT configurationRead();
    }
}

void SwayBindingEvents::handleBinding(const QByteArray& payload)
{
    const QJsonObject event = QJsonDocument::fromJson(payload).object();
    const std::optional<QString> action =
        actionOf(event.value(u"binding").toObject().value(u"command").toString());
    if (event.value(u"change").toString() != u"run" || !action) {
        return;
    }
    if (*action == u"press") {
        m_held = true;
        enqueue(Action::press);
    } else if (*action == u"release") {
        m_held = false;
        enqueue(Action::release);
    } else if (*action == u"toggle") {
        enqueue(Action::toggle);
    } else {
        enqueue(Action::cancel);
    }
}

void SwayBindingEvents::handleBarState(const QByteArray& payload)
{
    const QJsonObject event = QJsonDocument::fromJson(payload).object();
    if (m_held && event.value(u"id").toString() == keyBarID &&
        !event.value(u"visible_by_modifier").toBool(true)) {
        m_held = false;
        enqueue(Action::release);
    }
}

void SwayBindingEvents::handleFailure(const QString& reason)
{
    // The key's release cannot be heard any more: a recording is not left running on a key nobody holds.
    if (m_held) {
        m_held = false;
        enqueue(Action::release);
    }
    Q_EMIT failed(reason);
}

void SwayBindingEvents::enqueue(Action action)
{
    if (m_pending.size() >= maximumPendingActions) {
        if (m_dropped++ == 0) {
            qCWarning(swayLog)
                << "sway reports key bindings faster than they are taken; dropping the surplus";
        }
        return;
    }
    m_pending.enqueue(action);
    m_delivery.start();
}

void SwayBindingEvents::deliverNext()
{
    if (m_pending.isEmpty()) {
        return;
    }
    if (m_pending.size() == 1 && m_dropped > 0) {
        qCWarning(swayLog) << m_dropped << "key binding event(s) from sway dropped";
        m_dropped = 0;
    }
    const Action action = m_pending.dequeue();
    if (!m_pending.isEmpty()) {
        m_delivery.start();
    }
    switch (action) {
    case Action::press:
        Q_EMIT dictationPressed();
        return;
    case Action::release:
        Q_EMIT dictationReleased();
        return;
    case Action::toggle:
        Q_EMIT dictationToggled();
        return;
    case Action::cancel:
        Q_EMIT cancelPressed();
        return;
    }
}
