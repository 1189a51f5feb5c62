#include "Onboarding/OnboardingView.h"

#include "Onboarding/OnboardingChoiceCard.h"
#include "Onboarding/OnboardingControls.h"
#include "Onboarding/OnboardingStepMachine.h"
#include "Onboarding/OnboardingStepPage.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/SlidingStackedWidget.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Theme/BorderlessButton.h"
#include "Theme/KMTheme.h"
#include "Theme/KeyboardNavigation.h"
#include "Theme/ProminentButton.h"

#include "Platform/UserDefaults.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

OnboardingView::OnboardingView(Application& app, WhisperKitModelDownloads& downloads, QWidget* parent)
    : QWidget(parent)
    , m_viewState(new OnboardingViewState(app, downloads, this))
    , m_pages(new SlidingStackedWidget(this))
    , m_controls(new OnboardingControls(this))
{
    setObjectName(QStringLiteral("onboardingView"));
    setMinimumSize(640, 480);
    m_pages->setObjectName(QStringLiteral("onboardingSteps"));

    auto* stepArea = new QVBoxLayout;
    stepArea->setContentsMargins(56, 40, 56, 0);
    stepArea->addWidget(m_pages);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(stepArea, 1);
    layout->addWidget(m_controls);

    connect(m_controls, &OnboardingControls::skipClicked, this, &OnboardingView::complete);
    connect(m_controls, &OnboardingControls::backClicked, this, &OnboardingView::goBack);
    connect(m_controls, &OnboardingControls::primaryClicked, this, &OnboardingView::pressPrimary);
    connect(m_viewState, &OnboardingViewState::readinessInputsChanged, this,
            &OnboardingView::refreshReadiness);
    m_controls->showStep(m_step);
}

// The current step's work (a poll) must not outlive the guide.
OnboardingView::~OnboardingView()
{
    if (OnboardingStepPage* current = page(m_step)) {
        current->left();
    }
}

void OnboardingView::setPage(OnboardingStep step, OnboardingStepPage* page)
{
    if (OnboardingStepPage* previous = m_stepPages.take(step)) {
        m_pages->removeWidget(previous);
        previous->deleteLater();
    }
    page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("step.%1").arg(static_cast<int>(step))
                                                     : page->objectName());
    m_stepPages.insert(step, page);
    m_pages->addWidget(page);
    connect(page, &OnboardingStepPage::readinessChanged, this, &OnboardingView::refreshReadiness);
    if (step == m_step) {
        m_pages->setCurrentWidget(page);
    }
    refreshReadiness();
}

OnboardingStepPage* OnboardingView::page(OnboardingStep step) const
{
    return m_stepPages.value(step);
}

bool OnboardingView::canLeaveCurrentStep() const
{
    const std::optional<OnboardingStep> gate = OnboardingStepMachine::gatingStep(m_step);
    const OnboardingStepPage* gatePage = gate ? page(*gate) : nullptr;
    return gatePage == nullptr || gatePage->isReady();
}

void OnboardingView::setTransitionDuration(int milliseconds)
{
    m_pages->setDuration(milliseconds);
    m_controls->setAnimationDuration(milliseconds);
    m_viewState->setAnimates(milliseconds > 0);
}

void OnboardingView::goTo(OnboardingStep step)
{
    if (page(step) != nullptr && step != m_step) {
        moveTo(step);
    }
}

void OnboardingView::goBack()
{
    if (!OnboardingStepMachine::showsBack(m_step)) {
        return;
    }
    if (const std::optional<OnboardingStep> previous = shownNeighbour(m_step, false)) {
        moveTo(*previous);
    }
}

void OnboardingView::pressPrimary()
{
    if (!canLeaveCurrentStep()) {
        return;
    }
    const std::optional<OnboardingStep> next = shownNeighbour(m_step, true);
    if (OnboardingStepMachine::primaryCompletes(m_step) || !next) {
        complete();
        return;
    }
    moveTo(*next);
}

