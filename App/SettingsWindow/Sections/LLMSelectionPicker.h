#pragma once

#include "Intelligence/CustomLLMEndpoint.h"
#include "Intelligence/LLMSelection.h"
#include "Intelligence/LumoCLITool.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class LumoSettingsDraftHolder;
class QComboBox;
class QLineEdit;
class SettingsFormSection;
class TintedLabel;
struct LumoSettingsDraft;

// The control with which the user picks the language model that rewrites or answers a dictation: one list of
// providers (the local Ollama server, the installed command-line tools, the user's endpoints, the cloud
// services, optionally "App default") and below it the model name as free text. It keeps no choice of its
// own: it shows the selection its binding reads from the draft, offers the draft's custom endpoints, and
// writes every change through the draft holder, whose owner keeps it. It adds its rows (provider, model,
// the command-line note) to the owner's form section.
class LLMSelectionPicker : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Whether the "App default" row (no selection) is offered.
        bool allowsDefault = false;
        // Local rows first and the cloud rows led by Groq; otherwise the cloud rows led by Anthropic first.
        bool localFirst = false;
        // Only Ollama among the local rows and, when local-first, only Groq among the cloud rows.
        bool recommendedOnly = false;
    };

    // What one row stands for: a provider exactly as the row builds it, or none for "App default".
    using ProviderTag = std::optional<LLMProvider>;

    struct Row {
        ProviderTag tag;
        QString text;

        friend bool operator==(const Row&, const Row&) = default;
    };

    // Where the selection lives in the draft. `write` is given the whole new selection at once.
    struct Binding {
        std::function<std::optional<LLMSelection>(const LumoSettingsDraft&)> read;
        std::function<void(LumoSettingsDraft&, const std::optional<LLMSelection>&)> write;
    };

    LLMSelectionPicker(LumoSettingsDraftHolder& draft, Binding binding, Options options,
                       QList<LumoCLITool> installedCLITools, SettingsFormSection* section);

    void setInstalledCLITools(QList<LumoCLITool> installedCLITools);
    // Offers the rows of other options (the first-run guide opens its short list into the full one).
    void setOptions(Options options);
    Options options() const { return m_options; }

    QComboBox* providerPicker() const { return m_providerPicker; }
    QLineEdit* modelField() const { return m_modelField; }

    // The provider rows, top to bottom, for these options, installed tools and endpoints.
    static QList<Row> rows(Options options, const QList<LumoCLITool>& installedCLITools,
                           const QList<CustomLLMEndpoint>& customEndpoints);
    // The selection after the user picks the row `tag`: the row already chosen keeps the typed model, any
    // other row starts from its provider's default model, "App default" is no selection.
    static std::optional<LLMSelection> choosing(const std::optional<LLMSelection>& current,
                                                const ProviderTag& tag);

private:
    void show();
    void chooseRow(int index);
    void writeModel(const QString& model);

    LumoSettingsDraftHolder& m_draft;
    Binding m_binding;
    Options m_options;
    QList<LumoCLITool> m_installedCLITools;
    QList<Row> m_rows;
    QComboBox* m_providerPicker;
    QLineEdit* m_modelField;
    QWidget* m_modelRow;
    TintedLabel* m_cliNote;
};
