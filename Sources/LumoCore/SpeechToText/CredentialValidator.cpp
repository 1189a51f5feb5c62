#include "SpeechToText/CredentialValidator.h"

#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/Upload/TemporaryAudioFile.h"
#include "Foundation/UrlPath.h"
#include "Network/HttpClient.h"

#include <QTimer>

#include <cmath>

namespace {
using Provider = CredentialValidator::Provider;
using Endpoints = CredentialValidator::Endpoints;
using Probe = std::function<QCoro::Task<std::optional<APIFailureReason>>(CancellationToken)>;

QCoro::Task<std::optional<APIFailureReason>>
authProbe(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout, CancellationToken token)
{
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = timeout;
    try {
        const HttpResponse response = co_await HttpClient::shared().send(std::move(request), token);
        if (response.isSuccess()) {
            co_return std::nullopt;
        }
        co_return APIFailureReason::classify(response.status, response.utf8Body().value_or(QString()));
    } catch (...) {
        // A cancelled probe lands here too and reports network, like a deadline that ran out.
        co_return APIFailureReason::reason(std::current_exception()).value_or(APIFailureReason::network());
    }
}

TemporaryAudioFile writeSilentWAV(double seconds, qint64 sampleRate)
{
    const qint64 samples =
        std::max<qint64>(1, static_cast<qint64>(std::floor(static_cast<double>(sampleRate) * seconds)));
    return TemporaryAudioFile::write(QStringLiteral("lumo-credcheck-"), QByteArray(samples * 2, '\0'),
                                     sampleRate);
}

QCoro::Task<std::optional<APIFailureReason>> transcriptionProbe(QString key, QUrl root,
                                                                CancellationToken token)
{
    const OpenAIAudioTranscriptionBackend engine(key, root, QStringLiteral("gpt-4o-mini-transcribe"),
                                                 QStringLiteral("credential validation"));
    std::optional<TemporaryAudioFile> silence;
    try {
        silence.emplace(writeSilentWAV(1, 16000));
    } catch (...) {
        co_return APIFailureReason::other(std::nullopt, QStringLiteral("could not build probe audio"));
    }
    const QUrl url = silence->url();
    const std::optional<QString> noLanguage;
    const std::optional<QString> noPrompt;
    try {
        co_await engine.transcribe(url, noLanguage, noPrompt, token);
        co_return std::nullopt;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        co_return APIFailureReason::reason(error).value_or(
            APIFailureReason::other(std::nullopt, describeError(error)));
    }
}

Probe probeFor(Provider provider, const QString& key, const Endpoints& endpoints)
{
    const auto get = [timeout = endpoints.requestTimeout](QUrl url, HttpHeaders headers) -> Probe {
        return [url, headers, timeout](CancellationToken token) {
            return authProbe(url, headers, timeout, token);
        };
    };
    const QByteArray keyBytes = key.toUtf8();
    switch (provider) {
    case Provider::openAI:
        return [key, root = endpoints.openAIRoot](CancellationToken token) {
            return transcriptionProbe(key, root, token);
        };
    case Provider::groq:
        return get(appendingPath(endpoints.groqRoot, QStringLiteral("openai/v1/models")),
                   {{"Authorization", "Bearer " + keyBytes}});
    case Provider::elevenLabs:
        return get(appendingPath(endpoints.elevenLabsRoot, QStringLiteral("v1/user")),
                   {{"xi-api-key", keyBytes}});
    case Provider::anthropic:
        return get(appendingPath(endpoints.anthropicRoot, QStringLiteral("v1/models")),
                   {{"x-api-key", keyBytes}, {"anthropic-version", "2023-06-01"}});
    case Provider::gemini:
        // The key goes in Gemini's header rather than the "key" query item, so it never sits in a URL that
        // proxies, logs or error texts could record.
        return get(appendingPath(endpoints.geminiRoot, QStringLiteral("v1beta/models")),
                   {{"x-goog-api-key", keyBytes}});
    }
    return {};
}

// The probe's result when it ends within `limit`; otherwise its token is cancelled, it is awaited until it
// has cleaned up, and the result is network.
QCoro::Task<std::optional<APIFailureReason>> withDeadline(std::chrono::milliseconds limit, Probe probe,
                                                          CancellationToken outer)
{
    const CancellationToken probeToken = outer.child();
    bool expired = false;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&expired, probeToken] {
        expired = true;
        probeToken.cancel();
    });
    timer.start(limit);
    std::optional<APIFailureReason> result = co_await probe(probeToken);
    if (expired || outer.isCancelled()) {
        co_return APIFailureReason::network();
    }
    co_return result;
}
} // namespace

QList<Provider> CredentialValidator::allProviders()
{
    return {Provider::openAI, Provider::groq, Provider::elevenLabs, Provider::anthropic, Provider::gemini};
}

QString CredentialValidator::rawValue(Provider provider)
{
    switch (provider) {
    case Provider::openAI:
        return QStringLiteral("openAI");
    case Provider::groq:
        return QStringLiteral("groq");
    case Provider::elevenLabs:
        return QStringLiteral("elevenLabs");
    case Provider::anthropic:
        return QStringLiteral("anthropic");
    case Provider::gemini:
        return QStringLiteral("gemini");
    }
    return {};
}

std::optional<Provider> CredentialValidator::providerFromRaw(const QString& raw)
{
    for (const Provider provider : allProviders()) {
        if (rawValue(provider) == raw) {
            return provider;
        }
    }
    return std::nullopt;
}

CredentialValidator::Endpoints CredentialValidator::Endpoints::live()
{
    Endpoints endpoints;
    endpoints.openAIRoot = QUrl(QStringLiteral("https://api.openai.com"));
    endpoints.groqRoot = QUrl(QStringLiteral("https://api.groq.com"));
    endpoints.elevenLabsRoot = QUrl(QStringLiteral("https://api.elevenlabs.io"));
    endpoints.anthropicRoot = QUrl(QStringLiteral("https://api.anthropic.com"));
    endpoints.geminiRoot = QUrl(QStringLiteral("https://generativelanguage.googleapis.com"));
    return endpoints;
}

QCoro::Task<std::optional<APIFailureReason>>
CredentialValidator::validate(Provider provider, QString key, Endpoints endpoints, CancellationToken token)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        co_return APIFailureReason::invalidKey();
    }
    Probe probe = probeFor(provider, trimmed, endpoints);
    co_return co_await withDeadline(endpoints.deadline, std::move(probe), token);
}
