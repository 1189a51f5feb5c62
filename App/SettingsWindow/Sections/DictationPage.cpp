#include "SettingsWindow/Sections/DictationPage.h"

#include "LinuxWording.h"
#include "Settings/CompositorBindingLines.h"
#include "Settings/DictationKeyUse.h"
#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/CompositorBindingRow.h"
#include "SettingsWindow/Sections/KeyHandOverHelp.h"
#include "SettingsWindow/Sections/ShortcutRecorderButton.h"
#include "SettingsWindow/Sections/VocabularyEditor.h"
#include "SettingsWindow/SettingsViewState.h"
#include "Theme/LabelledValueRow.h"
#include "Theme/SymbolLabel.h"
#include "Theme/ToggleSwitch.h"

#include "Foundation/FileError.h"
#include "Platform/Autostart.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
constexpr int dictationPageVocabularyHeight = 88;

template <typename Choice> void fillPicker(QComboBox* picker, const QList<Choice>& choices)
{
    for (const Choice choice : choices) {
        picker->addItem(title(choice), QVariant::fromValue(static_cast<int>(choice)));
    }
}

template <typename Choice> void dictationPageShowChoice(QComboBox* picker, Choice choice)
{
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(picker->findData(static_cast<int>(choice)));
}
} // namespace

DictationPage::DictationPage(SettingsPageContext context, Autostart& autostart, QWidget* parent)
    : SettingsFormPage(title(LumoSettingsSection::dictation), parent)
    , m_context(context)
    , m_autostart(autostart)
{
    addSection(makeDictationSection());
    addSection(makeBindingsSection());
    addSection(makeVocabularySection());
    showDraft();
    showAccess();
    showKeyHandOver();
    showLaunchAtLogin();
    connect(&m_context.draft, &LumoSettingsDraftHolder::draftChanged, this, &DictationPage::showDraft);
    connect(&m_context.view, &SettingsViewState::accessibilityGrantedChanged, this,
            &DictationPage::showAccess);
    connect(&m_context.view, &SettingsViewState::keyboardAccessChanged, this,
            &DictationPage::showKeyHandOver);
    // The reason the key does not work can move while it stays missing.
    connect(&m_context.view, &SettingsViewState::keyboardAccessChanged, this, &DictationPage::showAccess);
}

void DictationPage::showEvent(QShowEvent* event)
{
    SettingsFormPage::showEvent(event);
    // The entry may have been changed by the desktop's own startup-applications tool meanwhile.
    showLaunchAtLogin();
}

