// The intelligence page and what it embeds, on the offscreen platform: the language-model picker's rows and
// choices, the default model's status line and key section, the modes list, the mode editor, the custom
// endpoint form and the order of the running applications offered for a rule.
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/ApiKeySection.h"
#include "SettingsWindow/Sections/AppRulesSection.h"
#include "SettingsWindow/Sections/CustomEndpointsSection.h"
#include "SettingsWindow/Sections/IntelligencePage.h"
#include "SettingsWindow/Sections/LLMSelectionPicker.h"
#include "SettingsWindow/Sections/ModeEditorDialog.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "SettingsWindow/SettingsViewState.h"
#include "Theme/KMSymbols.h"

#include "CountingDraft.h"
#include "RequiredChild.h"
#include "TemporaryHome.h"

#include "Platform/X11/X11DesktopApplications.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
using Selection = std::optional<LLMSelection>;

const QUuid endpointA = QUuid::fromString(QStringLiteral("{0D1C6A43-52D4-4F4E-9A53-5F3E8B2C1A01}"));
const QUuid endpointB = QUuid::fromString(QStringLiteral("{0D1C6A43-52D4-4F4E-9A53-5F3E8B2C1A02}"));

QList<CustomLLMEndpoint> twoSparks()
{
    return {{endpointA, QStringLiteral("Spark"), QStringLiteral("http://spark.local:11434/v1"), false},
            {endpointB, QStringLiteral("Spark"), QStringLiteral("http://spark2.local:11434/v1"), false}};
}

LLMSelectionPicker::Binding defaultModelBinding()
{
    return {[](const LumoSettingsDraft& draft) { return draft.defaultLLM; },
            [](LumoSettingsDraft& draft, const Selection& llm) { draft.defaultLLM = llm; }};
}

// What the user does with a picker: choose the row showing `text`.
void choose(QComboBox* picker, const QString& text)
{
    const int index = picker->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
}

QString describe(const Selection& selection)
{
    if (!selection) {
        return QStringLiteral("none");
    }
    return QString::fromUtf8(QJsonDocument(selection->toJson()).toJson(QJsonDocument::Compact));
}

DictationMode customMode(DictationMode::Behavior behavior)
{
    DictationMode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Haiku");
    mode.symbolName = QStringLiteral("pencil");
    mode.behavior = behavior;
    mode.systemPrompt = QStringLiteral("Answer as a haiku.");
    mode.llm = LLMSelection{LLMProvider::groq(), QStringLiteral("my-model")};
    return mode;
}
} // namespace

Q_DECLARE_METATYPE(LLMSelectionPicker::Options)
Q_DECLARE_METATYPE(Selection)
Q_DECLARE_METATYPE(KMAppearance)

class IntelligenceSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        for (const char* name : {"OPENAI_API_KEY", "GROQ_API_KEY", "ANTHROPIC_API_KEY", "GEMINI_API_KEY"}) {
            qunsetenv(name);
        }
    }

    void cleanup() { m_home.reset(); }

    void pickerRows_data()
    {
        QTest::addColumn<LLMSelectionPicker::Options>("options");
        QTest::addColumn<QList<LumoCLITool>>("tools");
        QTest::addColumn<QStringList>("rows");
        const QList<LumoCLITool> allTools = LumoCLITool::allCases();
        QTest::newRow("intelligence page, claude installed")
            << LLMSelectionPicker::Options{} << QList<LumoCLITool>{LumoCLITool::claude}
            << QStringList{"Anthropic (Claude)", "OpenAI", "Groq", "Gemini", "Ollama (local)",
                           "Claude Code (CLI)",  "Spark",  "Spark"};
        QTest::newRow("mode editor, every tool")
            << LLMSelectionPicker::Options{.allowsDefault = true} << allTools
            << QStringList{"App default",    "Anthropic (Claude)", "OpenAI",      "Groq",       "Gemini",
                           "Ollama (local)", "Claude Code (CLI)",  "Codex (CLI)", "Gemini CLI", "Spark",
                           "Spark"};
        QTest::newRow("onboarding, full, gemini installed")
            << LLMSelectionPicker::Options{.localFirst = true} << QList<LumoCLITool>{LumoCLITool::gemini}
            << QStringList{"Ollama (local)", "Gemini CLI",         "Spark", "Spark", "Groq",
                           "OpenAI",         "Anthropic (Claude)", "Gemini"};
        QTest::newRow("onboarding, shortened")
            << LLMSelectionPicker::Options{.localFirst = true, .recommendedOnly = true} << allTools
            << QStringList{"Ollama (local)", "Groq"};
        QTest::newRow("shortened with the default row")
            << LLMSelectionPicker::Options{.allowsDefault = true, .localFirst = true, .recommendedOnly = true}
            << allTools << QStringList{"App default", "Ollama (local)", "Groq"};
        QTest::newRow("cloud first, shortened: only the local rows shrink")
            << LLMSelectionPicker::Options{.recommendedOnly = true} << allTools
            << QStringList{"Anthropic (Claude)", "OpenAI", "Groq", "Gemini", "Ollama (local)"};
        QTest::newRow("no tools, cloud first")
            << LLMSelectionPicker::Options{} << QList<LumoCLITool>{}
            << QStringList{"Anthropic (Claude)", "OpenAI", "Groq", "Gemini",
                           "Ollama (local)",     "Spark",  "Spark"};
    }

    void pickerRows()
    {
        QFETCH(LLMSelectionPicker::Options, options);
        QFETCH(QList<LumoCLITool>, tools);
        QFETCH(QStringList, rows);

        LumoSettingsDraft initial;
        initial.customEndpoints = twoSparks();
        CountingDraft draft(initial);
        SettingsFormSection section{QString(), QString()};
        auto* picker = new LLMSelectionPicker(draft, defaultModelBinding(), options, tools, &section);
        QStringList shown;
        for (int index = 0; index < picker->providerPicker()->count(); ++index) {
            shown.append(picker->providerPicker()->itemText(index));
        }
        QCOMPARE(shown, rows);
        // Endpoints of the same name are two rows, told apart by id.
        QList<LLMSelectionPicker::ProviderTag> endpointTags;
        for (const LLMSelectionPicker::Row& row :
             LLMSelectionPicker::rows(options, tools, initial.customEndpoints)) {
            if (row.text == u"Spark") {
                endpointTags.append(row.tag);
            }
        }
        const QList<LLMSelectionPicker::ProviderTag> bothEndpoints{LLMProvider::custom(endpointA),
                                                                   LLMProvider::custom(endpointB)};
        QCOMPARE(endpointTags,
                 rows.contains(u"Spark"_s) ? bothEndpoints : QList<LLMSelectionPicker::ProviderTag>());
    }

    void pickerChoice_data()
    {
        QTest::addColumn<Selection>("initial");
        QTest::addColumn<QString>("chosenRow"); // empty: nothing chosen
        QTest::addColumn<Selection>("expected");
        QTest::addColumn<QString>("markedRow"); // empty: no row marked
        QTest::addColumn<bool>("noteShown");

        const auto groq = [](const char* model) {
            return Selection(LLMSelection{LLMProvider::groq(), model});
        };
        const auto claude = [](const char* payload, const char* model) {
            return Selection(LLMSelection{LLMProvider::claudeCLI(payload), model});
        };
        QTest::newRow("none marks nothing") << Selection() << QString() << Selection() << QString() << false;
        QTest::newRow("from none: the provider's default model")
            << Selection() << "Groq" << groq("llama-3.3-70b-versatile") << "Groq" << false;
        QTest::newRow("same row again keeps the typed model")
            << groq("my-model") << "Groq" << groq("my-model") << "Groq" << false;
        QTest::newRow("another row resets the model")
            << groq("my-model") << "OpenAI" << Selection(LLMSelection{LLMProvider::openAI(), "gpt-4o-mini"})
            << "OpenAI" << false;
        QTest::newRow("tool row again keeps the typed model")
            << claude("haiku", "sonnet") << "Claude Code (CLI)" << claude("haiku", "sonnet")
            << "Claude Code (CLI)" << true;
        QTest::newRow("tool with another payload has no row")
            << claude("opus", "opus") << QString() << claude("opus", "opus") << QString() << true;
        QTest::newRow("its row then starts from the tool's default")
            << claude("opus", "opus") << "Claude Code (CLI)" << claude("haiku", "haiku")
            << "Claude Code (CLI)" << true;
        QTest::newRow("tool not installed has no row")
            << Selection(LLMSelection{LLMProvider::codexCLI("gpt-5.5"), "gpt-5.5"}) << QString()
            << Selection(LLMSelection{LLMProvider::codexCLI("gpt-5.5"), "gpt-5.5"}) << QString() << true;
        const Selection dangling = LLMSelection{LLMProvider::custom(QUuid::createUuid()), "m"};
        QTest::newRow("deleted endpoint has no row")
            << dangling << QString() << dangling << QString() << false;
        QTest::newRow("an endpoint starts with an empty model")
            << groq("my-model") << "Spark" << Selection(LLMSelection{LLMProvider::custom(endpointA), ""})
            << "Spark" << false;
    }

    void pickerChoice()
    {
        QFETCH(Selection, initial);
        QFETCH(QString, chosenRow);
        QFETCH(Selection, expected);
        QFETCH(QString, markedRow);
        QFETCH(bool, noteShown);

        LumoSettingsDraft start;
        start.customEndpoints = twoSparks().mid(0, 1);
        start.defaultLLM = initial;
        CountingDraft draft(start);
        SettingsFormSection section{QString(), QString()};
        auto* picker =
            new LLMSelectionPicker(draft, defaultModelBinding(), {}, {LumoCLITool::claude}, &section);
        if (!chosenRow.isEmpty()) {
            choose(picker->providerPicker(), chosenRow);
        }
        QCOMPARE(describe(draft.draft().defaultLLM), describe(expected));
        QCOMPARE(picker->providerPicker()->currentText(), markedRow);
        QCOMPARE(picker->providerPicker()->currentIndex() >= 0, !markedRow.isEmpty());
        QCOMPARE(picker->modelField()->parentWidget()->isHidden(), !expected.has_value());
        QCOMPARE(!child<QLabel>(section, QStringLiteral("llmCLINote"))->isHidden(), noteShown);
        if (expected) {
            QCOMPARE(picker->modelField()->text(), expected->model);
            QCOMPARE(picker->modelField()->placeholderText(), expected->provider.defaultModel());
        }
    }

    // The model is written as typed, an empty one included; the provider (and its row) stay.
    void pickerModelText()
    {
        LumoSettingsDraft start;
        start.defaultLLM =
            LLMSelection{LLMProvider::claudeCLI(QStringLiteral("haiku")), QStringLiteral("haiku")};
        CountingDraft draft(start);
        SettingsFormSection section{QString(), QString()};
        auto* picker =
            new LLMSelectionPicker(draft, defaultModelBinding(), {}, {LumoCLITool::claude}, &section);
        picker->modelField()->selectAll();
        QTest::keyClick(picker->modelField(), Qt::Key_Backspace);
        QCOMPARE(draft.draft().defaultLLM->model, QString());
        QTest::keyClicks(picker->modelField(), QStringLiteral(" opus "));
        QCOMPARE(describe(draft.draft().defaultLLM),
                 describe(LLMSelection{LLMProvider::claudeCLI(QStringLiteral("haiku")),
                                       QStringLiteral(" opus ")}));
        QCOMPARE(picker->providerPicker()->currentText(), QStringLiteral("Claude Code (CLI)"));
        QCOMPARE(picker->modelField()->placeholderText(), QStringLiteral("haiku"));
    }

    void defaultModelStatus_data()
    {
        QTest::addColumn<Selection>("model");
        QTest::addColumn<bool>("typeKey");
        QTest::addColumn<QString>("status"); // empty: no status line
        QTest::addColumn<QString>("keySection");

        QTest::newRow("none") << Selection() << false << QString() << QString();
        QTest::newRow("Groq without a key")
            << Selection(LLMSelection{LLMProvider::groq(), "m"}) << false << "Missing API key — add it below."
            << "Groq";
        QTest::newRow("Groq with a key typed")
            << Selection(LLMSelection{LLMProvider::groq(), "m"}) << true << QString() << "Groq";
        QTest::newRow("Ollama") << Selection(LLMSelection{LLMProvider::ollama(), "gemma3"}) << false
                                << "Runs against http://127.0.0.1:11434 — this chain sends nothing to the "
                                   "cloud. Start Ollama if it isn't running."
                                << QString();
        // The picker's note says it; the page adds no second line.
        QTest::newRow("Claude command-line tool")
            << Selection(LLMSelection{LLMProvider::claudeCLI("haiku"), "haiku"}) << false << QString()
            << QString();
        QTest::newRow("custom endpoint")
            << Selection(LLMSelection{LLMProvider::custom(endpointA), ""}) << false << QString() << QString();
    }

    void defaultModelStatus()
    {
        QFETCH(Selection, model);
        QFETCH(bool, typeKey);
        QFETCH(QString, status);
        QFETCH(QString, keySection);

        LumoSettingsDraft start;
        start.defaultLLM = model;
        CountingDraft draft(start);
        ApiKeyFields keys(nullptr, {});
        SettingsViewState view([] { return KeyboardAccess{true, {}, false, {}}; }, QStringLiteral("lumo"));
        X11DesktopApplications applications;
        IntelligencePage page({draft, keys, view}, applications);
        // Typed after the page is drawn: the warning follows the field before anything is saved.
        if (typeKey) {
            keys.setKeyText(LumoCredentialProvider::groq, QStringLiteral("gsk_typed"));
        }
        QCOMPARE(child<QWidget>(page, QStringLiteral("defaultModelStatus"))->isHidden(), status.isEmpty());
        if (!status.isEmpty()) {
            QCOMPARE(child<QLabel>(page, QStringLiteral("defaultModelStatusText"))->text(), status);
        }
        const qsizetype noKeyNeeded =
            std::ranges::count_if(page.findChildren<QLabel*>(), [&page](QLabel* label) {
                return label->isVisibleTo(&page) && label->text().startsWith(QStringLiteral("No key needed"));
            });
        QCOMPARE(noKeyNeeded, model && model->provider.isCLI() ? 1 : 0);
        QStringList shownKeySections;
        for (const ApiKeySection* section : page.findChildren<ApiKeySection*>()) {
            if (!section->isHidden()) {
                shownKeySections.append(section->header()->text());
            }
        }
        QCOMPARE(shownKeySections, keySection.isEmpty() ? QStringList() : QStringList{keySection});
    }

    void addModeOpensTheEditorAndDeleteRemovesIt()
    {
        CountingDraft draft;
        ApiKeyFields keys(nullptr, {});
        SettingsViewState view([] { return KeyboardAccess{true, {}, false, {}}; }, QStringLiteral("lumo"));
        X11DesktopApplications applications;
        IntelligencePage page({draft, keys, view}, applications);
        const qsizetype builtIn = draft.draft().modes.size();

        child<QPushButton>(page, QStringLiteral("addModeButton"))->click();
        QCOMPARE(draft.draft().modes.size(), builtIn + 1);
        const DictationMode added = draft.draft().modes.last();
        QCOMPARE(added.name, QStringLiteral("New mode"));
        QCOMPARE(added.symbolName, QStringLiteral("star"));
        QCOMPARE(added.behavior, DictationMode::Behavior::rewrite);
        QVERIFY(!added.isBuiltIn && !added.llm && added.systemPrompt.isEmpty());
        QCOMPARE(page.editingModeIndex(), std::optional<int>(int(builtIn)));
        QVERIFY(page.modeEditor() && page.modeEditor()->isVisible());
        child<QPushButton>(*page.modeEditor(), QStringLiteral("modeDoneButton"))->click();
        QCOMPARE(page.editingModeIndex(), std::nullopt);

        child<QPushButton>(page, QStringLiteral("addModeButton"))->click();
        QCOMPARE(draft.draft().modes.size(), builtIn + 2);
        QCOMPARE(draft.draft().modes.last().name, QStringLiteral("New mode"));
        QVERIFY(draft.draft().modes.last().id != added.id);

        QPointer<ModeEditorDialog> editor = page.modeEditor();
        child<QPushButton>(*editor, QStringLiteral("deleteModeButton"))->click();
        QCOMPARE(draft.draft().modes.size(), builtIn + 1);
        QCOMPARE(draft.draft().modes.last().id, added.id);
        QCOMPARE(page.editingModeIndex(), std::nullopt);
        QTRY_VERIFY(!editor);

        // A built-in mode offers no Delete, whatever the page would do.
        page.openModeEditor(0);
        QVERIFY(page.modeEditor());
        QVERIFY(!page.modeEditor()->findChild<QPushButton*>(QStringLiteral("deleteModeButton")));
    }

    void activeBadge_data()
    {
        QTest::addColumn<QUuid>("selected");
        QTest::addColumn<int>("badges");
        QTest::newRow("Raw") << DictationMode::rawModeID() << 1;
        QTest::newRow("a deleted mode") << QUuid::createUuid() << 0;
    }

    void activeBadge()
    {
        QFETCH(QUuid, selected);
        QFETCH(int, badges);
        LumoSettingsDraft start;
        start.selectedModeID = selected;
        CountingDraft draft(start);
        ApiKeyFields keys(nullptr, {});
        SettingsViewState view([] { return KeyboardAccess{true, {}, false, {}}; }, QStringLiteral("lumo"));
        X11DesktopApplications applications;
        IntelligencePage page({draft, keys, view}, applications);
        QCOMPARE(page.findChildren<QWidget*>(QStringLiteral("activeBadge")).size(), badges);
        QCOMPARE(page.findChildren<QWidget*>(QStringLiteral("modeRow")).size(), draft.draft().modes.size());
    }

    // The second lines of the mode rows and of the endpoint rows are drawn in the muted colour of the
    // appearance, whether the window had it when the page was built or took it later (the desktop switched).
    void mutedSecondLines_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::addColumn<bool>("later");
        QTest::newRow("dark") << KMAppearance::dark << false;
        QTest::newRow("light") << KMAppearance::light << false;
        QTest::newRow("dark later") << KMAppearance::dark << true;
        QTest::newRow("light later") << KMAppearance::light << true;
    }

    void mutedSecondLines()
    {
        QFETCH(KMAppearance, appearance);
        QFETCH(bool, later);
        const KMAppearance other =
            appearance == KMAppearance::dark ? KMAppearance::light : KMAppearance::dark;
        LumoSettingsDraft start;
        start.customEndpoints = {CustomLLMEndpoint{QUuid::createUuid(), QStringLiteral("Spark"),
                                                   QStringLiteral("http://127.0.0.1:8080/v1"), false}};
        CountingDraft draft(start);
        ApiKeyFields keys(nullptr, {});
        SettingsViewState view([] { return KeyboardAccess{true, {}, false, {}}; }, QStringLiteral("lumo"));
        X11DesktopApplications applications;
        QWidget window;
        window.setPalette(KMTheme::palette(later ? other : appearance));
        auto* layout = new QVBoxLayout(&window);
        auto* page = new IntelligencePage({draft, keys, view}, applications);
        layout->addWidget(page);
        auto* endpoints = new CustomEndpointsSection(draft);
        layout->addWidget(endpoints);
        window.show();
        if (later) {
            window.setPalette(KMTheme::palette(appearance));
        }
        const QList<QLabel*> lines =
            page->findChildren<QLabel*>(QStringLiteral("modeRowSubtitle")) +
            endpoints->findChildren<QLabel*>(QStringLiteral("customEndpointAddress"));
        QCOMPARE(lines.size(), draft.draft().modes.size() + 1);
        for (const QLabel* line : lines) {
            QCOMPARE(line->palette().color(line->foregroundRole()), KMTheme::textMuted.resolved(appearance));
        }
    }

    void builtInRawEditor()
    {
        CountingDraft draft;
        const int raw =
            int(std::ranges::find(draft.draft().modes, DictationMode::rawModeID(), &DictationMode::id) -
                draft.draft().modes.cbegin());
        bool deleted = false;
        ModeEditorDialog editor(draft, raw, {}, [&deleted] { deleted = true; });
        QCOMPARE(child<QLabel>(editor, QStringLiteral("modeNameLabel"))->text(), QStringLiteral("Raw"));
        QVERIFY(!editor.findChild<QLineEdit*>(QStringLiteral("modeNameField")));
        QVERIFY(!editor.findChild<QPushButton*>(QStringLiteral("deleteModeButton")));
        QVERIFY(!child<QComboBox>(editor, QStringLiteral("modeBehaviorPicker"))->isEnabled());
        QVERIFY(child<QComboBox>(editor, QStringLiteral("modeSymbolPicker"))->isEnabled());
        QVERIFY(!child<QPlainTextEdit>(editor, QStringLiteral("modePromptEditor"))->isVisibleTo(&editor));
        QCOMPARE(editor.size(), QSize(480, 280));
        QVERIFY(!deleted);
    }

    // Raw hides the instructions and the model and keeps them for when the mode rewrites again.
    void customModeBehaviourRoundTrip()
    {
        LumoSettingsDraft start;
        start.modes.append(customMode(DictationMode::Behavior::rewrite));
        CountingDraft draft(start);
        const int index = int(start.modes.size()) - 1;
        ModeEditorDialog editor(draft, index, {}, [] {});
        auto* behaviour = child<QComboBox>(editor, QStringLiteral("modeBehaviorPicker"));
        auto* prompt = child<QPlainTextEdit>(editor, QStringLiteral("modePromptEditor"));
        auto* provider = child<QComboBox>(editor, QStringLiteral("llmProviderPicker"));
        QVERIFY(behaviour->isEnabled());
        QCOMPARE(editor.size(), QSize(480, 560));

        choose(behaviour, QStringLiteral("Insert raw transcript"));
        QCOMPARE(draft.draft().modes.at(index).behavior, DictationMode::Behavior::insertRaw);
        QCOMPARE(editor.size(), QSize(480, 280));
        QVERIFY(!prompt->isVisibleTo(&editor));
        choose(behaviour, QStringLiteral("Rewrite the transcript"));
        QCOMPARE(draft.draft().modes.at(index), start.modes.at(index));
        QCOMPARE(editor.size(), QSize(480, 560));
        QCOMPARE(prompt->toPlainText(), QStringLiteral("Answer as a haiku."));
        QCOMPARE(provider->currentText(), QStringLiteral("Groq"));
        QCOMPARE(child<QLineEdit>(editor, QStringLiteral("llmModelField"))->text(),
                 QStringLiteral("my-model"));

        choose(provider, QStringLiteral("App default"));
        QCOMPARE(draft.draft().modes.at(index).llm, std::nullopt);
        QVERIFY(!child<QLineEdit>(editor, QStringLiteral("llmModelField"))->isVisibleTo(&editor));

        auto* name = child<QLineEdit>(editor, QStringLiteral("modeNameField"));
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(draft.draft().modes.at(index).name, QString());
    }

    // Return in the instructions starts a new line; anywhere else it is "Done".
    void returnKey()
    {
        LumoSettingsDraft start;
        start.modes.append(customMode(DictationMode::Behavior::answer));
        CountingDraft draft(start);
        const int index = int(start.modes.size()) - 1;
        ModeEditorDialog editor(draft, index, {}, [] {});
        QSignalSpy finished(&editor, &QDialog::finished);
        editor.show();
        QVERIFY(child<QPushButton>(editor, QStringLiteral("modeDoneButton"))->isDefault());
        auto* prompt = child<QPlainTextEdit>(editor, QStringLiteral("modePromptEditor"));
        prompt->moveCursor(QTextCursor::End);
        QTest::keyClick(prompt, Qt::Key_Return);
        QCOMPARE(draft.draft().modes.at(index).systemPrompt, QStringLiteral("Answer as a haiku.\n"));
        QCOMPARE(finished.size(), 0);
        QTest::keyClick(child<QLineEdit>(editor, QStringLiteral("modeNameField")), Qt::Key_Return);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    }

    // Every symbol offered is bundled; a name that is not stays chosen in the mode, marks no option and
    // draws as a neutral circle.
    void symbols()
    {
        for (const QString& symbol : ModeEditorDialog::symbolNames()) {
            QVERIFY2(KMSymbols::contains(symbol), qPrintable(symbol));
            QCOMPARE(KMSymbols::modeSymbol(symbol), symbol);
        }
        QCOMPARE(KMSymbols::modeSymbol(QStringLiteral("no.such.symbol")), QStringLiteral("circle"));
        QVERIFY(KMSymbols::contains(QStringLiteral("circle")));

        LumoSettingsDraft start;
        DictationMode odd = customMode(DictationMode::Behavior::rewrite);
        odd.symbolName = QStringLiteral("no.such.symbol");
        start.modes.append(odd);
        CountingDraft draft(start);
        ModeEditorDialog editor(draft, int(start.modes.size()) - 1, {}, [] {});
        auto* picker = child<QComboBox>(editor, QStringLiteral("modeSymbolPicker"));
        QCOMPARE(picker->count(), 12);
        QCOMPARE(picker->currentIndex(), -1);
        QCOMPARE(draft.edits, 0);
        picker->setCurrentIndex(9);
        Q_EMIT picker->activated(9);
        QCOMPARE(draft.draft().modes.last().symbolName, QStringLiteral("star"));
    }

    void endpointForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedURL");

        QTest::newRow("plain") << "Spark"
                               << "http://spark.local:11434/v1" << true << "Spark"
                               << "http://spark.local:11434/v1";
        QTest::newRow("padded values are stored trimmed") << "  Spark\t"
                                                          << " \thttps://spark.local/v1/  \n"
                                                          << true << "Spark"
                                                          << "https://spark.local/v1/";
        QTest::newRow("blank name") << "   "
                                    << "http://spark.local" << false << QString() << QString();
        QTest::newRow("empty URL") << "Spark"
                                   << "" << false << QString() << QString();
        QTest::newRow("ftp") << "Spark"
                             << "ftp://x" << false << QString() << QString();
        QTest::newRow("file") << "Spark"
                              << "file:///x" << false << QString() << QString();
        QTest::newRow("data") << "Spark"
                              << "data:text/plain,x" << false << QString() << QString();
        QTest::newRow("no scheme") << "Spark"
                                   << "foo" << false << QString() << QString();
        QTest::newRow("no host") << "Spark"
                                 << "http://" << false << QString() << QString();
    }

    void endpointForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(bool, added);
        QFETCH(QString, storedName);
        QFETCH(QString, storedURL);

        CountingDraft draft;
        CustomEndpointsSection section(draft);
        auto* open = child<QPushButton>(section, QStringLiteral("addEndpointButton"));
        auto* nameField = child<QLineEdit>(section, QStringLiteral("endpointNameField"));
        auto* urlField = child<QLineEdit>(section, QStringLiteral("endpointURLField"));
        QVERIFY(!nameField->isVisibleTo(&section));
        open->click();
        QVERIFY(open->isHidden());
        nameField->setText(name);
        urlField->setText(url);
        child<QPushButton>(section, QStringLiteral("endpointAddButton"))->click();
        if (!added) {
            QCOMPARE(draft.draft().customEndpoints.size(), 0);
            QCOMPARE(draft.edits, 0);
            QVERIFY(open->isHidden());
            QCOMPARE(nameField->text(), name);
            QCOMPARE(urlField->text(), url);
            return;
        }
        QCOMPARE(draft.draft().customEndpoints.size(), 1);
        const CustomLLMEndpoint endpoint = draft.draft().customEndpoints.first();
        QCOMPARE(endpoint.name, storedName);
        QCOMPARE(endpoint.baseURLString, storedURL);
        QVERIFY(!endpoint.requiresAPIKey && !endpoint.id.isNull());
        // The chat client accepts what the form accepted.
        QVERIFY(endpoint.baseURL().has_value());
        QVERIFY(!open->isHidden());
        QVERIFY(nameField->text().isEmpty() && urlField->text().isEmpty());
    }

    void identicalEndpointsGetTwoIds()
    {
        CountingDraft draft;
        CustomEndpointsSection section(draft);
        for (int round = 0; round < 2; ++round) {
            child<QPushButton>(section, QStringLiteral("addEndpointButton"))->click();
            child<QLineEdit>(section, QStringLiteral("endpointNameField"))->setText(QStringLiteral("Spark"));
            child<QLineEdit>(section, QStringLiteral("endpointURLField"))
                ->setText(QStringLiteral("http://s:1/v1"));
            child<QPushButton>(section, QStringLiteral("endpointAddButton"))->click();
        }
        const QList<CustomLLMEndpoint> endpoints = draft.draft().customEndpoints;
        QCOMPARE(endpoints.size(), 2);
        QVERIFY(endpoints.at(0).id != endpoints.at(1).id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(section.findChildren<QWidget*>(QStringLiteral("customEndpointRow")).size(), 2);

        // Deleting one leaves the other, and a default model naming it stays as it is.
        draft.edit([&endpoints](LumoSettingsDraft& edited) {
            edited.defaultLLM = LLMSelection{LLMProvider::custom(endpoints.at(0).id), QString()};
        });
        section.findChildren<QWidget*>(QStringLiteral("customEndpointRow"))
            .first()
            ->findChild<QAbstractButton*>(QStringLiteral("deleteEndpointButton"))
            ->click();
        QCOMPARE(draft.draft().customEndpoints, QList<CustomLLMEndpoint>{endpoints.at(1)});
        QCOMPARE(draft.draft().defaultLLM->provider, LLMProvider::custom(endpoints.at(0).id));
    }

    void runningAppChoices_data()
    {
        QTest::addColumn<QList<DesktopApplication>>("running");
        QTest::addColumn<QStringList>("choices"); // "bundle id=name"
        const auto app = [](const char* id, const char* name, bool ours = false) {
            return DesktopApplication{QString::fromUtf8(id), QString::fromUtf8(name), ours};
        };
        QTest::newRow("this program and nameless entries left out")
            << QList<DesktopApplication>{app("lumo", "Lumo", true), app("", "Nameless"), app("xterm", ""),
                                         app("Gedit", "Text Editor")}
            << QStringList{"Gedit=Text Editor"};
        QTest::newRow("two instances appear once, the first kept")
            << QList<DesktopApplication>{app("Firefox", "Firefox"), app("Firefox", "Firefox Nightly")}
            << QStringList{"Firefox=Firefox"};
        QTest::newRow("letter case ignored, equal names keep their order")
            << QList<DesktopApplication>{app("Zed", "Zed"), app("b2", "beta"), app("a", "Alpha"),
                                         app("b1", "Beta")}
            << QStringList{"a=Alpha", "b2=beta", "b1=Beta", "Zed=Zed"};
    }

    void runningAppChoices()
    {
        QFETCH(QList<DesktopApplication>, running);
        QFETCH(QStringList, choices);
        QStringList shown;
        for (const AppRulesSection::RunningAppChoice& choice : AppRulesSection::choicesFrom(running)) {
            shown.append(choice.bundleID + u'=' + choice.name);
        }
        QCOMPARE(shown, choices);
    }
};

QTEST_MAIN(IntelligenceSettingsTest)
#include "tst_IntelligenceSettings.moc"
