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

// Lenient reading: any failure to read a member leaves the default in place, and the member is named in
// `unreadable`. Lumo never writes null, so a null member is one that could not be read as well.
class LenientReader {
public:
    LenientReader(const QJsonObject& object, QStringList& unreadable)
        : m_object(object)
        , m_unreadable(unreadable)
    {
    }

    template <typename Read> void member(const QString& key, Read read)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined()) {
            return;
        }
        if (value.isNull()) {
            m_unreadable.append(key);
            return;
        }
        try {
            read(value);
        } catch (const JsonError&) {
            m_unreadable.append(key);
        }
    }

    template <typename Enum>
    void choice(const QString& key, Enum& field, std::optional<Enum> (*fromRaw)(const QString&))
    {
        member(key, [&](const QJsonValue& value) {
            const auto choice = value.isString() ? fromRaw(value.toString()) : std::nullopt;
            if (!choice) {
                throw JsonError(JsonError::Kind::dataCorrupted, key, QStringLiteral("not a known choice"));
            }
            field = *choice;
        });
    }

    void boolean(const QString& key, bool& field)
    {
        member(key, [&](const QJsonValue&) { field = Json::boolean(m_object, key); });
    }

    // Elements that cannot be read are left out one by one, each named by its place ("modes[3]"); a member
    // that is not an array keeps the default.
    template <typename Element, typename Decode>
    void list(const QString& key, QList<Element>& field, Decode decode)
    {
        member(key, [&](const QJsonValue&) {
            const QJsonArray array = Json::array(m_object, key);
            QList<Element> elements;
            for (qsizetype index = 0; index < array.size(); ++index) {
                try {
                    elements.append(decode(array.at(index)));
                } catch (const JsonError&) {
                    m_unreadable.append(QStringLiteral("%1[%2]").arg(key).arg(index));
                }
            }
            field = elements;
        });
    }

private:
    const QJsonObject& m_object;
    QStringList& m_unreadable;
};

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
    QStringList unreadable;
    return decode(document, unreadable);
}

LumoAppSettings LumoAppSettings::decode(const QByteArray& document, QStringList& unreadable)
{
    const QJsonObject object = Json::parseObject(document);
    LumoAppSettings settings = defaults();
    LenientReader read(object, unreadable);
    read.choice(QStringLiteral("shortcut"), settings.shortcut, shortcutChoiceFromRaw);
    read.choice(QStringLiteral("language"), settings.language, languageChoiceFromRaw);
    read.choice(QStringLiteral("speechBackend"), settings.speechBackend, speechBackendChoiceFromRaw);
    read.member(QStringLiteral("whisperKitModel"), [&](const QJsonValue& value) {
        settings.whisperKitModel = Json::string(value, QStringLiteral("whisperKitModel"));
    });
    read.boolean(QStringLiteral("pasteAutomatically"), settings.pasteAutomatically);
    read.boolean(QStringLiteral("showHUD"), settings.showHUD);
    read.boolean(QStringLiteral("keepRecentTranscript"), settings.keepRecentTranscript);
    read.member(QStringLiteral("historyLimit"), [&](const QJsonValue&) {
        settings.historyLimit =
            std::clamp(Json::integer(object, QStringLiteral("historyLimit")),
                       LumoSettingsDraft::minimumHistoryLimit, LumoSettingsDraft::maximumHistoryLimit);
    });
    read.list(QStringLiteral("modes"), settings.modes, DictationMode::fromJson);
    read.member(QStringLiteral("selectedModeID"), [&](const QJsonValue&) {
        settings.selectedModeID = UuidText::read(object, QStringLiteral("selectedModeID"));
    });
    read.member(QStringLiteral("defaultLLM"),
                [&](const QJsonValue& value) { settings.defaultLLM = LLMSelection::fromJson(value); });
    read.list(QStringLiteral("customEndpoints"), settings.customEndpoints, CustomLLMEndpoint::fromJson);
    read.list(QStringLiteral("appModeRules"), settings.appModeRules, AppModeRule::fromJson);
    read.boolean(QStringLiteral("playSounds"), settings.playSounds);
    read.list(QStringLiteral("vocabulary"), settings.vocabulary,
              [](const QJsonValue& value) { return Json::string(value, QStringLiteral("vocabulary")); });
    read.choice(QStringLiteral("microphoneProfile"), settings.microphoneProfile, microphoneProfileFromRaw);
    read.choice(QStringLiteral("realtimeLatency"), settings.realtimeLatency, transcriptionLatencyFromRaw);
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