// Only the flag: whatever the steps chose is stored already, and a key typed but not saved is dropped.
void OnboardingView::complete()
{
    if (OnboardingStepPage* current = page(m_step)) {
        current->left();
    }
    m_viewState->close();
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
}

std::optional<OnboardingStep> OnboardingView::shownNeighbour(OnboardingStep step, bool forward) const
{
    const OnboardingStepMachine::Choices choices = m_viewState->choices();
    OnboardingStep candidate = step;
    for (;;) {
        const OnboardingStep neighbour = forward ? OnboardingStepMachine::nextStep(candidate, choices)
                                                 : OnboardingStepMachine::previousStep(candidate, choices);
        if (neighbour == candidate) {
            return std::nullopt;
        }
        if (page(neighbour) != nullptr) {
            return neighbour;
        }
        candidate = neighbour;
    }
}

void OnboardingView::moveTo(OnboardingStep step)
{
    if (OnboardingStepPage* current = page(m_step)) {
        current->left();
    }
    m_step = step;
    m_controls->showStep(step);
    OnboardingStepPage* next = page(step);
    // Entered before the slide: a step that builds its content for the current choices (the setup step for
    // the chosen engine) slides in as it will stay, and what the content does on coming on screen (the model
    // section's download question) it does for that engine only.
    next->entered();
    m_pages->slideTo(next);
    refreshReadiness();
    focusStep();
}

void OnboardingView::focusStep()
{
    OnboardingStepPage* current = page(m_step);
    if (current == nullptr) {
        return;
    }
    QWidget* target = current->mainControl();
    if (!KeyboardNavigation::reachable(target)) {
        const QList<OnboardingChoiceCard*> cards = current->findChildren<OnboardingChoiceCard*>();
        const auto chosen = std::find_if(cards.cbegin(), cards.cend(), [](const OnboardingChoiceCard* card) {
            return card->isSelected() && card->isVisible();
        });
        target = chosen != cards.cend() ? *chosen : nullptr;
    }
    if (!KeyboardNavigation::reachable(target)) {
        target = m_controls->primaryButton();
    }
    if (!KeyboardNavigation::reachable(target)) {
        target = KeyboardNavigation::readingOrder(current).value(0, nullptr);
    }
    // Where the step offers nothing to press, Back: Skip, which Space would press, ends the whole guide.
    if (!KeyboardNavigation::reachable(target)) {
        target = m_controls->backButton();
    }
    if (KeyboardNavigation::reachable(target)) {
        target->setFocus(Qt::OtherFocusReason);
    }
}

bool OnboardingView::focusNextPrevChild(bool next)
{
    QList<QWidget*> order;
    if (OnboardingStepPage* current = page(m_step)) {
        order = KeyboardNavigation::readingOrder(current);
    }
    for (QWidget* control :
         {static_cast<QWidget*>(m_controls->skipButton()), static_cast<QWidget*>(m_controls->backButton()),
          static_cast<QWidget*>(m_controls->primaryButton())}) {
        if (KeyboardNavigation::reachable(control)) {
            order.append(control);
        }
    }
    return KeyboardNavigation::moveFocus(order, next) != nullptr;
}

void OnboardingView::refreshReadiness()
{
    m_controls->setPrimaryEnabled(canLeaveCurrentStep());
}

// Each showing of the guide starts on the first step from the stored settings.
void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    m_viewState->synchronise();
    m_step = OnboardingStep::welcome;
    m_controls->showStep(m_step);
    if (OnboardingStepPage* first = page(m_step)) {
        m_pages->setCurrentWidget(first);
        refreshReadiness();
        first->entered();
        focusStep();
    }
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (OnboardingStepPage* current = page(m_step)) {
        current->left();
    }
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    if (KeyboardNavigation::pressFocusedButton(this, event)) {
        event->accept();
        return;
    }
    if (KeyboardNavigation::isReturn(event)) {
        // Return goes on with the card in focus: one that Tab reached while none was chosen is chosen first.
        KeyboardNavigation::pickFocusedChoice(this);
        if (m_controls->primaryButton()->isEnabled()) {
            pressPrimary();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KMTheme::background.resolved(this));
}
