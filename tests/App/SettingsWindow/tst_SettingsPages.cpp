// The privacy, about and advanced pages on the offscreen platform in a temporary home: the privacy rows
// and the fully-local badge, the history-limit stepper, the welcome-guide flag, the version, and the Zizive
// section over real files in the temporary data folder.
#include "Settings/FullyLocalChain.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/AboutPage.h"
#include "SettingsWindow/Sections/HistoryLimitStepper.h"
#include "SettingsWindow/Sections/LocalZiziveSection.h"
#include "SettingsWindow/Sections/PrivacyPage.h"
#include "SettingsWindow/SettingsWindow.h"
#include "Theme/ElidedLabel.h"
#include "Theme/SymbolLabel.h"

#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Backends/Zizive/LocalZiziveRuntime.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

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

const QUuid loopbackEndpoint = QUuid::fromString(QStringLiteral("{6F0E3B1C-6A53-4C39-9E07-2B5F1D7A9C11}"));
const QUuid remoteEndpoint = QUuid::fromString(QStringLiteral("{0B7D2E44-93C1-4F0A-8E5B-1A2C3D4E5F60}"));

QList<CustomLLMEndpoint> endpoints()
{
    return {
        {loopbackEndpoint, QStringLiteral("Llama box"), QStringLiteral("http://127.0.0.1:8080/v1"), false},
        {remoteEndpoint, QStringLiteral("Team server"), QStringLiteral("https://llm.example.com/v1"), true}};
}

void makeExecutable(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}
} // namespace

Q_DECLARE_METATYPE(LumoSpeechBackendChoice)
Q_DECLARE_METATYPE(std::optional<LLMSelection>)

// Stands in for the desktop's opener of local files: what a link would have opened.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

class SettingsPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

    std::unique_ptr<SettingsWindow> makeWindow(LumoSettingsSection section)
    {
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.accessibilityCheck = [] { return KeyboardAccess{true, {}, false, {}}; };
        options.applications = std::make_shared<FixedDesktopApplications>();
        options.autostartExecutable = QStringLiteral("/usr/bin/lumo");
        auto window = std::make_unique<SettingsWindow>(std::move(options));
        window->setSelectedSection(section);
        window->show();
        return window;
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<TemporaryHome>(); }
    void cleanup() { m_home.reset(); }

    void privacyRows_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<std::optional<LLMSelection>>("defaultModel");
        QTest::addColumn<std::optional<LLMSelection>>("modeModel"); // pinned by the Clean mode (it rewrites)
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("badge");
        const auto local = Engine::localWhisperKit;
        const LLMSelection ollama{LLMProvider::ollama(), QStringLiteral("gemma3")};
        const LLMSelection groq{LLMProvider::groq(), QStringLiteral("llama-3.3-70b-versatile")};
        const LLMSelection openAI{LLMProvider::openAI(), QStringLiteral("gpt-4o-mini")};
        const LLMSelection cli{LLMProvider::claudeCLI(QStringLiteral("haiku")), QStringLiteral("haiku")};
        const LLMSelection loopback{LLMProvider::custom(loopbackEndpoint), QStringLiteral("qwen")};
        const LLMSelection remote{LLMProvider::custom(remoteEndpoint), QStringLiteral("qwen")};
        const LLMSelection unknown{LLMProvider::custom(QUuid::createUuid()), QStringLiteral("qwen")};
        const std::optional<LLMSelection> none;
        QTest::newRow("local + Ollama")
            << local << std::optional(ollama) << none << "Ollama (local) · gemma3" << true;
        QTest::newRow("Zizive + Ollama")
            << Engine::localZizive << std::optional(ollama) << none << "Ollama (local) · gemma3" << true;
        QTest::newRow("local + CLI tool")
            << local << std::optional(cli) << none << "Claude Code (CLI) · haiku" << false;
        QTest::newRow("local + Groq")
            << local << std::optional(groq) << none << "Groq · llama-3.3-70b-versatile" << false;
        QTest::newRow("local + no model") << local << none << none << "No LLM configured" << false;
        QTest::newRow("mode pins a cloud model")
            << local << std::optional(ollama) << std::optional(openAI) << "Ollama (local) · gemma3" << false;
        QTest::newRow("mode pins Ollama")
            << local << std::optional(loopback) << std::optional(ollama) << "Custom endpoint · qwen" << true;
        QTest::newRow("loopback endpoint")
            << local << std::optional(loopback) << none << "Custom endpoint · qwen" << true;
        QTest::newRow("remote endpoint")
            << local << std::optional(remote) << none << "Custom endpoint · qwen" << false;
        QTest::newRow("endpoint gone")
            << local << std::optional(unknown) << none << "Custom endpoint · qwen" << false;
        QTest::newRow("cloud engine + Ollama")
            << Engine::groqWhisper << std::optional(ollama) << none << "Ollama (local) · gemma3" << false;
    }

    void privacyRows()
    {
        QFETCH(Engine, engine);
        QFETCH(std::optional<LLMSelection>, defaultModel);
        QFETCH(std::optional<LLMSelection>, modeModel);
        QFETCH(QString, text);
        QFETCH(bool, badge);
        auto window = makeWindow(LumoSettingsSection::privacy);
        window->draft().edit([&](LumoSettingsDraft& draft) {
            draft.speechBackend = engine;
            draft.defaultLLM = defaultModel;
            draft.customEndpoints = endpoints();
            for (DictationMode& mode : draft.modes) {
                if (mode.id == DictationMode::cleanModeID()) {
                    mode.llm = modeModel;
                }
                // The Raw mode sends nothing, whatever model it names.
                if (mode.id == DictationMode::rawModeID()) {
                    mode.llm = LLMSelection{LLMProvider::openAI(), QStringLiteral("gpt-4o")};
                }
            }
        });
        QCOMPARE(child<QLabel>(*window, QStringLiteral("textProcessing"))->text(), text);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("audioProcessing"))->text(), processingTitle(engine));
        QCOMPARE(child<QWidget>(*window, QStringLiteral("fullyLocalBadge"))->isVisibleTo(window.get()),
                 badge);
    }

    void loopbackHosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:11434/v1" << true;
        QTest::newRow("127.1.2.3") << "http://127.1.2.3/v1" << true;
        QTest::newRow("localhost") << "http://LocalHost:8080" << true;
        QTest::newRow("::1") << "http://[::1]:8080/v1" << true;
        QTest::newRow("LAN") << "http://192.168.1.20:8080/v1" << false;
        QTest::newRow("name") << "https://localhost.example.com/v1" << false;
    }

    void loopbackHosts()
    {
        QFETCH(QString, url);
        QFETCH(bool, loopback);
        QCOMPARE(FullyLocalChain::isLoopback(QUrl(url)), loopback);
    }

    void historyLimitStepper_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("afterUp");
        QTest::addColumn<int>("afterDown");
        QTest::newRow("10") << 10 << 20 << 10;
        QTest::newRow("100") << 100 << 110 << 90;
        QTest::newRow("200") << 200 << 200 << 190;
    }

    void historyLimitStepper()
    {
        QFETCH(int, start);
        QFETCH(int, afterUp);
        QFETCH(int, afterDown);
        auto window = makeWindow(LumoSettingsSection::privacy);
        window->draft().edit([start](LumoSettingsDraft& draft) { draft.historyLimit = start; });
        auto* stepper = child<HistoryLimitStepper>(*window, QStringLiteral("historyLimitStepper"));
        QCOMPARE(stepper->text(), QString::number(start));
        stepper->stepUp();
        QCOMPARE(window->draft().draft().historyLimit, qint64(afterUp));
        QCOMPARE(stepper->text(), QString::number(afterUp));
        window->draft().edit([start](LumoSettingsDraft& draft) { draft.historyLimit = start; });
        stepper->stepDown();
        QCOMPARE(window->draft().draft().historyLimit, qint64(afterDown));
        QCOMPARE(stepper->text(), QString::number(afterDown));
    }

    void historyLimitCannotBeTypedOffTheGrid_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("on the grid") << "150" << 150;
        QTest::newRow("between steps") << "137" << 140;
        QTest::newRow("below the range") << "3" << 10;
        QTest::newRow("above the range") << "999" << 200;
    }

    void historyLimitCannotBeTypedOffTheGrid()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        auto window = makeWindow(LumoSettingsSection::privacy);
        auto* stepper = child<HistoryLimitStepper>(*window, QStringLiteral("historyLimitStepper"));
        stepper->setFocus();
        stepper->selectAll();
        QTest::keyClicks(stepper, typed);
        QTest::keyClick(stepper, Qt::Key_Return);
        QCOMPARE(window->draft().draft().historyLimit, qint64(stored));
        QCOMPARE(stepper->text(), QString::number(stored));
    }

    void welcomeGuideAgain()
    {
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        auto window = makeWindow(LumoSettingsSection::about);
        const LumoSettingsDraft before = window->draft().draft();
        QSignalSpy posts(&NotificationCenter::instance(), &NotificationCenter::posted);
        child<QPushButton>(*window, QStringLiteral("showWelcomeGuideButton"))->click();
        QCOMPARE(UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()), false);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.at(0).at(0).toString(), lumoSettingsDidChange());
        // The settings window itself stays as it was.
        QCOMPARE(window->selectedSection(), LumoSettingsSection::about);
        QCOMPARE(window->draft().draft(), before);
    }

    void version_data()
    {
        QTest::addColumn<QString>("applicationVersion");
        QTest::addColumn<QString>("shown");
        QTest::newRow("from the build") << "0.1.0"
                                        << "0.1.0";
        QTest::newRow("none") << QString() << "–";
    }

    void version()
    {
        QFETCH(QString, applicationVersion);
        QFETCH(QString, shown);
        QCoreApplication::setApplicationVersion(applicationVersion);
        auto window = makeWindow(LumoSettingsSection::about);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("aboutVersion"))->text(), shown);
    }

    void ziziveDetection_data()
    {
        QTest::addColumn<bool>("interpreter");
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("nothing") << false << false;
        QTest::newRow("interpreter only") << true << false;
        QTest::newRow("snapshot only") << false << true;
        QTest::newRow("both") << true << true;
    }

    void ziziveDetection()
    {
        QFETCH(bool, interpreter);
        QFETCH(bool, snapshot);
        const QString support = LocalZiziveRuntime::applicationSupportPath();
        const QString python = support + QStringLiteral("/zizive-venv/bin/python");
        const QString models = support + QStringLiteral("/models/huggingface");
        auto window = makeWindow(LumoSettingsSection::advanced);
        auto* section = child<LocalZiziveSection>(*window, QStringLiteral("localZiziveSection"));
        auto* runtime = child<SymbolLabel>(*window, QStringLiteral("ziziveRuntimeStatus"));
        auto* model = child<SymbolLabel>(*window, QStringLiteral("ziziveModelStatus"));
        auto* runtimePath = child<QLineEdit>(*window, QStringLiteral("ziziveRuntimePath"));
        auto* modelPath = child<QLineEdit>(*window, QStringLiteral("ziziveModelPath"));
        QCOMPARE(runtime->text(), QStringLiteral("Not set up"));
        QCOMPARE(runtime->symbol(), QStringLiteral("circle.dashed"));
        QCOMPARE(runtimePath->toolTip(), python); // the expected place, while none is found
        QCOMPARE(modelPath->toolTip(), models);

        if (interpreter) {
            makeExecutable(python);
        }
        if (snapshot) {
            QVERIFY(QDir().mkpath(LocalZiziveRuntime::snapshotPath(models)));
        }
        // Nothing changes until the user asks again or the section comes on screen again.
        QCOMPARE(runtime->text(), QStringLiteral("Not set up"));
        child<QPushButton>(*window, QStringLiteral("ziziveRecheckButton"))->click();
        QCOMPARE(runtime->text(), interpreter ? QStringLiteral("Detected") : QStringLiteral("Not set up"));
        QCOMPARE(runtime->symbol(),
                 interpreter ? QStringLiteral("checkmark.circle") : QStringLiteral("circle.dashed"));
        QCOMPARE(model->text(), snapshot ? QStringLiteral("Detected") : QStringLiteral("Not set up"));
        QCOMPARE(runtimePath->toolTip(), python);
        QCOMPARE(section->status().hasPythonRuntime, interpreter);

        QFile::remove(python);
        window->setSelectedSection(LumoSettingsSection::privacy);
        window->setSelectedSection(LumoSettingsSection::advanced);
        QCOMPARE(runtime->text(), QStringLiteral("Not set up"));
    }

    void ziziveAlternativeInterpreter()
    {
        makeExecutable(m_home->path() + QStringLiteral("/.cache/lumo-hviske-spike/venv/bin/python"));
        QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("/.cache/lumo-hviske-spike/hf")));
        auto window = makeWindow(LumoSettingsSection::advanced);
        QCOMPARE(child<QLineEdit>(*window, QStringLiteral("ziziveRuntimePath"))->toolTip(),
                 m_home->path() + QStringLiteral("/.cache/lumo-hviske-spike/venv/bin/python"));
        QCOMPARE(child<QLineEdit>(*window, QStringLiteral("ziziveModelPath"))->toolTip(),
                 m_home->path() + QStringLiteral("/.cache/lumo-hviske-spike/hf"));
    }

    // The recordings of failed dictations: their folder, how many there are (counted when the page is shown
    // again) and the way to open it, once there is one.
    void privacyNamesTheKeptRecordings()
    {
        const QString folder =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/lumo/recovered-audio");
        QDir(folder).removeRecursively();
        auto window = makeWindow(LumoSettingsSection::privacy);
        QCOMPARE(child<ElidedLabel>(*window, QStringLiteral("keptRecordingsFolder"))->fullText(), folder);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("keptRecordingsCount"))->text(),
                 QStringLiteral("None yet"));
        auto* open = child<QPushButton>(*window, QStringLiteral("openKeptRecordingsButton"));
        QVERIFY(!open->isEnabled());

        QVERIFY(QDir().mkpath(folder));
        for (const char* name :
             {"dictation-2026-12-13T18-12-22Z.wav", "dictation-2026-12-13T18-13-01Z.m4a"}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        window->setSelectedSection(LumoSettingsSection::about);
        window->setSelectedSection(LumoSettingsSection::privacy);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("keptRecordingsCount"))->text(),
                 QStringLiteral("2 recordings"));
        QVERIFY(open->isEnabled());
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        open->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    // "How to set up Zizive" opens the guide that comes with the program, by pointer or keyboard.
    void ziziveLinksToTheGuideThatComesWithLumo()
    {
        auto window = makeWindow(LumoSettingsSection::advanced);
        auto* link = child<QAbstractButton>(*window, QStringLiteral("ziziveSetupGuideLink"));
        QCOMPARE(link->text(), QStringLiteral("How to set up Zizive"));
        QVERIFY(link->focusPolicy() & Qt::TabFocus);
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Space);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(opened.urls.size(), 1);
        const QUrl guide = opened.urls.constFirst();
        QCOMPARE(guide.toLocalFile(),
                 LocalZiziveSection::setupGuidePath(QCoreApplication::applicationDirPath()));
        QFile page(guide.toLocalFile());
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(guide.toLocalFile()));
        const QByteArray html = page.readAll();
        QVERIFY(html.contains("<title>How to set up Zizive for Lumo</title>"));
        QVERIFY(html.contains("setup-zizive.sh"));
    }

    // The command works from any folder: bash and the full path of the script that comes with the program.
    void ziziveCopiesTheSetupCommand()
    {
        auto window = makeWindow(LumoSettingsSection::advanced);
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        child<QPushButton>(*window, QStringLiteral("ziziveCopySetupButton"))->click();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QCOMPARE(copied->formats(), QStringList{QStringLiteral("text/plain")});
        const QString command = copied->text();
        QVERIFY2(command.startsWith(QStringLiteral("bash /")), qPrintable(command));
        QFile script(command.mid(5));
        QVERIFY2(script.open(QIODevice::ReadOnly), qPrintable(command));
        QVERIFY(script.permissions().testFlag(QFileDevice::ExeOwner));
        const QByteArray text = script.readAll();
        QVERIFY(text.startsWith("#!/usr/bin/env bash\n"));
        QVERIFY(text.contains("Sets up the local Zizive engine for Lumo"));
    }

    void longPathsAreShortenedInTheMiddle()
    {
        const QString deep = QStringLiteral("/deep").repeated(40);
        qputenv("XDG_DATA_HOME", (m_home->path() + deep).toUtf8());
        auto window = makeWindow(LumoSettingsSection::advanced);
        auto* modelPath = child<QLineEdit>(*window, QStringLiteral("ziziveModelPath"));
        QVERIFY(modelPath->text().contains(QChar(0x2026)));
        QVERIFY(modelPath->text().startsWith(m_home->path().left(4)));
        QVERIFY(modelPath->text().endsWith(QStringLiteral("huggingface")));
        // Selecting it gives the whole path.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(modelPath, &focusIn);
        QCOMPARE(modelPath->text(), m_home->path() + deep + QStringLiteral("/lumo/models/huggingface"));
    }
};

QTEST_MAIN(SettingsPagesTest)
#include "tst_SettingsPages.moc"
