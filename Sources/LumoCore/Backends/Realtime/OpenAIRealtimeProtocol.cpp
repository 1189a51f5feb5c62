#include "Backends/Realtime/OpenAIRealtimeProtocol.h"

#include "Backends/Realtime/RealtimeURL.h"
#include "Foundation/Json.h"

namespace OpenAIRealtimeProtocol {

QUrl requestURL(const QUrl& baseURL)
{
    return realtimeSocketURL(baseURL, QStringLiteral("v1/realtime"),
                             {{QStringLiteral("intent"), QStringLiteral("transcription")}});
}

QByteArray sessionUpdateData(const QString& modelID, const std::optional<QString>& language,
                             MicrophoneProfile microphoneProfile, TranscriptionLatency latency)
{
    QJsonObject transcription{{QStringLiteral("model"), modelID}};
    if (language) {
        transcription.insert(QStringLiteral("language"), *language);
    }
    if (const auto delay = openAIDelay(latency)) {
        transcription.insert(QStringLiteral("delay"), *delay);
    }
    const QJsonObject input{
        {QStringLiteral("format"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("audio/pcm")}, {QStringLiteral("rate"), 24000}}},
        {QStringLiteral("transcription"), transcription},
        {QStringLiteral("noise_reduction"),
         QJsonObject{{QStringLiteral("type"), openAINoiseReductionType(microphoneProfile)}}},
        {QStringLiteral("turn_detection"), QJsonValue::Null},
    };
    const QJsonObject session{
        {QStringLiteral("type"), QStringLiteral("transcription")},
        {QStringLiteral("audio"), QJsonObject{{QStringLiteral("input"), input}}},
    };
    return Json::serialize(QJsonObject{{QStringLiteral("type"), QStringLiteral("session.update")},
                                       {QStringLiteral("session"), session}});
}

QByteArray audioAppendData(const QByteArray& pcm24k)
{
    return Json::serialize(QJsonObject{
        {QStringLiteral("type"), QStringLiteral("input_audio_buffer.append")},
        {QStringLiteral("audio"), QString::fromLatin1(pcm24k.toBase64())},
    });
}

QByteArray commitData()
{
    return Json::serialize(
        QJsonObject{{QStringLiteral("type"), QStringLiteral("input_audio_buffer.commit")}});
}

IncomingEvent IncomingEvent::decode(const QByteArray& frame)
{
    const QJsonObject object = Json::parseObject(frame);
    IncomingEvent event;
    event.type = Json::string(object, QStringLiteral("type"));
    event.delta = Json::optionalString(object, QStringLiteral("delta"));
    event.transcript = Json::optionalString(object, QStringLiteral("transcript"));
    if (const auto error = Json::optionalObject(object, QStringLiteral("error"))) {
        event.hasError = true;
        event.errorType = Json::optionalString(*error, QStringLiteral("type"));
        event.errorMessage = Json::optionalString(*error, QStringLiteral("message"));
    }
    return event;
}

} // namespace OpenAIRealtimeProtocol
