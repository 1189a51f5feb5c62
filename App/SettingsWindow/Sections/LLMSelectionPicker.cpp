#include "SettingsWindow/Sections/LLMSelectionPicker.h"

#include "DisplayTexts.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/SettingsForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
// A tool's row carries the tool's default model in the provider, so the row is marked only for that model.
LLMProvider cliProvider(LumoCLITool tool)
{
    switch (tool.value()) {
    case LumoCLITool::claude:
        return LLMProvider::claudeCLI(tool.defaultModel());
    case LumoCLITool::codex:
        return LLMProvider::codexCLI(tool.defaultModel());
    case LumoCLITool::gemini:
        return LLMProvider::geminiCLI(tool.defaultModel());
    }
    Q_UNREACHABLE();
}

LLMSelectionPicker::Row providerRow(const LLMProvider& provider)
{
    return {provider, DisplayTexts::displayTitle(provider)};
}
} // namespace

LLMSelectionPicker::LLMSelectionPicker(LumoSettingsDraftHolder& draft, Binding binding, Options options,
                                       QList<LumoCLITool> installedCLITools, SettingsFormSection* section)
    : QObject(section)
    , m_draft(draft)
    , m_binding(std::move(binding))
    , m_options(options)
    , m_installedCLITools(std::move(installedCLITools))
    , m_providerPicker(new QComboBox)
    , m_modelField(new QLineEdit)
    , m_cliNote(new TintedLabel(QString(), KMTheme::textMuted, SettingsFormPage::captionFont()))
{
    m_providerPicker->setObjectName(QStringLiteral("llmProviderPicker"));
    m_providerPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_modelField->setObjectName(QStringLiteral("llmModelField"));
    // Model names are identifiers: nothing may complete or correct them.
    m_modelField->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_modelField->setMinimumWidth(220);
    m_cliNote->setObjectName(QStringLiteral("llmCLINote"));
    m_cliNote->setWordWrap(true);

    //: Language-model picker row label
    section->addLabeledRow(tr("Provider"), m_providerPicker);
    //: Language-model picker row label
    m_modelRow = section->addLabeledRow(tr("Model"), m_modelField);
    section->addRow(m_cliNote);

    connect(m_providerPicker, &QComboBox::activated, this, &LLMSelectionPicker::chooseRow);
    connect(m_modelField, &QLineEdit::textEdited, this, &LLMSelectionPicker::writeModel);
    connect(&m_draft, &LumoSettingsDraftHolder::draftChanged, this, &LLMSelectionPicker::show);
    show();
}

void LLMSelectionPicker::setInstalledCLITools(QList<LumoCLITool> installedCLITools)
{
    m_installedCLITools = std::move(installedCLITools);
    show();
}

void LLMSelectionPicker::setOptions(Options options)
{
    m_options = options;
    show();
}

QList<LLMSelectionPicker::Row> LLMSelectionPicker::rows(Options options,
                                                        const QList<LumoCLITool>& installedCLITools,
                                                        const QList<CustomLLMEndpoint>& customEndpoints)
{
    QList<Row> local{providerRow(LLMProvider::ollama())};
    if (!options.recommendedOnly) {
        for (const LumoCLITool tool : LumoCLITool::allCases()) {
            if (installedCLITools.contains(tool)) {
                local.append(providerRow(cliProvider(tool)));
            }
        }
        for (const CustomLLMEndpoint& endpoint : customEndpoints) {
            // The user's own name, never translated; endpoints are told apart by id.
            local.append({LLMProvider::custom(endpoint.id), endpoint.name});
        }
    }
    QList<Row> cloud;
    if (options.localFirst && options.recommendedOnly) {
        cloud = {providerRow(LLMProvider::groq())};
    } else if (options.localFirst) {
        cloud = {providerRow(LLMProvider::groq()), providerRow(LLMProvider::openAI()),
                 providerRow(LLMProvider::anthropic()), providerRow(LLMProvider::gemini())};
    } else {
        cloud = {providerRow(LLMProvider::anthropic()), providerRow(LLMProvider::openAI()),
                 providerRow(LLMProvider::groq()), providerRow(LLMProvider::gemini())};
    }
    QList<Row> all;
    if (options.allowsDefault) {
        //: Language-model picker row: use the model chosen under Intelligence
        all.append({std::nullopt, tr("App default")});
    }
    all += options.localFirst ? local + cloud : cloud + local;
    return all;
}

std::optional<LLMSelection> LLMSelectionPicker::choosing(const std::optional<LLMSelection>& current,
                                                         const ProviderTag& tag)
{
    if (!tag) {
        return std::nullopt;
    }
    if (current && current->provider == *tag) {
        return current;
    }
    return LLMSelection{*tag, tag->defaultModel()};
}

void LLMSelectionPicker::show()
{
    const LumoSettingsDraft& draft = m_draft.draft();
    const std::optional<LLMSelection> selection = m_binding.read(draft);
    const QList<Row> rows = LLMSelectionPicker::rows(m_options, m_installedCLITools, draft.customEndpoints);
    {
        const QSignalBlocker blocker(m_providerPicker);
        if (rows != m_rows) {
            m_rows = rows;
            m_providerPicker->clear();
            for (const Row& row : std::as_const(m_rows)) {
                m_providerPicker->addItem(row.text);
            }
        }
        const ProviderTag current = selection ? ProviderTag(selection->provider) : std::nullopt;
        // A selection without a row of its own (a tool not installed, a deleted endpoint) marks no row.
        const qsizetype marked =
            std::ranges::find(std::as_const(m_rows), current, &Row::tag) - m_rows.cbegin();
        m_providerPicker->setCurrentIndex(marked < m_rows.size() ? int(marked) : -1);
    }
    m_modelRow->setVisible(selection.has_value());
    m_cliNote->setVisible(selection && selection->provider.isCLI());
    if (!selection) {
        return;
    }
    // Only a text that differs is put back, so the caret stays where the user types.
    if (m_modelField->text() != selection->model) {
        m_modelField->setText(selection->model);
    }
    // The default model is a name, shown as it is.
    m_modelField->setPlaceholderText(selection->provider.defaultModel());
    if (selection->provider.isCLI()) {
        //: Note under a command-line tool chosen as language model; %1 is the tool's name
        m_cliNote->setText(tr("No key needed — uses your %1 subscription · slower.")
                               .arg(DisplayTexts::displayTitle(selection->provider)));
    }
}

void LLMSelectionPicker::chooseRow(int index)
{
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    const ProviderTag tag = m_rows.at(index).tag;
    m_draft.edit([this, &tag](LumoSettingsDraft& draft) {
        m_binding.write(draft, choosing(m_binding.read(draft), tag));
    });
}

void LLMSelectionPicker::writeModel(const QString& model)
{
    m_draft.edit([this, &model](LumoSettingsDraft& draft) {
        std::optional<LLMSelection> selection = m_binding.read(draft);
        if (!selection) {
            return;
        }
        selection->model = model;
        m_binding.write(draft, selection);
    });
}
