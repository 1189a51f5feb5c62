#include "ProviderMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray ProviderMessages::transcriptBody(const QString& text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact);
}

QByteArray ProviderMessages::chatBody(const QString& text)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), text}};
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}})
        .toJson(QJsonDocument::Compact);
}

QString ProviderMessages::systemPrompt(const RecordedRequest& request)
{
    const QJsonArray messages =
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("messages")).toArray();
    return messages.first().toObject().value(QStringLiteral("content")).toString();
}
