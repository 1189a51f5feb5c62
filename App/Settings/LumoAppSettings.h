#pragma once

#include "Settings/AppModeRule.h"
#include "Settings/LumoLanguageChoice.h"
#include "Settings/LumoShortcutChoice.h"
#include "Settings/LumoSpeechBackendChoice.h"

#include "Intelligence/CustomLLMEndpoint.h"
#include "Intelligence/DictationMode.h"
#include "Intelligence/LLMSelection.h"
#include "SpeechToText/MicrophoneProfile.h"
#include "SpeechToText/TranscriptionLatency.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

// Every user choice except the API keys, with its default. The stored record and the editable draft share
// these fields (same names, same order) and differ only in what they can do.
struct LumoSettingsValues {
    LumoShortcutChoice shortcut = LumoShortcutChoice::rightCommand;
    LumoLanguageChoice language = LumoLanguageChoice::automatic;
    LumoSpeechBackendChoice speechBackend = LumoSpeechBackendChoice::groqWhisper;
    QString whisperKitModel = defaultWhisperKitModel();
    bool pasteAutomatically = true;
    bool showHUD = true;
    bool keepRecentTranscript = true;
    qint64 historyLimit = 100;
    QList<DictationMode> modes = DictationMode::builtInModes();
    QUuid selectedModeID = DictationMode::rawModeID();
    std::optional<LLMSelection> defaultLLM = defaultLanguageModel();
    QList<CustomLLMEndpoint> customEndpoints;
    QList<AppModeRule> appModeRules;
    bool playSounds = true;
    QStringList vocabulary;
    MicrophoneProfile microphoneProfile = MicrophoneProfile::nearField;
    TranscriptionLatency realtimeLatency = TranscriptionLatency::auto_;

    static QString defaultWhisperKitModel();
    static LLMSelection defaultLanguageModel();

    friend bool operator==(const LumoSettingsValues&, const LumoSettingsValues&) = default;
};

size_t qHash(const LumoSettingsValues& values, size_t seed = 0) noexcept;

// What the settings window and the first-run guide edit. Never stored.
struct LumoSettingsDraft : LumoSettingsValues {
    // The range of the history-limit stepper.
    static constexpr qint64 minimumHistoryLimit = 10;
    static constexpr qint64 maximumHistoryLimit = 200;

    // The draft of the default settings.
    static const LumoSettingsDraft& preview();

    friend bool operator==(const LumoSettingsDraft&, const LumoSettingsDraft&) = default;
};

// The stored settings record: one JSON object under one user-defaults key. Every record, whether read, built
// from a draft or the defaults, holds an offered on-device model and all built-in modes.
struct LumoAppSettings : LumoSettingsValues {
    static const LumoAppSettings& defaults();
    static LumoAppSettings fromDraft(const LumoSettingsDraft& draft);

    // Reads a stored document leniently: a member that is missing, null or of the wrong form takes its
    // default, a list element that cannot be read is left out on its own (so one damaged mode does not cost
    // the user all their own modes at the next save), a history limit outside the settings window's range is
    // brought into it, unknown members are ignored. Throws JsonError only when the document is not a JSON
    // object.
    static LumoAppSettings decode(const QByteArray& document);
    // The same, naming in `unreadable` what was there but could not be read: each member that took its
    // default by its name (a null one too), each list element left out by its member and place ("modes[3]").
    static LumoAppSettings decode(const QByteArray& document, QStringList& unreadable);
    // The compact JSON document; "defaultLLM" is left out when there is none.
    QByteArray encode() const;

    LumoSettingsDraft draft() const;
    // The mode `selectedModeID` names, else the Raw mode of the list, else the built-in Raw mode.
    DictationMode selectedMode() const;

    friend bool operator==(const LumoAppSettings&, const LumoAppSettings&) = default;
};
