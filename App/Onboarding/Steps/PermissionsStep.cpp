#include "Onboarding/Steps/PermissionsStep.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "LinuxWording.h"
#include "Onboarding/OnboardingStepHeader.h"
#include "Onboarding/OnboardingSymbol.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/GrowFade.h"
#include "Onboarding/Steps/PermissionRow.h"
#include "SettingsWindow/Sections/KeyHandOverHelp.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/KMTheme.h"
#include "Theme/ProminentButton.h"

#include "Platform/SoundSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int pollInterval = 1000;

ProminentButton* tealButton(const QString& text, QWidget* parent)
{
    auto* button = new ProminentButton(parent);
    button->setText(text);
    button->setTint(KMTheme::teal);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}
} // namespace

PermissionsStep::PermissionsStep(OnboardingViewState& viewState, QWidget* parent)
    : OnboardingStepPage(viewState, parent)
    , m_poll(new QTimer(this))
    //: First-run guide: permission row title
    , m_microphone(new PermissionRow(QStringLiteral("mic.fill"), tr("Microphone"),
                                     //: First-run guide: why the microphone is needed
                                     tr("Used only while you hold the key."), makeMicrophoneActions(), this))
    , m_access(new PermissionRow(QStringLiteral("lock.shield"), LinuxWording::keyboardAccessTitle(),
                                 //: First-run guide: why access to the keyboard and the paste is needed
                                 tr("Lets Lumo see the key everywhere and paste at your cursor."),
                                 makeAccessActions(), this))
    , m_listening(new QWidget(this))
{
    setObjectName(QStringLiteral("permissionsStep"));
    m_poll->setObjectName(QStringLiteral("permissionsPoll"));
    m_poll->setInterval(pollInterval);
    connect(m_poll, &QTimer::timeout, this, &PermissionsStep::poll);
    m_microphone->setObjectName(QStringLiteral("microphoneRow"));
    m_access->setObjectName(QStringLiteral("keyboardAccessRow"));

    m_listening->setObjectName(QStringLiteral("listeningLine"));
    auto* listening = new QHBoxLayout(m_listening);
    listening->setContentsMargins(0, 0, 0, 0);
    listening->setSpacing(8);
    listening->addWidget(
        new OnboardingSymbol(QStringLiteral("checkmark.seal.fill"), 16, KMTheme::systemGreen, m_listening));
    //: First-run guide: shown once both permissions are granted
    listening->addWidget(new TintedLabel(tr("Lumo is listening for the key."), KMTheme::textPrimary,
                                         KMTheme::systemFont(13, QFont::Medium), m_listening));
    // As wide as what it says, so that it grows about its own centre.
    m_listeningFade = new GrowFade(m_listening, 0.4);

    // The rows scroll under the step's title: sway's lines make the keyboard row taller than a short window.
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(16);
    rowsLayout->addWidget(m_microphone);
    rowsLayout->addWidget(m_access);
    rowsLayout->addWidget(m_listening, 0, Qt::AlignLeading);
    rowsLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the rows' buttons, never to the area, which follows the focus as it moves.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(rows);
    // Set after setWidget(), which turns the filling on.
    rows->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    //: First-run guide: title of the permissions step
    layout->addWidget(new OnboardingStepHeader(QStringLiteral("checkmark.shield"),
                                               tr("Two permissions, then you are set"),
                                               viewState.app().wording().permissionsExplanation(), this));
    layout->addWidget(scroll, 1);

    connect(&viewState.state(), &AppState::microphonePermissionStatusChanged, this,
            &PermissionsStep::followMicrophone);
    connect(&viewState, &OnboardingViewState::accessibilityGrantedChanged, this,
            &PermissionsStep::showPermissions);
    connect(&viewState.state(), &AppState::keyboardAccessChanged, this, &PermissionsStep::showPermissions);
    showPermissions();
}