SettingsFormSection* DictationPage::makeDictationSection()
{
    //: Settings section header
    auto* section = new SettingsFormSection(tr("Dictation"), LinuxWording::dictationSectionFooter());
    auto& draft = m_context.draft;

    m_shortcutPicker = new QComboBox;
    m_shortcutPicker->setObjectName(QStringLiteral("shortcutPicker"));
    fillPicker(m_shortcutPicker, offeredShortcutChoices());
    connect(m_shortcutPicker, &QComboBox::activated, this, [this, &draft](int index) {
        const auto shortcut = static_cast<LumoShortcutChoice>(m_shortcutPicker->itemData(index).toInt());
        draft.edit([shortcut](LumoSettingsDraft& edited) { edited.shortcut = shortcut; });
    });
    //: Settings row label
    section->addLabeledRow(tr("Shortcut"), m_shortcutPicker);

    m_recorder = new ShortcutRecorderButton;
    m_recorder->setObjectName(QStringLiteral("shortcutRecorder"));
    connect(m_recorder, &ShortcutRecorderButton::recorded, this, [this, &draft](LumoShortcutChoice shortcut) {
        draft.edit([shortcut](LumoSettingsDraft& edited) { edited.shortcut = shortcut; });
        m_context.view.refreshAccessibility();
    });
    section->addRow(m_recorder);
    section->addRow(makeAccessRow());
    // Where the desktop's own custom shortcut is the way, the command it runs, ready to copy.
    m_customShortcut = new CompositorBindingRow(LinuxWording::customShortcutTitle());
    m_customShortcut->setObjectName(QStringLiteral("customShortcut"));
    m_customShortcut->setLines({KeyHandOverHelp::toggleCommand(m_context.view.lumoCommand())});
    section->addRow(m_customShortcut);

    m_assignedTrigger = new QLabel;
    m_assignedTrigger->setObjectName(QStringLiteral("assignedTrigger"));
    m_assignedTrigger->setFont(bodyFont());
    m_assignedTriggerRow = section->addLabeledRow(LinuxWording::assignedTriggerLabel(), m_assignedTrigger);

    m_languagePicker = new QComboBox;
    m_languagePicker->setObjectName(QStringLiteral("languagePicker"));
    fillPicker(m_languagePicker, allLanguageChoices());
    connect(m_languagePicker, &QComboBox::activated, this, [this, &draft](int index) {
        const auto language = static_cast<LumoLanguageChoice>(m_languagePicker->itemData(index).toInt());
        draft.edit([language](LumoSettingsDraft& edited) { edited.language = language; });
    });
    //: Settings row label
    section->addLabeledRow(tr("Language"), m_languagePicker);

    //: Settings switch
    section->addLabeledRow(
        tr("Paste transcript automatically"),
        makeDraftSwitch(QStringLiteral("pasteAutomaticallySwitch"), &LumoSettingsDraft::pasteAutomatically));
    //: Settings switch
    section->addLabeledRow(tr("Show floating HUD while dictating"),
                           makeDraftSwitch(QStringLiteral("showHUDSwitch"), &LumoSettingsDraft::showHUD));
    //: Settings switch
    section->addLabeledRow(
        tr("Sound feedback when dictating"),
        makeDraftSwitch(QStringLiteral("playSoundsSwitch"), &LumoSettingsDraft::playSounds));

    m_launchAtLogin = new ToggleSwitch;
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLoginSwitch"));
    connect(m_launchAtLogin, &ToggleSwitch::toggled, this, &DictationPage::setLaunchAtLogin);
    //: Settings switch
    section->addLabeledRow(tr("Start Lumo at login"), m_launchAtLogin);
    return section;
}

SettingsFormSection* DictationPage::makeBindingsSection()
{
    m_bindings = new SettingsFormSection(LinuxWording::compositorBindingsHeader(),
                                         LinuxWording::compositorBindingsFooter());
    m_bindings->setObjectName(QStringLiteral("compositorBindings"));
    m_swayBindings = new CompositorBindingRow(LinuxWording::swayBindingsTitle());
    m_swayBindings->setObjectName(QStringLiteral("swayBindings"));
    m_hyprlandBindings = new CompositorBindingRow(LinuxWording::hyprlandBindingsTitle());
    m_hyprlandBindings->setObjectName(QStringLiteral("hyprlandBindings"));
    m_bindings->addRow(m_swayBindings);
    m_bindings->addRow(m_hyprlandBindings);
    return m_bindings;
}

SettingsFormSection* DictationPage::makeVocabularySection()
{
    auto* section = new SettingsFormSection(
        //: Settings section header
        tr("Words Lumo should get right"),
        //: Settings section footer
        tr("Names, jargon, product terms, preferred spellings — one per line. Lumo nudges the speech "
           "engine to spell these correctly (Groq, OpenAI GPT-4o Transcribe, ElevenLabs). ElevenLabs caps "
           "each entry at 20 characters and 50 entries; on-device Whisper and OpenAI Realtime ignore "
           "them for now."));
    auto* editor = new VocabularyEditor(m_context.draft, dictationPageVocabularyHeight);
    editor->setObjectName(QStringLiteral("vocabularyEditor"));
    section->addRow(editor);
    return section;
}

QWidget* DictationPage::makeAccessRow()
{
    auto* row = new QWidget;
    //: Settings row label
    auto* label = new QLabel(tr("Global hotkey access"), row);
    label->setFont(bodyFont());
    m_accessStatus = new SymbolLabel(QString(), QString(), KMTheme::systemGreen, bodyFont(), row);
    m_accessStatus->setObjectName(QStringLiteral("accessibilityStatus"));
    m_accessButton = new QPushButton(row);
    m_accessButton->setObjectName(QStringLiteral("accessibilityButton"));
    connect(m_accessButton, &QPushButton::clicked, &m_context.view, &SettingsViewState::requestAccess);
    // Tiled at half a screen, the state goes under the label rather than off the right edge.
    new LabelledValueRow(label, m_accessStatus, m_accessButton, row);
    return row;
}

