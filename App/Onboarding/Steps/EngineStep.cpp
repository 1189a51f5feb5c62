#include "Onboarding/Steps/EngineStep.h"

#include "Core/Application.h"
#include "LinuxWording.h"
#include "Onboarding/OnboardingChoiceCard.h"
#include "Onboarding/OnboardingDraft.h"
#include "Onboarding/OnboardingStepHeader.h"
#include "Onboarding/OnboardingViewState.h"
#include "SettingsWindow/Sections/EngineCard.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/KMTheme.h"
#include "Theme/RadioCardGroup.h"

#include "Intelligence/DictationMode.h"
#include "Intelligence/LLMSelection.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using Engine = LumoSpeechBackendChoice;

QList<std::pair<QString, KMAdaptiveColor>> badges(Engine engine)
{
    //: First-run guide: engine card badge
    const QString free = EngineStep::tr("Free");
    //: First-run guide: engine card badge
    const QString yourKey = EngineStep::tr("Your key");
    switch (engine) {
    case Engine::localWhisperKit:
        //: First-run guide: engine card badge
        return {{free, KMTheme::systemGreen}, {EngineStep::tr("Recommended"), KMTheme::emberText}};
    case Engine::localZizive:
        //: First-run guide: engine card badge
        return {{EngineStep::tr("Advanced"), KMTheme::tealLight}};
    case Engine::groqWhisper:
        return {{free, KMTheme::systemGreen}};
    case Engine::openAIRealtimeWhisper:
    case Engine::openAIGPT4OTranscribe:
    case Engine::openAIGPT4OMiniTranscribe20251215:
    case Engine::elevenLabsScribe:
        break;
    }
    return {{yourKey, KMTheme::teal}};
}
} // namespace

EngineStep::EngineStep(OnboardingViewState& viewState, QWidget* parent)
    : OnboardingStepPage(viewState, parent)
    , m_cardGroup(new RadioCardGroup(this))
{
    setObjectName(QStringLiteral("engineStep"));
    auto* list = new QWidget;
    auto* groups = new QVBoxLayout(list);
    groups->setContentsMargins(0, 0, 0, 4);
    groups->setSpacing(14);
    groups->addWidget(
        makeGroup(LinuxWording::localEnginesHeader(), {Engine::localWhisperKit, Engine::localZizive}));
    //: First-run guide: header of the cloud engines
    groups->addWidget(makeGroup(
        tr("OVER THE NETWORK — FAST, NO DOWNLOAD"),
        {Engine::groqWhisper, Engine::openAIGPT4OMiniTranscribe20251215, Engine::elevenLabsScribe}));
    groups->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A window too short for every card shows that the list goes on.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes to the cards, never to the area, which follows the focus as it moves.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    // Set after setWidget(), which turns the filling on.
    list->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    //: First-run guide: title of the engine step
    layout->addWidget(
        new OnboardingStepHeader(QStringLiteral("waveform"), tr("Choose how Lumo listens"),
                                 //: First-run guide: explanation of the engine step
                                 tr("Start local and private — or use a key. You can change this "
                                    "later."),
                                 this));
    layout->addWidget(scroll, 1);

    showChoice();
    connect(&viewState, &OnboardingViewState::selectedEngineChanged, this, &EngineStep::showChoice);
    connect(&viewState, &OnboardingViewState::credentialsChanged, this, &EngineStep::showChoice);
    connect(&viewState, &OnboardingViewState::keyStatusChanged, this, &EngineStep::showChoice);
}

QString EngineStep::title(LumoSpeechBackendChoice engine)
{
    return speechEngine(engine).guideTitle();
}

QString EngineStep::symbol(LumoSpeechBackendChoice engine)
{
    return speechEngine(engine).symbol;
}

QWidget* EngineStep::makeGroup(const QString& header, const QList<LumoSpeechBackendChoice>& engines)
{
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QFont headerFont = KMTheme::systemFont(10, QFont::DemiBold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    layout->addWidget(new TintedLabel(header, KMTheme::textMuted, headerFont, group));
    for (const Engine engine : engines) {
        auto* card =
            new OnboardingChoiceCard(symbol(engine), 18, title(engine), onboardingSubtitle(engine), group);
        card->setObjectName(QStringLiteral("engineCard.") + rawValue(engine));
        connect(card, &QAbstractButton::clicked, this, [this, engine] { selectEngine(engine); });
        m_cards.insert(engine, card);
        m_cardGroup->addCard(card);
        layout->addWidget(card);
    }
    return group;
}

void EngineStep::selectEngine(LumoSpeechBackendChoice engine)
{
    OnboardingViewState& state = viewState();
    // Picking the on-device engine offers its model again on the next step, whatever was answered before.
    if (speechEngine(engine).setup == LumoEngineSetup::onDeviceModel) {
        state.downloads().forgetAnswers();
    }
    state.setSelectedEngine(engine);
    const std::optional<LLMSelection> model = speechEngine(engine).companionLanguageModel();
    state.app().updateSettings([engine, &model](LumoAppSettings& settings) {
        settings.speechBackend = engine;
        if (model) {
            settings.defaultLLM = *model;
            settings.selectedModeID = DictationMode::cleanModeID();
        } else {
            settings.selectedModeID = DictationMode::rawModeID();
        }
    });
    state.setSelectedModeID(model ? DictationMode::cleanModeID() : DictationMode::rawModeID());
    state.draft().edit([engine, &model](LumoSettingsDraft& draft) {
        if (model) {
            draft.defaultLLM = *model;
        }
        draft.speechBackend = engine;
    });
    state.loadEngineAPIKey();
}

void EngineStep::showChoice()
{
    const OnboardingViewState& state = viewState();
    for (auto card = m_cards.cbegin(); card != m_cards.cend(); ++card) {
        card.value()->setSelected(card.key() == state.selectedEngine());
        QList<std::pair<QString, KMAdaptiveColor>> cardBadges = badges(card.key());
        const std::optional<LumoCredentialProvider> provider = credentialProvider(card.key());
        if (provider && state.hasCredential(*provider)) {
            // As on the settings' engine cards: only a key its provider accepted here gets a tick.
            const std::optional<EngineCard::Badge> key =
                EngineCard::keyBadge(EngineCard::keyStatus(true, state.keyVerdict(*provider)));
            cardBadges.append({key->text, key->tint});
        }
        card.value()->setBadges(cardBadges);
    }
}
