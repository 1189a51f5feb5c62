#include "SettingsWindow/Sections/EnginePage.h"

#include "LinuxWording.h"
#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/ApiKeySection.h"
#include "SettingsWindow/Sections/EngineCard.h"
#include "SettingsWindow/Sections/VocabularyEditor.h"
#include "SettingsWindow/Sections/WhisperKitModelSection.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/RadioCardGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int enginePageVocabularyHeight = 72;
constexpr int cardRowSpacing = 10;
constexpr int gridPadding = 4;

template <typename Value> void addChoice(QComboBox* picker, const QString& title, Value value)
{
    picker->addItem(title, QVariant::fromValue(static_cast<int>(value)));
}

template <typename Value> void enginePageShowChoice(QComboBox* picker, Value value)
{
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(picker->findData(static_cast<int>(value)));
}

// Every edit of a picker goes into the draft, through the field it stands for.
template <typename Value>
void bindPicker(QComboBox* picker, LumoSettingsDraftHolder& draft, Value LumoSettingsValues::*field)
{
    QObject::connect(picker, &QComboBox::activated, picker, [picker, &draft, field](int index) {
        const auto value = static_cast<Value>(picker->itemData(index).toInt());
        draft.edit([field, value](LumoSettingsDraft& edited) { edited.*field = value; });
    });
}
} // namespace

EnginePage::EnginePage(SettingsPageContext context, WhisperKitModelDownloads& downloads,
                       const AppState* state, std::function<void()> retryWarmUp, QWidget* parent)
    : SettingsFormPage(title(LumoSettingsSection::engine), parent)
    , m_context(context)
    , m_downloads(downloads)
    , m_cardGroup(new RadioCardGroup(this))
    , m_modelSection(new WhisperKitModelSection(context.draft, downloads, WhisperKitWarmState::notNeeded(),
                                                std::move(retryWarmUp)))
{
    if (state) {
        m_modelSection->followWarmState(*state);
    }
    //: Engine page section header
    addSection(tr("Recommended"))->addRow(makeGrid(Tier::recommended));
    //: Engine page section header
    addSection(tr("Advanced integrations"), LinuxWording::advancedIntegrationsFooter())
        ->addRow(makeGrid(Tier::advanced));
    m_modelSection->setObjectName(QStringLiteral("whisperKitModelSection"));
    addSection(m_modelSection);
    for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
        auto* row = new ApiKeySection(m_context.keys, provider);
        m_keyRows.insert(provider, row);
        addSection(row);
    }
    addSection(makeAllEnginesSection());
    addSection(makeMicrophoneSection());
    addSection(makeLatencySection());

    showDraft();
    connect(&m_context.draft, &LumoSettingsDraftHolder::draftChanged, this, &EnginePage::showDraft);
    connect(&m_context.keys, &ApiKeyFields::keyTextChanged, this, &EnginePage::showKeyBadges);
    connect(&m_context.keys, &ApiKeyFields::checkFinished, this, &EnginePage::showKeyBadges);
    connect(&downloads, &WhisperKitModelDownloads::succeeded, this, &EnginePage::showModelBadge);
}

QList<LumoSpeechBackendChoice> EnginePage::engines(Tier tier)
{
    QList<LumoSpeechBackendChoice> list;
    std::ranges::copy_if(
        allSpeechBackendChoices(), std::back_inserter(list),
        [tier](LumoSpeechBackendChoice engine) { return speechEngine(engine).tier == tier; });
    return list;
}

void EnginePage::showEvent(QShowEvent* event)
{
    SettingsFormPage::showEvent(event);
    // A key may have been put into the environment files meanwhile, or the model into its folder.
    showKeyBadges();
    showModelBadge();
}

QWidget* EnginePage::makeGrid(Tier tier)
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, gridPadding, 0, gridPadding);
    layout->setVerticalSpacing(cardRowSpacing);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    const QList<LumoSpeechBackendChoice> list = engines(tier);
    for (qsizetype index = 0; index < list.size(); ++index) {
        const LumoSpeechBackendChoice engine = list.at(index);
        auto* card = new EngineCard(engine);
        card->setObjectName(QStringLiteral("engineCard.") + rawValue(engine));
        connect(card, &EngineCard::clicked, this, [this, engine] { chooseEngine(engine); });
        layout->addWidget(card, int(index / 2), int(index % 2));
        m_cards.append(card);
        m_cardGroup->addCard(card);
    }
    return grid;
}

void EnginePage::chooseEngine(LumoSpeechBackendChoice engine)
{
    // Choosing the on-device engine anew offers its model again, whatever the user answered before.
    if (engine != m_context.draft.draft().speechBackend &&
        speechEngine(engine).setup == LumoEngineSetup::onDeviceModel) {
        m_downloads.forgetAnswers();
    }
    m_context.draft.edit([engine](LumoSettingsDraft& edited) { edited.speechBackend = engine; });
}

