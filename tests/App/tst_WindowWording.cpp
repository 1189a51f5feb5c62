// Every text the settings window and the first-run guide show, page by page and step by step, for each kind
// of engine and language model: none may name a place, product or key of another platform (they are said
// in this desktop's words), nor call the on-device engine by a name it does not have here. The guide runs
// over the real application core in a temporary home with a desktop of fakes.
#include "Dashboard/DashboardView.h"
#include "Dashboard/ModeChip.h"
#include "Onboarding/OnboardingChoiceCard.h"
#include "Onboarding/OnboardingStepPage.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/AIStep.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/EngineCard.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/CardBadge.h"
#include "Theme/KeyCapView.h"
#include "Updates/LumoUpdateModel.h"

#include "RunningCore.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Intelligence/DictationMode.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {
using Engine = LumoSpeechBackendChoice;

// The windows that show the modes.
enum class ModesWindow { dashboard, settings, guide };

// Names of another platform's places, products and keys, and the on-device engine's name elsewhere.
const QRegularExpression foreignWords(QStringLiteral(
    "\\bMac\\b|macOS|Terminal|Keychain|menu bar|Finder|System Settings|Advanced tab|\\bMail\\b|Neural Engine|"
    "CoreML|WhisperKit|\\bCommand\\b|\\bOption\\b|⌘|⌥|Accessibility"));

QString plain(const QString& text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// What `root` shows: the texts of its visible widgets, the items of its pickers, the badges and key caps.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    for (const QWidget* widget : std::as_const(widgets)) {
        if (!widget->isVisibleTo(&root)) {
            continue;
        }
        for (const char* property : {"text", "placeholderText", "title", "toolTip", "accessibleName"}) {
            const QVariant value = widget->property(property);
            if (value.canConvert<QString>() && !value.toString().isEmpty()) {
                texts.append(plain(value.toString()));
            }
        }
        if (const auto* picker = qobject_cast<const QComboBox*>(widget)) {
            for (int index = 0; index < picker->count(); ++index) {
                texts.append(picker->itemText(index));
            }
        } else if (const auto* badge = qobject_cast<const CardBadge*>(widget)) {
            texts.append(badge->text());
        } else if (const auto* card = qobject_cast<const EngineCard*>(widget)) {
            for (const EngineCard::Badge& each : card->badges()) {
                texts.append(each.text);
            }
            texts.append(latencyHint(card->backend()));
        } else if (const auto* keys = qobject_cast<const KeyCapView*>(widget)) {
            texts.append(keys->keys());
        }
    }
    return texts;
}

void expectOwnWords(const QStringList& texts, const QString& where)
{
    for (const QString& text : texts) {
        QVERIFY2(!foreignWords.match(text).hasMatch(), qPrintable(where + QStringLiteral(": ") + text));
    }
}
} // namespace

Q_DECLARE_METATYPE(LumoSettingsSection)
Q_DECLARE_METATYPE(ModesWindow)
Q_DECLARE_METATYPE(LumoSpeechBackendChoice)
Q_DECLARE_METATYPE(OnboardingStep)
Q_DECLARE_METATYPE(std::optional<LLMSelection>)

class WindowWordingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<TemporaryHome>(); }
    void cleanup() { m_home.reset(); }

    void settingsPages_data()
    {
        QTest::addColumn<LumoSettingsSection>("section");
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<std::optional<LLMSelection>>("model");
        const std::optional<LLMSelection> groq = LLMSelection{LLMProvider::groq(), QStringLiteral("m")};
        for (const LumoSettingsSection section : allSettingsSections()) {
            QTest::addRow("%s", qPrintable(rawValue(section))) << section << Engine::groqWhisper << groq;
        }
        for (const Engine engine : allSpeechBackendChoices()) {
            QTest::addRow("engine page, %s", qPrintable(rawValue(engine)))
                << LumoSettingsSection::engine << engine << groq;
            QTest::addRow("privacy page, %s", qPrintable(rawValue(engine)))
                << LumoSettingsSection::privacy << engine
                << std::optional(LLMSelection{LLMProvider::ollama(), QStringLiteral("gemma3")});
        }
        QTest::newRow("intelligence page, a command-line tool")
            << LumoSettingsSection::intelligence << Engine::groqWhisper
            << std::optional(LLMSelection{LLMProvider::codexCLI(QString()), QStringLiteral("gpt-5.5")});
        QTest::newRow("intelligence page, Ollama")
            << LumoSettingsSection::intelligence << Engine::localWhisperKit
            << std::optional(LLMSelection{LLMProvider::ollama(), QStringLiteral("gemma3")});
    }

    void settingsPages()
    {
        QFETCH(LumoSettingsSection, section);
        QFETCH(Engine, engine);
        QFETCH(std::optional<LLMSelection>, model);
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.accessibilityCheck = [] { return KeyboardAccess{false, {}, false, {}}; };
        options.autostartExecutable = QStringLiteral("/usr/bin/lumo");
        options.applications = std::make_shared<FixedDesktopApplications>();
        SettingsWindow window(std::move(options));
        window.draft().edit([&](LumoSettingsDraft& draft) {
            draft.speechBackend = engine;
            draft.defaultLLM = model;
        });
        window.show();
        window.setSelectedSection(section);
        expectOwnWords(shownTexts(window), QTest::currentDataTag());
    }

    void guideSteps_data()
    {
        QTest::addColumn<OnboardingStep>("step");
        QTest::addColumn<Engine>("engine");
        for (const OnboardingStep step :
             {OnboardingStep::welcome, OnboardingStep::permissions, OnboardingStep::engine,
              OnboardingStep::mode, OnboardingStep::ai, OnboardingStep::ready, OnboardingStep::tryIt}) {
            QTest::addRow("step %d", int(step)) << step << Engine::localWhisperKit;
        }
        for (const Engine engine : {Engine::localWhisperKit, Engine::localZizive, Engine::groqWhisper,
                                    Engine::elevenLabsScribe, Engine::openAIRealtimeWhisper}) {
            QTest::addRow("setup, %s", qPrintable(rawValue(engine))) << OnboardingStep::setup << engine;
            QTest::addRow("recap, %s", qPrintable(rawValue(engine))) << OnboardingStep::ready << engine;
        }
    }

    void guideSteps()
    {
        QFETCH(OnboardingStep, step);
        QFETCH(Engine, engine);
        const RunningCore core = startCore(QStringLiteral("dk.tesk.lumo.test-wording.credentials"));
        core->updateSettings([engine](LumoAppSettings& settings) {
            settings.speechBackend = engine;
            settings.selectedModeID = DictationMode::cleanModeID();
        });
        WhisperKitModelDownloads downloads(WhisperKitModelDownloads::Source::standard());
        OnboardingView view(*core, downloads);
        OnboardingSteps::addAll(view);
        view.setTransitionDuration(0);
        view.resize(860, 620);
        view.show();
        view.goTo(step);
        if (auto* ai = qobject_cast<AIStep*>(view.page(step))) {
            ai->expandMoreOptions();
        }
        QStringList texts = shownTexts(view);
        for (const OnboardingChoiceCard* card : view.findChildren<OnboardingChoiceCard*>()) {
            texts += card->badgeTexts();
        }
        expectOwnWords(texts, QTest::currentDataTag());
    }

    // The dictation page's texts, its descriptions included, name only what applies to the desktop in use:
    // no other desktop, and, while the dictation key works, no advice on making it work.
    void textsNameOnlyTheDesktopInUse_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("granted");
        for (const bool wayland : {false, true}) {
            for (const bool granted : {true, false}) {
                QTest::addRow("%s, access %s", wayland ? "Wayland" : "X11", granted ? "ready" : "missing")
                    << wayland << granted;
            }
        }
    }

    void textsNameOnlyTheDesktopInUse()
    {
        QFETCH(bool, wayland);
        QFETCH(bool, granted);
        const DesktopWording wording = wayland ? LinuxWording::waylandDesktop() : LinuxWording::x11Desktop();
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.wording = wording;
        options.accessibilityCheck = [granted] { return KeyboardAccess{granted, {}, false, {}}; };
        options.autostartExecutable = QStringLiteral("/usr/bin/lumo");
        options.applications = std::make_shared<FixedDesktopApplications>();
        SettingsWindow window(std::move(options));
        window.show();
        window.setSelectedSection(LumoSettingsSection::dictation);
        const QStringList texts = shownTexts(window);
        if (!wayland) {
            const QStringList waylandTexts = texts.filter(QStringLiteral("Wayland"));
            QVERIFY2(waylandTexts.isEmpty(), qPrintable(waylandTexts.join(u'\n')));
        }
        if (granted) {
            QVERIFY2(!texts.contains(wording.enableGlobalKeys()), qPrintable(wording.enableGlobalKeys()));
        }
    }

    // A digit typed while dictating picks a mode only where Lumo hears the keys itself (X11): where the
    // desktop hands over the dictation key alone (Wayland), no window where the modes are chosen offers
    // the digits.
    void modeDigitsWhereTheyWork_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<ModesWindow>("window");
        for (const bool wayland : {false, true}) {
            const char* desktop = wayland ? "Wayland" : "X11";
            QTest::addRow("%s, dashboard", desktop) << wayland << ModesWindow::dashboard;
            QTest::addRow("%s, settings", desktop) << wayland << ModesWindow::settings;
            QTest::addRow("%s, guide", desktop) << wayland << ModesWindow::guide;
        }
    }

    void modeDigitsWhereTheyWork()
    {
        QFETCH(bool, wayland);
        QFETCH(ModesWindow, window);
        TestDesktop desktop;
        desktop.portalShortcuts = wayland;
        desktop.shortcutsCompositor = WaylandCompositor::other;
        const RunningCore core = startCore(QStringLiteral("dk.tesk.lumo.test-wording.credentials"), desktop);
        LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
        WhisperKitModelDownloads downloads(WhisperKitModelDownloads::Source::standard());
        std::unique_ptr<QWidget> shown;
        switch (window) {
        case ModesWindow::dashboard:
            shown = std::make_unique<DashboardView>(*core, updates, [](LumoSettingsSection) {});
            shown->show();
            break;
        case ModesWindow::settings: {
            SettingsWindow::Options options = SettingsWindow::Options::standard();
            options.app = core.get();
            options.accessibilityCheck = [&core] { return core->keyboardAccess(); };
            options.wording = core->wording();
            options.applications = core->applications();
            auto settings = std::make_unique<SettingsWindow>(std::move(options));
            settings->show();
            settings->setSelectedSection(LumoSettingsSection::intelligence);
            shown = std::move(settings);
            break;
        }
        case ModesWindow::guide: {
            auto guide = std::make_unique<OnboardingView>(*core, downloads);
            OnboardingSteps::addAll(*guide);
            guide->setTransitionDuration(0);
            guide->show();
            guide->goTo(OnboardingStep::mode);
            shown = std::move(guide);
            break;
        }
        }
        const QStringList digits = shownTexts(*shown).filter(QStringLiteral("1–9"));
        QVERIFY2(digits.isEmpty() == wayland,
                 qPrintable(digits.isEmpty() ? QStringLiteral("no text names the digits")
                                             : digits.join(QLatin1Char('\n'))));
        // Nor do the mode chips carry the digit that would pick them.
        const QList<ModeChip*> chips = shown->findChildren<ModeChip*>();
        QCOMPARE(chips.isEmpty(), window != ModesWindow::dashboard);
        QCOMPARE(
            std::any_of(chips.cbegin(), chips.cend(), [](const ModeChip* chip) { return chip->badge(); }),
            window == ModesWindow::dashboard && !wayland);
    }
};

QTEST_MAIN(WindowWordingTest)
#include "tst_WindowWording.moc"
