#include "Onboarding/Steps/ReadyStep.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "DisplayTexts.h"
#include "LinuxWording.h"
#include "Onboarding/OnboardingDraft.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/CleanupModelRules.h"
#include "Onboarding/Steps/EmberIgnite.h"
#include "Onboarding/Steps/RevealEffect.h"
#include "Settings/DictationKeyUse.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/KMMotion.h"
#include "Theme/KeyCapView.h"
#include "Theme/SpringAnimation.h"
#include "Theme/StatusPill.h"

#include "Intelligence/DictationMode.h"

#include <QHBoxLayout>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int recapWidth = 360;
constexpr int labelWidth = 90;
constexpr qreal riseOffset = 8;

// One spring after a pause, driving `apply` from 0 to 1.
QSequentialAnimationGroup* delayedSpring(qreal responseSeconds, int delayMs, QObject* owner,
                                         const std::function<void(qreal)>& apply)
{
    auto* sequence = new QSequentialAnimationGroup;
    sequence->addPause(delayMs);
    QVariantAnimation* spring = SpringAnimation::make(responseSeconds, sequence);
    QObject::connect(spring, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant& value) { apply(value.toReal()); });
    sequence->addAnimation(spring);
    return sequence;
}

void rise(RevealEffect* effect, qreal progress)
{
    effect->setOpacity(progress);
    effect->setOffset(riseOffset * (1 - progress));
}
} // namespace

QString ReadyStep::cleanupTitle(const LumoAppSettings& settings)
{
    if (settings.selectedModeID != DictationMode::rawModeID() && settings.defaultLLM) {
        // The provider's name and the model as stored; the joined text itself is not translated.
        return DisplayTexts::displayTitle(settings.defaultLLM->provider) + QStringLiteral(" · ") +
               settings.defaultLLM->model;
    }
    //: The recap's cleanup model when none runs: the transcript is inserted as heard
    return tr("Raw");
}

ReadyStep::ReadyStep(OnboardingViewState& viewState, QWidget* parent)
    : OnboardingStepPage(viewState, parent)
    , m_ignite(new EmberIgnite(this))
    , m_pillSlot(new QVBoxLayout)
    , m_recap(new QVBoxLayout)
{
    setObjectName(QStringLiteral("readyStep"));
    m_headline = new TintedLabel(QString(), KMTheme::textPrimary, KMTheme::font(30, QFont::DemiBold), this);
    m_headline->setObjectName(QStringLiteral("readyHeadline"));
    m_headline->setAlignment(Qt::AlignCenter);
    m_subline = new TintedLabel(QString(), KMTheme::textMuted, KMTheme::systemFont(14, QFont::Normal), this);
    m_subline->setObjectName(QStringLiteral("readySubline"));
    m_subline->setAlignment(Qt::AlignCenter);
    m_subline->setWordWrap(true);

    auto* recap = new QWidget(this);
    recap->setObjectName(QStringLiteral("recap"));
    recap->setMaximumWidth(recapWidth);
    recap->setMinimumWidth(recapWidth);
    recap->setLayout(m_recap);
    m_recap->setContentsMargins(0, 6, 0, 0);
    m_recap->setSpacing(10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addStretch();
    layout->addWidget(m_ignite, 0, Qt::AlignHCenter);
    layout->addWidget(m_headline);
    layout->addWidget(m_subline);
    layout->addLayout(m_pillSlot);
    layout->addWidget(recap, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(&viewState.state(), &AppState::settingsChanged, this, &ReadyStep::showRecap);
    connect(&viewState.state(), &AppState::keyboardAccessChanged, this, &ReadyStep::showRecap);
    connect(&viewState, &OnboardingViewState::readinessInputsChanged, this, &ReadyStep::showRecap);
    showRecap();
}

QWidget* ReadyStep::recapRow(const QString& label, int index, QWidget* content)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("recapRow.%1").arg(index));
    auto* name = new TintedLabel(label, KMTheme::textMuted, KMTheme::systemFont(13, QFont::Medium), row);
    name->setFixedWidth(labelWidth);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(name);
    layout->addStretch();
    layout->addWidget(content);
    auto* reveal = new RevealEffect(row);
    rise(reveal, isRevealed() ? 1 : 0);
    row->setGraphicsEffect(reveal);
    m_rowReveals.append(reveal);
    return row;
}

// A key its provider refused is the one thing left to do: it is named, with no celebration.
bool ReadyStep::keyRefused() const
{
    const std::optional<LumoCredentialProvider> provider =
        credentialProvider(viewState().state().settings().speechBackend);
    return provider && viewState().keyVerdict(*provider) == ApiKeyFields::Verdict::refused;
}

