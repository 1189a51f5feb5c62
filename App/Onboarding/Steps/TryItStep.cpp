#include "Onboarding/Steps/TryItStep.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "LinuxWording.h"
#include "Onboarding/OnboardingStepHeader.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/EmberBurst.h"
#include "Onboarding/Steps/RevealEffect.h"
#include "Onboarding/Steps/TryItField.h"
#include "Settings/DictationKeyUse.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/KMMotion.h"
#include "Theme/KeyCapView.h"
#include "Theme/SpringAnimation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSequentialAnimationGroup>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int tryItStepBreathMs = 1100;
constexpr qreal keyCapGrowth = 0.06;
// The success line grows from (almost) nothing.
constexpr qreal tryItStepSmallestScale = 0.00001;

QVariantAnimation* tryItStepBreath(qreal from, qreal to, QObject* parent)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(tryItStepBreathMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    return animation;
}
} // namespace

TryItStep::TryItStep(OnboardingViewState& viewState, QWidget* parent)
    : OnboardingStepPage(viewState, parent)
    , m_header(new OnboardingStepHeader(QStringLiteral("mic.badge.plus"), QString(), QString(), this))
    , m_field(new TryItField(this))
    , m_status(new QStackedWidget(this))
    , m_keyCap(new KeyCapView({}, 26))
    , m_hint(new TintedLabel(QString(), KMTheme::textMuted, KMTheme::systemFont(12, QFont::Normal)))
    , m_successLine(new QWidget)
    , m_successReveal(new RevealEffect(m_successLine))
    , m_successSpring(SpringAnimation::make(0.4, this))
    , m_breathing(new QSequentialAnimationGroup(this))
{
    setObjectName(QStringLiteral("tryItStep"));
    m_keyCap->setScaleHeadroom(1 + keyCapGrowth);

    auto* hintLine = new QWidget;
    hintLine->setObjectName(QStringLiteral("tryItHint"));
    auto* hintLayout = new QHBoxLayout(hintLine);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    hintLayout->setSpacing(10);
    hintLayout->addWidget(m_keyCap);
    m_hint->setObjectName(QStringLiteral("tryItHintText"));
    hintLayout->addWidget(m_hint);
    hintLayout->addStretch();

    m_successLine->setObjectName(QStringLiteral("tryItSuccess"));
    auto* successLayout = new QHBoxLayout(m_successLine);
    successLayout->setContentsMargins(0, 0, 0, 0);
    successLayout->setSpacing(10);
    successLayout->addWidget(new EmberBurst);
    //: Shown once the guide's test dictation arrived
    auto* ready =
        new TintedLabel(tr("Lumo is ready."), KMTheme::textPrimary, KMTheme::font(16, QFont::DemiBold));
    ready->setObjectName(QStringLiteral("tryItReady"));
    successLayout->addWidget(ready);
    successLayout->addStretch();
    m_successLine->setGraphicsEffect(m_successReveal);

    m_status->addWidget(hintLine);
    m_status->addWidget(m_successLine);
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(m_header);
    layout->addWidget(m_field);
    layout->addWidget(m_status);
    layout->addStretch();

    connect(m_successSpring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal progress = value.toReal();
        m_successReveal->setOpacity(progress);
        m_successReveal->setScale(tryItStepSmallestScale + (1 - tryItStepSmallestScale) * progress);
    });
    for (QVariantAnimation* half : {tryItStepBreath(0, 1, m_breathing), tryItStepBreath(1, 0, m_breathing)}) {
        m_breathing->addAnimation(half);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_field->setBreath(value.toReal());
            m_keyCap->setScale(1 + keyCapGrowth * value.toReal());
        });
    }
    m_breathing->setLoopCount(-1);

    connect(&viewState.state(), &AppState::lastTranscriptChanged, this, &TryItStep::transcriptChanged);
    connect(&viewState.state(), &AppState::settingsChanged, this, &TryItStep::showShortcut);
    connect(&viewState.state(), &AppState::keyboardAccessChanged, this, &TryItStep::showShortcut);
    showShortcut();
}

// Where the desktop's custom shortcut toggles, it is pressed twice rather than held.
void TryItStep::showShortcut()
{
    const KeyboardAccess access = viewState().app().keyboardAccess();
    const QString key = DictationKeyUse::key(viewState().state().settings().shortcut, access);
    const bool toggles = DictationKeyUse::toggles(access);
    m_header->setContent(QStringLiteral("mic.badge.plus"),
                         //: Title of the guide's test dictation step
                         tr("Say hello to Lumo"),
                         //: Explanation of the guide's test dictation step; %1 is the dictation key
                         toggles ? LinuxWording::customShortcutTryIt()
                                 : tr("Click the field, hold %1, say something — and let go.").arg(key));
    m_keyCap->setKeys({key});
    //: Hint under the guide's test field
    m_hint->setText(toggles ? LinuxWording::customShortcutTryItHint()
                            : tr("Hold and speak — Lumo writes it right here."));
    m_field->editor()->setAccessibleDescription(m_hint->text());
}

void TryItStep::entered()
{
    m_shown = true;
    m_baseline = viewState().state().lastTranscript();
    m_success = false;
    m_successSpring->stop();
    m_status->setCurrentIndex(0);
    if (m_breathing->state() != QAbstractAnimation::Running) {
        KMMotion::run(m_breathing);
    }
}

QWidget* TryItStep::mainControl() const
{
    return m_field->editor();
}

void TryItStep::left()
{
    m_shown = false;
    m_breathing->stop();
}

void TryItStep::transcriptChanged()
{
    const QString& transcript = viewState().state().lastTranscript();
    if (!m_shown || m_success || transcript.isEmpty() || transcript == m_baseline) {
        return;
    }
    showSuccess();
}

void TryItStep::showSuccess()
{
    m_success = true;
    m_successReveal->setOpacity(0);
    m_successReveal->setScale(tryItStepSmallestScale);
    m_status->setCurrentIndex(1);
    KMMotion::run(m_successSpring);
}

QString TryItStep::statusText() const
{
    const auto* label = m_status->currentWidget()->findChild<QLabel*>();
    return label ? label->text() : QString();
}
