#include "Settings/LumoAppSettings.h"

#include "Foundation/Json.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject parsed(const QByteArray& document)
{
    return QJsonDocument::fromJson(document).object();
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonArray modesJson(const QList<DictationMode>& modes)
{
    QJsonArray array;
    for (const DictationMode& mode : modes) {
        array.append(mode.toJson());
    }
    return array;
}

DictationMode customMode(const QString& name)
{
    return DictationMode{QUuid::createUuid(),
                         name,
                         QStringLiteral("star"),
                         DictationMode::Behavior::rewrite,
                         QStringLiteral("Make it short."),
                         std::nullopt,
                         false};
}

QJsonObject ruleJson(const QString& bundleID)
{
    return AppModeRule{QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}")), bundleID,
                       QStringLiteral("Editor"), DictationMode::cleanModeID()}
        .toJson();
}

const QJsonObject endpointJson{{"id", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                               {"name", "Local"},
                               {"baseURLString", "http://127.0.0.1:8080/v1"},
                               {"requiresAPIKey", false}};

} // namespace

class LumoAppSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultDocument()
    {
        const QByteArray document = LumoAppSettings::defaults().encode();
        QVERIFY(!document.contains('\n'));
        const QJsonObject expected{
            {"shortcut", "rightCommand"},
            {"language", "automatic"},
            {"speechBackend", "groqWhisper"},
            {"whisperKitModel", "large-v3-v20240930_turbo"},
            {"pasteAutomatically", true},
            {"showHUD", true},
            {"keepRecentTranscript", true},
            {"historyLimit", 100},
            {"modes", modesJson(DictationMode::builtInModes())},
            {"selectedModeID", "6E6F0001-0000-0000-0000-000000000001"},
            {"defaultLLM", QJsonObject{{"provider", QJsonObject{{"groq", QJsonObject{}}}},
                                       {"model", "llama-3.3-70b-versatile"}}},
            {"customEndpoints", QJsonArray{}},
            {"appModeRules", QJsonArray{}},
            {"playSounds", true},
            {"vocabulary", QJsonArray{}},
            {"microphoneProfile", "nearField"},
            {"realtimeLatency", "auto"},
        };
        QCOMPARE(parsed(document), expected);
        QCOMPARE(LumoSettingsDraft::preview(), LumoAppSettings::defaults().draft());
    }

    // Each row: a stored document, the members in which the record read from it differs from the defaults,
    // and what the reading names as unreadable: each member that took its default, a null one too, and each
    // list element left out, by its place.
    void lenientDecoding_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QStringList>("unreadable");
        const QList<DictationMode> builtIns = DictationMode::builtInModes();
        const DictationMode custom = customMode(QStringLiteral("Short"));
        QJsonObject noBuiltInFlag = customMode(QStringLiteral("Broken")).toJson();
        noBuiltInFlag.remove(QStringLiteral("isBuiltIn"));
        DictationMode professional = builtIns[2];
        professional.systemPrompt = QStringLiteral("My own prompt.");
        QJsonObject ruleWithoutName = ruleJson(QStringLiteral("org.kde.kate"));
        ruleWithoutName.remove(QStringLiteral("appName"));

        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}") << QStringList();
        QTest::newRow("one member set")
            << QByteArray(R"({"showHUD":false})") << QByteArray(R"({"showHUD":false})") << QStringList();
        QTest::newRow("unknown members") << QByteArray(R"({"colour":"blue","playSounds":false})")
                                         << QByteArray(R"({"playSounds":false})") << QStringList();
        QTest::newRow("engine naming no case")
            << QByteArray(R"({"speechBackend":"whisperCloud","language":"danish"})")
            << QByteArray(R"({"language":"danish"})") << QStringList{QStringLiteral("speechBackend")};
        QTest::newRow("choice of wrong type")
            << QByteArray(R"({"shortcut":3,"language":null})") << QByteArray("{}")
            << QStringList{QStringLiteral("shortcut"), QStringLiteral("language")};
        QTest::newRow("choice in other capitals")
            << QByteArray(R"({"realtimeLatency":"AUTO"})") << QByteArray("{}")
            << QStringList{QStringLiteral("realtimeLatency")};
        QTest::newRow("realtime choices")
            << QByteArray(R"({"microphoneProfile":"farField","realtimeLatency":"xhigh"})")
            << QByteArray(R"({"microphoneProfile":"farField","realtimeLatency":"xhigh"})") << QStringList();
        QTest::newRow("limit as text")
            << QByteArray(R"({"historyLimit":"50","showHUD":false})") << QByteArray(R"({"showHUD":false})")
            << QStringList{QStringLiteral("historyLimit")};
        QTest::newRow("limit with a fraction") << QByteArray(R"({"historyLimit":50.5})") << QByteArray("{}")
                                               << QStringList{QStringLiteral("historyLimit")};
        QTest::newRow("limit null") << QByteArray(R"({"historyLimit":null,"showHUD":false})")
                                    << QByteArray(R"({"showHUD":false})")
                                    << QStringList{QStringLiteral("historyLimit")};
        QTest::newRow("limit in range")
            << QByteArray(R"({"historyLimit":50})") << QByteArray(R"({"historyLimit":50})") << QStringList();
        QTest::newRow("limit below range")
            << QByteArray(R"({"historyLimit":0})") << QByteArray(R"({"historyLimit":10})") << QStringList();
        QTest::newRow("limit above range") << QByteArray(R"({"historyLimit":1000})")
                                           << QByteArray(R"({"historyLimit":200})") << QStringList();
        QTest::newRow("model not offered") << QByteArray(R"({"whisperKitModel":"large-v3-v20240930_626MB"})")
                                           << QByteArray("{}") << QStringList();
        QTest::newRow("model offered") << QByteArray(R"({"whisperKitModel":"small"})")
                                       << QByteArray(R"({"whisperKitModel":"small"})") << QStringList();
        QTest::newRow("malformed mode id")
            << QByteArray(R"({"selectedModeID":"{6E6F0001-0000-0000-0000-000000000002}"})")
            << QByteArray("{}") << QStringList{QStringLiteral("selectedModeID")};
        QTest::newRow("lower-case mode id")
            << QByteArray(R"({"selectedModeID":"6e6f0001-0000-0000-0000-000000000002"})")
            << QByteArray(R"({"selectedModeID":"6E6F0001-0000-0000-0000-000000000002"})") << QStringList();
        QTest::newRow("default model null") << QByteArray(R"({"defaultLLM":null})") << QByteArray("{}")
                                            << QStringList{QStringLiteral("defaultLLM")};
        QTest::newRow("default model unreadable")
            << QByteArray(R"({"defaultLLM":{"provider":"groq"}})") << QByteArray("{}")
            << QStringList{QStringLiteral("defaultLLM")};
        const QByteArray anthropic =
            R"({"defaultLLM":{"provider":{"anthropic":{}},"model":"claude-3-5-haiku"}})";
        QTest::newRow("default model set") << anthropic << anthropic << QStringList();
        QTest::newRow("only a custom mode")
            << json({{"modes", QJsonArray{custom.toJson()}}})
            << json({{"modes", modesJson(builtIns + QList{custom})}}) << QStringList();
        QTest::newRow("one unreadable mode is dropped alone")
            << json({{"modes", QJsonArray{custom.toJson(), noBuiltInFlag}}})
            << json({{"modes", modesJson(builtIns + QList{custom})}})
            << QStringList{QStringLiteral("modes[1]")};
        QTest::newRow("edited built-in mode keeps its place")
            << json({{"modes", QJsonArray{professional.toJson()}}})
            << json(
                   {{"modes", modesJson({builtIns[0], builtIns[1], builtIns[3], builtIns[4], professional})}})
            << QStringList();
        QTest::newRow("no modes") << QByteArray(R"({"modes":[]})") << QByteArray("{}") << QStringList();
        QTest::newRow("modes not a list")
            << QByteArray(R"({"modes":{}})") << QByteArray("{}") << QStringList{QStringLiteral("modes")};
        QTest::newRow("one unreadable rule is dropped alone")
            << json({{"appModeRules",
                      QJsonArray{ruleWithoutName, ruleJson(QStringLiteral("org.gnome.gedit"))}}})
            << json({{"appModeRules", QJsonArray{ruleJson(QStringLiteral("org.gnome.gedit"))}}})
            << QStringList{QStringLiteral("appModeRules[0]")};
        QTest::newRow("one unreadable endpoint is dropped alone")
            << json({{"customEndpoints", QJsonArray{endpointJson, QJsonObject{{"id", "x"}}}}})
            << json({{"customEndpoints", QJsonArray{endpointJson}}})
            << QStringList{QStringLiteral("customEndpoints[1]")};
        QTest::newRow("vocabulary with a number") << QByteArray(R"({"vocabulary":["Lumo",7,"Zizive"]})")
                                                  << QByteArray(R"({"vocabulary":["Lumo","Zizive"]})")
                                                  << QStringList{QStringLiteral("vocabulary[1]")};
    }

    void lenientDecoding()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, changes);
        QFETCH(QStringList, unreadable);
        QJsonObject expected = parsed(LumoAppSettings::defaults().encode());
        const QJsonObject changed = parsed(changes);
        for (auto it = changed.begin(); it != changed.end(); ++it) {
            expected.insert(it.key(), it.value());
        }
        QStringList found;
        QCOMPARE(parsed(LumoAppSettings::decode(document, found).encode()), expected);
        QCOMPARE(found, unreadable);
    }

    void documentThatIsNoObjectFails_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("not JSON") << QByteArray("settings");
        QTest::newRow("empty") << QByteArray();
    }

    void documentThatIsNoObjectFails()
    {
        QFETCH(QByteArray, document);
        QVERIFY_THROWS_EXCEPTION(JsonError, LumoAppSettings::decode(document));
    }

    void roundTrip()
    {
        LumoAppSettings settings;
        settings.shortcut = LumoShortcutChoice::rightCommandLeftOption;
        settings.language = LumoLanguageChoice::danish;
        settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        settings.whisperKitModel = QStringLiteral("small");
        settings.pasteAutomatically = false;
        settings.showHUD = false;
        settings.keepRecentTranscript = false;
        settings.historyLimit = 30;
        DictationMode custom = customMode(QStringLiteral("Kort"));
        custom.llm = LLMSelection{LLMProvider::claudeCLI(QStringLiteral("haiku")), QStringLiteral("haiku")};
        settings.modes.append(custom);
        settings.selectedModeID = custom.id;
        settings.defaultLLM = LLMSelection{LLMProvider::custom(QUuid::createUuid()), QStringLiteral("qwen")};
        settings.customEndpoints = {CustomLLMEndpoint{QUuid::createUuid(), QStringLiteral("Box"),
                                                      QStringLiteral("https://box.lan/v1"), true}};
        settings.appModeRules = {AppModeRule{QUuid::createUuid(), QStringLiteral("org.kde.kate"),
                                             QStringLiteral("Kate"), custom.id}};
        settings.playSounds = false;
        settings.vocabulary = {QStringLiteral("Lumo"), QStringLiteral("æøå \"quoted\"")};
        settings.microphoneProfile = MicrophoneProfile::farField;
        settings.realtimeLatency = TranscriptionLatency::minimal;

        const LumoAppSettings read = LumoAppSettings::decode(settings.encode());
        QCOMPARE(read, settings);
        QCOMPARE(qHash(read), qHash(settings));
        QCOMPARE(LumoAppSettings::fromDraft(settings.draft()), settings);
    }

    void absentDefaultModelIsLeftOutAndReadBackAsGroq()
    {
        LumoAppSettings settings;
        settings.defaultLLM.reset();
        QVERIFY(!parsed(settings.encode()).contains(QStringLiteral("defaultLLM")));
        QCOMPARE(LumoAppSettings::decode(settings.encode()).defaultLLM,
                 LumoSettingsValues::defaultLanguageModel());
    }

    void draftClampsTheHistoryLimit_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("shown");
        QTest::newRow("negative") << qint64(-3) << qint64(10);
        QTest::newRow("below") << qint64(5) << qint64(10);
        QTest::newRow("lowest") << qint64(10) << qint64(10);
        QTest::newRow("inside") << qint64(150) << qint64(150);
        QTest::newRow("highest") << qint64(200) << qint64(200);
        QTest::newRow("above") << qint64(1000) << qint64(200);
    }

    void draftClampsTheHistoryLimit()
    {
        QFETCH(qint64, stored);
        QFETCH(qint64, shown);
        LumoAppSettings settings;
        settings.historyLimit = stored;
        const LumoSettingsDraft draft = settings.draft();
        QCOMPARE(draft.historyLimit, shown);
        LumoSettingsDraft expected;
        expected.historyLimit = shown;
        QCOMPARE(draft, expected);
    }

    void recordFromDraftIsNormalised()
    {
        LumoSettingsDraft draft;
        draft.whisperKitModel = QStringLiteral("tiny");
        draft.modes = {customMode(QStringLiteral("Only"))};
        draft.historyLimit = 5;
        const LumoAppSettings settings = LumoAppSettings::fromDraft(draft);
        QCOMPARE(settings.whisperKitModel, QStringLiteral("large-v3-v20240930_turbo"));
        QCOMPARE(settings.modes, DictationMode::builtInModes() + draft.modes);
        QCOMPARE(settings.historyLimit, qint64(5));
    }

    void selectedMode()
    {
        LumoAppSettings settings;
        const DictationMode custom = customMode(QStringLiteral("Mine"));
        DictationMode editedRaw = DictationMode::builtInModes().constFirst();
        editedRaw.name = QStringLiteral("Plain");
        settings.modes = {custom, editedRaw};

        settings.selectedModeID = custom.id;
        QCOMPARE(settings.selectedMode(), custom);
        // A dangling id falls back to the Raw mode of the list, as stored.
        settings.selectedModeID = QUuid::createUuid();
        QCOMPARE(settings.selectedMode(), editedRaw);
        // A list without a Raw mode (only possible when built by hand) falls back to the built-in one.
        settings.modes = {custom};
        QCOMPARE(settings.selectedMode(), DictationMode::builtInModes().constFirst());
    }

    void appModeRules()
    {
        const AppModeRule rule{QUuid::createUuid(), QStringLiteral("org.kde.kate"), QStringLiteral("Kate"),
                               DictationMode::rawModeID()};
        QCOMPARE(AppModeRule::fromJson(rule.toJson()), rule);
        AppModeRule renamed = rule;
        renamed.appName = QStringLiteral("Kate 23");
        QVERIFY(renamed != rule);
        QJsonObject withoutName = rule.toJson();
        withoutName.remove(QStringLiteral("appName"));
        QVERIFY_THROWS_EXCEPTION(JsonError, AppModeRule::fromJson(withoutName));
        QJsonObject numericMode = rule.toJson();
        numericMode.insert(QStringLiteral("modeID"), 1);
        QVERIFY_THROWS_EXCEPTION(JsonError, AppModeRule::fromJson(numericMode));
    }
};

QTEST_GUILESS_MAIN(LumoAppSettingsTest)
#include "tst_LumoAppSettings.moc"
