#include "SettingsWindow/Sections/ApiKeySection.h"

#include "LinuxWording.h"
#include "SettingsWindow/ApiKeyFields.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ApiKeySection::ApiKeySection(ApiKeyFields& fields, LumoCredentialProvider provider, QWidget* parent)
    : SettingsFormSection(
          LumoCredentialProviders::facts(provider).displayName,
          LinuxWording::keyStorageFooter(LumoCredentialProviders::facts(provider).environmentVariable),
          parent)
    , m_fields(fields)
    , m_provider(provider)
    , m_keyField(new QLineEdit)
    , m_removeButton(new QPushButton)
    , m_status(new TintedLabel(QString(), KMTheme::textMuted, SettingsFormPage::captionFont()))
{
    const QString name = LumoCredentialProviders::facts(provider).caseName;
    m_keyField->setObjectName(QStringLiteral("apiKeyField.") + name);
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    m_keyField->setMinimumWidth(260);
    m_keyField->setFont(SettingsFormPage::bodyFont());
    //: Label of an API key field
    m_keyField->setAccessibleName(tr("API key"));
    addLabeledRow(tr("API key"), m_keyField);

    //: Button that stores the API key
    auto* save = new QPushButton(tr("Save key"));
    save->setObjectName(QStringLiteral("saveKeyButton.") + name);
    //: Button that removes the stored API key
    m_removeButton->setText(tr("Remove key"));
    m_removeButton->setObjectName(QStringLiteral("removeKeyButton.") + name);
    m_status->setObjectName(QStringLiteral("keyStatus.") + name);
    // The rest of the row, from the right: a status that says what became of a save the keyring did not
    // answer is longer than the room a tiled window leaves, and goes on to a second line.
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* buttons = new QWidget;
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(save);
    layout->addWidget(m_removeButton);
    layout->addWidget(m_status, 1);
    addRow(buttons);

    connect(m_keyField, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_fields.setKeyText(m_provider, text); });
    connect(save, &QPushButton::clicked, this, [this] { m_fields.saveKey(m_provider); });
    // Enter in the field saves it, as the button does.
    connect(m_keyField, &QLineEdit::returnPressed, this, [this] { m_fields.saveKey(m_provider); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { m_fields.deleteKey(m_provider); });
    connect(&m_fields, &ApiKeyFields::keyTextChanged, this, [this](LumoCredentialProvider changed) {
        if (changed == m_provider) {
            showKeyText();
            showStatus();
        }
    });
    connect(&m_fields, &ApiKeyFields::statusChanged, this, [this](LumoCredentialProvider changed) {
        if (changed == m_provider) {
            showStatus();
        }
    });
    showKeyText();
    showStatus();
}

void ApiKeySection::showKeyText()
{
    const QString text = m_fields.keyText(m_provider);
    if (m_keyField->text() != text) {
        m_keyField->setText(text);
    }
    m_removeButton->setEnabled(!text.isEmpty());
}

void ApiKeySection::showStatus()
{
    const std::optional<QString> status = m_fields.status(m_provider);
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value());
    // A key its provider refused is said in the error colour, as long as the field holds that key.
    const bool refused = m_fields.verdict(m_provider) == ApiKeyFields::Verdict::refused;
    m_status->setTint(refused ? KMTheme::stateError : KMTheme::textMuted);
}