QWidget* PermissionsStep::makeMicrophoneActions()
{
    auto* actions = new QWidget;
    auto* layout = new QVBoxLayout(actions);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* hint = new TintedLabel(LinuxWording::noMicrophoneHint(), KMTheme::textMuted,
                                 KMTheme::systemFont(12, QFont::Normal), actions);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // Without a sound settings program the hint alone says what to do.
    if (SoundSettings::installedProgram()) {
        auto* open = new QPushButton(LinuxWording::openSoundSettings(), actions);
        open->setObjectName(QStringLiteral("soundSettingsButton"));
        open->setAutoDefault(false);
        connect(open, &QPushButton::clicked, this, [] { SoundSettings::open(); });
        layout->addWidget(open, 0, Qt::AlignLeading);
    }
    return actions;
}

// There is nothing to grant here: the button asks again, and the text says what would make it work: the
// desktop's own answer, or the lines or the shortcut to add, ready to copy.
QWidget* PermissionsStep::makeAccessActions()
{
    auto* actions = new QWidget;
    auto* layout = new QVBoxLayout(actions);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_accessHint =
        new TintedLabel(QString(), KMTheme::textMuted, KMTheme::systemFont(12, QFont::Normal), actions);
    m_accessHint->setObjectName(QStringLiteral("keyboardAccessHint"));
    m_accessHint->setWordWrap(true);
    layout->addWidget(m_accessHint);
    m_handOver = new KeyHandOverHelp(KeyHandOverHelp::runningLumoCommand(), actions);
    layout->addWidget(m_handOver);
    //: First-run guide: button that checks the keyboard access again
    auto* request = tealButton(tr("Request access"), actions);
    request->setObjectName(QStringLiteral("requestAccessButton"));
    connect(request, &QAbstractButton::clicked, this, &PermissionsStep::requestAccess);
    layout->addWidget(request, 0, Qt::AlignLeading);
    return actions;
}

void PermissionsStep::entered()
{
    m_microphoneGranted = viewState().microphoneGranted();
    poll();
    m_poll->start();
}

void PermissionsStep::left()
{
    m_poll->stop();
}

// A desktop whose custom shortcut toggles cannot say whether the user added it: the guide goes on with the
// instruction, and the row turns to granted at the shortcut's first use.
bool PermissionsStep::isReady() const
{
    return viewState().bothPermissionsGranted() ||
           (viewState().microphoneGranted() && viewState().app().keyboardAccess().customShortcut);
}

// Both checks are cheap for the guide: the sound server is asked off the main thread (its answer comes
// through AppState, followMicrophone), the desktop here.
void PermissionsStep::poll()
{
    OnboardingViewState& state = viewState();
    const bool hadAccess = state.accessibilityGranted();
    state.app().recheckMicrophone();
    state.setAccessibilityGranted(state.app().checkKeyboardAccess());
    if (!hadAccess && state.accessibilityGranted()) {
        state.app().requestReload();
    }
}

void PermissionsStep::followMicrophone()
{
    const bool granted = viewState().microphoneGranted();
    if (granted && !m_microphoneGranted && m_poll->isActive()) {
        viewState().app().requestReload();
    }
    m_microphoneGranted = granted;
    showPermissions();
}

void PermissionsStep::requestAccess()
{
    viewState().setAccessibilityGranted(viewState().app().grantKeyboardAccess());
}

void PermissionsStep::showPermissions()
{
    const OnboardingViewState& state = viewState();
    const KeyboardAccess access = state.app().keyboardAccess();
    m_microphone->setGranted(state.microphoneGranted());
    m_access->setGranted(state.accessibilityGranted());
    m_handOver->showAccess(access, state.state().settings().shortcut);
    m_accessHint->setText(access.problem.isEmpty() ? state.app().wording().enableGlobalKeys()
                                                   : access.problem);
    m_accessHint->setVisible(!m_handOver->isVisibleTo(m_access));
    m_listeningFade->setShown(state.bothPermissionsGranted());
    requestReadinessCheck();
}
