#include "LoopbackProviders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

QByteArray LoopbackProviders::transcriptionBody(const QString& text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact);
}

QByteArray LoopbackProviders::chatBody(const QString& text)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), text}};
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray LoopbackProviders::wavSamples(const QByteArray& bytes)
{
    const qsizetype data = bytes.indexOf("data", bytes.indexOf("RIFF"));
    if (data < 0) {
        return {};
    }
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + data + 4);
    return bytes.mid(data + 8, size);
}

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}
