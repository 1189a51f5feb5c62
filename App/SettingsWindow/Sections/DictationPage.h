#pragma once

#include "Settings/LumoAppSettings.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "SettingsWindow/Sections/SettingsPageContext.h"

class Autostart;
class CompositorBindingRow;
class QComboBox;
class QLabel;
class ShortcutRecorderButton;
class SymbolLabel;
class ToggleSwitch;
class QPushButton;

// The first page of the settings window: how a dictation is started (the shortcut, picked or recorded,
// whether the global key can work here, the trigger the desktop assigned, and where the compositor's own key
// bindings hand the key over, the lines for them), the language, pasting, the HUD, sounds and starting at
// login; below them the vocabulary. Every control but the login switch edits the draft; the login switch acts
// on the autostart entry directly and shows what the file says after each change.
class DictationPage : public SettingsFormPage {
    Q_OBJECT
public:
    DictationPage(SettingsPageContext context, Autostart& autostart, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsFormSection* makeDictationSection();
    SettingsFormSection* makeBindingsSection();
    SettingsFormSection* makeVocabularySection();
    QWidget* makeAccessRow();
    ToggleSwitch* makeDraftSwitch(const QString& objectName, bool LumoSettingsDraft::*field);
    void showDraft();
    void showShortcut(LumoShortcutChoice shortcut);
    void showAccess();
    void showKeyHandOver();
    void setLaunchAtLogin(bool enabled);
    void showLaunchAtLogin();

    SettingsPageContext m_context;
    Autostart& m_autostart;
    QComboBox* m_shortcutPicker = nullptr;
    ShortcutRecorderButton* m_recorder = nullptr;
    SymbolLabel* m_accessStatus = nullptr;
    QPushButton* m_accessButton = nullptr;
    QWidget* m_assignedTriggerRow = nullptr;
    QLabel* m_assignedTrigger = nullptr;
    CompositorBindingRow* m_customShortcut = nullptr;
    SettingsFormSection* m_bindings = nullptr;
    CompositorBindingRow* m_swayBindings = nullptr;
    CompositorBindingRow* m_hyprlandBindings = nullptr;
    QComboBox* m_languagePicker = nullptr;
    QList<std::pair<ToggleSwitch*, bool LumoSettingsDraft::*>> m_draftSwitches;
    ToggleSwitch* m_launchAtLogin = nullptr;
};