ToggleSwitch* DictationPage::makeDraftSwitch(const QString& objectName, bool LumoSettingsDraft::*field)
{
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(objectName);
    connect(toggle, &ToggleSwitch::toggled, this, [this, field](bool on) {
        m_context.draft.edit([field, on](LumoSettingsDraft& edited) { edited.*field = on; });
    });
    m_draftSwitches.append({toggle, field});
    return toggle;
}

void DictationPage::showDraft()
{
    const LumoSettingsDraft& draft = m_context.draft.draft();
    showShortcut(draft.shortcut);
    m_recorder->setShortcut(draft.shortcut);
    showKeyHandOver();
    dictationPageShowChoice(m_languagePicker, draft.language);
    for (const auto& [toggle, field] : std::as_const(m_draftSwitches)) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(draft.*field);
    }
}

// A stored choice that is no longer offered (the function key) is shown as the one extra row at the end for
// as long as it is the draft's, so the picker names what is stored; picking any other row removes it.
void DictationPage::showShortcut(LumoShortcutChoice shortcut)
{
    const QSignalBlocker blocker(m_shortcutPicker);
    const int offered = int(offeredShortcutChoices().size());
    while (m_shortcutPicker->count() > offered) {
        m_shortcutPicker->removeItem(m_shortcutPicker->count() - 1);
    }
    if (!offeredShortcutChoices().contains(shortcut)) {
        fillPicker(m_shortcutPicker, QList<LumoShortcutChoice>{shortcut});
    }
    dictationPageShowChoice(m_shortcutPicker, shortcut);
}

void DictationPage::showAccess()
{
    if (m_context.view.accessibilityGranted()) {
        //: Global hotkey access state
        m_accessStatus->setContent(QStringLiteral("checkmark.circle"), tr("Ready"), KMTheme::systemGreen);
        //: Button that checks the global hotkey access again
        m_accessButton->setText(tr("Check again"));
        // Nothing is missing: what would make the key work is no advice now.
        //: Description of the "Check again" button while the dictation key works
        m_accessButton->setToolTip(tr("Checks again that the dictation key reaches Lumo."));
    } else {
        m_accessStatus->setContent(
            QStringLiteral("exclamationmark.triangle"),
            DictationKeyUse::shortNeed(m_context.view.keyboardAccess(), m_context.view.wording()),
            KMTheme::systemOrange);
        m_accessButton->setText(LinuxWording::checkKeyboardAccess());
        m_accessButton->setToolTip(m_context.view.wording().enableGlobalKeys());
    }
}

// The lines follow the draft's key at once: they are what the user copies after picking it. The function
// key has none, and then the section says nothing but its footer.
void DictationPage::showKeyHandOver()
{
    const KeyboardAccess& access = m_context.view.keyboardAccess();
    m_assignedTrigger->setText(access.assignedTrigger);
    m_assignedTriggerRow->setVisible(!access.assignedTrigger.isEmpty());
    m_bindings->setVisible(access.compositorBindings);
    m_customShortcut->setVisible(access.customShortcut);
    const LumoShortcutChoice shortcut = m_context.draft.draft().shortcut;
    const QString& lumo = m_context.view.lumoCommand();
    m_swayBindings->setLines(CompositorBindingLines::sway(shortcut));
    m_hyprlandBindings->setLines(CompositorBindingLines::hyprland(shortcut, lumo));
    m_swayBindings->setVisible(!m_swayBindings->lines().isEmpty());
    m_hyprlandBindings->setVisible(!m_hyprlandBindings->lines().isEmpty());
}

void DictationPage::setLaunchAtLogin(bool enabled)
{
    try {
        m_autostart.setEnabled(enabled);
    } catch (const FileError&) {
        // Nothing to tell: the switch shows at once what the autostart folder holds now.
    }
    showLaunchAtLogin();
}

void DictationPage::showLaunchAtLogin()
{
    const QSignalBlocker blocker(m_launchAtLogin);
    m_launchAtLogin->setChecked(m_autostart.isEnabled());
}
