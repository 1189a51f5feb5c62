#include "Onboarding/Steps/SetupStep.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Onboarding/EmbeddedSettingsForm.h"
#include "Onboarding/OnboardingDraft.h"
#include "Onboarding/OnboardingStepHeader.h"
#include "Onboarding/OnboardingSymbol.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/EngineStep.h"
#include "SettingsWindow/Sections/LocalZiziveSection.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "SettingsWindow/Sections/WhisperKitModelSection.h"
#include "Theme/KMTheme.h"
#include "Theme/LinkButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int embeddedFormHeight = 320;

bool ziziveReady(const LocalZiziveRuntimeStatus& status)
{
    return status.hasPythonRuntime && status.hasModelSnapshot;
}
} // namespace

SetupStep::SetupStep(OnboardingViewState& viewState, QWidget* parent)
    : OnboardingStepPage(viewState, parent)
    , m_header(new OnboardingStepHeader(QString(), QString(), QString(), this))
    , m_contentLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("setupStep"));
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_header);
    layout->addLayout(m_contentLayout);
    layout->addStretch(1);
    connect(&viewState, &OnboardingViewState::readinessInputsChanged, this, &SetupStep::showKeyState);
    connect(&viewState, &OnboardingViewState::keyStatusChanged, this, &SetupStep::showKeyState);
    connect(&viewState, &OnboardingViewState::engineAPIKeyChanged, this, [this] {
        if (m_keyField != nullptr && m_keyField->text() != this->viewState().engineAPIKey()) {
            m_keyField->setText(this->viewState().engineAPIKey());
        }
        // The key read from the keyring comes after the step was drawn: Save follows it.
        showKeyState();
    });
    showEngine();
}

void SetupStep::entered()
{
    showEngine();
}

QWidget* SetupStep::mainControl() const
{
    return m_keyField;
}

bool SetupStep::isReady() const
{
    return viewState().engineReady(viewState().selectedEngine());
}

void SetupStep::showEngine()
{
    const LumoSpeechBackendChoice engine = viewState().selectedEngine();
    const LumoSpeechEngine& row = speechEngine(engine);
    m_header->setContent(row.symbol, row.setupTitle(), row.setupExplanation());
    delete m_content;
    m_keyField = nullptr;
    m_saveButton = nullptr;
    m_keyMark = nullptr;
    m_checkStatus = nullptr;
    m_hint = nullptr;
    switch (row.setup) {
    case LumoEngineSetup::apiKey:
        m_content = makeKeySetup(*row.provider);
        break;
    case LumoEngineSetup::ziziveRuntime:
        m_content = makeZiziveSetup();
        break;
    case LumoEngineSetup::onDeviceModel:
        m_content = makeWhisperSetup();
        break;
    }
    m_content->setObjectName(QStringLiteral("setupContent"));
    m_contentLayout->addWidget(m_content);
    // On a visible step the layout would only show it on the next turn of the event loop.
    m_content->show();
    showKeyState();
}

// A runtime found after the engine was chosen makes the engine configurable: the application is asked to
// reload, so the dictation key is installed without waiting for another settings change.
QWidget* SetupStep::makeZiziveSetup()
{
    auto* form = new EmbeddedSettingsForm(embeddedFormHeight);
    auto* section = new LocalZiziveSection;
    form->addSection(section);
    // The set-up runs outside the guide and may take a while: the way on meanwhile is said plainly, inside
    // the form, which scrolls when the window is small.
    m_hint = new TintedLabel(
        //: First-run guide: shown while the Zizive runtime or model is missing
        tr("Run the copied command in a terminal, then Re-check. Or go Back to choose another engine, or "
           "Skip and set it up later."),
        KMTheme::textMuted, KMTheme::systemFont(12, QFont::Normal));
    m_hint->setObjectName(QStringLiteral("ziziveHint"));
    m_hint->setWordWrap(true);
    // In line with the section's own footer above it.
    m_hint->setContentsMargins(14, 0, 14, 0);
    m_hint->setVisible(!ziziveReady(section->status()));
    form->addSection(m_hint);
    connect(section, &LocalZiziveSection::rechecked, this,
            [this, section, wasReady = ziziveReady(section->status())]() mutable {
                const bool ready = ziziveReady(section->status());
                if (ready && !wasReady &&
                    speechEngine(viewState().selectedEngine()).setup == LumoEngineSetup::ziziveRuntime) {
                    viewState().app().requestReload();
                }
                wasReady = ready;
                if (m_hint != nullptr) {
                    m_hint->setVisible(!ready);
                }
                requestReadinessCheck();
            });
    return form;
}

