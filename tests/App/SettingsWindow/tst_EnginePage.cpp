// The engine page on the offscreen platform in a temporary home: what each engine's card brings onto the
// page, the cards' key badges from the typed field and the environment, the cards as a screen reader and the
// keyboard meet them (one group of radio buttons), and the vocabulary editors.
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/ApiKeySection.h"
#include "SettingsWindow/Sections/EngineCard.h"
#include "SettingsWindow/Sections/EnginePage.h"
#include "SettingsWindow/Sections/VocabularyEditor.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"

#include "CutOffWidgets.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TinyWhisperModel.h"

#include "Backends/OnDevice/WhisperModelStore.h"

#include "TestWait.h"
#include "Theme/KMTheme.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <cmath>

namespace {
using Engine = LumoSpeechBackendChoice;

template <typename T> T* child(const QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    if (!found) {
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    }
    return found;
}

EngineCard* card(const QWidget& window, Engine engine)
{
    return child<EngineCard>(window, QStringLiteral("engineCard.") + rawValue(engine));
}

// The contrast ratio of two opaque colours, as the web's accessibility guidelines define it.
double contrast(const QColor& one, const QColor& other)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QStringList badgeTexts(const EngineCard& card)
{
    QStringList texts;
    for (const EngineCard::Badge& badge : card.badges()) {
        texts.append(badge.text);
    }
    return texts;
}
} // namespace

Q_DECLARE_METATYPE(LumoSpeechBackendChoice)
Q_DECLARE_METATYPE(EngineCard::KeyStatus)
Q_DECLARE_METATYPE(KMAppearance)

class EnginePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<WhisperKitModelDownloads> m_downloads;

    std::unique_ptr<SettingsWindow> makeWindow()
    {
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.accessibilityCheck = [] { return KeyboardAccess{true, {}, false, {}}; };
        options.applications = std::make_shared<FixedDesktopApplications>();
        options.autostartExecutable = QStringLiteral("/usr/bin/lumo");
        options.modelDownloads = m_downloads.get();
        auto window = std::make_unique<SettingsWindow>(std::move(options));
        window->setSelectedSection(LumoSettingsSection::engine);
        window->show();
        return window;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        for (const char* variable : {"GROQ_API_KEY", "OPENAI_API_KEY", "ELEVENLABS_API_KEY"}) {
            qunsetenv(variable);
        }
        WhisperKitModelDownloads::Source source = WhisperKitModelDownloads::Source::standard();
        // The application's own folder, in the temporary home, where a finished download leaves a model.
        source.downloadBase = WhisperModelStore::downloadBasePath();
        source.hubBase = QUrl(QStringLiteral("http://127.0.0.1:9")); // never reached: nothing is downloaded
        m_downloads = std::make_unique<WhisperKitModelDownloads>(std::move(source));
    }

    void cleanup()
    {
        m_downloads.reset();
        m_home.reset();
    }

    void gridsInOrder()
    {
        QCOMPARE(EnginePage::engines(EnginePage::Tier::recommended),
                 (QList<Engine>{Engine::groqWhisper, Engine::openAIRealtimeWhisper,
                                Engine::openAIGPT4OTranscribe, Engine::openAIGPT4OMiniTranscribe20251215}));
        QCOMPARE(EnginePage::engines(EnginePage::Tier::advanced),
                 (QList<Engine>{Engine::elevenLabsScribe, Engine::localZizive, Engine::localWhisperKit}));
    }

    void engineBringsItsRows_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("keyRow"); // the provider whose key row shows; empty: none
        QTest::addColumn<bool>("modelSection");
        QTest::addColumn<bool>("realtimeRows");
        QTest::addColumn<QStringList>("badges");
        QTest::newRow("ElevenLabs") << Engine::elevenLabsScribe << "ElevenLabs" << false << false
                                    << QStringList{"Cloud", "Advanced", "Key missing"};
        QTest::newRow("Groq") << Engine::groqWhisper << "Groq" << false << false
                              << QStringList{"Cloud", "Key missing"};
        QTest::newRow("OpenAI Realtime") << Engine::openAIRealtimeWhisper << "OpenAI" << false << true
                                         << QStringList{"Cloud", "Key missing"};
        QTest::newRow("GPT-4o") << Engine::openAIGPT4OTranscribe << "OpenAI" << false << false
                                << QStringList{"Cloud", "Key missing"};
        QTest::newRow("GPT-4o Mini") << Engine::openAIGPT4OMiniTranscribe20251215 << "OpenAI" << false
                                     << false << QStringList{"Cloud", "Key missing"};
        QTest::newRow("Zizive") << Engine::localZizive << QString() << false << false
                                << QStringList{"Local", "Advanced"};
        QTest::newRow("on-device") << Engine::localWhisperKit << QString() << true << false
                                   << QStringList{"Local", "Advanced", "Not downloaded"};
    }

    void engineBringsItsRows()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, keyRow);
        QFETCH(bool, modelSection);
        QFETCH(bool, realtimeRows);
        QFETCH(QStringList, badges);
        auto window = makeWindow();
        // From another engine, so that the click is a change.
        const Engine other = engine == Engine::groqWhisper ? Engine::localZizive : Engine::groqWhisper;
        QTest::mouseClick(card(*window, other), Qt::LeftButton);
        QTest::mouseClick(card(*window, engine), Qt::LeftButton, {}, QPoint(1, 1)); // the corner counts too
        QCOMPARE(window->draft().draft().speechBackend, engine);

        for (const Engine each : allSpeechBackendChoices()) {
            QCOMPARE(card(*window, each)->isSelected(), each == engine);
        }
        QStringList shownKeyRows;
        for (const ApiKeySection* row : window->findChildren<ApiKeySection*>()) {
            if (row->isVisibleTo(window.get())) {
                shownKeyRows.append(LumoCredentialProviders::facts(row->provider()).displayName);
            }
        }
        QCOMPARE(shownKeyRows, keyRow.isEmpty() ? QStringList() : QStringList{keyRow});
        QCOMPARE(child<QWidget>(*window, QStringLiteral("whisperKitModelSection"))->isVisibleTo(window.get()),
                 modelSection);
        QCOMPARE(child<QWidget>(*window, QStringLiteral("microphoneSection"))->isVisibleTo(window.get()),
                 realtimeRows);
        QCOMPARE(child<QWidget>(*window, QStringLiteral("realtimeLatencySection"))->isVisibleTo(window.get()),
                 realtimeRows);
        QCOMPARE(badgeTexts(*card(*window, engine)), badges);
    }

    void keyBadges_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("environment"); // OPENAI_API_KEY in the process environment
        QTest::addColumn<QByteArray>("envFile");  // ~/.lumo/.env
        QTest::addColumn<EngineCard::KeyStatus>("expected");
        const auto present = EngineCard::KeyStatus::present;
        const auto missing = EngineCard::KeyStatus::missing;
        QTest::newRow("nothing anywhere") << QString() << QString() << QByteArray() << missing;
        QTest::newRow("typed, not saved") << "sk-typed" << QString() << QByteArray() << present;
        QTest::newRow("environment") << QString() << "sk-env" << QByteArray() << present;
        QTest::newRow("empty environment") << QString() << "" << QByteArray() << missing;
        QTest::newRow(".env file") << QString() << QString() << QByteArray("OPENAI_API_KEY=sk-file\n")
                                   << present;
        QTest::newRow("typed and environment") << "sk-typed"
                                               << "sk-env" << QByteArray() << present;
    }

    void keyBadges()
    {
        QFETCH(QString, typed);
        QFETCH(QString, environment);
        QFETCH(QByteArray, envFile);
        QFETCH(EngineCard::KeyStatus, expected);
        if (!environment.isNull()) {
            qputenv("OPENAI_API_KEY", environment.toUtf8());
        }
        if (!envFile.isEmpty()) {
            m_home->writeFile(QStringLiteral(".lumo/.env"), envFile);
        }
        auto window = makeWindow();
        window->keys().setKeyText(LumoCredentialProvider::openAI, typed);
        for (const Engine engine : {Engine::openAIRealtimeWhisper, Engine::openAIGPT4OTranscribe,
                                    Engine::openAIGPT4OMiniTranscribe20251215}) {
            QCOMPARE(card(*window, engine)->keyStatus(), expected);
        }
        QCOMPARE(card(*window, Engine::groqWhisper)->keyStatus(), EngineCard::KeyStatus::missing);
        QCOMPARE(card(*window, Engine::localZizive)->keyStatus(), EngineCard::KeyStatus::notNeeded);
        QCOMPARE(card(*window, Engine::localWhisperKit)->keyStatus(), EngineCard::KeyStatus::notNeeded);

        // Clearing the field leaves what the environment says.
        window->keys().setKeyText(LumoCredentialProvider::openAI, QString());
        const bool fromEnvironment = !environment.isEmpty() || !envFile.isEmpty();
        QCOMPARE(card(*window, Engine::openAIGPT4OTranscribe)->keyStatus(),
                 fromEnvironment ? EngineCard::KeyStatus::present : EngineCard::KeyStatus::missing);
    }

    // To a screen reader each card is a radio button named by its engine, checked while it is the chosen
    // one and described by its speed and its badges as drawn, the key's among them.
    void cardsReadAsAChoice()
    {
        auto window = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), TestWait::limitMs()));
        EngineCard* groq = card(*window, Engine::groqWhisper);
        QTest::mouseClick(groq, Qt::LeftButton);
        for (EngineCard* each : window->findChildren<EngineCard*>()) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(each);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::RadioButton);
            QCOMPARE(accessible->text(QAccessible::Name), shortTitle(each->backend()));
            QVERIFY(accessible->state().checkable);
            QCOMPARE(bool(accessible->state().checked), each == groq);
            QCOMPARE(
                accessible->text(QAccessible::Description),
                (QStringList{latencyHint(each->backend())} + badgeTexts(*each)).join(QStringLiteral(", ")));
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(groq);
        QVERIFY(accessible->text(QAccessible::Description).endsWith(QStringLiteral("Key missing")));
        window->keys().setKeyText(LumoCredentialProvider::groq, QStringLiteral("gsk-typed"));
        QVERIFY(accessible->text(QAccessible::Description).endsWith(QStringLiteral("Key set")));
    }

    // The cards are one group of radio buttons: the arrows go along them in the order they read, from one
    // grid to the other and round from the last to the first, and choose the card they reach. A screen
    // reader hears the card in focus as the checked radio button, and no other card as checked.
    void theArrowsChooseAmongTheCards_data()
    {
        QTest::addColumn<Engine>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<Engine>("to");
        QTest::newRow("Down") << Engine::groqWhisper << int(Qt::Key_Down) << Engine::openAIRealtimeWhisper;
        QTest::newRow("Right") << Engine::groqWhisper << int(Qt::Key_Right) << Engine::openAIRealtimeWhisper;
        QTest::newRow("Up") << Engine::openAIRealtimeWhisper << int(Qt::Key_Up) << Engine::groqWhisper;
        QTest::newRow("Left") << Engine::openAIRealtimeWhisper << int(Qt::Key_Left) << Engine::groqWhisper;
        QTest::newRow("into the advanced grid")
            << Engine::openAIGPT4OMiniTranscribe20251215 << int(Qt::Key_Down) << Engine::elevenLabsScribe;
        QTest::newRow("back to the recommended grid")
            << Engine::elevenLabsScribe << int(Qt::Key_Up) << Engine::openAIGPT4OMiniTranscribe20251215;
        QTest::newRow("round from the last")
            << Engine::localWhisperKit << int(Qt::Key_Down) << Engine::groqWhisper;
        QTest::newRow("round from the first")
            << Engine::groqWhisper << int(Qt::Key_Left) << Engine::localWhisperKit;
    }

    void theArrowsChooseAmongTheCards()
    {
        QFETCH(Engine, from);
        QFETCH(int, key);
        QFETCH(Engine, to);
        // The on-device model is on disk: choosing its engine asks nothing.
        QVERIFY(TinyWhisperModel::installStandIn(LumoSettingsDraft().whisperKitModel));
        auto window = makeWindow();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get(), TestWait::limitMs()));
        QTest::mouseClick(card(*window, from), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), card(*window, from));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), card(*window, to));
        QCOMPARE(window->draft().draft().speechBackend, to);
        for (EngineCard* each : window->findChildren<EngineCard*>()) {
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(each);
            QCOMPARE(heard->role(), QAccessible::RadioButton);
            QCOMPARE(bool(heard->state().checked), each->backend() == to);
            QCOMPARE(bool(heard->state().focused), each->backend() == to);
        }
    }

    // Tab stops on the cards once, at the chosen one, whichever it is, and goes on to what the chosen engine
    // needs (its key; Zizive needs nothing here, so the language); Shift+Tab comes back to the chosen card.
    // After the arrows, Tab leaves from the card they chose.
    void theCardsAreOneTabStop_data()
    {
        QTest::addColumn<Engine>("chosen");
        QTest::addColumn<QList<int>>("arrows"); // pressed once the keyboard is on the cards
        QTest::addColumn<Engine>("stop");
        QTest::addColumn<QString>("next"); // the control Tab reaches from the cards
        QTest::newRow("Groq") << Engine::groqWhisper << QList<int>() << Engine::groqWhisper
                              << "apiKeyField.groq";
        QTest::newRow("GPT-4o Mini") << Engine::openAIGPT4OMiniTranscribe20251215 << QList<int>()
                                     << Engine::openAIGPT4OMiniTranscribe20251215 << "apiKeyField.openAI";
        QTest::newRow("Zizive") << Engine::localZizive << QList<int>() << Engine::localZizive
                                << "engineLanguagePicker";
        QTest::newRow("Groq, then Down") << Engine::groqWhisper << QList<int>{Qt::Key_Down}
                                         << Engine::openAIRealtimeWhisper << "apiKeyField.openAI";
        QTest::newRow("ElevenLabs, then Down") << Engine::elevenLabsScribe << QList<int>{Qt::Key_Down}
                                               << Engine::localZizive << "engineLanguagePicker";
    }

    void theCardsAreOneTabStop()
    {
        QFETCH(Engine, chosen);
        QFETCH(QList<int>, arrows);
        QFETCH(Engine, stop);
        QFETCH(QString, next);
        auto window = makeWindow();
        window->draft().edit([chosen](LumoSettingsDraft& draft) { draft.speechBackend = chosen; });
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get(), TestWait::limitMs()));
        QWidget* sidebar = child<QWidget>(*window, QStringLiteral("settingsSidebar"));
        sidebar->setFocus(Qt::TabFocusReason);
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        };
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card(*window, chosen));
        for (const int arrow : arrows) {
            press(Qt::Key(arrow));
        }
        QCOMPARE(QApplication::focusWidget(), card(*window, stop));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), card(*window, stop));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), sidebar);
    }

    // The focused card shows a ring in the theme's focus colour, which stands out at 3:1 or better from
    // the fill of the chosen card, in both appearances.
    void focusRingStandsOut_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::newRow("light") << KMAppearance::light;
        QTest::newRow("dark") << KMAppearance::dark;
    }

    void focusRingStandsOut()
    {
        QFETCH(KMAppearance, appearance);
        auto window = makeWindow();
        window->setPalette(KMTheme::palette(appearance));
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), TestWait::limitMs()));
        EngineCard* chosen = card(*window, Engine::groqWhisper);
        QTest::mouseClick(chosen, Qt::LeftButton);
        QVERIFY(chosen->isSelected());
        chosen->setFocus(Qt::TabFocusReason);
        // As the window shows it, the ground under the card included.
        const QImage focused =
            window->grab(QRect(chosen->mapTo(window.get(), QPoint()), chosen->size())).toImage();
        // On the ring, halfway down the card's left edge, inside its outline.
        const QColor ring = focused.pixelColor(3, chosen->height() / 2);
        QCOMPARE(ring.name(), KMTheme::focusRing.resolved(appearance).name());
        const QColor fill = focused.pixelColor(8, chosen->height() / 2);
        QVERIFY2(contrast(ring, fill) >= 3, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                           .arg(ring.name(), fill.name())
                                                           .arg(contrast(ring, fill), 0, 'f', 2)));
    }

    // Without its model the on-device engine cannot take a dictation: its card says so, chosen or not, until
    // the model of the draft is on disk.
    void theOnDeviceCardSaysWhenItsModelIsMissing()
    {
        auto window = makeWindow();
        const QString model = window->draft().draft().whisperKitModel;
        EngineCard* onDevice = card(*window, Engine::localWhisperKit);
        QVERIFY(onDevice->isModelMissing());
        QVERIFY(badgeTexts(*onDevice).contains(QStringLiteral("Not downloaded")));
        QVERIFY(!card(*window, Engine::localZizive)->isModelMissing());
        QTest::mouseClick(onDevice, Qt::LeftButton);
        QVERIFY(onDevice->isSelected());
        QVERIFY(onDevice->isModelMissing());

        // What a finished download leaves, and its announcement.
        QVERIFY(TinyWhisperModel::installStandIn(model));
        Q_EMIT m_downloads->succeeded(model);
        QVERIFY(!onDevice->isModelMissing());
        QCOMPARE(badgeTexts(*onDevice), (QStringList{"Local", "Advanced"}));
    }

    // Tiled at half a 1280-pixel output, or narrower still, a card too narrow for its badges in one row
    // puts the rest in the next one, and grows to hold them: none is cut at the card's edge.
    void everyBadgeShowsWholeOnANarrowCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("tiled at 640") << 640;
        QTest::newRow("tiled at 427") << 427;
        QTest::newRow("wide") << 1200;
    }

    void everyBadgeShowsWholeOnANarrowCard()
    {
        QFETCH(int, width);
        auto window = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), TestWait::limitMs()));
        window->setMinimumSize(0, 0);
        window->resize(width, 560);
        settleLayouts(*window);
        const EngineCard* elevenLabs = card(*window, Engine::elevenLabsScribe);
        QCOMPARE(badgeTexts(*elevenLabs), (QStringList{"Cloud", "Advanced", "Key missing"}));
        for (const Engine engine : EnginePage::engines(EnginePage::Tier::recommended) +
                                       EnginePage::engines(EnginePage::Tier::advanced)) {
            const EngineCard* shown = card(*window, engine);
            for (const QRectF& box : shown->badgeBoxes(shown->width())) {
                QVERIFY2(QRectF(shown->rect()).contains(box),
                         qPrintable(QStringLiteral("%1: a badge at %2,%3 %4x%5 on a card of %6x%7")
                                        .arg(rawValue(engine))
                                        .arg(box.x())
                                        .arg(box.y())
                                        .arg(box.width())
                                        .arg(box.height())
                                        .arg(shown->width())
                                        .arg(shown->height())));
            }
        }
        const QList<QRectF> boxes = elevenLabs->badgeBoxes(elevenLabs->width());
        const bool oneRow = boxes.constFirst().top() == boxes.constLast().top();
        QCOMPARE(oneRow, width > 640);
    }

    void vocabulary_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("typed"); // typed at the end of the engine page's editor
        QTest::addColumn<QString>("shown"); // what that editor then shows
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("two entries") << QStringList{"Lumo", "Zizive"} << QString() << "Lumo\nZizive"
                                     << QStringList{"Lumo", "Zizive"};
        QTest::newRow("trailing line break") << QStringList{"Lumo", "Zizive"} << "\n"
                                             << "Lumo\nZizive\n"
                                             << QStringList{"Lumo", "Zizive", ""};
        QTest::newRow("blanks around a word") << QStringList() << "  Aarhus  "
                                              << "  Aarhus  " << QStringList{"Aarhus"};
        QTest::newRow("a b typed in order") << QStringList() << "New York"
                                            << "New York" << QStringList{"New York"};
        QTest::newRow("empty list") << QStringList() << QString() << QString() << QStringList();
    }

    void vocabulary()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, entries);
        auto window = makeWindow();
        window->draft().edit([&stored](LumoSettingsDraft& draft) { draft.vocabulary = stored; });
        auto* engineEditor = child<QPlainTextEdit>(*window, QStringLiteral("engineVocabularyEditor"));
        auto* dictationEditor = child<QPlainTextEdit>(*window, QStringLiteral("vocabularyEditor"));
        engineEditor->moveCursor(QTextCursor::End);
        // One key at a time, as the user types: no keystroke may rewrite what is already there.
        for (const QChar character : typed) {
            if (character == u'\n') {
                QTest::keyClick(engineEditor, Qt::Key_Return);
            } else {
                QTest::keyClicks(engineEditor, QString(character));
            }
        }
        QCOMPARE(engineEditor->toPlainText(), shown);
        QCOMPARE(window->draft().draft().vocabulary, entries);
        // The dictation page's editor shows the list as stored.
        QCOMPARE(dictationEditor->toPlainText(), entries.join(u'\n'));
    }

    void vocabularyLineBreaks()
    {
        // Each line-break character ends an entry, so a CR LF pair leaves an empty one between.
        QCOMPARE(VocabularyEditor::entries(QStringLiteral("Lumo\r\nZizive")),
                 (QStringList{"Lumo", "", "Zizive"}));
        QCOMPARE(VocabularyEditor::entries(QStringLiteral("Lumo\rZizive\u2028Aarhus")),
                 (QStringList{"Lumo", "Zizive", "Aarhus"}));
        auto window = makeWindow();
        auto* editor = child<QPlainTextEdit>(*window, QStringLiteral("engineVocabularyEditor"));
        editor->setPlainText(QStringLiteral("  \n\tAarhus  \n"));
        QCOMPARE(window->draft().draft().vocabulary, (QStringList{"", "Aarhus", ""}));
        QCOMPARE(child<QPlainTextEdit>(*window, QStringLiteral("vocabularyEditor"))->toPlainText(),
                 QStringLiteral("\nAarhus\n"));
    }
};

QTEST_MAIN(EnginePageTest)
#include "tst_EnginePage.moc"
