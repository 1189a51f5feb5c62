#include "Settings/ApiRoots.h"

#include <QLoggingCategory>

#include <optional>

namespace {
#ifdef LUMO_TEST_HOOKS
Q_LOGGING_CATEGORY(lcApiRoots, "dk.tesk.lumo.api-roots")

// A test's loopback origin, when one is set and is nothing but an origin.
std::optional<QUrl> testOverride(const char* variable)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(value, QUrl::StrictMode);
    const bool isOrigin =
        url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        !url.host().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) &&
        !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
    if (!isOrigin) {
        qCWarning(lcApiRoots) << variable << "is not an origin such as http://127.0.0.1:8080; ignored";
        return std::nullopt;
    }
    return url.adjusted(QUrl::StripTrailingSlash);
}
#endif

QUrl root(const char* testVariable, const char* origin)
{
#ifdef LUMO_TEST_HOOKS
    if (const auto overridden = testOverride(testVariable)) {
        return *overridden;
    }
#else
    Q_UNUSED(testVariable);
#endif
    return QUrl(QString::fromLatin1(origin));
}
} // namespace

QUrl ApiRoots::groq()
{
    return root("LUMO_GROQ_API_ROOT", "https://api.groq.com");
}

QUrl ApiRoots::openAI()
{
    return root("LUMO_OPENAI_API_ROOT", "https://api.openai.com");
}

QUrl ApiRoots::elevenLabs()
{
    return root("LUMO_ELEVENLABS_API_ROOT", "https://api.elevenlabs.io");
}

QUrl ApiRoots::anthropic()
{
    return root("LUMO_ANTHROPIC_API_ROOT", "https://api.anthropic.com");
}

QUrl ApiRoots::gemini()
{
    return root("LUMO_GEMINI_API_ROOT", "https://generativelanguage.googleapis.com");
}

CredentialValidator::Endpoints ApiRoots::keyCheckEndpoints()
{
    CredentialValidator::Endpoints endpoints = CredentialValidator::Endpoints::live();
    endpoints.openAIRoot = openAI();
    endpoints.groqRoot = groq();
    endpoints.elevenLabsRoot = elevenLabs();
    endpoints.anthropicRoot = anthropic();
    endpoints.geminiRoot = gemini();
    return endpoints;
}

QUrl ApiRoots::socketOrigin(const QUrl& origin)
{
    QUrl socket = origin;
    socket.setScheme(origin.scheme() == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
    return socket;
}