QString ReadyStep::headline() const
{
    if (keyRefused()) {
        //: Headline of the guide's recap when the provider refused the engine's key
        return tr("Almost forged.");
    }
    //: Headline of the guide's recap
    return tr("Lumo is forged.");
}

// "Connected" only once the provider has accepted the engine's key; a key that was not checked (no network,
// or set before the guide) is said to be saved, no more.
QString ReadyStep::subline() const
{
    const std::optional<LumoCredentialProvider> provider =
        credentialProvider(viewState().state().settings().speechBackend);
    if (!provider || viewState().keyAccepted(*provider)) {
        //: Line under the guide's recap headline
        return tr("Everything is connected. Let us hear your voice.");
    }
    if (keyRefused()) {
        //: Line under the guide's recap headline when the provider refused the engine's key; %1 is the
        //: provider
        return tr("%1 rejected your key. Go back to the key step and check it.")
            .arg(LumoCredentialProviders::facts(*provider).displayName);
    }
    //: Line under the guide's recap headline while the engine's key was not confirmed by its provider
    return tr("Your key is saved but not checked yet. Let us hear your voice.");
}

void ReadyStep::showRecap()
{
    m_headline->setText(headline());
    m_subline->setText(subline());
    m_ignite->setVisible(!keyRefused());
    const LumoAppSettings& settings = viewState().state().settings();
    const QString engine = shortTitle(settings.speechBackend);
    const QString cleanup = cleanupTitle(settings);
    const QString key = DictationKeyUse::key(settings.shortcut, viewState().app().keyboardAccess());
    const QStringList texts{engine, cleanup, key};
    const LumoSettingsDraft& draft = viewState().draft().draft();
    const bool fullyLocal = CleanupModelRules::isFullyLocal(
        viewState().selectedEngine(), viewState().selectedModeID(), draft.defaultLLM, draft.customEndpoints);
    if (m_pill) {
        m_pill->setVisible(fullyLocal);
    }
    if (texts == m_recapTexts) {
        return;
    }
    m_recapTexts = texts;
    qDeleteAll(m_recap->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_rowReveals.clear();
    const KMAdaptiveColor teal = KMTheme::teal;
    const KMAdaptiveColor tealLight = KMTheme::tealLight;
    //: Recap row label in the guide
    m_recap->addWidget(recapRow(tr("Engine"), 0, new StatusPill(engine, teal, QStringLiteral("waveform"))));
    //: Recap row label in the guide
    m_recap->addWidget(
        recapRow(tr("Cleanup"), 1, new StatusPill(cleanup, tealLight, QStringLiteral("wand.and.stars"))));
    //: Recap row label in the guide
    m_recap->addWidget(recapRow(tr("Shortcut"), 2, new KeyCapView({key}, 28)));
}

void ReadyStep::entered()
{
    delete m_pill;
    m_pill = new StatusPill(LinuxWording::runsEntirelyOnThisComputer(), KMTheme::systemGreen,
                            QStringLiteral("lock.shield.fill"));
    m_pill->setObjectName(QStringLiteral("fullyLocalPill"));
    m_pillReveal = new RevealEffect(m_pill);
    m_pillReveal->setOpacity(0);
    m_pill->setGraphicsEffect(m_pillReveal);
    m_pillSlot->addWidget(m_pill, 0, Qt::AlignHCenter);
    // The rows are made again so that they show the colours of this appearance, and start out hidden.
    m_recapTexts.clear();
    delete m_reveal;
    m_reveal = nullptr;
    showRecap();

    m_reveal = new QSequentialAnimationGroup(this);
    auto* together = new QParallelAnimationGroup;
    together->addAnimation(delayedSpring(0.5, 500, this, [reveal = QPointer(m_pillReveal)](qreal progress) {
        if (reveal) {
            reveal->setOpacity(progress);
        }
    }));
    for (int index = 0; index < m_rowReveals.size(); ++index) {
        // A change of the settings while the rows rise makes them again; the old ones are then gone.
        const QPointer<RevealEffect> reveal = m_rowReveals.at(index);
        together->addAnimation(delayedSpring(0.45, 500 + 100 * index, this, [reveal](qreal progress) {
            if (reveal) {
                rise(reveal, progress);
            }
        }));
    }
    m_reveal->addAnimation(together);
    KMMotion::run(m_reveal);
}

void ReadyStep::left()
{
    if (m_reveal) {
        m_reveal->stop();
    }
}

QStringList ReadyStep::recapTexts() const
{
    return m_recapTexts;
}

bool ReadyStep::showsFullyLocalPill() const
{
    return m_pill && !m_pill->isHidden();
}

bool ReadyStep::isRevealed() const
{
    return m_reveal && m_reveal->state() == QAbstractAnimation::Stopped && m_reveal->currentTime() > 0;
}
