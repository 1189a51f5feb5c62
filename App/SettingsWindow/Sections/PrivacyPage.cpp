#include "SettingsWindow/Sections/PrivacyPage.h"

#include "Flow/RecoverableAudioCapture.h"
#include "LinuxWording.h"
#include "Settings/FullyLocalChain.h"
#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/HistoryLimitStepper.h"
#include "Theme/ElidedLabel.h"
#include "Theme/SymbolLabel.h"
#include "Theme/ToggleSwitch.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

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
    , m_recordingsFolder(new ElidedLabel(RecoverableAudioCapture::defaultFolder(), Qt::ElideMiddle))
    , m_recordingsCount(valueLabel(QStringLiteral("keptRecordingsCount")))
    //: Privacy page button that opens the folder of the kept recordings
    , m_openRecordings(new QPushButton(tr("Open Folder")))
{
    //: Settings section header
    SettingsFormSection* section = addSection(tr("Privacy"), LinuxWording::privacyFooter());
    auto& draft = m_context.draft;

    m_keepRecent->setObjectName(QStringLiteral("keepRecentTranscriptSwitch"));
    connect(m_keepRecent, &ToggleSwitch::toggled, this, [&draft](bool on) {
        draft.edit([on](LumoSettingsDraft& edited) { edited.keepRecentTranscript = on; });
    });
    section->addLabeledRow(LinuxWording::keepRecentTranscriptInMenu(), m_keepRecent);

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

    SettingsFormSection* recordings = addSection(
        //: Settings section header: the recordings of failed dictations that Lumo keeps
        tr("Kept recordings"),
        //: Settings section footer about the kept recordings
        tr("When the engine cannot turn a dictation into text, Lumo keeps its recording here, so that "
           "nothing "
           "you said is lost; the dashboard and the menu say which one with the error. Lumo never deletes "
           "these files: remove them when you no longer need them."));
    m_recordingsFolder->setObjectName(QStringLiteral("keptRecordingsFolder"));
    m_recordingsFolder->setFont(captionFont());
    m_recordingsFolder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_recordingsFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_recordingsFolder->setMinimumWidth(200);
    m_recordingsFolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    //: Settings row label: the folder of the kept recordings
    recordings->addLabeledRow(tr("Folder"), m_recordingsFolder);
    //: Settings row label: how many recordings are kept
    recordings->addLabeledRow(tr("Recordings"), m_recordingsCount);
    m_openRecordings->setObjectName(QStringLiteral("openKeptRecordingsButton"));
    connect(m_openRecordings, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(RecoverableAudioCapture::defaultFolder())); });
    auto* controls = new QWidget;
    auto* controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->addStretch(1);
    controlRow->addWidget(m_openRecordings);
    recordings->addRow(controls);

    showDraft();
    showKeptRecordings();
    connect(&draft, &LumoSettingsDraftHolder::draftChanged, this, &PrivacyPage::showDraft);
}

QString PrivacyPage::keptRecordingsCount(int count)
{
    if (count == 0) {
        //: Privacy page: no recording has been kept
        return tr("None yet");
    }
    if (count == 1) {
        //: Privacy page: one recording of a failed dictation is kept
        return tr("1 recording");
    }
    //: Privacy page: how many recordings of failed dictations are kept; %1 is more than one
    return tr("%1 recordings").arg(count);
}

void PrivacyPage::showEvent(QShowEvent* event)
{
    SettingsFormPage::showEvent(event);
    showKeptRecordings();
}

// The folder is made with the first recording kept: until then there is nothing to open.
void PrivacyPage::showKeptRecordings()
{
    const QDir folder(RecoverableAudioCapture::defaultFolder());
    const int count =
        folder.exists() ? int(folder.entryList({QStringLiteral("dictation-*")}, QDir::Files).size()) : 0;
    m_recordingsCount->setText(keptRecordingsCount(count));
    m_openRecordings->setEnabled(folder.exists());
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
