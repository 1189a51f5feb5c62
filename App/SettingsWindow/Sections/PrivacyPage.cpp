#include "SettingsWindow/Sections/PrivacyPage.h"

#include "Settings/FullyLocalChain.h"
#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/HistoryLimitStepper.h"
#include "Theme/SymbolLabel.h"
#include "Theme/ToggleSwitch.h"

#include "Foundation/LinuxWording.h"

#include <QSignalBlocker>

namespace {
QLabel* valueLabel(const QString& objectName)
{
    auto* label = new TintedLabel(QString(), KMTheme::textMuted, SettingsFormPage::bodyFont());
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

PrivacyPage::PrivacyPage(SettingsPageContext context, QWidget* parent)
    : SettingsFormPage(title(LumoSettingsSection::privacy), parent)
    , m_context(context)
    , m_keepRecent(new ToggleSwitch)
    , m_historyLimit(new HistoryLimitStepper)
    , m_audio(valueLabel(QStringLiteral("audioProcessing")))
    , m_text(valueLabel(QStringLiteral("textProcessing")))
    , m_badge(new SymbolLabel(QStringLiteral("lock.shield.fill"), LinuxWording::fullyLocalBadge(),
                              KMTheme::systemGreen, bodyFont()))
{
    //: Settings section header
    SettingsFormSection* section = addSection(tr("Privacy"), LinuxWording::privacyFooter());
    auto& draft = m_context.draft;

    m_keepRecent->setObjectName(QStringLiteral("keepRecentTranscriptSwitch"));
    connect(m_keepRecent, &ToggleSwitch::toggled, this, [&draft](bool on) {
        draft.edit([on](LumoSettingsDraft& edited) { edited.keepRecentTranscript = on; });
    });
    //: Settings switch
    section->addLabeledRow(tr("Keep latest transcript visible in the menu bar"), m_keepRecent);

    m_historyLimit->setObjectName(QStringLiteral("historyLimitStepper"));
    connect(m_historyLimit, &QSpinBox::valueChanged, this, [&draft](int limit) {
        draft.edit([limit](LumoSettingsDraft& edited) { edited.historyLimit = limit; });
    });
    //: Settings row label: how many dictations the history keeps
    section->addLabeledRow(tr("History limit"), m_historyLimit);
    //: Settings row label: where the audio is processed
    section->addLabeledRow(tr("Audio"), m_audio);
    //: Settings row label: where the text is processed
    section->addLabeledRow(tr("Text processing"), m_text);
    m_badge->setObjectName(QStringLiteral("fullyLocalBadge"));
    section->addRow(m_badge);

    showDraft();
    connect(&draft, &LumoSettingsDraftHolder::draftChanged, this, &PrivacyPage::showDraft);
}

QString PrivacyPage::textProcessingTitle(const LumoSettingsValues& settings)
{
    if (!settings.defaultLLM) {
        //: Privacy page: no language model processes the text
        return tr("No LLM configured");
    }
    return settings.defaultLLM->provider.displayName() + QStringLiteral(" · ") + settings.defaultLLM->model;
}

void PrivacyPage::showDraft()
{
    const LumoSettingsDraft& draft = m_context.draft.draft();
    {
        const QSignalBlocker blocker(m_keepRecent);
        m_keepRecent->setChecked(draft.keepRecentTranscript);
    }
    {
        const QSignalBlocker blocker(m_historyLimit);
        m_historyLimit->setValue(int(draft.historyLimit));
    }
    m_audio->setText(processingTitle(draft.speechBackend));
    m_text->setText(textProcessingTitle(draft));
    m_badge->setVisible(FullyLocalChain::holds(draft));
}
