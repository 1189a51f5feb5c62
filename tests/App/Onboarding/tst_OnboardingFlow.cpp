// The first-run guide over the real application core in a temporary home, with the real keyring (a service of
// its own per test), a desktop of fakes and a loopback model hub: the controls, Skip from every step into the
// dashboard, the key entry against every place a key can come from, the on-device model download, and the
// steps as the keyboard and a screen reader meet them.
#include "Core/AppState.h"
#include "Core/SettingsOperations.h"
#include "Onboarding/EmbeddedSettingsForm.h"
#include "Onboarding/OnboardingChoiceCard.h"
#include "Onboarding/OnboardingControls.h"
#include "Onboarding/OnboardingStepHeader.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/SlidingStackedWidget.h"
#include "Onboarding/Steps/EngineStep.h"
#include "Onboarding/Steps/ModeStep.h"
#include "Onboarding/Steps/SetupStep.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/Sections/WhisperKitModelSection.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/BorderlessButton.h"
#include "Theme/EmberGlow.h"
#include "Theme/KMMotion.h"
#include "Theme/KMTheme.h"
#include "Theme/ProminentButton.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/MainWindow.h"
#include "Windows/WindowRouter.h"

#include "AsyncTest.h"
#include "HttpTestServer.h"
#include "RequiredChild.h"
#include "RunningCore.h"
#include "TemporaryHome.h"

#include "Backends/OnDevice/WhisperModelStore.h"
#include "Intelligence/DictationMode.h"
#include "Platform/Keyring.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "TestWait.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

namespace {
// How far apart two colours are: the largest difference of a channel, 0 to 255.
int colourDistance(const QColor& one, const QColor& other)
{
    return std::max({std::abs(one.red() - other.red()), std::abs(one.green() - other.green()),
                     std::abs(one.blue() - other.blue())});
}

constexpr int waitMs = 120000; // an event awaited, never a deadline raced

// What a screen reader calls a widget.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}
const QString groqKey = QStringLiteral("gsk_onboarding-0123456789");
const QString testModel = QStringLiteral("test-model");

QByteArray storedSettings()
{
    return UserDefaults::standard().data(LumoDefaultsKeys::settings()).value_or(QByteArray());
}

bool completed()
{
    return UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false);
}

const QByteArray& served()
{
    static const QByteArray bytes = [] {
        QByteArray model = QByteArrayLiteral("lmgg");
        model.append(QByteArray(2 * 1024 * 1024, '\x2a'));
        return model;
    }();
    return bytes;
}

// The whole model, in pieces far enough apart that Skip comes before the end.
ScriptedResponse throttled()
{
    ScriptedResponse response{200, {}, served()};
    response.dripBytes = 64 * 1024;
    response.dripIntervalMs = 20;
    return response;
}
} // namespace

// Records what a page holds the moment it comes on screen, and every download question that opens.
class ShowWatcher : public QObject {
public:
    QWidget* watched = nullptr;
    QString titleWhenShown;
    bool keyFieldWhenShown = false;
    int questionsShown = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Show) {
            return false;
        }
        if (object == watched && titleWhenShown.isEmpty()) {
            titleWhenShown = watched->findChild<OnboardingStepHeader*>()->title();
            keyFieldWhenShown = watched->findChild<QLineEdit*>(QStringLiteral("apiKeyField")) != nullptr;
        }
        if (object->objectName() == QLatin1String("whisperKitDownloadQuestion")) {
            ++questionsShown;
        }
        return false;
    }
};

Q_DECLARE_METATYPE(OnboardingStep)
Q_DECLARE_METATYPE(LumoSpeechBackendChoice)
Q_DECLARE_METATYPE(ScriptedResponse)

class OnboardingFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;
    RunningCore m_core;
    std::unique_ptr<HttpTestServer> m_hub;
    // Groq's key check, on the loopback interface: no test of the guide reaches the provider.
    std::unique_ptr<HttpTestServer> m_provider;
    std::unique_ptr<WhisperKitModelDownloads> m_downloads;

    // The guide as the main window builds it, shown, with immediate transitions.
    std::unique_ptr<OnboardingView> makeGuide()
    {
        auto view = std::make_unique<OnboardingView>(*m_core, *m_downloads);
        OnboardingSteps::addAll(*view);
        view->setTransitionDuration(0);
        view->resize(860, 620);
        view->show();
        return view;
    }

    // The Groq key the keyring holds now, asked directly.
    QByteArray storedGroqKey() const
    {
        return Keyring::read(m_service, LumoCredentialProviders::account(LumoCredentialProvider::groq))
            .value_or(QByteArray());
    }

    void chooseEngine(LumoSpeechBackendChoice engine)
    {
        m_core->updateSettings([engine](LumoAppSettings& settings) { settings.speechBackend = engine; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* variable : {"GROQ_API_KEY", "OPENAI_API_KEY", "ELEVENLABS_API_KEY"}) {
            qunsetenv(variable);
        }
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_core = startCore(m_service);
        m_hub = std::make_unique<HttpTestServer>();
        m_provider = std::make_unique<HttpTestServer>();
        m_provider->setDefaultResponse(ScriptedResponse::json(200, "{}"));
        qputenv("LUMO_GROQ_API_ROOT", m_provider->baseUrl().toString().toUtf8());
        WhisperKitModelDownloads::Source source;
        source.models = {testModel};
        source.file = [](const QString& model) -> std::optional<WhisperModelFile> {
            if (model != testModel) {
                return std::nullopt;
            }
            return WhisperModelFile{model,
                                    QStringLiteral("owner/models"),
                                    QStringLiteral("ggml-test.bin"),
                                    QStringLiteral("abc123"),
                                    served().size(),
                                    QCryptographicHash::hash(served(), QCryptographicHash::Sha256).toHex()};
        };
        source.downloadBase = m_home->path() + QStringLiteral("/models");
        source.hubBase = m_hub->baseUrl();
        m_downloads = std::make_unique<WhisperKitModelDownloads>(std::move(source));
    }

    void cleanup()
    {
        m_downloads.reset();
        m_hub.reset();
        m_provider.reset();
        qunsetenv("LUMO_GROQ_API_ROOT");
        m_core.reset();
        for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
            Keyring::remove(m_service, LumoCredentialProviders::account(provider));
        }
        qunsetenv("GROQ_API_KEY");
        m_home.reset();
    }

    void backIsOfferedEverywhereButOnTheWelcome()
    {
        const auto view = makeGuide();
        auto* back = view->controls()->backButton();
        QCOMPARE(view->step(), OnboardingStep::welcome);
        QVERIFY(back->isHidden());
        QVERIFY(view->controls()->skipButton()->isVisible());
        for (const OnboardingStep step :
             {OnboardingStep::permissions, OnboardingStep::engine, OnboardingStep::setup}) {
            view->goTo(step);
            QVERIFY(back->isVisible());
            QVERIFY(view->controls()->skipButton()->isVisible());
        }
        back->click();
        QCOMPARE(view->step(), OnboardingStep::engine);
    }

    // Skip writes the flag and nothing else, and the main window turns into the dashboard at once.
    void skipWritesOnlyTheFlag_data()
    {
        QTest::addColumn<OnboardingStep>("step");
        QTest::newRow("welcome") << OnboardingStep::welcome;
        QTest::newRow("permissions") << OnboardingStep::permissions;
        QTest::newRow("engine") << OnboardingStep::engine;
        QTest::newRow("setup") << OnboardingStep::setup;
    }
    void skipWritesOnlyTheFlag()
    {
        QFETCH(OnboardingStep, step);
        // The dashboard asks for updates as it appears: a loopback feed that has none.
        HttpTestServer feed;
        feed.setDefaultResponse(ScriptedResponse{404, {}, {}});
        LumoUpdateModel updates(feed.baseUrl().resolved(QUrl(QStringLiteral("/feed.json"))),
                                QVersionNumber(1, 0));
        WindowRouter router(*m_core, updates);
        MainWindow window(*m_core, updates, router);
        window.show();
        QVERIFY(!window.showsDashboard());
        QPointer<OnboardingView> guide = window.findChild<OnboardingView*>();
        QVERIFY(guide);
        guide->setTransitionDuration(0);
        guide->goTo(step);
        QCOMPARE(guide->step(), step);
        QCoreApplication::processEvents();

        const QByteArray before = storedSettings();
        QSignalSpy notifications(&NotificationCenter::instance(), &NotificationCenter::posted);
        guide->controls()->skipButton()->click();
        QVERIFY(completed());
        QVERIFY(window.showsDashboard());
        QTRY_VERIFY(guide.isNull());
        QCOMPARE(storedSettings(), before);
        QCOMPARE(notifications.count(), 0);
    }

    // Return in the key field saves the key (and stays, so the check's answer is seen); anywhere else it
    // presses the primary button, once that is enabled.
    void returnSavesTheKeyAndThenPressesThePrimary()
    {
        chooseEngine(LumoSpeechBackendChoice::groqWhisper);
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        auto* field = child<QLineEdit>(*view, QStringLiteral("apiKeyField"));
        QVERIFY(!view->controls()->primaryButton()->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(view->step(), OnboardingStep::setup);
        QVERIFY(!completed());

        QTest::keyClicks(field, QStringLiteral("  ") + groqKey + QStringLiteral(" "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(view->controls()->primaryButton()->isEnabled(), waitMs);
        QCOMPARE(storedGroqKey(), groqKey.toUtf8());
        QCOMPARE(view->step(), OnboardingStep::setup);
        QCOMPARE(field->text(), QStringLiteral("  ") + groqKey + QStringLiteral(" "));
        QTest::keyClick(view->controls()->primaryButton(), Qt::Key_Return);
        QVERIFY(view->step() != OnboardingStep::setup || completed());
        // Esc belongs to the dictation: the guide leaves it alone.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY(view->step() != OnboardingStep::welcome);
    }

    // The guide by the keys alone, as they are pressed on whatever has the keyboard: each step starts on its
    // main control (never on Skip, where Space would end the guide), a focused button answers Return and
    // Space as itself, Tab goes through the step's controls (the key page's link too) and then Skip, Back and
    // the primary button, and leaves the field dictated into without typing a tab.
    void theKeysAloneWalkTheGuide()
    {
        chooseEngine(LumoSpeechBackendChoice::groqWhisper);
        const auto view = makeGuide();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get(), TestWait::limitMs()));
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        };
        OnboardingControls* controls = view->controls();
        QCOMPARE(QApplication::focusWidget(), controls->primaryButton());
        press(Qt::Key_Space);
        QCOMPARE(view->step(), OnboardingStep::permissions);
        // What is missing here has the keyboard, or Continue once nothing is, or Back while nothing can be
        // done (a test beside this one may have taken the microphone away): never Skip.
        QWidget* first = QApplication::focusWidget();
        QVERIFY(first == controls->primaryButton() || first == controls->backButton() ||
                view->page(OnboardingStep::permissions)->isAncestorOf(first));
        for (int tab = 0; tab < 4 && QApplication::focusWidget() != controls->backButton(); ++tab) {
            press(Qt::Key_Tab, Qt::ShiftModifier);
        }
        QCOMPARE(QApplication::focusWidget(), controls->backButton());
        press(Qt::Key_Return);
        QCOMPARE(view->step(), OnboardingStep::welcome);
        press(Qt::Key_Return);
        QCOMPARE(view->step(), OnboardingStep::permissions);
        view->goTo(OnboardingStep::engine);
        QCOMPARE(QApplication::focusWidget(),
                 child<OnboardingChoiceCard>(*view, QStringLiteral("engineCard.groqWhisper")));
        // The chosen card is a choice: Return still goes on.
        press(Qt::Key_Return);
        QCOMPARE(view->step(), OnboardingStep::setup);
        auto* field = child<QLineEdit>(*view, QStringLiteral("apiKeyField"));
        QCOMPARE(QApplication::focusWidget(), field);
        QList<QWidget*> reached;
        for (int tab = 0; tab < 4; ++tab) {
            press(Qt::Key_Tab);
            reached.append(QApplication::focusWidget());
        }
        // Save and Continue wait for a key.
        QCOMPARE(reached, (QList<QWidget*>{child<QWidget>(*view, QStringLiteral("getKeyLink")),
                                           controls->skipButton(), controls->backButton(), field}));

        view->goTo(OnboardingStep::tryIt);
        auto* editor = child<QPlainTextEdit>(*view, QStringLiteral("tryItEditor"));
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, QStringLiteral("hello"));
        press(Qt::Key_Tab);
        QCOMPARE(editor->toPlainText(), QStringLiteral("hello"));
        QCOMPARE(QApplication::focusWidget(), controls->skipButton());
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), editor);
        QVERIFY(!completed());
    }

    // On every step Tab goes round the step's controls and the guide's buttons and nothing else: never the
    // area that scrolls the step, never a control a screen reader cannot name.
    void everyTabStopIsANamedControl_data()
    {
        QTest::addColumn<OnboardingStep>("step");
        QTest::addColumn<LumoSpeechBackendChoice>("engine");
        for (const OnboardingStep step : allOnboardingSteps) {
            QTest::addRow("step %d", int(step)) << step << LumoSpeechBackendChoice::groqWhisper;
        }
        QTest::newRow("on-device model setup")
            << OnboardingStep::setup << LumoSpeechBackendChoice::localWhisperKit;
    }

    void everyTabStopIsANamedControl()
    {
        QFETCH(OnboardingStep, step);
        QFETCH(LumoSpeechBackendChoice, engine);
        chooseEngine(engine);
        const auto view = makeGuide();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get(), TestWait::limitMs()));
        view->goTo(step);
        // The on-device setup asks about the download first; the question is not the step.
        if (auto* question = view->findChild<QMessageBox*>(QStringLiteral("whisperKitDownloadQuestion"))) {
            question->done(QMessageBox::Cancel);
        }
        QWidget* start = view->controls()->skipButton();
        start->setFocus(Qt::TabFocusReason);
        QWidgetList reached;
        for (int tab = 0; tab < 100; ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            if (focused == start) {
                break;
            }
            reached.append(focused);
        }
        QCOMPARE(QApplication::focusWidget(), start);
        for (QWidget* widget : std::as_const(reached)) {
            const QString what = QStringLiteral("%1 %2").arg(
                QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
            QVERIFY2(!accessibleName(widget).isEmpty(), qPrintable(what + QStringLiteral(" has no name")));
            QVERIFY2(!qobject_cast<QAbstractScrollArea*>(widget) || qobject_cast<QPlainTextEdit*>(widget),
                     qPrintable(what + QStringLiteral(" only scrolls")));
        }
    }

    // A step's cards are one group of radio buttons, as in the settings: the arrows go along them, round from
    // the last to the first, and choose the card they reach; Tab leaves the group from there and Shift+Tab
    // comes back to that card; Return goes on with the card in focus, chosen first if Tab reached it while
    // none was. A screen reader hears the card in focus, checked once chosen, and no other card checked.
    void theArrowsChooseAndReturnGoesOnWithTheCardInFocus_data()
    {
        QTest::addColumn<OnboardingStep>("step");
        QTest::addColumn<LumoSpeechBackendChoice>("engine"); // in the settings as the guide opens
        QTest::addColumn<QList<int>>("keys");                // pressed from where the step puts the keyboard
        QTest::addColumn<QString>("card");                   // the card in focus then
        QTest::addColumn<bool>("checked");                   // whether that card is chosen already
        QTest::addColumn<QString>("setupTitle");             // the setup step Return goes on to, if any
        const QString onDevice = QStringLiteral("Download the on-device model");
        QTest::newRow("Up, Up from Groq")
            << OnboardingStep::engine << LumoSpeechBackendChoice::groqWhisper
            << QList<int>{Qt::Key_Up, Qt::Key_Up} << "engineCard.localWhisperKit" << true << onDevice;
        QTest::newRow("Down from Groq")
            << OnboardingStep::engine << LumoSpeechBackendChoice::groqWhisper << QList<int>{Qt::Key_Down}
            << "engineCard.openAIGPT4OMiniTranscribe20251215" << true << "Add your key";
        QTest::newRow("round from the last")
            << OnboardingStep::engine << LumoSpeechBackendChoice::elevenLabsScribe
            << QList<int>{Qt::Key_Right} << "engineCard.localWhisperKit" << true << onDevice;
        // OpenAI Realtime has no card here: the keyboard starts on Continue.
        QTest::newRow("none chosen, Tab")
            << OnboardingStep::engine << LumoSpeechBackendChoice::openAIRealtimeWhisper
            << QList<int>{Qt::Key_Tab} << "engineCard.localWhisperKit" << false << onDevice;
        QTest::newRow("modes, Down from Raw")
            << OnboardingStep::mode << LumoSpeechBackendChoice::groqWhisper << QList<int>{Qt::Key_Down}
            << "modeRow.clean" << true << QString();
    }

    void theArrowsChooseAndReturnGoesOnWithTheCardInFocus()
    {
        QFETCH(OnboardingStep, step);
        QFETCH(LumoSpeechBackendChoice, engine);
        QFETCH(QList<int>, keys);
        QFETCH(QString, card);
        QFETCH(bool, checked);
        QFETCH(QString, setupTitle);
        chooseEngine(engine);
        const auto view = makeGuide();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get(), TestWait::limitMs()));
        view->goTo(step);
        const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        };
        for (const int key : keys) {
            press(key);
        }
        auto* inFocus = child<OnboardingChoiceCard>(*view, card);
        QCOMPARE(QApplication::focusWidget(), inFocus);
        for (OnboardingChoiceCard* each : view->page(step)->findChildren<OnboardingChoiceCard*>()) {
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(each);
            QCOMPARE(heard->role(), QAccessible::RadioButton);
            QCOMPARE(bool(heard->state().focused), each == inFocus);
            QCOMPARE(bool(heard->state().checked), each == inFocus && checked);
        }
        press(Qt::Key_Tab);
        QVERIFY(!qobject_cast<OnboardingChoiceCard*>(QApplication::focusWidget()));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), inFocus);

        press(Qt::Key_Return);
        QVERIFY(view->step() != step);
        QVERIFY(inFocus->isChecked());
        const LumoAppSettings& stored = m_core->state().settings();
        if (step == OnboardingStep::engine) {
            QCOMPARE(static_cast<EngineStep*>(view->page(step))->card(stored.speechBackend), inFocus);
            QCOMPARE(view->page(OnboardingStep::setup)->findChild<OnboardingStepHeader*>()->title(),
                     setupTitle);
        } else {
            QCOMPARE(static_cast<ModeStep*>(view->page(step))->row(stored.selectedModeID), inFocus);
        }
    }

    // What the guide shows by a mark or a placeholder has a name a screen reader reads: a granted
    // permission's tick, the key field, the saved key's tick, the field dictated into.
    void marksAndFieldsAreNamed()
    {
        chooseEngine(LumoSpeechBackendChoice::groqWhisper);
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        auto* field = child<QLineEdit>(*view, QStringLiteral("apiKeyField"));
        QCOMPARE(accessibleName(field), QStringLiteral("Groq API key"));
        QTest::keyClicks(field, groqKey);
        QCOMPARE(accessibleName(field), QStringLiteral("Groq API key"));
        QCOMPARE(accessibleName(child<QWidget>(*view, QStringLiteral("keyPresentMark"))),
                 QStringLiteral("Key accepted"));
        for (QWidget* mark :
             view->page(OnboardingStep::permissions)->findChildren<QWidget*>(QStringLiteral("grantedMark"))) {
            QCOMPARE(accessibleName(mark), QStringLiteral("Granted"));
        }
        view->goTo(OnboardingStep::tryIt);
        QCOMPARE(accessibleName(child<QPlainTextEdit>(*view, QStringLiteral("tryItEditor"))),
                 QStringLiteral("Try it"));
    }

    // The emblem and the chosen card glow around their shape: the glow shows outside them and leaves what
    // is inside as it is (no halo around the card's texts). Motion is reduced, so the glow holds still.
    void glowsShowAroundTheirShapeOnly()
    {
        KMMotion::instance().setReduced(true);
        const auto view = makeGuide();
        const auto glowAround = [&](QWidget* widget, qreal outside) {
            EmberGlow::of(widget)->setActive(true);
            const QImage glowing = view->grab().toImage();
            EmberGlow::of(widget)->setActive(false);
            const QImage plain = view->grab().toImage();
            EmberGlow::of(widget)->setActive(true);
            const QRect box(widget->mapTo(view.get(), QPoint(0, 0)), widget->size());
            int inside = 0;
            for (int y = box.top() + 4; y < box.bottom() - 4; ++y) {
                for (int x = box.left() + 4; x < box.right() - 4; ++x) {
                    inside =
                        std::max(inside, colourDistance(glowing.pixelColor(x, y), plain.pixelColor(x, y)));
                }
            }
            int around = 0;
            const QPointF centre = QRectF(box).center();
            for (int step = 0; step < 360; step += 5) {
                const qreal angle = qDegreesToRadians(qreal(step));
                const QPoint at = (centre + QPointF(std::cos(angle) * (box.width() / 2.0 + outside),
                                                    std::sin(angle) * (box.height() / 2.0 + outside)))
                                      .toPoint();
                if (view->rect().contains(at)) {
                    around = std::max(around, colourDistance(glowing.pixelColor(at), plain.pixelColor(at)));
                }
            }
            return std::pair{inside, around};
        };

        // The emblem's disc (92 across in its box of 124) is a faint teal; its glow shows just beyond it.
        QWidget* emblem = child<QWidget>(*view, QStringLiteral("welcomeEmblem"));
        const int emblemAround = glowAround(emblem, -14).second;
        QVERIFY2(emblemAround >= 20, qPrintable(QString::number(emblemAround)));

        view->goTo(OnboardingStep::engine);
        auto* card = child<OnboardingChoiceCard>(*view, QStringLiteral("engineCard.groqWhisper"));
        QVERIFY(card->isSelected());
        const auto [cardInside, cardAround] = glowAround(card, 3);
        QVERIFY2(cardInside <= 3, qPrintable(QString::number(cardInside)));
        QVERIFY2(cardAround >= 30, qPrintable(QString::number(cardAround)));
        KMMotion::instance().setReduced(false);
    }

    // A saved key is checked with its provider: the tick and the recap's "Everything is connected." come
    // only once the provider has accepted it. A key it refused is said in the error colour, on the card and
    // in the recap, and the guide does not go on with it; one it could not check is only saved.
    void theTickWaitsForTheProvider_data()
    {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("subline");
        QTest::newRow("accepted") << ScriptedResponse::json(200, "{}") << QStringLiteral("Key ✓ — works")
                                  << QStringLiteral("Key ✓") << QStringLiteral("Lumo is forged.")
                                  << QStringLiteral("Everything is connected. Let us hear your voice.");
        QTest::newRow("refused") << ScriptedResponse::json(401, "{}")
                                 << QStringLiteral("Key rejected — check it")
                                 << QStringLiteral("Key rejected") << QStringLiteral("Almost forged.")
                                 << QStringLiteral(
                                        "Groq rejected your key. Go back to the key step and check it.");
        QTest::newRow("provider error")
            << ScriptedResponse{503, {}, {}} << QStringLiteral("Provider error — try again later")
            << QStringLiteral("Key not verified") << QStringLiteral("Lumo is forged.")
            << QStringLiteral("Your key is saved but not checked yet. Let us hear your voice.");
    }
    void theTickWaitsForTheProvider()
    {
        QFETCH(ScriptedResponse, answer);
        QFETCH(QString, status);
        QFETCH(QString, badge);
        QFETCH(QString, headline);
        QFETCH(QString, subline);
        const bool accepted = badge == QStringLiteral("Key ✓");
        const bool refused = badge == QLatin1String("Key rejected");
        ScriptedResponse held = answer;
        held.held = true;
        m_provider->setHandler([held](const RecordedRequest&) { return held; });
        chooseEngine(LumoSpeechBackendChoice::groqWhisper);
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        auto* field = child<QLineEdit>(*view, QStringLiteral("apiKeyField"));
        auto* tick = child<QWidget>(*view, QStringLiteral("keyPresentMark"));
        auto* checkStatus = child<QLabel>(*view, QStringLiteral("keyCheckStatus"));
        QTest::keyClicks(field, groqKey);
        child<QPushButton>(*view, QStringLiteral("saveKeyButton"))->click();
        QCOMPARE(checkStatus->text(), QStringLiteral("Saving in the keyring …"));
        // Stored; the provider holds its answer until the test lets it go.
        QVERIFY(m_provider->waitForRequests(1, waitMs));
        QVERIFY(!tick->isVisible());
        QCOMPARE(checkStatus->text(), QStringLiteral("Saved — checking key …"));
        QVERIFY(view->controls()->primaryButton()->isEnabled());

        m_provider->releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(checkStatus->text(), status, waitMs);
        QCOMPARE(m_provider->requests().size(), 1);
        QCOMPARE(m_provider->requests().constFirst().header("authorization"), ("Bearer " + groqKey).toUtf8());
        QCOMPARE(tick->isVisible(), accepted);
        QCOMPARE(checkStatus->palette().color(QPalette::WindowText),
                 (refused ? KMTheme::stateError : KMTheme::textMuted).resolved(checkStatus));
        QCOMPARE(view->controls()->primaryButton()->isEnabled(), !refused);
        // Added a key, even a refused one: the hint to add one is gone.
        QVERIFY(!child<QWidget>(*view, QStringLiteral("keyHint"))->isVisible());
        auto* engines = static_cast<EngineStep*>(view->page(OnboardingStep::engine));
        const QStringList badges = engines->card(LumoSpeechBackendChoice::groqWhisper)->badgeTexts();
        QVERIFY2(badges.contains(badge), qPrintable(badges.join(u',')));
        QCOMPARE(badges.contains(QStringLiteral("Key ✓")), accepted);

        view->goTo(OnboardingStep::ready);
        QCOMPARE(child<QLabel>(*view, QStringLiteral("readyHeadline"))->text(), headline);
        QCOMPARE(child<QLabel>(*view, QStringLiteral("readySubline"))->text(), subline);
        // No test dictation with a key that cannot work: the way on is back to the key.
        QCOMPARE(view->controls()->primaryButton()->isEnabled(), !refused);
    }

    // A key that would replace the one in use is stored only once its provider has not refused it: a
    // mistyped key never takes the place of a working one, and the guide goes on with the working one.
    void aRefusedKeyNeverReplacesTheKeyInUse_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("refused") << 401
                                 << QStringLiteral(
                                        "Key rejected — check it. Lumo keeps using the key it had.")
                                 << false;
        QTest::newRow("accepted") << 200 << QStringLiteral("Key ✓ — works") << true;
    }
    void aRefusedKeyNeverReplacesTheKeyInUse()
    {
        QFETCH(int, httpStatus);
        QFETCH(QString, status);
        QFETCH(bool, replaced);
        const QString mistyped = groqKey + QStringLiteral("-mistyped");
        m_provider->setHandler(
            [httpStatus](const RecordedRequest&) { return ScriptedResponse::json(httpStatus, "{}"); });
        QVERIFY(awaitOutcome(m_core->saveCredential(groqKey, LumoCredentialProvider::groq)).succeeded());
        chooseEngine(LumoSpeechBackendChoice::groqWhisper);
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        auto* field = child<QLineEdit>(*view, QStringLiteral("apiKeyField"));
        auto* checkStatus = child<QLabel>(*view, QStringLiteral("keyCheckStatus"));
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), groqKey, waitMs);
        field->selectAll();
        QTest::keyClicks(field, mistyped);
        child<QPushButton>(*view, QStringLiteral("saveKeyButton"))->click();
        QCOMPARE(checkStatus->text(), QStringLiteral("Checking key …"));
        QCOMPARE(storedGroqKey(), groqKey.toUtf8());

        QTRY_COMPARE_WITH_TIMEOUT(checkStatus->text(), status, waitMs);
        QCOMPARE(m_provider->requests().constLast().header("authorization"), ("Bearer " + mistyped).toUtf8());
        QCOMPARE(storedGroqKey(), (replaced ? mistyped : groqKey).toUtf8());
        QVERIFY(view->controls()->primaryButton()->isEnabled());
        view->goTo(OnboardingStep::ready);
        QCOMPARE(child<QLabel>(*view, QStringLiteral("readyHeadline"))->text(),
                 QStringLiteral("Lumo is forged."));
    }

    // The recap speaks of the key in use: a second key the provider refused was never stored, so what the
    // provider said of the first one still holds.
    void theRecapSpeaksOfTheKeyInUse_data()
    {
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("subline");
        QTest::newRow("a good key, then a refused one")
            << 200 << QStringLiteral("Lumo is forged.")
            << QStringLiteral("Everything is connected. Let us hear your voice.");
        QTest::newRow("a refused key, then another refused one")
            << 401 << QStringLiteral("Almost forged.")
            << QStringLiteral("Groq rejected your key. Go back to the key step and check it.");
    }
    void theRecapSpeaksOfTheKeyInUse()
    {
        QFETCH(int, firstStatus);
        QFETCH(QString, headline);
        QFETCH(QString, subline);
        const QString mistyped = groqKey + QStringLiteral("-mistyped");
        m_provider->setHandler([firstStatus](const RecordedRequest& request) {
            const bool first = request.header("authorization") == ("Bearer " + groqKey).toUtf8();
            return ScriptedResponse::json(first ? firstStatus : 401, "{}");
        });
        chooseEngine(LumoSpeechBackendChoice::groqWhisper);
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        auto* field = child<QLineEdit>(*view, QStringLiteral("apiKeyField"));
        auto* checkStatus = child<QLabel>(*view, QStringLiteral("keyCheckStatus"));
        auto* save = child<QPushButton>(*view, QStringLiteral("saveKeyButton"));
        QTest::keyClicks(field, groqKey);
        save->click();
        // The provider's verdict on the first key, as the guide shows it.
        QTRY_COMPARE_WITH_TIMEOUT(checkStatus->text(),
                                  firstStatus == 200 ? QStringLiteral("Key ✓ — works")
                                                     : QStringLiteral("Key rejected — check it"),
                                  waitMs);
        field->selectAll();
        QTest::keyClicks(field, mistyped);
        save->click();
        QTRY_COMPARE_WITH_TIMEOUT(checkStatus->text(),
                                  QStringLiteral("Key rejected — check it. Lumo keeps using the key it had."),
                                  waitMs);
        QCOMPARE(storedGroqKey(), groqKey.toUtf8());

        view->goTo(OnboardingStep::ready);
        QCOMPARE(child<QLabel>(*view, QStringLiteral("readyHeadline"))->text(), headline);
        QCOMPARE(child<QLabel>(*view, QStringLiteral("readySubline"))->text(), subline);
    }

    // The setup step slides in built for the engine chosen: on a first run with Groq it comes on screen as
    // "Add your key", never as the on-device model's page, whose download question therefore never opens.
    void theSetupStepSlidesInForTheChosenEngine()
    {
        chooseEngine(LumoSpeechBackendChoice::groqWhisper);
        const auto view = makeGuide();
        view->setTransitionDuration(300);
        view->goTo(OnboardingStep::engine);
        QTRY_VERIFY_WITH_TIMEOUT(!view->findChild<SlidingStackedWidget*>()->isSliding(), waitMs);

        ShowWatcher watcher;
        watcher.watched = view->page(OnboardingStep::setup);
        qApp->installEventFilter(&watcher);
        view->controls()->primaryButton()->click();
        qApp->removeEventFilter(&watcher);
        QCOMPARE(view->step(), OnboardingStep::setup);
        QCOMPARE(watcher.titleWhenShown, QStringLiteral("Add your key"));
        QVERIFY(watcher.keyFieldWhenShown);
        QCOMPARE(watcher.questionsShown, 0);
        QVERIFY(view->findChildren<QWidget*>(QStringLiteral("whisperKitDownloadQuestion")).isEmpty());
    }

    // The on-device model's question is asked once: Back and on again comes back to the answer given, and
    // picking the engine again asks anew.
    void theModelQuestionIsAskedOnceAPick()
    {
        chooseEngine(LumoSpeechBackendChoice::localWhisperKit);
        const auto view = makeGuide();
        ShowWatcher watcher;
        qApp->installEventFilter(&watcher);
        const auto answerNo = [&view] {
            child<QMessageBox>(*view, QStringLiteral("whisperKitDownloadQuestion"))
                ->done(QMessageBox::Cancel);
        };
        view->goTo(OnboardingStep::engine);
        view->controls()->primaryButton()->click();
        QCOMPARE(view->step(), OnboardingStep::setup);
        QCOMPARE(watcher.questionsShown, 1);
        answerNo();
        view->controls()->backButton()->click();
        view->controls()->primaryButton()->click();
        QCOMPARE(view->step(), OnboardingStep::setup);
        QCOMPARE(watcher.questionsShown, 1);

        view->controls()->backButton()->click();
        static_cast<EngineStep*>(view->page(OnboardingStep::engine))
            ->card(LumoSpeechBackendChoice::localWhisperKit)
            ->click();
        view->controls()->primaryButton()->click();
        qApp->removeEventFilter(&watcher);
        QCOMPARE(watcher.questionsShown, 2);
    }

    // In the guide's smallest size the on-device model's section fits its form: the picker, "Download" and
    // the footer are all there, nothing cut at the side.
    void theModelSectionFitsTheSmallestGuide()
    {
        chooseEngine(LumoSpeechBackendChoice::localWhisperKit);
        const auto view = makeGuide();
        view->resize(view->minimumSize());
        view->goTo(OnboardingStep::setup);
        if (auto* asked = view->findChild<QMessageBox*>(QStringLiteral("whisperKitDownloadQuestion"))) {
            asked->done(QMessageBox::Cancel);
        }
        QApplication::processEvents();
        auto* form = view->page(OnboardingStep::setup)->findChild<EmbeddedSettingsForm*>();
        QVERIFY(form);
        auto* area = form->findChild<QScrollArea*>();
        QVERIFY(area);
        QVERIFY2(area->widget()->minimumSizeHint().width() <= area->viewport()->width(),
                 qPrintable(QStringLiteral("the form needs %1 of %2")
                                .arg(area->widget()->minimumSizeHint().width())
                                .arg(area->viewport()->width())));
        for (const char* name : {"whisperKitModelPicker", "downloadModelButton"}) {
            auto* widget = child<QWidget>(*form, QString::fromLatin1(name));
            QVERIFY2(widget->mapTo(area->viewport(), QPoint(widget->width(), 0)).x() <=
                         area->viewport()->width(),
                     name);
        }
    }

    // Zizive is set up outside the guide: while it is not, the step says how to go on, and Back and Skip do.
    void aZiziveNotSetUpLeavesBackAndSkip()
    {
        chooseEngine(LumoSpeechBackendChoice::localZizive);
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        QVERIFY(!view->controls()->primaryButton()->isEnabled());
        QVERIFY(child<QLabel>(*view, QStringLiteral("ziziveHint"))->isVisible());
        QVERIFY(view->controls()->backButton()->isEnabled());
        view->controls()->backButton()->click();
        QCOMPARE(view->step(), OnboardingStep::engine);
        view->controls()->primaryButton()->click();
        QCOMPARE(view->step(), OnboardingStep::setup);
        view->controls()->skipButton()->click();
        QVERIFY(completed());
    }

    // Where a key can come from, and what the key entry shows for each.
    void keyEntryFollowsWhereTheKeyIs_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("fieldText");
        QTest::newRow("keyring") << QStringLiteral("keyring") << true << groqKey;
        QTest::newRow("environment") << QStringLiteral("environment") << true << QString();
        QTest::newRow(".env") << QStringLiteral(".env") << true << QString();
        QTest::newRow("none") << QStringLiteral("none") << false << QString();
    }
    void keyEntryFollowsWhereTheKeyIs()
    {
        QFETCH(QString, source);
        if (source == QLatin1String("keyring")) {
            QVERIFY(awaitOutcome(m_core->saveCredential(groqKey, LumoCredentialProvider::groq)).succeeded());
        } else if (source == QLatin1String("environment")) {
            qputenv("GROQ_API_KEY", groqKey.toUtf8());
        } else if (source == QLatin1String(".env")) {
            m_home->writeFile(QStringLiteral(".lumo/.env"), "GROQ_API_KEY=" + groqKey.toUtf8() + "\n");
        }
        const auto view = makeGuide();
        view->goTo(OnboardingStep::engine);
        auto* engines = static_cast<EngineStep*>(view->page(OnboardingStep::engine));
        engines->card(LumoSpeechBackendChoice::groqWhisper)->click();
        QCOMPARE(m_core->state().settings().speechBackend, LumoSpeechBackendChoice::groqWhisper);
        QCOMPARE(m_core->state().settings().selectedModeID, DictationMode::cleanModeID());
        QFETCH(bool, ready);
        // Found, not checked: there, with no tick.
        const QStringList badges = engines->card(LumoSpeechBackendChoice::groqWhisper)->badgeTexts();
        QCOMPARE(badges.contains(QStringLiteral("Key set")), ready);
        QVERIFY(!badges.contains(QStringLiteral("Key ✓")));

        view->controls()->primaryButton()->click();
        QCOMPARE(view->step(), OnboardingStep::setup);
        // Read from the keyring off the main thread: the field says so until the answer is in.
        QFETCH(QString, fieldText);
        auto* status = child<QLabel>(*view, QStringLiteral("keyCheckStatus"));
        QTRY_VERIFY_WITH_TIMEOUT(status->isHidden(), waitMs);
        QCOMPARE(child<QLineEdit>(*view, QStringLiteral("apiKeyField"))->text(), fieldText);
        // A key found but not checked in the guide gets no tick: only the provider's yes gives one.
        QVERIFY(!child<QWidget>(*view, QStringLiteral("keyPresentMark"))->isVisible());
        QCOMPARE(child<QWidget>(*view, QStringLiteral("keyHint"))->isVisible(), !ready);
        QCOMPARE(child<QPushButton>(*view, QStringLiteral("saveKeyButton"))->isEnabled(),
                 source == "keyring");
        QCOMPARE(view->controls()->primaryButton()->isEnabled(), ready);
    }

    // The download's end alone makes the step ready: the section writes the model into the guide's draft,
    // which keeps it in the settings.
    void theFinishedDownloadEnablesContinue()
    {
        chooseEngine(LumoSpeechBackendChoice::localWhisperKit);
        m_hub->enqueue(throttled());
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        QVERIFY(!view->controls()->primaryButton()->isEnabled());
        QSignalSpy succeeded(m_downloads.get(), &WhisperKitModelDownloads::succeeded);
        child<WhisperKitModelSection>(*view, QStringLiteral("whisperKitModelSection"))
            ->startDownload(testModel);
        QVERIFY(succeeded.wait(waitMs));
        QVERIFY(view->controls()->primaryButton()->isEnabled());
        QCOMPARE(m_core->state().settings().whisperKitModel, testModel);
    }

    void skipDuringADownloadLeavesTheSettingsAlone()
    {
        chooseEngine(LumoSpeechBackendChoice::localWhisperKit);
        m_hub->enqueue(throttled());
        auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        QSignalSpy succeeded(m_downloads.get(), &WhisperKitModelDownloads::succeeded);
        child<WhisperKitModelSection>(*view, QStringLiteral("whisperKitModelSection"))
            ->startDownload(testModel);
        QTRY_VERIFY_WITH_TIMEOUT(m_downloads->progress(testModel).value_or(0) > 0, waitMs);

        const QByteArray before = storedSettings();
        QSignalSpy notifications(&NotificationCenter::instance(), &NotificationCenter::posted);
        view->controls()->skipButton()->click();
        QVERIFY(completed());
        QVERIFY(succeeded.wait(waitMs));
        QCOMPARE(storedSettings(), before);
        QCOMPARE(notifications.count(), 0);
        // Also once the guide is gone, as the main window drops it.
        view.reset();
        QVERIFY(m_downloads->isDownloaded(testModel));
        QCOMPARE(storedSettings(), before);
    }
};

QTEST_MAIN(OnboardingFlowTest)
#include "tst_OnboardingFlow.moc"
