#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoSpeechBackendChoice.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "SettingsWindow/Sections/SettingsPageContext.h"

#include <QList>
#include <QMap>

#include <functional>

class ApiKeySection;
class AppState;
class EngineCard;
class QComboBox;
class RadioCardGroup;
class WhisperKitModelDownloads;
class WhisperKitModelSection;

// The engine page: the seven engines as cards in two grids (recommended, advanced), then what the chosen
// engine needs (the on-device model section, or the API-key row of its provider; nothing for Zizive, whose
// runtime is set up on the advanced page), the language and vocabulary every engine shares, and, for OpenAI
// Realtime only, the microphone profile and the speed/accuracy trade-off. The seven cards are one choice for
// the keyboard: one Tab stop, the arrows choose among them.
//
// Widgets: "engineCard.<engine case>", "whisperKitModelSection", "engineLanguagePicker",
// "engineVocabularyEditor", "microphoneSection" with "microphonePicker", "realtimeLatencySection" with
// "realtimeLatencyPicker"; the key rows are ApiKeySections.
class EnginePage : public SettingsFormPage {
    Q_OBJECT
public:
    using Tier = LumoEngineTier;

    // The model section shows the warm state of `state` and its "Try again" calls `retryWarmUp`; without a
    // state the model needs no preparation.
    EnginePage(SettingsPageContext context, WhisperKitModelDownloads& downloads,
               const AppState* state = nullptr, std::function<void()> retryWarmUp = {},
               QWidget* parent = nullptr);

    // The engines of a tier in the order their grid shows them: the engine table's.
    static QList<LumoSpeechBackendChoice> engines(Tier tier);

    WhisperKitModelSection* modelSection() const { return m_modelSection; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeGrid(Tier tier);
    void chooseEngine(LumoSpeechBackendChoice engine);
    SettingsFormSection* makeAllEnginesSection();
    SettingsFormSection* makeMicrophoneSection();
    SettingsFormSection* makeLatencySection();
    void showDraft();
    void showKeyBadges();
    void showModelBadge();

    SettingsPageContext m_context;
    WhisperKitModelDownloads& m_downloads;
    QList<EngineCard*> m_cards;
    RadioCardGroup* m_cardGroup;
    WhisperKitModelSection* m_modelSection;
    QMap<LumoCredentialProvider, ApiKeySection*> m_keyRows;
    QComboBox* m_languagePicker = nullptr;
    SettingsFormSection* m_microphoneSection = nullptr;
    QComboBox* m_microphonePicker = nullptr;
    SettingsFormSection* m_latencySection = nullptr;
    QComboBox* m_latencyPicker = nullptr;
};
