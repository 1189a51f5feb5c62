#include "Onboarding/Steps/ModeStep.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Onboarding/OnboardingChoiceCard.h"
#include "Onboarding/OnboardingStepHeader.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/ModeExampleView.h"
#include "Theme/RadioCardGroup.h"

#include "Intelligence/DictationMode.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The unfolded example lines up with the title, past the card's symbol.
constexpr int exampleIndent = 36;

// Names the cards for tests and accessibility tools: "modeRow.clean" and so on.
QString cardName(const QUuid& modeID)
{
    static const QStringList names{QStringLiteral("raw"), QStringLiteral("clean"),
                                   QStringLiteral("professional"), QStringLiteral("vibeCode"),
                                   QStringLiteral("askAI")};
    return QStringLiteral("modeRow.") + names.value(ModeStep::builtInModeOrder().indexOf(modeID));
}
} // namespace

QList<QUuid> ModeStep::builtInModeOrder()
{
    return {DictationMode::rawModeID(), DictationMode::cleanModeID(), DictationMode::professionalModeID(),
            DictationMode::vibeCodeModeID(), DictationMode::askAIModeID()};
}

QString ModeStep::modeTitle(const QUuid& modeID)
{
    if (modeID == DictationMode::rawModeID()) {
        //: Mode card title in the guide
        return tr("Raw");
    }
    if (modeID == DictationMode::cleanModeID()) {
        //: Mode card title in the guide
        return tr("Clean text");
    }
    if (modeID == DictationMode::professionalModeID()) {
        //: Mode card title in the guide
        return tr("Professional");
    }
    if (modeID == DictationMode::vibeCodeModeID()) {
        //: Mode card title in the guide
        return tr("VibeCode");
    }
    //: Mode card title in the guide
    return tr("Ask AI");
}

QString ModeStep::modeSubtitle(const QUuid& modeID)
{
    if (modeID == DictationMode::rawModeID()) {
        //: Mode card line in the guide
        return tr("Your words, exactly as said — no AI");
    }
    if (modeID == DictationMode::cleanModeID()) {
        //: Mode card line in the guide
        return tr("Fixes filler words and punctuation, keeps your wording");
    }
    if (modeID == DictationMode::professionalModeID()) {
        //: Mode card line in the guide
        return tr("Tightens to a clear, professional tone");
    }
    if (modeID == DictationMode::vibeCodeModeID()) {
        //: Mode card line in the guide
        return tr("For dictating code and technical notes");
    }
    //: Mode card line in the guide
    return tr("Answers your question instead of writing it down");
}

QString ModeStep::modeSymbol(const QUuid& modeID)
{
    if (modeID == DictationMode::rawModeID()) {
        return QStringLiteral("waveform");
    }
    if (modeID == DictationMode::cleanModeID()) {
        return QStringLiteral("sparkles");
    }
    if (modeID == DictationMode::professionalModeID()) {
        return QStringLiteral("briefcase");
    }
    if (modeID == DictationMode::vibeCodeModeID()) {
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    }
    return QStringLiteral("questionmark.bubble");
}

std::optional<std::pair<QString, QString>> ModeStep::modeExample(const QUuid& modeID)
{
    // The examples are Danish, as the users the guide was written for speak; translators may replace them.
    if (modeID == DictationMode::cleanModeID()) {
        //: Mode example in the guide: a sentence as spoken
        return std::pair{tr("øhm ja jeg tænkte at vi måske skulle ses på tirsdag …"),
                         //: Mode example in the guide: the sentence as Clean text inserts it
                         tr("Jeg tænkte, vi måske skulle ses på tirsdag, hvis det passer.")};
    }
    if (modeID == DictationMode::professionalModeID()) {
        //: Mode example in the guide: a sentence as spoken
        return std::pair{tr("øh ja rapporten ser fin ud men der er lige nogle tal der skal tjekkes"),
                         //: Mode example in the guide: the sentence as Professional inserts it
                         tr("Rapporten ser god ud. Der er dog enkelte tal, der bør gennemgås, før vi sender "
                            "den.")};
    }
    if (modeID == DictationMode::vibeCodeModeID()) {
        //: Mode example in the guide: a sentence as spoken
        return std::pair{tr("lav en funktion der henter brugere og cacher dem i fem minutter"),
                         //: Mode example in the guide: the sentence as VibeCode inserts it
                         tr("Lav en funktion, der henter brugere og cacher resultatet i 5 minutter. Returnér "
                            "cached data ved gentagne kald, og invalidér efter 5 min.")};
    }
    return std::nullopt;
}

