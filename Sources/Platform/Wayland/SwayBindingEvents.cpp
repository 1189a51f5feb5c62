#include "Platform/Wayland/SwayBindingEvents.h"

#include "Platform/Wayland/SwayIpcMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
constexpr QLatin1StringView commandPrefix("nop lumo --dictation ");
} // namespace

SwayBindingEvents::SwayBindingEvents(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        m_socket.write(
            SwayIpcMessage::request(SwayIpcMessage::subscribe, QByteArrayLiteral("[\"binding\"]")));
        m_socket.write(SwayIpcMessage::request(SwayIpcMessage::getConfig));
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &SwayBindingEvents::readMessages);
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] { fail(m_socket.errorString()); });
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
    m_problem.clear();
    m_subscribed = false;
    m_configurationBinds = false;
    m_received.clear();
    m_socket.abort();
    m_socket.connectToServer(m_socketPath);
}

void SwayBindingEvents::readMessages()
{
    m_received.append(m_socket.readAll());
    SwayIpcMessage::Message message;
    for (;;) {
        switch (SwayIpcMessage::take(m_received, message)) {
        case SwayIpcMessage::Taken::incomplete:
            return;
        case SwayIpcMessage::Taken::corrupt:
            fail(QStringLiteral("sway sent something that is not a message of its IPC"));
            return;
        case SwayIpcMessage::Taken::message:
            break;
        }
        if (message.type == SwayIpcMessage::bindingEvent) {
            handleBinding(message.payload);
        } else if (message.type == SwayIpcMessage::getConfig) {
            m_configurationBinds =
                bindsDictation(QJsonDocument::fromJson(message.payload).object().value(u"config").toString());
            Q_EMIT configurationRead();
        } else if (message.type == SwayIpcMessage::subscribe && !m_subscribed) {
            m_subscribed = QJsonDocument::fromJson(message.payload).object().value(u"success").toBool();
            if (!m_subscribed) {
                fail(QStringLiteral("sway refused to report its key bindings"));
                return;
            }
        }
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
        Q_EMIT dictationPressed();
    } else if (*action == u"release") {
        Q_EMIT dictationReleased();
    } else if (*action == u"toggle") {
        Q_EMIT dictationToggled();
    } else {
        Q_EMIT cancelPressed();
    }
}

void SwayBindingEvents::fail(const QString& reason)
{
    if (!m_problem.isEmpty()) {
        return;
    }
    m_problem = reason;
    m_socket.abort();
    Q_EMIT failed(reason);
}
