#include "SettingsWindow/ApiKeyFields.h"

#include "Core/Application.h"
#include "Core/CredentialLookup.h"
#include "LinuxWording.h"

#include "Foundation/Detached.h"
#include "Platform/KeyringStatus.h"

ApiKeyFields::ApiKeyFields(Application* app, CredentialValidator::Endpoints keyCheckEndpoints,
                           QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_keyCheckEndpoints(std::move(keyCheckEndpoints))
{
    // It may have carried out what it did not answer in time, and holds what was changed outside Lumo
    // meanwhile.
    connect(&KeyringStatus::instance(), &KeyringStatus::answersAgain, this, [this] { readKeyring(true); });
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

ApiKeyFields::Question ApiKeyFields::ask(LumoCredentialProvider provider, bool keepsText)
{
    Field& field = m_fields[provider];
    return Question{provider, ++field.questions, field.keyText, keepsText};
}

void ApiKeyFields::loadCredentials()
{
    readKeyring(false);
}

void ApiKeyFields::readKeyring(bool keepUnsaved)
{
    QList<Question> questions;
    for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
        const Field& field = m_fields[provider];
        questions.append(ask(provider, keepUnsaved && field.keyText != field.stored));
        if (m_app) {
            setStatus(provider, LinuxWording::readingKeyring());
        }
    }
    if (!m_app) {
        for (const Question& question : std::as_const(questions)) {
            answerRead(question, QString(), std::nullopt);
        }
        return;
    }
    startDetached(read(this, m_app, std::move(questions)), QStringLiteral("API keys read"));
}

// One provider after the other: a keyring that does not answer holds the first read up to its limit, and
// answers the others at once.
QCoro::Task<void> ApiKeyFields::read(QPointer<ApiKeyFields> self, Application* app, QList<Question> questions)
{
    for (const Question& question : std::as_const(questions)) {
        QString stored;
        std::optional<LumoKeychainError> failure;
        try {
            stored = co_await app->savedCredential(question.provider);
        } catch (const LumoKeychainError& error) {
            failure = error;
        }
        if (!self) {
            co_return;
        }
        self->answerRead(question, stored, failure);
    }
}

void ApiKeyFields::answerRead(const Question& question, const QString& stored,
                              const std::optional<LumoKeychainError>& failure)
{
    const LumoCredentialProvider provider = question.provider;
    Field& field = m_fields[provider];
    if (field.questions != question.number) {
        return;
    }
    if (failure) {
        setStatus(provider, failure->kind() == KeyringError::Kind::notAnswering
                                ? LinuxWording::keyringNotAnswering()
                                : LinuxWording::keyringReadFailed());
        return;
    }
    field.stored = stored;
    if (!question.keepsText && field.keyText == question.text) {
        setKeyText(provider, stored);
    }
    //: API key status
    setStatus(provider, stored.isEmpty() ? tr("No saved key") : LinuxWording::savedInKeyring());
}

bool ApiKeyFields::hasKey(LumoCredentialProvider provider) const
{
    return CredentialLookup::isAvailable(!keyText(provider).isEmpty(), provider);
}

void ApiKeyFields::saveKey(LumoCredentialProvider provider)
{
    write(provider, keyText(provider).trimmed(), Write::save);
}

void ApiKeyFields::deleteKey(LumoCredentialProvider provider)
{
    write(provider, QString(), Write::remove);
}

void ApiKeyFields::write(LumoCredentialProvider provider, QString key, Write write)
{
    const Question question = ask(provider, false);
    if (!m_app) {
        answerWrite(question, key, write, std::nullopt);
        return;
    }
    setStatus(provider,
              key.isEmpty() ? LinuxWording::removingFromKeyring() : LinuxWording::savingInKeyring());
    startDetached(store(this, m_app, question, std::move(key), write), QStringLiteral("API key save"));
}

QCoro::Task<void> ApiKeyFields::store(QPointer<ApiKeyFields> self, Application* app, Question question,
                                      QString key, Write write)
{
    std::optional<LumoKeychainError> failure;
    try {
        co_await app->saveCredential(key, question.provider);
    } catch (const LumoKeychainError& error) {
        failure = error;
    }
    if (self) {
        self->answerWrite(question, key, write, failure);
    }
}

void ApiKeyFields::answerWrite(const Question& question, const QString& key, Write write,
                               const std::optional<LumoKeychainError>& failure)
{
    const LumoCredentialProvider provider = question.provider;
    Field& field = m_fields[provider];
    if (!failure) {
        field.stored = key;
    }
    if (field.questions != question.number) {
        return;
    }
    if (failure && failure->kind() == KeyringError::Kind::notAnswering) {
        setStatus(provider,
                  key.isEmpty() ? LinuxWording::keyMayStillBeRemoved() : LinuxWording::keyMayStillBeSaved());
        return;
    }
    if (failure) {
        //: API key status
        setStatus(provider, write == Write::save ? tr("Save failed") : tr("Remove failed"));
        return;
    }
    // Text typed while the keyring was asked stays.
    if (field.keyText == question.text) {
        setKeyText(provider, key);
    }
    if (key.isEmpty()) {
        //: API key status
        setStatus(provider, tr("Removed"));
        return;
    }
    //: API key status while the saved key is checked with its provider
    setStatus(provider, tr("Saved — checking key …"));
    validateKey(key, provider);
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