QUuid ModeStep::recommendedModeID(LumoSpeechBackendChoice engine, std::optional<bool> ollamaReachable)
{
    if (hasCompanionLanguageModel(engine)) {
        return DictationMode::cleanModeID();
    }
    return ollamaReachable.value_or(false) ? DictationMode::cleanModeID() : DictationMode::rawModeID();
}

ModeStep::ModeStep(OnboardingViewState& viewState, QWidget* parent)
    : OnboardingStepPage(viewState, parent)
{
    setObjectName(QStringLiteral("modeStep"));
    auto* header = new OnboardingStepHeader(QStringLiteral("wand.and.stars"),
                                            //: Title of the guide's mode step
                                            tr("How should Lumo polish your text?"),
                                            viewState.app().wording().modeStepExplanation(), this);

    auto* cards = new QWidget;
    auto* cardsLayout = new QVBoxLayout(cards);
    cardsLayout->setContentsMargins(0, 0, 0, 4);
    cardsLayout->setSpacing(8);
    auto* group = new RadioCardGroup(this);
    for (const QUuid& id : builtInModeOrder()) {
        auto* card = new OnboardingChoiceCard(modeSymbol(id), 16, modeTitle(id), modeSubtitle(id), cards);
        card->setObjectName(cardName(id));
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        card->extraLayout()->setContentsMargins(exampleIndent, 0, 0, 0);
        connect(card, &OnboardingChoiceCard::clicked, this, [this, id] { selectMode(id); });
        cardsLayout->addWidget(card);
        m_rows.insert(id, card);
        group->addCard(card);
    }
    cardsLayout->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(cards);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An unfolded example can push the last cards below the window's edge: the bar shows that they are there.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes to the cards, never to the area, which follows the focus as it moves.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The cards lie on the guide's own background; the area only scrolls them (setWidget() turned the
    // content's background on).
    scroll->viewport()->setAutoFillBackground(false);
    cards->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addWidget(scroll, 1);

    connect(&viewState, &OnboardingViewState::selectedModeIDChanged, this, &ModeStep::showChoice);
    connect(&viewState, &OnboardingViewState::selectedEngineChanged, this, &ModeStep::showChoice);
    connect(&viewState.state(), &AppState::ollamaReachableChanged, this, &ModeStep::showChoice);
    showChoice();
}

void ModeStep::selectMode(const QUuid& modeID)
{
    viewState().setSelectedModeID(modeID);
    viewState().app().updateSettings(
        [&modeID](LumoAppSettings& settings) { settings.selectedModeID = modeID; });
}

void ModeStep::showChoice()
{
    const QUuid selected = viewState().selectedModeID();
    const QUuid recommended =
        recommendedModeID(viewState().selectedEngine(), viewState().state().ollamaReachable());
    for (auto entry = m_rows.cbegin(); entry != m_rows.cend(); ++entry) {
        OnboardingChoiceCard* card = entry.value();
        const bool isSelected = entry.key() == selected;
        QList<std::pair<QString, KMAdaptiveColor>> badges;
        if (entry.key() == recommended) {
            //: Badge on the mode the guide recommends
            badges.append({tr("Recommended"), KMTheme::emberText});
        }
        if (entry.key() == DictationMode::rawModeID()) {
            //: Badge on the mode that needs no network
            badges.append({tr("Offline"), KMTheme::systemGreen});
        }
        QStringList badgeTexts;
        for (const auto& badge : badges) {
            badgeTexts.append(badge.first);
        }
        if (card->badgeTexts() != badgeTexts) {
            card->setBadges(badges);
        }
        // Only a change of the choice folds or unfolds an example, so a card keeps its own while redrawn.
        if (card->isSelected() != isSelected || (isSelected && !card->extraContent())) {
            const auto example = isSelected ? modeExample(entry.key()) : std::nullopt;
            card->setExtraContent(example ? new ModeExampleView(example->first, example->second) : nullptr);
        }
        card->setSelected(isSelected);
    }
}