QWidget* SetupStep::makeWhisperSetup()
{
    Application& app = viewState().app();
    auto* form = new EmbeddedSettingsForm(embeddedFormHeight);
    auto* section = new WhisperKitModelSection(viewState().draft(), viewState().downloads(),
                                               app.state().whisperKitWarmState(),
                                               [&app] { app.retryModelPreparation(); });
    section->setObjectName(QStringLiteral("whisperKitModelSection"));
    form->addSection(section);
    connect(&app.state(), &AppState::whisperKitWarmStateChanged, section,
            [section, &app] { section->setWarmState(app.state().whisperKitWarmState()); });
    return form;
}

QWidget* SetupStep::makeKeySetup(LumoCredentialProvider provider)
{
    const LumoCredentialProviderFacts& facts = LumoCredentialProviders::facts(provider);
    auto* entry = new QWidget;
    m_keyField = new QLineEdit(viewState().engineAPIKey(), entry);
    m_keyField->setObjectName(QStringLiteral("apiKeyField"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    m_keyField->setPlaceholderText(facts.displayName + QStringLiteral(" API key"));
    // The placeholder is gone once a key is typed: the name stays.
    m_keyField->setAccessibleName(m_keyField->placeholderText());
    connect(m_keyField, &QLineEdit::textEdited, this, [this](const QString& text) {
        viewState().setEngineAPIKey(text);
        showKeyState();
    });
    //: First-run guide: saves the typed API key in the keyring
    m_saveButton = new QPushButton(tr("Save"), entry);
    m_saveButton->setObjectName(QStringLiteral("saveKeyButton"));
    m_saveButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, this, &SetupStep::saveKey);
    // Enter in the field saves the key (and stays on the step, so the check's answer is seen).
    m_keyField->installEventFilter(this);
    m_keyMark =
        new OnboardingSymbol(QStringLiteral("checkmark.circle.fill"), 16, KMTheme::systemGreen, entry);
    m_keyMark->setObjectName(QStringLiteral("keyPresentMark"));
    //: First-run guide: what a screen reader says of the tick beside a key its provider accepted
    m_keyMark->setMeaning(tr("Key accepted"));

    auto* field = new QHBoxLayout;
    field->setSpacing(8);
    field->addWidget(m_keyField, 1);
    field->addWidget(m_saveButton);
    field->addWidget(m_keyMark);

    auto* layout = new QVBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(field);
    m_checkStatus =
        new TintedLabel(QString(), KMTheme::textMuted, KMTheme::systemFont(12, QFont::Normal), entry);
    m_checkStatus->setObjectName(QStringLiteral("keyCheckStatus"));
    m_checkStatus->setWordWrap(true);
    layout->addWidget(m_checkStatus);
    if (facts.keyPage.isValid()) {
        //: First-run guide: link to the key page of a provider whose keys are free (Groq); %1 is the provider
        const QString text = facts.freeKeys
                                 ? tr("Get a free key — %1 is free").arg(facts.displayName)
                                 //: First-run guide: link to a provider's key page; %1 is the provider
                                 : tr("Get a key for %1").arg(facts.displayName);
        auto* link = new LinkButton(text, facts.keyPage, 12, entry);
        link->setObjectName(QStringLiteral("getKeyLink"));
        layout->addWidget(link, 0, Qt::AlignLeading);
    }
    //: First-run guide: shown while the chosen cloud engine has no key (the same words for every provider)
    m_hint = new TintedLabel(tr("Add your key to continue — Groq is free."), KMTheme::stateError,
                             KMTheme::systemFont(12, QFont::Normal), entry);
    m_hint->setObjectName(QStringLiteral("keyHint"));
    layout->addWidget(m_hint);
    return entry;
}

// The field keeps its text. The key is checked with its provider: the tick comes only once the provider
// has accepted it.
void SetupStep::saveKey()
{
    const std::optional<LumoCredentialProvider> provider = credentialProvider(viewState().selectedEngine());
    if (!provider || viewState().engineAPIKey().isEmpty()) {
        return;
    }
    viewState().saveKey(*provider, viewState().engineAPIKey());
}

bool SetupStep::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keyField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            saveKey();
            return true;
        }
    }
    return OnboardingStepPage::eventFilter(watched, event);
}

void SetupStep::showKeyState()
{
    if (m_keyField == nullptr) {
        return;
    }
    const OnboardingViewState& state = viewState();
    const std::optional<LumoCredentialProvider> provider = credentialProvider(state.selectedEngine());
    m_saveButton->setEnabled(!state.engineAPIKey().isEmpty());
    m_keyMark->setVisible(provider && state.hasCredential(*provider) && state.keyAccepted(*provider));
    const std::optional<QString> checked = provider ? state.keyStatus(*provider) : std::nullopt;
    m_checkStatus->setText(checked.value_or(QString()));
    m_checkStatus->setVisible(checked.has_value());
    // A refusal is said in the error colour; the hint to add a key only while there is none.
    m_checkStatus->setTint(provider && state.keyRefused(*provider) ? KMTheme::stateError
                                                                   : KMTheme::textMuted);
    m_hint->setVisible(!provider || !state.hasCredential(*provider));
}
