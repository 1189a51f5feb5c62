#pragma once

#include "Intelligence/DictationMode.h"
#include "Intelligence/LumoCLITool.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class LLMSelectionPicker;
class LumoSettingsDraftHolder;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SettingsFormSection;

// The editor of one dictation mode, the element at `modeIndex` of the draft's modes: name, symbol and
// behaviour and, for a mode that sends the transcript to a language model, its instructions and model.
// Every keystroke and choice is an edit of the draft at once; there is no Cancel. A built-in mode keeps its
// name and behaviour and has no "Delete mode"; the instructions and model of a mode switched to raw are kept
// for when it is switched back. Return in the instructions starts a new line; elsewhere it means "Done".
// When the draft no longer has a mode at that position, the editor closes.
class ModeEditorDialog : public QDialog {
    Q_OBJECT
public:
    // `onDelete` removes the mode from the list; none when the mode may not be deleted.
    ModeEditorDialog(LumoSettingsDraftHolder& draft, int modeIndex, QList<LumoCLITool> installedCLITools,
                     std::function<void()> onDelete, QWidget* parent = nullptr);

    int modeIndex() const { return m_modeIndex; }
    void setInstalledCLITools(QList<LumoCLITool> installedCLITools);

    // The symbols a mode can show, in the order offered.
    static const QStringList& symbolNames();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<DictationMode> mode() const;
    void paintSymbolOptions();
    void editMode(const std::function<void(DictationMode&)>& change);
    void showMode();
    QWidget* makeButtonRow(bool deletable);

    LumoSettingsDraftHolder& m_draft;
    int m_modeIndex;
    std::function<void()> m_onDelete;
    QLineEdit* m_nameField = nullptr;
    QComboBox* m_symbolPicker;
    QComboBox* m_behaviorPicker;
    SettingsFormSection* m_instructionsSection;
    QPlainTextEdit* m_promptEditor;
    SettingsFormSection* m_modelSection;
    LLMSelectionPicker* m_modelPicker;
};
