#include "Onboarding/Steps/AIStep.h"

#include "Core/AppState.h"
#include "LinuxWording.h"
#include "Onboarding/EmbeddedSettingsForm.h"
#include "Onboarding/OnboardingDraft.h"
#include "Onboarding/OnboardingStepHeader.h"
#include "Onboarding/OnboardingSymbol.h"
#include "Onboarding/OnboardingViewState.h"
#include "SettingsWindow/Sections/CustomEndpointsSection.h"
#include "SettingsWindow/Sections/LLMSelectionPicker.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/KMSymbols.h"
#include "Theme/StatusPill.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int formHeight = 280;
} // namespace

CleanupModelRules::Surroundings AIStep::surroundings(const OnboardingViewState& viewState)
{
    return {viewState.installedCLITools(),
            [&viewState](LumoCredentialProvider provider) { return viewState.hasCredential(provider); },
            viewState.state().ollamaReachable(), viewState.draft().draft().customEndpoints};
}

AIStep::AIStep(OnboardingViewState& viewState, QWidget* parent)
    : OnboardingStepPage(viewState, parent)
    , m_pillSlot(new QVBoxLayout)
    //: Header of the guide's section that picks the cleanup model
    , m_modelSection(new SettingsFormSection(tr("Cleanup model"), QString()))
    , m_noteRow(new QWidget)
    , m_noteSymbol(new OnboardingSymbol(QString(), 12, KMTheme::systemGreen, m_noteRow))
    , m_noteText(new TintedLabel(QString(), KMTheme::systemGreen, SettingsFormPage::captionFont(), m_noteRow))
    , m_moreOptionsSection(new SettingsFormSection(QString(), QString()))
    , m_moreOptionsButton(new QPushButton)
    , m_endpoints(new CustomEndpointsSection(viewState.draft()))
{
    setObjectName(QStringLiteral("aiStep"));
    auto* header = new OnboardingStepHeader(
        QStringLiteral("brain"),
        //: Title of the guide's language-model step
        tr("Which AI cleans up your text?"),
        //: Explanation of the guide's language-model step
        tr("Your engine transcribes; an AI does the cleanup. Local stays on your network."), this);

    m_modelSection->setObjectName(QStringLiteral("cleanupModelSection"));
    m_modelSection->footer()->setObjectName(QStringLiteral("cleanupModelFooter"));
    LLMSelectionPicker::Binding binding{
        [](const LumoSettingsDraft& draft) { return draft.defaultLLM; },
        [](LumoSettingsDraft& draft, const std::optional<LLMSelection>& llm) { draft.defaultLLM = llm; }};
    m_picker = new LLMSelectionPicker(viewState.draft(), std::move(binding),
                                      {.allowsDefault = false, .localFirst = true, .recommendedOnly = true},
                                      viewState.installedCLITools(), m_modelSection);

    m_noteRow->setObjectName(QStringLiteral("aiProviderNote"));
    m_noteText->setObjectName(QStringLiteral("aiProviderNoteText"));
    m_noteText->setWordWrap(true);
    auto* noteLayout = new QHBoxLayout(m_noteRow);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(6);
    noteLayout->addWidget(m_noteSymbol, 0, Qt::AlignTop);
    noteLayout->addWidget(m_noteText, 1);
    m_modelSection->addRow(m_noteRow);

    //: Button that shows every language model and the custom endpoints in the guide
    m_moreOptionsButton->setText(tr("More options"));
    m_moreOptionsButton->setIcon(
        KMSymbols::icon(QStringLiteral("chevron.down"), KMTheme::teal.resolved(this)));
    m_moreOptionsButton->setObjectName(QStringLiteral("moreOptionsButton"));
    m_moreOptionsButton->setFlat(true);
    m_moreOptionsButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_moreOptionsButton, &QPushButton::clicked, this, &AIStep::expandMoreOptions);
    m_moreOptionsSection->addRow(m_moreOptionsButton);

    m_endpoints->setObjectName(QStringLiteral("customEndpointsSection"));
    m_endpoints->hide();
    auto* form = new EmbeddedSettingsForm(formHeight, this);
    form->addSection(m_modelSection);
    form->addSection(m_moreOptionsSection);
    form->addSection(m_endpoints);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addLayout(m_pillSlot);
    layout->addWidget(form);
    layout->addStretch();

    connect(&viewState, &OnboardingViewState::readinessInputsChanged, this, &AIStep::showState);
    showState();
}

void AIStep::entered()
{
    showPill();
    if (CleanupModelRules::currentLLMIsGated(viewState().draft().draft().defaultLLM)) {
        expandMoreOptions();
    }
}

bool AIStep::isReady() const
{
    return CleanupModelRules::aiReady(viewState().draft().draft().defaultLLM, surroundings(viewState()));
}

void AIStep::expandMoreOptions()
{
    if (m_expanded) {
        return;
    }
    m_expanded = true;
    m_picker->setOptions({.allowsDefault = false, .localFirst = true, .recommendedOnly = false});
    m_moreOptionsSection->hide();
    m_endpoints->show();
}

QString AIStep::noteText() const
{
    return m_noteRow->isHidden() ? QString() : m_noteText->text();
}

QString AIStep::footerText() const
{
    return m_modelSection->footer()->text();
}

bool AIStep::showsFullyLocalPill() const
{
    return m_pill && !m_pill->isHidden();
}

void AIStep::showState()
{
    const LumoSettingsDraft& draft = viewState().draft().draft();
    m_picker->setInstalledCLITools(viewState().installedCLITools());
    const std::optional<CleanupModelRules::Note> note =
        CleanupModelRules::aiProviderNote(draft.defaultLLM, surroundings(viewState()));
    m_noteRow->setVisible(note.has_value());
    if (note) {
        m_noteSymbol->setSymbol(note->symbol);
        m_noteSymbol->setTint(note->tint);
        m_noteText->setTint(note->tint);
        m_noteText->setText(note->text);
    }
    m_modelSection->footer()->setText(
        CleanupModelRules::aiRecommendationFooter(viewState().state().ollamaReachable()));
    m_modelSection->footer()->setVisible(true);
    if (m_pill) {
        m_pill->setVisible(CleanupModelRules::isFullyLocal(viewState().selectedEngine(),
                                                           viewState().selectedModeID(), draft.defaultLLM,
                                                           draft.customEndpoints));
    }
}

void AIStep::showPill()
{
    delete m_pill;
    m_pill = new StatusPill(LinuxWording::runsEntirelyOnThisComputer(), KMTheme::systemGreen,
                            QStringLiteral("lock.shield.fill"));
    m_pill->setObjectName(QStringLiteral("fullyLocalPill"));
    m_pillSlot->addWidget(m_pill, 0, Qt::AlignLeft);
    showState();
}
