#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "SettingsWindow/Sections/SettingsPageContext.h"

#include "Intelligence/LLMProvider.h"

#include <QList>
#include <QMap>
#include <QPointer>

#include <optional>

class ApiKeySection;
class DesktopApplications;
class LLMSelectionPicker;
class ModeEditorDialog;
class SymbolLabel;

// The page of what the language-model side of dictation does: the default model (with a line saying what
// it needs or where it runs, and the key row of its provider when it needs a key), the modes with the way
// into the mode editor, the per-application mode rules and the user's own endpoints. It keeps nothing of its
// own but which mode the editor is open on.
class IntelligencePage : public SettingsFormPage {
    Q_OBJECT
public:
    IntelligencePage(SettingsPageContext context, DesktopApplications& applications,
                     QWidget* parent = nullptr);

    // Opens the mode editor on the mode at `index` of the draft's modes.
    void openModeEditor(int index);
    std::optional<int> editingModeIndex() const { return m_editingModeIndex; }
    // The open mode editor; none while it is closed.
    ModeEditorDialog* modeEditor() const;

private:
    SettingsFormSection* makeDefaultModelSection();
    SettingsFormSection* makeModesSection();
    void showDefaultModel();
    void showModes();
    void addMode();

    SettingsPageContext m_context;
    LLMSelectionPicker* m_defaultModelPicker = nullptr;
    QWidget* m_statusRow = nullptr;
    SymbolLabel* m_statusSymbol = nullptr;
    TintedLabel* m_statusText = nullptr;
    QMap<LumoCredentialProvider, ApiKeySection*> m_keySections;
    SettingsFormSection* m_modesSection = nullptr;
    QList<QWidget*> m_modeRows;
    std::optional<int> m_editingModeIndex;
    QPointer<ModeEditorDialog> m_modeEditor;
};
