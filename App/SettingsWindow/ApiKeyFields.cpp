#include "SettingsWindow/ApiKeyFields.h"

#include "Core/Application.h"
#include "LinuxWording.h"

#include "EnvLoader.h"
#include "Foundation/Detached.h"

ApiKeyFields::ApiKeyFields(Application* app, CredentialValidator::Endpoints keyCheckEndpoints,
                           QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_keyCheckEndpoints(std::move(keyCheckEndpoints))
{
}

ApiKeyFields::~ApiKeyFields()
{
    m_checks.cancel();
}

QString ApiKeyFields::keyText(LumoCredentialProvider provider) const
{
    return m_fields.value(provider).keyText;
}

void ApiKeyFields::setKeyText(LumoCredentialProvider provider, const QString& text)
{
    Field& field = m_fields[provider];
    if (field.keyText == text) {
        return;
    }
    field.keyText = text;
    Q_EMIT keyTextChanged(provider);
}

std::optional<QString> ApiKeyFields::status(LumoCredentialProvider provider) const
{
    return m_fields.value(provider).status;
}

void ApiKeyFields::setStatus(LumoCredentialProvider provider, const QString& status)
{
    Field& field = m_fields[provider];
    if (field.status == status) {
        return;
    }
    field.status = status;
    Q_EMIT statusChanged(provider);
}

void ApiKeyFields::loadCredentials()
{
    for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
        const std::optional<QString> stored =
            m_app ? m_app->savedCredential(provider) : std::optional<QString>(QString());
        if (!stored) {
            setStatus(provider, LinuxWording::keyringReadFailed());
            continue;
        }
        setKeyText(provider, *stored);
        //: API key status
        setStatus(provider,
                  keyText(provider).isEmpty() ? tr("No saved key") : LinuxWording::savedInKeyring());
    }
}

bool ApiKeyFields::hasKey(LumoCredentialProvider provider) const
{
    if (!keyText(provider).isEmpty()) {
        return true;
    }
    try {
        return !EnvLoader::resolveForApp(LumoCredentialProviders::facts(provider).environmentVariable)
                    .isEmpty();
    } catch (const LumoError&) {
        return false;
    }
}

void ApiKeyFields::saveKey(LumoCredentialProvider provider)
{
    const QString trimmed = keyText(provider).trimmed();
    if (m_app && !m_app->saveCredential(trimmed, provider)) {
        //: API key status
        setStatus(provider, tr("Save failed"));
        return;
    }
    setKeyText(provider, trimmed);
    if (trimmed.isEmpty()) {
        //: API key status
        setStatus(provider, tr("Removed"));
    } else {
        //: API key status while the saved key is checked with its provider
        setStatus(provider, tr("Saved — checking key …"));
        validateKey(trimmed, provider);
    }
}

void ApiKeyFields::deleteKey(LumoCredentialProvider provider)
{
    if (m_app && !m_app->saveCredential(QString(), provider)) {
        //: API key status
        setStatus(provider, tr("Remove failed"));
        return;
    }
    setKeyText(provider, QString());
    //: API key status
    setStatus(provider, tr("Removed"));
}

void ApiKeyFields::validateKey(const QString& key, LumoCredentialProvider provider)
{
    startDetached(check(QPointer(this), provider, key, m_keyCheckEndpoints, m_checks),
                  QStringLiteral("API key check"));
}

QCoro::Task<void> ApiKeyFields::check(QPointer<ApiKeyFields> self, LumoCredentialProvider provider,
                                      QString key, CredentialValidator::Endpoints endpoints,
                                      CancellationToken token)
{
    const std::optional<APIFailureReason> result =
        co_await checkWithProvider(provider, key, std::move(endpoints), std::move(token));
    if (!self) {
        co_return;
    }
    if (self->keyText(provider).trimmed() == key) {
        self->m_fields[provider].verdict = std::pair{key, verdictOf(result)};
        self->setStatus(provider, validationStatusText(result));
    }
    Q_EMIT self->checkFinished(provider);
}

std::optional<ApiKeyFields::Verdict> ApiKeyFields::verdict(LumoCredentialProvider provider) const
{
    const Field field = m_fields.value(provider);
    if (!field.verdict || field.verdict->first != field.keyText.trimmed()) {
        return std::nullopt;
    }
    return field.verdict->second;
}

ApiKeyFields::Verdict ApiKeyFields::verdictOf(const std::optional<APIFailureReason>& result)
{
    if (!result) {
        return Verdict::accepted;
    }
    switch (result->kind) {
    case APIFailureReason::Kind::rateLimited:
        return Verdict::accepted;
    case APIFailureReason::Kind::invalidKey:
    case APIFailureReason::Kind::insufficientQuota:
    case APIFailureReason::Kind::noAccess:
        return Verdict::refused;
    case APIFailureReason::Kind::network:
    case APIFailureReason::Kind::server:
    case APIFailureReason::Kind::other:
        break;
    }
    return Verdict::unverified;
}

QCoro::Task<std::optional<APIFailureReason>>
ApiKeyFields::checkWithProvider(LumoCredentialProvider provider, QString key,
                                CredentialValidator::Endpoints endpoints, CancellationToken token)
{
    co_return co_await CredentialValidator::validate(LumoCredentialProviders::facts(provider).keyCheck,
                                                     std::move(key), std::move(endpoints), std::move(token));
}

QString ApiKeyFields::validationStatusText(const std::optional<APIFailureReason>& result)
{
    if (!result) {
        //: API key check result
        return tr("Key ✓ — works");
    }
    switch (result->kind) {
    case APIFailureReason::Kind::invalidKey:
        //: API key check result
        return tr("Key rejected — check it");
    case APIFailureReason::Kind::insufficientQuota:
        //: API key check result
        return tr("No credit on the account — add billing");
    case APIFailureReason::Kind::rateLimited:
        //: API key check result
        return tr("Key works (rate-limited right now)");
    case APIFailureReason::Kind::noAccess:
        //: API key check result
        return tr("Account lacks access to this model");
    case APIFailureReason::Kind::network:
        //: API key check result
        return tr("Couldn't reach the provider — check your internet");
    case APIFailureReason::Kind::server:
        //: API key check result
        return tr("Provider error — try again later");
    case APIFailureReason::Kind::other:
        break;
    }
    //: API key check result
    return tr("Couldn't verify the key");
}
