#include "Onboarding/OnboardingControls.h"

#include "Onboarding/OnboardingProgressRail.h"
#include "Onboarding/OnboardingStepMachine.h"
#include "Theme/BorderlessButton.h"
#include "Theme/KMTheme.h"
#include "Theme/ProminentButton.h"

#include <QHBoxLayout>
#include <QPushButton>

OnboardingControls::OnboardingControls(QWidget* parent)
    : QWidget(parent)
    //: First-run guide: ends the guide at once, from any step
    , m_skip(new BorderlessButton(tr("Skip"), std::nullopt, 13, this))
    , m_rail(new OnboardingProgressRail(this))
    //: First-run guide: goes to the previous step
    , m_back(new QPushButton(tr("Back"), this))
    , m_primary(new ProminentButton(this))
{
    m_skip->setObjectName(QStringLiteral("skipButton"));
    m_back->setObjectName(QStringLiteral("backButton"));
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setTint(KMTheme::ember);
    m_primary->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(10);
    trailing->addWidget(m_back);
    trailing->addWidget(m_primary);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 20);
    layout->addWidget(m_skip);
    layout->addStretch();
    layout->addWidget(m_rail);
    layout->addStretch();
    layout->addLayout(trailing);

    connect(m_skip, &QAbstractButton::clicked, this, &OnboardingControls::skipClicked);
    connect(m_back, &QAbstractButton::clicked, this, &OnboardingControls::backClicked);
    connect(m_primary, &QAbstractButton::clicked, this, &OnboardingControls::primaryClicked);
}

void OnboardingControls::showStep(OnboardingStep step)
{
    m_back->setVisible(OnboardingStepMachine::showsBack(step));
    m_primary->setText(OnboardingStepMachine::primaryButtonTitle(step));
    m_primary->updateGeometry();
    m_rail->setStep(step);
}

void OnboardingControls::setPrimaryEnabled(bool enabled)
{
    m_primary->setEnabled(enabled);
}

void OnboardingControls::setAnimationDuration(int milliseconds)
{
    m_rail->setAnimationDuration(milliseconds);
}
