#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "SettingsWindow/Sections/SettingsForm.h"

class ApiKeyFields;
class QLineEdit;
class QPushButton;

// The API-key row of one provider: the key field, "Save key" and "Remove key" with the status line, and a
// footer naming the environment variable used without a saved key. Every row of a provider shows the same
// field of the window's ApiKeyFields, so two pages showing the Groq row show the same text.
//
// The field is a password field that input methods and predictive keyboards must not learn from. Its
// widgets are named after the provider's case name: "apiKeyField.groq", "saveKeyButton.groq",
// "removeKeyButton.groq", "keyStatus.groq".
class ApiKeySection : public SettingsFormSection {
    Q_OBJECT
public:
    ApiKeySection(ApiKeyFields& fields, LumoCredentialProvider provider, QWidget* parent = nullptr);

    LumoCredentialProvider provider() const { return m_provider; }

private:
    void showKeyText();
    void showStatus();

    ApiKeyFields& m_fields;
    LumoCredentialProvider m_provider;
    QLineEdit* m_keyField;
    QPushButton* m_removeButton;
    TintedLabel* m_status;
};
