#include "SettingsWindow/Sections/CustomEndpointsSection.h"

#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "Theme/ElidedLabel.h"
#include "Theme/KMSymbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton* trashButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(KMSymbols::icon(QStringLiteral("trash"), KMTheme::textMuted.resolved(parent)));
    button->setIconSize(QSize(15, 15));
    return button;
}
} // namespace

CustomEndpointsSection::CustomEndpointsSection(LumoSettingsDraftHolder& draft, QWidget* parent)
    : SettingsFormSection(
          //: Settings section header
          tr("Custom endpoints"),
          //: Settings section footer
          tr("Any OpenAI-compatible server: Ollama on another machine, LM Studio, vLLM …"), parent)
    , m_draft(draft)
    , m_openFormButton(new QPushButton)
    , m_nameField(new QLineEdit)
    , m_urlField(new QLineEdit)
{
    //: Button that opens the form for a new custom endpoint
    m_openFormButton->setText(tr("Add OpenAI-compatible endpoint"));
    m_openFormButton->setIcon(KMSymbols::icon(QStringLiteral("plus"), KMTheme::teal.resolved(this)));
    m_openFormButton->setObjectName(QStringLiteral("addEndpointButton"));
    m_openFormButton->setFlat(true);
    m_openFormButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_openFormButton, &QPushButton::clicked, this, [this] { setFormOpen(true); });
    addRow(m_openFormButton);

    m_nameField->setObjectName(QStringLiteral("endpointNameField"));
    // An example name, the same in every language.
    m_nameField->setPlaceholderText(QStringLiteral("DGX Spark"));
    m_nameField->setMinimumWidth(260);
    m_urlField->setObjectName(QStringLiteral("endpointURLField"));
    // An example address, the same in every language: an Ollama server elsewhere on the local network.
    m_urlField->setPlaceholderText(QStringLiteral("http://dgx-spark.local:11434/v1"));
    m_urlField->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase |
                                    Qt::ImhNoPredictiveText);
    m_urlField->setMinimumWidth(260);
    //: Custom endpoint form field label
    m_formRows.append(addLabeledRow(tr("Name"), m_nameField));
    //: Custom endpoint form field label
    m_formRows.append(addLabeledRow(tr("Base URL"), m_urlField));

    auto* buttons = new QWidget;
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    //: Adds the custom endpoint typed into the form
    auto* addButton = new QPushButton(tr("Add"), buttons);
    addButton->setObjectName(QStringLiteral("endpointAddButton"));
    //: Closes the custom endpoint form without adding
    auto* cancelButton = new QPushButton(tr("Cancel"), buttons);
    cancelButton->setObjectName(QStringLiteral("endpointCancelButton"));
    connect(addButton, &QPushButton::clicked, this, &CustomEndpointsSection::add);
    connect(cancelButton, &QPushButton::clicked, this, &CustomEndpointsSection::cancel);
    buttonLayout->addWidget(addButton);
    buttonLayout->addWidget(cancelButton);
    buttonLayout->addStretch(1);
    addRow(buttons);
    m_formRows.append(buttons);

    setFormOpen(false);
    showEndpoints();
    connect(&m_draft, &LumoSettingsDraftHolder::draftChanged, this, &CustomEndpointsSection::showEndpoints);
}

std::optional<CustomLLMEndpoint> CustomEndpointsSection::endpointFrom(const QString& name,
                                                                      const QString& baseURL)
{
    CustomLLMEndpoint endpoint{QUuid::createUuid(), name.trimmed(), baseURL.trimmed(), false};
    if (endpoint.name.isEmpty() || !endpoint.baseURL()) {
        return std::nullopt;
    }
    return endpoint;
}

void CustomEndpointsSection::showEndpoints()
{
    // The old rows go once the event that changed the draft is over: one of them may be its sender.
    for (QWidget* row : std::as_const(m_endpointRows)) {
        row->hide();
        row->deleteLater();
    }
    m_endpointRows.clear();
    for (const CustomLLMEndpoint& endpoint : m_draft.draft().customEndpoints) {
        QWidget* row = makeEndpointRow(endpoint);
        insertRow(int(m_endpointRows.size()), row);
        m_endpointRows.append(row);
    }
}

QWidget* CustomEndpointsSection::makeEndpointRow(const CustomLLMEndpoint& endpoint)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("customEndpointRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(endpoint.name, row);
    name->setTextFormat(Qt::PlainText);
    name->setFont(SettingsFormPage::bodyFont());
    auto* address = new ElidedLabel(endpoint.baseURLString, Qt::ElideMiddle, row);
    address->setObjectName(QStringLiteral("customEndpointAddress"));
    address->setFont(SettingsFormPage::captionFont());
    mute(address);
    texts->addWidget(name);
    texts->addWidget(address);
    layout->addLayout(texts, 1);
    QToolButton* remove = trashButton(row);
    remove->setObjectName(QStringLiteral("deleteEndpointButton"));
    //: Tooltip of the button that deletes a custom endpoint
    remove->setToolTip(tr("Delete endpoint"));
    connect(remove, &QToolButton::clicked, this, [this, id = endpoint.id] {
        m_draft.edit([id](LumoSettingsDraft& draft) {
            draft.customEndpoints.removeIf([id](const CustomLLMEndpoint& entry) { return entry.id == id; });
        });
    });
    layout->addWidget(remove);
    return row;
}

void CustomEndpointsSection::setFormOpen(bool open)
{
    m_openFormButton->setVisible(!open);
    for (QWidget* row : std::as_const(m_formRows)) {
        row->setVisible(open);
    }
    if (open) {
        m_nameField->setFocus();
    }
}

void CustomEndpointsSection::add()
{
    const std::optional<CustomLLMEndpoint> endpoint = endpointFrom(m_nameField->text(), m_urlField->text());
    if (!endpoint) {
        // Refused without a word: the form stays open with what was typed.
        return;
    }
    m_draft.edit([&endpoint](LumoSettingsDraft& draft) { draft.customEndpoints.append(*endpoint); });
    cancel();
}

void CustomEndpointsSection::cancel()
{
    m_nameField->clear();
    m_urlField->clear();
    setFormOpen(false);
}
