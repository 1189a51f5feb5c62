#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoKeychainError.h"

#include "Foundation/CancellationToken.h"
#include "SpeechToText/APIFailureReason.h"
#include "SpeechToText/CredentialValidator.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class Application;

// The settings window's five API-key fields with their status lines, and what the key rows do with them:
// load the stored keys, save and remove a key in the keyring (through the application, which announces it),
// and check a saved key with its provider.
//
// The keyring is asked off the main thread: while it answers, the field's status line says that it reads,
// saves or removes, and whatever the user types meanwhile stays. Each field takes the answer to the question
// asked of it last (a read answered after a later save is dropped). When the keyring did not answer in time
// the line says so, and when it answers again the fields are read again, keeping text typed and not saved.
//
// It belongs to the window, not to a page, so a check keeps running while the user looks at another page
// and its result is there when the row is shown again; every row of a provider shows the same field.
// A check finishing after the window has gone changes nothing. Keys are never logged, and never leave the
// keyring, the fields and the provider's own request.
class ApiKeyFields : public QObject {
    Q_OBJECT
public:
    // What a check with the provider says about a key.
    enum class Verdict {
        // It works (perhaps rate-limited right now).
        accepted,
        // The provider answered and will not serve it: a wrong key, no credit, no access to the model.
        refused,
        // The check could not tell: no connection, an error of the provider's, an answer not understood.
        unverified,
    };

    // Without an application nothing is read or stored, and saving and removing act as if the keyring had
    // agreed.
    ApiKeyFields(Application* app, CredentialValidator::Endpoints keyCheckEndpoints,
                 QObject* parent = nullptr);
    // Running checks are cancelled: nobody is left to show their results.
    ~ApiKeyFields() override;

    // The field's text, exactly as typed (never trimmed while the user types).
    QString keyText(LumoCredentialProvider provider) const;
    void setKeyText(LumoCredentialProvider provider, const QString& text);
    // None until the keys are loaded; otherwise a text already in the user's language.
    std::optional<QString> status(LumoCredentialProvider provider) const;

    // Fills every field and status line from the keyring, each as its answer comes; a provider whose read
    // fails keeps its field and says so. A field the user types into before its answer keeps the text.
    void loadCredentials();
    // A key is typed into the field (even unsaved, even blank) or the environment (or a .env file) holds a
    // non-empty one (CredentialLookup).
    bool hasKey(LumoCredentialProvider provider) const;
    // The "Save key" button: stores the trimmed field (a blank one removes the key), then checks a
    // non-empty key with its provider; the application announces the change.
    void saveKey(LumoCredentialProvider provider);
    // The "Remove key" button.
    void deleteKey(LumoCredentialProvider provider);
    // What the provider said of the key the field holds now, by the last finished check of exactly that
    // key; none while there is no such check (a key loaded from the keyring, typed since, or being checked).
    std::optional<Verdict> verdict(LumoCredentialProvider provider) const;

    // The status shown for a check's result (none: the key works).
    static QString validationStatusText(const std::optional<APIFailureReason>& result);
    static Verdict verdictOf(const std::optional<APIFailureReason>& result);
    // One check of `key` with the provider's own service (never fails; see CredentialValidator).
    [[nodiscard]] static QCoro::Task<std::optional<APIFailureReason>>
    checkWithProvider(LumoCredentialProvider provider, QString key, CredentialValidator::Endpoints endpoints,
                      CancellationToken token);

Q_SIGNALS:
    void keyTextChanged(LumoCredentialProvider provider);
    void statusChanged(LumoCredentialProvider provider);
    // A check has ended, whether its result was shown or dropped as stale.
    void checkFinished(LumoCredentialProvider provider);

private:
    struct Field {
        QString keyText;
        std::optional<QString> status;
        // The key of the last check that finished for the field, and what the provider said of it.
        std::optional<std::pair<QString, Verdict>> verdict;
        // What the keyring was last found or made to hold: text beside it was typed and not saved.
        QString stored;
        // Counts the questions asked of the keyring for the field: only the last one's answer is shown.
        quint64 questions = 0;
    };
    // One question of a field to the keyring, with the field's text when it was asked.
    struct Question {
        LumoCredentialProvider provider;
        quint64 number = 0;
        QString text;
        // A read may leave the field's text alone even if nobody typed since it was asked.
        bool keepsText = false;
    };
    enum class Write { save, remove };

    // Reads every field from the keyring; `keepUnsaved` leaves text typed and not saved in its field.
    void readKeyring(bool keepUnsaved);
    void answerRead(const Question& question, const QString& stored,
                    const std::optional<LumoKeychainError>& failure);
    void write(LumoCredentialProvider provider, QString key, Write write);
    void answerWrite(const Question& question, const QString& key, Write write,
                     const std::optional<LumoKeychainError>& failure);
    static QCoro::Task<void> read(QPointer<ApiKeyFields> self, Application* app, QList<Question> questions);
    static QCoro::Task<void> store(QPointer<ApiKeyFields> self, Application* app, Question question,
                                   QString key, Write write);
    Question ask(LumoCredentialProvider provider, bool keepsText);

    void setStatus(LumoCredentialProvider provider, const QString& status);
    void validateKey(const QString& key, LumoCredentialProvider provider);
    // The result is shown only if the field still holds the key under test, so a slow answer for an
    // earlier key never replaces what the user has typed or saved since.
    static QCoro::Task<void> check(QPointer<ApiKeyFields> self, LumoCredentialProvider provider, QString key,
                                   CredentialValidator::Endpoints endpoints, CancellationToken token);

    Application* m_app;
    CredentialValidator::Endpoints m_keyCheckEndpoints;
    CancellationToken m_checks;
    QMap<LumoCredentialProvider, Field> m_fields;
};
