#include "Settings/LumoAppSettings.h"

#include "Backends/OnDevice/WhisperModelCatalog.h"
#include "Foundation/Json.h"
#include "Foundation/UuidText.h"

#include <QSet>

namespace {

QString normalizedWhisperKitModel(const QString& modelID)
{
    return WhisperModelCatalog::availableModelIDs().contains(modelID)
               ? modelID
               : LumoSettingsValues::defaultWhisperKitModel();
}

// Missing built-in modes come back at the front, in their own order; everything present keeps its place and
// content, so an edited built-in mode stays as the user left it.
QList<DictationMode> withBuiltInModes(const QList<DictationMode>& modes)
{
    QSet<QUuid> present;
    for (const DictationMode& mode : modes) {
        present.insert(mode.id);
    }
    QList<DictationMode> result;
    for (const DictationMode& builtIn : DictationMode::builtInModes()) {
        if (!present.contains(builtIn.id)) {
            result.append(builtIn);
        }
    }
    result.append(modes);
    return result;
}

void normalize(LumoSettingsValues& values)
{
    values.whisperKitModel = normalizedWhisperKitModel(values.whisperKitModel);
    values.modes = withBuiltInModes(values.modes);
}

// Lenient reading: any failure to read a member leaves the default in place.
template <typename Read> void readMember(const QJsonObject& object, const QString& key, Read read)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return;
    }
    try {
        read(value);
    } catch (const JsonError&) {
    }
}

template <typename Enum>
void readChoice(const QJsonObject& object, const QString& key, Enum& field,
                std::optional<Enum> (*fromRaw)(const QString&))
{
    readMember(object, key, [&](const QJsonValue& value) {
        if (const auto choice = value.isString() ? fromRaw(value.toString()) : std::nullopt) {
            field = *choice;
        }
    });
}

void readBoolean(const QJsonObject& object, const QString& key, bool& field)
{
    readMember(object, key, [&](const QJsonValue&) { field = Json::boolean(object, key); });
}

// Elements that cannot be read are dropped one by one; a member that is not an array keeps the default.
template <typename Element, typename Decode>
void readList(const QJsonObject& object, const QString& key, QList<Element>& field, Decode decode)
{
    readMember(object, key, [&](const QJsonValue&) {
        const QJsonArray array = Json::array(object, key);
        QList<Element> elements;
        for (const QJsonValue& element : array) {
            try {
                elements.append(decode(element));
            } catch (const JsonError&) {
            }
        }
        field = elements;
    });
}

} // namespace

QString LumoSettingsValues::defaultWhisperKitModel()
{
    return WhisperModelCatalog::defaultModel();
}

LLMSelection LumoSettingsValues::defaultLanguageModel()
{
    return LLMSelection{LLMProvider::groq(), QStringLiteral("llama-3.3-70b-versatile")};
}

size_t qHash(const LumoSettingsValues& values, size_t seed) noexcept
{
    seed = qHashMulti(seed, int(values.shortcut), int(values.language), int(values.speechBackend),
                      values.whisperKitModel, values.pasteAutomatically, values.showHUD,
                      values.keepRecentTranscript, values.historyLimit);
    seed = qHashRange(values.modes.cbegin(), values.modes.cend(), seed);
    seed = qHashMulti(seed, values.selectedModeID, values.defaultLLM.has_value(),
                      values.defaultLLM ? qHash(*values.defaultLLM) : 0);
    seed = qHashRange(values.customEndpoints.cbegin(), values.customEndpoints.cend(), seed);
    seed = qHashRange(values.appModeRules.cbegin(), values.appModeRules.cend(), seed);
    return qHashMulti(seed, values.playSounds, values.vocabulary, int(values.microphoneProfile),
                      int(values.realtimeLatency));
}

const LumoSettingsDraft& LumoSettingsDraft::preview()
{
    static const LumoSettingsDraft draft = LumoAppSettings::defaults().draft();
    return draft;
}

const LumoAppSettings& LumoAppSettings::defaults()
{
    static const LumoAppSettings settings = [] {
        LumoAppSettings values;
        normalize(values);
        return values;
    }();
    return settings;
}

LumoAppSettings LumoAppSettings::fromDraft(const LumoSettingsDraft& draft)
{
    LumoAppSettings settings;
    static_cast<LumoSettingsValues&>(settings) = draft;
    normalize(settings);
    return settings;
}

