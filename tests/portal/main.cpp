// lumo-test-portal: a stand-in for the desktop portals that Debian 12 lacks at the versions the Wayland
// desktop needs, on the tests' private session bus under the portal's own name. It speaks their documented
// D-Bus interfaces: org.freedesktop.portal.GlobalShortcuts and org.freedesktop.portal.RemoteDesktop with
// the Request/Response and Session objects, and the desktop's settings (org.freedesktop.portal.Settings),
// and records every call it gets.
//
// Options: --decline Interface.Method answers that method's request as the user's refusal (response 1);
// --assign ID=TEXT makes TEXT the trigger the desktop reports for shortcut ID once it is bound;
// --setting "NAMESPACE KEY NUMBER" offers that setting (an unsigned number, like the colour scheme).
// It prints {"ready":true} once it owns the name, then one line per call it got:
//   {"call":"Interface.Method","path":...,"arguments":[...]}   (D-Bus values as JSON)
// Lines on its input act as the desktop:
//   activate ID TIMESTAMP / deactivate ID TIMESTAMP  the shortcut went down / up (Activated / Deactivated)
//   assign ID TEXT...                                 the user assigned another trigger (ShortcutsChanged)
//   close                                             the desktop ends every open session (Session.Closed)
//   setting NAMESPACE KEY NUMBER                      the user changed a setting (SettingChanged)
// It ends at the end of its input.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

using SettingName = std::pair<QString, QString>;

struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ShortcutEntry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ShortcutEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ShortcutEntry)

namespace {

QJsonValue toJson(const QVariant& value);

QJsonValue toJson(const QDBusArgument& argument)
{
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
        return toJson(argument.asVariant());
    case QDBusArgument::VariantType: {
        QDBusVariant inner;
        argument >> inner;
        return toJson(inner.variant());
    }
    case QDBusArgument::ArrayType: {
        QJsonArray array;
        argument.beginArray();
        while (!argument.atEnd()) {
            array.append(toJson(argument.asVariant()));
        }
        argument.endArray();
        return array;
    }
    case QDBusArgument::StructureType: {
        QJsonArray fields;
        argument.beginStructure();
        while (!argument.atEnd()) {
            fields.append(toJson(argument.asVariant()));
        }
        argument.endStructure();
        return fields;
    }
    case QDBusArgument::MapType: {
        QJsonObject map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QString key = toJson(argument.asVariant()).toVariant().toString();
            map.insert(key, toJson(argument.asVariant()));
            argument.endMapEntry();
        }
        argument.endMap();
        return map;
    }
    default:
        return QJsonValue();
    }
}

QJsonValue toJson(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        return toJson(value.value<QDBusArgument>());
    }
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return toJson(value.value<QDBusVariant>().variant());
    }
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QJsonObject map;
        const QVariantMap entries = value.toMap();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            map.insert(entry.key(), toJson(entry.value()));
        }
        return map;
    }
    return QJsonValue::fromVariant(value);
}

void print(const QJsonObject& line)
{
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    std::fflush(stdout);
}

QString senderPart(const QString& sender)
{
    return QString(sender).remove(0, 1).replace(u'.', u'_');
}

class StandInPortal : public QDBusVirtualObject {
public:
    StandInPortal(QStringList declined, QMap<QString, QString> assigned, QMap<SettingName, uint> settings)
        : m_declined(std::move(declined))
        , m_assigned(std::move(assigned))
        , m_settings(std::move(settings))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QJsonArray arguments;
        for (const QVariant& argument : message.arguments()) {
            arguments.append(toJson(argument));
        }
        print({{QStringLiteral("call"), message.interface() + u'.' + message.member()},
               {QStringLiteral("path"), message.path()},
               {QStringLiteral("arguments"), arguments}});

        if (message.interface() == propertiesInterface && message.member() == QLatin1String("Get")) {
            return answerProperty(message, connection);
        }
        if (message.interface() == settingsInterface && message.member() == QLatin1String("Read")) {
            return answerSetting(message, connection);
        }
        if (message.interface() == sessionInterface && message.member() == QLatin1String("Close")) {
            m_sessions.removeAll(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == remoteDesktopInterface &&
            message.member().startsWith(QLatin1String("NotifyKeyboard"))) {
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == shortcutsInterface || message.interface() == remoteDesktopInterface) {
            return answerRequest(message, connection);
        }
        return false;
    }

    void actAs(const QList<QByteArray>& words, QDBusConnection& connection)
    {
        const QByteArray command = words.value(0);
        if ((command == "activate" || command == "deactivate") && words.size() == 3) {
            for (const QString& session : std::as_const(m_sessions)) {
                QDBusMessage signal = QDBusMessage::createSignal(
                    portalPath, shortcutsInterface,
                    command == "activate" ? QStringLiteral("Activated") : QStringLiteral("Deactivated"));
                signal << QVariant::fromValue(QDBusObjectPath(session)) << QString::fromUtf8(words[1])
                       << qulonglong(words[2].toULongLong()) << QVariantMap();
                connection.send(signal);
            }
        } else if (command == "assign" && words.size() >= 3) {
            m_assigned.insert(QString::fromUtf8(words[1]), QString::fromUtf8(words.mid(2).join(' ')));
            for (const QString& session : std::as_const(m_sessions)) {
                QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface,
                                                                 QStringLiteral("ShortcutsChanged"));
                signal << QVariant::fromValue(QDBusObjectPath(session))
                       << QVariant::fromValue(boundShortcuts());
                connection.send(signal);
            }
        } else if (command == "setting" && words.size() == 4) {
            const SettingName name{QString::fromUtf8(words[1]), QString::fromUtf8(words[2])};
            m_settings.insert(name, words[3].toUInt());
            QDBusMessage signal =
                QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
            signal << name.first << name.second << QVariant::fromValue(QDBusVariant(m_settings.value(name)));
            connection.send(signal);
        } else if (command == "close") {
            for (const QString& session : std::exchange(m_sessions, {})) {
                connection.send(
                    QDBusMessage::createSignal(session, sessionInterface, QStringLiteral("Closed")));
            }
        }
    }

