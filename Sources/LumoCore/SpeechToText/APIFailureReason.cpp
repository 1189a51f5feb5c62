#include "SpeechToText/APIFailureReason.h"

#include "Backends/GroqWhisperError.h"
#include "Backends/OpenAITranscriptionError.h"
#include "Network/TransportError.h"
#include "Network/WebSocketError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
bool indicatesNoCredit(const QString& lowered)
{
    for (const char* phrase :
         {"insufficient_quota", "exceeded your current quota", "billing", "insufficient funds"}) {
        if (lowered.contains(QLatin1String(phrase))) {
            return true;
        }
    }
    return false;
}

// The provider's message at error.message of a JSON body, if it is a non-empty text.
std::optional<QString> extractMessage(const QString& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    const QJsonValue message =
        document.object().value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    if (!document.isObject() || !message.isString() || message.toString().isEmpty()) {
        return std::nullopt;
    }
    return message.toString();
}

std::optional<APIFailureReason> reasonForOpenAI(const OpenAITranscriptionError& error)
{
    using Kind = OpenAITranscriptionError::Kind;
    switch (error.kind()) {
    case Kind::httpError:
        return APIFailureReason::classify(*error.status(), error.body());
    case Kind::realtimeServerError:
        if (error.type().toLower().contains(QLatin1String("quota"))) {
            return APIFailureReason::insufficientQuota();
        }
        return APIFailureReason::other(std::nullopt,
                                       error.message().isEmpty() ? error.type() : error.message());
    case Kind::realtimeConnectionRejected:
        if (!error.status()) {
            return APIFailureReason::noAccess();
        }
        return APIFailureReason::classify(*error.status(), QString());
    case Kind::unsupportedAudio:
    case Kind::invalidResponse:
    case Kind::encodingFailed:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<APIFailureReason> reasonForTransport(const TransportError& error)
{
    using Kind = TransportError::Kind;
    switch (error.kind()) {
    case Kind::notConnectedToInternet:
    case Kind::timedOut:
    case Kind::cannotFindHost:
    case Kind::cannotConnectToHost:
    case Kind::networkConnectionLost:
        return APIFailureReason::network();
    case Kind::badServerResponse:
        // The provider answered, in a way no working server does: its fault, like a 5xx.
        return APIFailureReason::server();
    case Kind::secureConnectionFailed:
    case Kind::tooManyRedirects:
    case Kind::unsupportedURL:
    case Kind::invalidHeader:
    case Kind::other:
        return std::nullopt;
    }
    return std::nullopt;
}
// A realtime socket that could not connect, was lost or timed out failed for the same reasons as a request
// that got no response. A refused upgrade or a server's close is the provider's answer, not the network's.
std::optional<APIFailureReason> reasonForWebSocket(const WebSocketError& error)
{
    using Kind = WebSocketError::Kind;
    switch (error.kind()) {
    case Kind::connectionFailed:
    case Kind::timedOut:
        return APIFailureReason::network();
    case Kind::upgradeRefused:
    case Kind::closedDuringUpgrade:
    case Kind::closedByPeer:
    case Kind::secureConnectionFailed:
        return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

APIFailureReason APIFailureReason::other(std::optional<int> status, std::optional<QString> message)
{
    return {Kind::other, status, std::move(message)};
}

APIFailureReason APIFailureReason::classify(int status, const QString& body)
{
    const QString lowered = body.toLower();
    if (status >= 200 && status <= 299) {
        return other(status, std::nullopt);
    }
    switch (status) {
    case 401:
        return invalidKey();
    case 402:
        return insufficientQuota();
    case 403:
        return indicatesNoCredit(lowered) ? insufficientQuota() : noAccess();
    case 404:
        return lowered.contains(QLatin1String("model")) ? noAccess() : other(404, extractMessage(body));
    case 429:
        return indicatesNoCredit(lowered) ? insufficientQuota() : rateLimited();
    default:
        break;
    }
    if (status >= 500 && status <= 599) {
        return server();
    }
    if (lowered.contains(QLatin1String("invalid_api_key")) ||
        lowered.contains(QLatin1String("incorrect api key"))) {
        return invalidKey();
    }
    if (indicatesNoCredit(lowered)) {
        return insufficientQuota();
    }
    return other(status, extractMessage(body));
}

std::optional<APIFailureReason> APIFailureReason::reason(const std::exception_ptr& error)
{
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const OpenAITranscriptionError& openAI) {
        return reasonForOpenAI(openAI);
    } catch (const GroqWhisperError& groq) {
        if (groq.kind() == GroqWhisperError::Kind::httpError) {
            return classify(groq.status(), groq.body());
        }
        return std::nullopt;
    } catch (const TransportError& transport) {
        return reasonForTransport(transport);
    } catch (const WebSocketError& socket) {
        return reasonForWebSocket(socket);
    } catch (...) {
        return std::nullopt;
    }
}
