#include "SettingsWindow/Sections/DictationPage.h"

#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/ShortcutRecorderButton.h"
#include "SettingsWindow/Sections/VocabularyEditor.h"
#include "SettingsWindow/SettingsViewState.h"
#include "Theme/SymbolLabel.h"
#include "Theme/ToggleSwitch.h"

#include "Foundation/FileError.h"
#include "Foundation/LinuxWording.h"
#include "Platform/Autostart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
constexpr int vocabularyHeight = 88;

template <typename Choice> void fillPicker(QComboBox* picker, const QList<Choice>& choices)
{
    for (const Choice choice : choices) {
        picker->addItem(title(choice), QVariant::fromValue(static_cast<int>(choice)));
    }
}

template <typename Choice> void showChoice(QComboBox* picker, Choice choice)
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
    addSection(makeVocabularySection());
    showDraft();
    showAccess();
    showLaunchAtLogin();
    connect(&m_context.draft, &LumoSettingsDraftHolder::draftChanged, this, &DictationPage::showDraft);
    connect(&m_context.view, &SettingsViewState::accessibilityGrantedChanged, this,
            &DictationPage::showAccess);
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
    fillPicker(m_shortcutPicker, allShortcutChoices());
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

SettingsFormSection* DictationPage::makeVocabularySection()
{
    auto* section = new SettingsFormSection(
        //: Settings section header
        tr("Words Lumo should get right"),
        //: Settings section footer
        tr("Names, jargon, product terms, preferred spellings — one per line. Lumo nudges the speech "
           "engine to spell these correctly (Groq, OpenAI GPT-4o Transcribe, ElevenLabs). ElevenLabs caps "
           "each entry at 20 characters and 50 entries; on-device WhisperKit and OpenAI Realtime ignore "
           "them for now."));
    auto* editor = new VocabularyEditor(m_context.draft, vocabularyHeight);
    editor->setObjectName(QStringLiteral("vocabularyEditor"));
    section->addRow(editor);
    return section;
}

QWidget* DictationPage::makeAccessRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    //: Settings row label
    auto* label = new QLabel(tr("Global hotkey access"), row);
    label->setFont(bodyFont());
    m_accessStatus = new SymbolLabel(QString(), QString(), KMTheme::systemGreen, bodyFont(), row);
    m_accessStatus->setObjectName(QStringLiteral("accessibilityStatus"));
    m_accessButton = new QPushButton(row);
    m_accessButton->setObjectName(QStringLiteral("accessibilityButton"));
    m_accessButton->setToolTip(LinuxWording::enableGlobalKeys());
    connect(m_accessButton, &QPushButton::clicked, &m_context.view, &SettingsViewState::refreshAccessibility);
    layout->addWidget(label);
    layout->addSpacing(8);
    layout->addWidget(m_accessStatus);
    layout->addStretch(1);
    layout->addWidget(m_accessButton);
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
    showChoice(m_shortcutPicker, draft.shortcut);
    m_recorder->setShortcut(draft.shortcut);
    showChoice(m_languagePicker, draft.language);
    for (const auto& [toggle, field] : std::as_const(m_draftSwitches)) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(draft.*field);
    }
}

void DictationPage::showAccess()
{
    if (m_context.view.accessibilityGranted()) {
        //: Global hotkey access state
        m_accessStatus->setContent(QStringLiteral("checkmark.circle"), tr("Ready"), KMTheme::systemGreen);
        //: Button that checks the global hotkey access again
        m_accessButton->setText(tr("Check again"));
    } else {
        m_accessStatus->setContent(QStringLiteral("exclamationmark.triangle"),
                                   LinuxWording::keyboardAccessMissing(), KMTheme::systemOrange);
        m_accessButton->setText(LinuxWording::checkKeyboardAccess());
    }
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