private:
    bool answerProperty(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QString interface = message.arguments().value(0).toString();
        const QString name = message.arguments().value(1).toString();
        QVariant value;
        if (name == QLatin1String("version")) {
            value = interface == shortcutsInterface       ? 1u
                    : interface == remoteDesktopInterface ? 2u
                                                          : QVariant();
        } else if (name == QLatin1String("AvailableDeviceTypes") && interface == remoteDesktopInterface) {
            value = 7u;
        }
        if (!value.isValid()) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                         QStringLiteral("No such property")));
            return true;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }

    // Read answers the value wrapped in one variant more than SettingChanged carries, as the portal does.
    bool answerSetting(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const SettingName name{message.arguments().value(0).toString(),
                               message.arguments().value(1).toString()};
        if (!m_settings.contains(name)) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        const QVariant inner = QVariant::fromValue(QDBusVariant(m_settings.value(name)));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }

    bool answerRequest(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
        const QString sender = senderPart(message.service());
        const QString request =
            QStringLiteral("%1/request/%2/%3")
                .arg(portalPath, sender, options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        const QString method = message.interface() + u'.' + message.member();
        uint code = 0;
        QVariantMap results;
        if (m_declined.contains(method)) {
            code = 1;
        } else if (message.member() == QLatin1String("CreateSession")) {
            const QString session =
                QStringLiteral("%1/session/%2/%3")
                    .arg(portalPath, sender,
                         options.value(QStringLiteral("session_handle_token")).toString());
            m_sessions.append(session);
            // The two portals' documents differ in the handle's type; a client must take both.
            results.insert(QStringLiteral("session_handle"),
                           message.interface() == shortcutsInterface
                               ? QVariant::fromValue(QDBusObjectPath(session))
                               : QVariant(session));
        } else if (message.member() == QLatin1String("BindShortcuts")) {
            for (const ShortcutEntry& entry :
                 qdbus_cast<QList<ShortcutEntry>>(message.arguments().value(1))) {
                m_bound.insert(entry.id, entry.properties.value(QStringLiteral("description")).toString());
            }
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(boundShortcuts()));
        } else if (message.member() == QLatin1String("ListShortcuts")) {
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(boundShortcuts()));
        } else if (message.member() == QLatin1String("Start")) {
            results.insert(QStringLiteral("devices"), 1u);
            results.insert(QStringLiteral("restore_token"), QStringLiteral("token-%1").arg(++m_tokens));
        }
        QDBusMessage response =
            QDBusMessage::createSignal(request, requestInterface, QStringLiteral("Response"));
        response << code << results;
        connection.send(response);
        return true;
    }

    QList<ShortcutEntry> boundShortcuts() const
    {
        QList<ShortcutEntry> shortcuts;
        for (auto bound = m_bound.begin(); bound != m_bound.end(); ++bound) {
            QVariantMap properties{{QStringLiteral("description"), bound.value()}};
            if (m_assigned.contains(bound.key())) {
                properties.insert(QStringLiteral("trigger_description"), m_assigned.value(bound.key()));
            }
            shortcuts.append({bound.key(), properties});
        }
        return shortcuts;
    }

    QStringList m_declined;
    QMap<QString, QString> m_assigned;
    QMap<QString, QString> m_bound;
    QMap<SettingName, uint> m_settings;
    QStringList m_sessions;
    int m_tokens = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("decline"), QStringLiteral("refuse this method"), QStringLiteral("method")},
         {QStringLiteral("assign"), QStringLiteral("assigned trigger"), QStringLiteral("id=text")},
         {QStringLiteral("setting"), QStringLiteral("offered setting"),
          QStringLiteral("namespace key number")}});
    parser.process(application);
    QMap<QString, QString> assigned;
    for (const QString& assignment : parser.values(QStringLiteral("assign"))) {
        assigned.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    }

    QMap<SettingName, uint> settings;
    for (const QString& setting : parser.values(QStringLiteral("setting"))) {
        const QStringList words = setting.split(u' ');
        settings.insert({words.value(0), words.value(1)}, words.value(2).toUInt());
    }
    StandInPortal portal(parser.values(QStringLiteral("decline")), assigned, settings);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal"), &portal,
                                   QDBusConnection::SubPath) ||
        !bus.registerService(portalService)) {
        return 1;
    }
    QFile input;
    input.open(STDIN_FILENO, QIODevice::ReadOnly);
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        const QByteArray line = input.readLine();
        if (line.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        portal.actAs(line.trimmed().split(' '), bus);
    });
    print({{QStringLiteral("ready"), true}});
    return QCoreApplication::exec();
}