LumoAppSettings LumoAppSettings::decode(const QByteArray& document)
{
    const QJsonObject object = Json::parseObject(document);
    LumoAppSettings settings = defaults();
    readChoice(object, QStringLiteral("shortcut"), settings.shortcut, shortcutChoiceFromRaw);
    readChoice(object, QStringLiteral("language"), settings.language, languageChoiceFromRaw);
    readChoice(object, QStringLiteral("speechBackend"), settings.speechBackend, speechBackendChoiceFromRaw);
    readMember(object, QStringLiteral("whisperKitModel"), [&](const QJsonValue& value) {
        settings.whisperKitModel = Json::string(value, QStringLiteral("whisperKitModel"));
    });
    readBoolean(object, QStringLiteral("pasteAutomatically"), settings.pasteAutomatically);
    readBoolean(object, QStringLiteral("showHUD"), settings.showHUD);
    readBoolean(object, QStringLiteral("keepRecentTranscript"), settings.keepRecentTranscript);
    readMember(object, QStringLiteral("historyLimit"), [&](const QJsonValue&) {
        settings.historyLimit =
            std::clamp(Json::integer(object, QStringLiteral("historyLimit")),
                       LumoSettingsDraft::minimumHistoryLimit, LumoSettingsDraft::maximumHistoryLimit);
    });
    readList(object, QStringLiteral("modes"), settings.modes, DictationMode::fromJson);
    readMember(object, QStringLiteral("selectedModeID"), [&](const QJsonValue&) {
        settings.selectedModeID = UuidText::read(object, QStringLiteral("selectedModeID"));
    });
    readMember(object, QStringLiteral("defaultLLM"),
               [&](const QJsonValue& value) { settings.defaultLLM = LLMSelection::fromJson(value); });
    readList(object, QStringLiteral("customEndpoints"), settings.customEndpoints,
             CustomLLMEndpoint::fromJson);
    readList(object, QStringLiteral("appModeRules"), settings.appModeRules, AppModeRule::fromJson);
    readBoolean(object, QStringLiteral("playSounds"), settings.playSounds);
    readList(object, QStringLiteral("vocabulary"), settings.vocabulary,
             [](const QJsonValue& value) { return Json::string(value, QStringLiteral("vocabulary")); });
    readChoice(object, QStringLiteral("microphoneProfile"), settings.microphoneProfile,
               microphoneProfileFromRaw);
    readChoice(object, QStringLiteral("realtimeLatency"), settings.realtimeLatency,
               transcriptionLatencyFromRaw);
    normalize(settings);
    return settings;
}

QByteArray LumoAppSettings::encode() const
{
    const auto array = [](const auto& list) {
        QJsonArray result;
        for (const auto& element : list) {
            result.append(element.toJson());
        }
        return result;
    };
    QJsonObject object{
        {QStringLiteral("shortcut"), rawValue(shortcut)},
        {QStringLiteral("language"), rawValue(language)},
        {QStringLiteral("speechBackend"), rawValue(speechBackend)},
        {QStringLiteral("whisperKitModel"), whisperKitModel},
        {QStringLiteral("pasteAutomatically"), pasteAutomatically},
        {QStringLiteral("showHUD"), showHUD},
        {QStringLiteral("keepRecentTranscript"), keepRecentTranscript},
        {QStringLiteral("historyLimit"), historyLimit},
        {QStringLiteral("modes"), array(modes)},
        {QStringLiteral("selectedModeID"), UuidText::write(selectedModeID)},
        {QStringLiteral("customEndpoints"), array(customEndpoints)},
        {QStringLiteral("appModeRules"), array(appModeRules)},
        {QStringLiteral("playSounds"), playSounds},
        {QStringLiteral("vocabulary"), QJsonArray::fromStringList(vocabulary)},
        {QStringLiteral("microphoneProfile"), rawValue(microphoneProfile)},
        {QStringLiteral("realtimeLatency"), rawValue(realtimeLatency)},
    };
    if (defaultLLM) {
        object.insert(QStringLiteral("defaultLLM"), defaultLLM->toJson());
    }
    return Json::serialize(object);
}

LumoSettingsDraft LumoAppSettings::draft() const
{
    LumoSettingsDraft draft;
    static_cast<LumoSettingsValues&>(draft) = *this;
    draft.historyLimit = std::clamp(historyLimit, LumoSettingsDraft::minimumHistoryLimit,
                                    LumoSettingsDraft::maximumHistoryLimit);
    return draft;
}

DictationMode LumoAppSettings::selectedMode() const
{
    for (const QUuid& id : {selectedModeID, DictationMode::rawModeID()}) {
        for (const DictationMode& mode : modes) {
            if (mode.id == id) {
                return mode;
            }
        }
    }
    return DictationMode::builtInModes().constFirst();
}