SettingsFormSection* EnginePage::makeAllEnginesSection()
{
    auto* section = new SettingsFormSection(
        //: Engine page section header
        tr("All engines"),
        //: Engine page section footer
        tr("Language and vocabulary apply to every engine. Vocabulary biases the transcript toward "
           "names/jargon/spellings you set (used by Groq, OpenAI GPT-4o Transcribe, ElevenLabs)."));
    m_languagePicker = new QComboBox;
    m_languagePicker->setObjectName(QStringLiteral("engineLanguagePicker"));
    for (const LumoLanguageChoice language : allLanguageChoices()) {
        addChoice(m_languagePicker, title(language), language);
    }
    bindPicker(m_languagePicker, m_context.draft, &LumoSettingsDraft::language);
    //: Settings row label
    section->addLabeledRow(tr("Language"), m_languagePicker);

    auto* vocabulary = new QWidget;
    auto* column = new QVBoxLayout(vocabulary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    //: Label above the vocabulary editor
    column->addWidget(new TintedLabel(tr("Words Lumo should get right"), KMTheme::textMuted,
                                      KMTheme::systemFont(11, QFont::Medium)));
    auto* editor = new VocabularyEditor(m_context.draft, enginePageVocabularyHeight);
    editor->setObjectName(QStringLiteral("engineVocabularyEditor"));
    // A compact editor that scrolls, however tall the window is.
    editor->setFixedHeight(enginePageVocabularyHeight);
    column->addWidget(editor);
    section->addRow(vocabulary);
    return section;
}

SettingsFormSection* EnginePage::makeMicrophoneSection()
{
    m_microphoneSection = new SettingsFormSection(
        //: Engine page section header
        tr("Microphone"),
        //: Engine page section footer
        tr("Tunes OpenAI Realtime's input noise reduction. Pick the option that matches how close you speak "
           "to "
           "the mic."));
    m_microphoneSection->setObjectName(QStringLiteral("microphoneSection"));
    m_microphonePicker = new QComboBox;
    m_microphonePicker->setObjectName(QStringLiteral("microphonePicker"));
    //: Microphone profile
    addChoice(m_microphonePicker, tr("Headset / close mic"), MicrophoneProfile::nearField);
    //: Microphone profile
    addChoice(m_microphonePicker, tr("Laptop / room mic"), MicrophoneProfile::farField);
    bindPicker(m_microphonePicker, m_context.draft, &LumoSettingsDraft::microphoneProfile);
    //: Settings row label
    m_microphoneSection->addLabeledRow(tr("Microphone"), m_microphonePicker);
    return m_microphoneSection;
}

SettingsFormSection* EnginePage::makeLatencySection()
{
    m_latencySection = new SettingsFormSection(
        //: Engine page section header
        tr("Speed vs. accuracy"),
        //: Engine page section footer
        tr("Higher accuracy adds a little latency. Only affects OpenAI Realtime (gpt-realtime-whisper)."));
    m_latencySection->setObjectName(QStringLiteral("realtimeLatencySection"));
    m_latencyPicker = new QComboBox;
    m_latencyPicker->setObjectName(QStringLiteral("realtimeLatencyPicker"));
    //: Realtime latency choice
    addChoice(m_latencyPicker, tr("Auto (server default)"), TranscriptionLatency::auto_);
    //: Realtime latency choice
    addChoice(m_latencyPicker, tr("Minimal — fastest"), TranscriptionLatency::minimal);
    //: Realtime latency choice
    addChoice(m_latencyPicker, tr("Low"), TranscriptionLatency::low);
    //: Realtime latency choice
    addChoice(m_latencyPicker, tr("Medium"), TranscriptionLatency::medium);
    //: Realtime latency choice
    addChoice(m_latencyPicker, tr("High"), TranscriptionLatency::high);
    //: Realtime latency choice
    addChoice(m_latencyPicker, tr("Extra high — most accurate"), TranscriptionLatency::xhigh);
    bindPicker(m_latencyPicker, m_context.draft, &LumoSettingsDraft::realtimeLatency);
    //: Settings row label
    m_latencySection->addLabeledRow(tr("Speed vs. accuracy"), m_latencyPicker);
    return m_latencySection;
}

void EnginePage::showDraft()
{
    const LumoSettingsDraft& draft = m_context.draft.draft();
    const LumoSpeechBackendChoice engine = draft.speechBackend;
    for (EngineCard* card : std::as_const(m_cards)) {
        card->setSelected(card->backend() == engine);
    }
    showKeyBadges();
    showModelBadge();
    const LumoSpeechEngine& row = speechEngine(engine);
    m_modelSection->setVisible(row.setup == LumoEngineSetup::onDeviceModel);
    for (auto it = m_keyRows.cbegin(); it != m_keyRows.cend(); ++it) {
        it.value()->setVisible(it.key() == row.provider);
    }
    m_microphoneSection->setVisible(row.takesRealtimeOptions);
    m_latencySection->setVisible(row.takesRealtimeOptions);
    enginePageShowChoice(m_languagePicker, draft.language);
    enginePageShowChoice(m_microphonePicker, draft.microphoneProfile);
    enginePageShowChoice(m_latencyPicker, draft.realtimeLatency);
}

void EnginePage::showKeyBadges()
{
    for (EngineCard* card : std::as_const(m_cards)) {
        const std::optional<LumoCredentialProvider> provider = credentialProvider(card->backend());
        // Only a key its provider has accepted gets a tick; one it refused says so.
        card->setKeyStatus(provider ? EngineCard::keyStatus(m_context.keys.hasKey(*provider),
                                                            m_context.keys.verdict(*provider))
                                    : EngineCard::KeyStatus::notNeeded);
    }
}

// The on-device card says when the draft's model is not on this computer: chosen or not, the engine cannot
// take a dictation without it.
void EnginePage::showModelBadge()
{
    const bool missing = !m_downloads.isDownloaded(m_context.draft.draft().whisperKitModel);
    for (EngineCard* card : std::as_const(m_cards)) {
        card->setModelMissing(speechEngine(card->backend()).setup == LumoEngineSetup::onDeviceModel &&
                              missing);
    }
}
