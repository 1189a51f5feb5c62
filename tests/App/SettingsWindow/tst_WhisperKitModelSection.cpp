// The on-device model section against a loopback model hub: a generated model of a few megabytes served in
// throttled pieces with its pinned size and hash. Progress, the one write into the draft, cancel, failures
// with "Try again", the download question (asked once until the engine is chosen again), the warm state, and
// one transfer however often the page is left and entered again.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Settings/LumoNotificationNames.h"
#include "Settings/LumoSettingsStore.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/EngineCard.h"
#include "SettingsWindow/Sections/WhisperKitModelSection.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"

#include "CountingDraft.h"
#include "HttpTestServer.h"
#include "RequiredChild.h"
#include "RunningCore.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestWait.h"

#include "Backends/OnDevice/WhisperModelStore.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace {
// A model the catalog offers, so that the stored record keeps it.
const QString testModel = QStringLiteral("small");
const QString otherModel = QStringLiteral("other-model");
constexpr int waitMs = 120000; // an event awaited, never a deadline raced

QByteArray modelBytes(int size)
{
    QByteArray bytes = QByteArrayLiteral("lmgg");
    while (bytes.size() < size) {
        bytes.append(char(bytes.size() * 31 % 251));
    }
    return bytes;
}

const QByteArray& served()
{
    static const QByteArray bytes = modelBytes(3 * 1024 * 1024);
    return bytes;
}

WhisperModelFile pinned(const QString& model)
{
    return WhisperModelFile{model,
                            QStringLiteral("owner/models"),
                            QStringLiteral("ggml-test.bin"),
                            QStringLiteral("abc123"),
                            served().size(),
                            QCryptographicHash::hash(served(), QCryptographicHash::Sha256).toHex()};
}

// The whole model, in pieces far apart enough that the section sees it coming in.
ScriptedResponse throttled()
{
    ScriptedResponse response{200, {}, served()};
    response.dripBytes = 64 * 1024;
    response.dripIntervalMs = 15;
    return response;
}

QString statusPage(const QWidget& window)
{
    return child<QStackedWidget>(window, QStringLiteral("whisperKitModelStatus"))
        ->currentWidget()
        ->objectName();
}
} // namespace

Q_DECLARE_METATYPE(ScriptedResponse)
Q_DECLARE_METATYPE(WhisperKitWarmState)

class WhisperKitModelSectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<HttpTestServer> m_hub;
    std::unique_ptr<WhisperKitModelDownloads> m_downloads;

    QString base() const { return m_home->path() + QStringLiteral("/models"); }

    // The engine page of a window whose draft has the on-device engine and `model` chosen; its edits are
    // kept by `app` when one is given.
    std::unique_ptr<SettingsWindow> makeWindow(const QString& model, const AppState* state = nullptr,
                                               std::function<void()> retryWarmUp = {},
                                               Application* app = nullptr)
    {
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.app = app;
        options.accessibilityCheck = [] { return KeyboardAccess{true, {}, false, {}}; };
        options.applications = std::make_shared<FixedDesktopApplications>();
        options.autostartExecutable = QStringLiteral("/usr/bin/lumo");
        options.modelDownloads = m_downloads.get();
        options.state = state;
        options.retryWarmUp = std::move(retryWarmUp);
        LumoSettingsDraft draft;
        draft.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        draft.whisperKitModel = model;
        options.draft = draft;
        auto window = std::make_unique<SettingsWindow>(std::move(options));
        window->setSelectedSection(LumoSettingsSection::engine);
        window->show();
        return window;
    }

    static WhisperKitModelSection& section(const QWidget& window)
    {
        return *child<WhisperKitModelSection>(window, QStringLiteral("whisperKitModelSection"));
    }

    static QMessageBox* question(const QWidget& window)
    {
        return window.findChild<QMessageBox*>(QStringLiteral("whisperKitDownloadQuestion"));
    }

    QStringList filesOf(const QString& model) const
    {
        return QDir(WhisperModelStore::modelFolder(base(), model)).entryList(QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_hub = std::make_unique<HttpTestServer>();
        WhisperKitModelDownloads::Source source;
        source.models = {testModel, otherModel};
        source.file = [](const QString& model) -> std::optional<WhisperModelFile> {
            if (model == testModel || model == otherModel) {
                return pinned(model);
            }
            return std::nullopt;
        };
        source.downloadBase = base();
        source.hubBase = m_hub->baseUrl();
        m_downloads = std::make_unique<WhisperKitModelDownloads>(std::move(source));
    }

    void cleanup()
    {
        m_downloads.reset();
        m_hub.reset();
        m_home.reset();
    }

    // In its smallest size the window shows the whole section, whatever state it is in: the page keeps its
    // margins and nothing runs under the scroll bar.
    void theSectionFitsTheSmallestWindow_data()
    {
        QTest::addColumn<WhisperKitWarmState>("warmState");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("not downloaded") << WhisperKitWarmState::notNeeded() << false;
        QTest::newRow("preparing") << WhisperKitWarmState::warming(QDateTime::currentDateTimeUtc()) << true;
        QTest::newRow("preparation failed") << WhisperKitWarmState::failed(QStringLiteral("boom")) << true;
        QTest::newRow("ready") << WhisperKitWarmState::warm() << true;
    }

    void theSectionFitsTheSmallestWindow()
    {
        QFETCH(WhisperKitWarmState, warmState);
        QFETCH(bool, downloaded);
        if (downloaded) {
            m_hub->enqueue(ScriptedResponse{200, {}, served()});
            CountingDraft elsewhere;
            QSignalSpy succeeded(m_downloads.get(), &WhisperKitModelDownloads::succeeded);
            m_downloads->start(testModel, elsewhere);
            QVERIFY(succeeded.wait(waitMs));
        }
        AppState state;
        state.setWhisperKitWarmState(warmState);
        auto window = makeWindow(testModel, &state);
        if (QMessageBox* asked = question(*window)) {
            asked->done(QMessageBox::Cancel);
        }
        window->resize(window->minimumSize());
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), window->minimumSize(), TestWait::limitMs());
        auto* page = child<QScrollArea>(*window, QStringLiteral("settingsPage.engine"));
        QApplication::processEvents();
        QVERIFY2(page->widget()->minimumSizeHint().width() <= page->viewport()->width(),
                 qPrintable(QStringLiteral("the page needs %1 of %2")
                                .arg(page->widget()->minimumSizeHint().width())
                                .arg(page->viewport()->width())));
        const QWidget& model = section(*window);
        QVERIFY(model.geometry().right() <= page->viewport()->width());
    }

    void askFirstThenDownloadIntoTheDraftOnce()
    {
        m_hub->enqueue(throttled());
        auto window = makeWindow(otherModel);
        // Shown with a model that is not on disk: the question opens at once, for that model.
        QTRY_VERIFY(question(*window) && question(*window)->isVisible());
        QVERIFY(question(*window)->text().contains(QStringLiteral("other-model (varies)")));
        child<QPushButton>(*question(*window), QStringLiteral("cancelDownloadQuestionButton"))->click();
        QVERIFY(!section(*window).pendingModel());
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.notDownloaded"));

        auto* picker = child<QComboBox>(*window, QStringLiteral("whisperKitModelPicker"));
        Q_EMIT picker->activated(picker->findData(testModel));
        QCOMPARE(section(*window).pendingModel(), testModel);
        QCOMPARE(picker->currentData().toString(), otherModel); // still the draft's model
        QVERIFY(question(*window)->isVisible());

        QSignalSpy draftChanges(&window->draft(), &LumoSettingsDraftHolder::draftChanged);
        QList<int> percentages;
        connect(m_downloads.get(), &WhisperKitModelDownloads::progressChanged, this, [&] {
            percentages.append(child<QProgressBar>(*window, QStringLiteral("downloadProgress"))->value());
        });
        child<QPushButton>(*question(*window), QStringLiteral("confirmDownloadButton"))->click();
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.downloading"));
        QVERIFY(!picker->isEnabled());

        QTRY_COMPARE_WITH_TIMEOUT(window->draft().draft().whisperKitModel, testModel, waitMs);
        QCOMPARE(draftChanges.size(), 1);
        // However the pieces arrive, the bar only rises, from empty to full.
        QVERIFY(std::ranges::is_sorted(percentages));
        QCOMPARE(percentages.constFirst(), 0);
        QCOMPARE(percentages.constLast(), 1000);
        QCOMPARE(child<QLabel>(*window, QStringLiteral("downloadPercentage"))->text(),
                 QStringLiteral("100%"));
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.ready"));
        QVERIFY(picker->isEnabled());
        QCOMPARE(picker->currentData().toString(), testModel);
        QVERIFY(WhisperModelStore::isInstalled(base(), pinned(testModel)));
        QCOMPARE(m_hub->requests().size(), 1);
    }

    // The question is asked once: the page shown again, in this window or in one opened again, does not ask
    // what the user answered, whichever the answer was; choosing the on-device engine again asks anew, and so
    // does the picker, each time it picks a model that is not on disk.
    void theAnswerIsKept_data()
    {
        QTest::addColumn<QString>("answer"); // the question's button the user presses
        QTest::newRow("Cancel") << "cancelDownloadQuestionButton";
        QTest::newRow("Download, then Cancel") << "confirmDownloadButton";
    }

    void theAnswerIsKept()
    {
        QFETCH(QString, answer);
        m_hub->enqueue(throttled());
        auto window = makeWindow(otherModel);
        QTRY_VERIFY(question(*window) && question(*window)->isVisible());
        child<QPushButton>(*question(*window), answer)->click();
        // A download the answer started is stopped; without one there is nothing to stop.
        section(*window).cancelDownload();
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.notDownloaded"));

        window->setSelectedSection(LumoSettingsSection::dictation);
        window->setSelectedSection(LumoSettingsSection::engine);
        QVERIFY(section(*window).isVisible());
        QVERIFY(!question(*window)->isVisible());
        window.reset();
        window = makeWindow(otherModel);
        QVERIFY(section(*window).isVisible());
        QVERIFY(!question(*window));

        const auto cardOf = [&window](LumoSpeechBackendChoice engine) {
            return child<EngineCard>(*window, QStringLiteral("engineCard.") + rawValue(engine));
        };
        QTest::mouseClick(cardOf(LumoSpeechBackendChoice::groqWhisper), Qt::LeftButton);
        QTest::mouseClick(cardOf(LumoSpeechBackendChoice::localWhisperKit), Qt::LeftButton);
        QVERIFY(question(*window) && question(*window)->isVisible());
        child<QPushButton>(*question(*window), QStringLiteral("cancelDownloadQuestionButton"))->click();
        // Its card pressed again while it is the chosen one: nothing new to answer.
        QTest::mouseClick(cardOf(LumoSpeechBackendChoice::localWhisperKit), Qt::LeftButton);
        QVERIFY(!question(*window)->isVisible());

        auto* picker = child<QComboBox>(*window, QStringLiteral("whisperKitModelPicker"));
        Q_EMIT picker->activated(picker->findData(testModel));
        QVERIFY(question(*window)->isVisible());
        QCOMPARE(section(*window).pendingModel(), testModel);
    }

    void aDownloadedModelIsChosenAtOnce()
    {
        m_hub->enqueue(throttled());
        auto window = makeWindow(testModel);
        QTRY_VERIFY(question(*window) && question(*window)->isVisible());
        child<QPushButton>(*question(*window), QStringLiteral("confirmDownloadButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(statusPage(*window), QStringLiteral("modelStatus.ready"), waitMs);
        window->draft().edit([](LumoSettingsDraft& draft) { draft.whisperKitModel = otherModel; });
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.notDownloaded"));
        section(*window).pickModel(testModel);
        QCOMPARE(window->draft().draft().whisperKitModel, testModel);
        QVERIFY(!section(*window).pendingModel());
        section(*window).pickModel(testModel); // the model already chosen: nothing happens
        QVERIFY(!question(*window)->isVisible());
    }

    void leavingAndReturningKeepsTheOneDownload()
    {
        m_hub->enqueue(throttled());
        auto first = makeWindow(testModel);
        QTRY_VERIFY(question(*first) && question(*first)->isVisible());
        child<QPushButton>(*first, QStringLiteral("confirmDownloadButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_downloads->progress(testModel).value_or(0) > 0, waitMs);

        // Another page and back: the same download, shown, no question.
        first->setSelectedSection(LumoSettingsSection::privacy);
        first->setSelectedSection(LumoSettingsSection::engine);
        QCOMPARE(statusPage(*first), QStringLiteral("modelStatus.downloading"));
        QVERIFY(!question(*first)->isVisible());

        // The window closed and opened again: the new page shows the running download.
        first.reset();
        auto second = makeWindow(testModel);
        QCOMPARE(statusPage(*second), QStringLiteral("modelStatus.downloading"));
        QCOMPARE(section(*second).downloadingModel(), testModel);
        QVERIFY(!question(*second) || !question(*second)->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(statusPage(*second), QStringLiteral("modelStatus.ready"), waitMs);
        QCOMPARE(m_hub->requests().size(), 1);
    }

    void finishedDownloadReachesADraftThatLeftThePage()
    {
        m_hub->enqueue(throttled());
        auto window = makeWindow(otherModel);
        QTRY_VERIFY(question(*window) && question(*window)->isVisible());
        child<QPushButton>(*window, QStringLiteral("cancelDownloadQuestionButton"))->click();
        section(*window).startDownload(testModel);
        window->setSelectedSection(LumoSettingsSection::dictation);
        window->draft().edit(
            [](LumoSettingsDraft& draft) { draft.speechBackend = LumoSpeechBackendChoice::groqWhisper; });
        QTRY_COMPARE_WITH_TIMEOUT(window->draft().draft().whisperKitModel, testModel, waitMs);
    }

    // The window closes mid-download (it is deleted on close); one opened meanwhile shows the same download.
    // The finished download still selects the model in the stored settings, with one write.
    void aClosedWindowStillSelectsTheModelOnce()
    {
        m_hub->enqueue(throttled());
        RunningCore core(new AppCore(TestDesktop().make(),
                                     AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                                        .arg(QUuid::createUuid().toString(QUuid::Id128))}));
        auto first = makeWindow(otherModel, nullptr, {}, core.get());
        QTRY_VERIFY(question(*first) && question(*first)->isVisible());
        child<QPushButton>(*first, QStringLiteral("cancelDownloadQuestionButton"))->click();
        section(*first).startDownload(testModel);
        QTRY_VERIFY_WITH_TIMEOUT(m_downloads->progress(testModel).value_or(0) > 0, waitMs);
        first.reset();
        auto second = makeWindow(otherModel, nullptr, {}, core.get());
        second.reset();

        QSignalSpy posts(&NotificationCenter::instance(), &NotificationCenter::posted);
        QSignalSpy succeeded(m_downloads.get(), &WhisperKitModelDownloads::succeeded);
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.size(), 1, waitMs);
        QCOMPARE(LumoSettingsStore().load().whisperKitModel, testModel);
        QCOMPARE(posts.count(QVariantList{lumoSettingsDidChange()}), 1);
        // The closed windows' drafts are gone with the download.
        QVERIFY(m_downloads->findChildren<LumoSettingsDraftHolder*>().isEmpty());
    }

    // A first-run guide skipped mid-download detaches its draft: the download ends, nothing is written into
    // the guide's draft, and a window's draft waiting for the same download still gets the model.
    void aDetachedDraftIsNotWritten()
    {
        m_hub->enqueue(throttled());
        CountingDraft guide;
        guide.edit([](LumoSettingsDraft& draft) { draft.whisperKitModel = otherModel; });
        auto embedded = std::make_unique<WhisperKitModelSection>(guide, *m_downloads,
                                                                 WhisperKitWarmState::notNeeded(), nullptr);
        embedded->startDownload(testModel);
        auto window = makeWindow(otherModel);
        QCOMPARE(section(*window).downloadingModel(), testModel);

        m_downloads->detach(guide);
        embedded.reset();
        QSignalSpy succeeded(m_downloads.get(), &WhisperKitModelDownloads::succeeded);
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.size(), 1, waitMs);
        QCOMPARE(guide.draft().whisperKitModel, otherModel);
        QCOMPARE(guide.edits, 1);
        QCOMPARE(window->draft().draft().whisperKitModel, testModel);
        QCOMPARE(m_hub->requests().size(), 1);
    }

    // A download of a gigabyte or more is never one Enter away: the question's default is to say no, so
    // Enter closes it and nothing is fetched.
    void enterOnTheQuestionDownloadsNothing()
    {
        auto window = makeWindow(otherModel);
        QTRY_VERIFY(question(*window) && question(*window)->isVisible());
        QMessageBox* asked = question(*window);
        QCOMPARE(asked->defaultButton()->objectName(), QStringLiteral("cancelDownloadQuestionButton"));
        QWidget* focused = asked->focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("cancelDownloadQuestionButton"));
        QTest::keyClick(focused, Qt::Key_Return);
        QVERIFY(!asked->isVisible());
        QVERIFY(!section(*window).pendingModel());
        QVERIFY(m_downloads->runningModels().isEmpty());
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.notDownloaded"));
        QCOMPARE(m_hub->requests().size(), 0);
    }

    void cancelLeavesNothing()
    {
        ScriptedResponse slow = throttled();
        slow.dripIntervalMs = 200;
        m_hub->enqueue(slow);
        auto window = makeWindow(testModel);
        QTRY_VERIFY(question(*window) && question(*window)->isVisible());
        child<QPushButton>(*window, QStringLiteral("confirmDownloadButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_downloads->progress(testModel).value_or(0) > 0, waitMs);
        QCOMPARE(filesOf(testModel).size(), 1); // the partial file

        child<QPushButton>(*window, QStringLiteral("cancelDownloadButton"))->click();
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.notDownloaded"));
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->openConnections(), 0, waitMs);
        QCOMPARE(filesOf(testModel), QStringList());
        QVERIFY(m_downloads->runningModels().isEmpty());
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.notDownloaded"));
        QVERIFY(!section(*window).downloadError());
        QCOMPARE(window->draft().draft().whisperKitModel, testModel);
        QVERIFY(child<QComboBox>(*window, QStringLiteral("whisperKitModelPicker"))->isEnabled());
    }

    void failureOffersTryAgain_data()
    {
        QTest::addColumn<ScriptedResponse>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("404") << ScriptedResponse{404, {}, "Entry not found"}
                             << "The model download failed with HTTP status 404.";
        ScriptedResponse cut = throttled();
        cut.closeMidBody = true;
        QTest::newRow("cut body")
            << cut << "The downloaded model has 1572864 bytes instead of 3145728; it was discarded.";
    }

    void failureOffersTryAgain()
    {
        QFETCH(ScriptedResponse, failure);
        QFETCH(QString, error);
        m_hub->enqueue(failure);
        m_hub->enqueue(throttled());
        auto window = makeWindow(testModel);
        QTRY_VERIFY(question(*window) && question(*window)->isVisible());
        child<QPushButton>(*window, QStringLiteral("cancelDownloadQuestionButton"))->click();
        child<QPushButton>(*window, QStringLiteral("downloadModelButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(statusPage(*window), QStringLiteral("modelStatus.error"), waitMs);
        const QString shown = child<QLabel>(*window, QStringLiteral("downloadErrorText"))->text();
        QVERIFY2(shown.startsWith(error), qPrintable(shown));
        QCOMPARE(filesOf(testModel), QStringList());
        QCOMPARE(window->draft().draft().whisperKitModel, testModel);

        child<QPushButton>(*window, QStringLiteral("retryDownloadButton"))->click();
        QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.downloading"));
        QTRY_COMPARE_WITH_TIMEOUT(statusPage(*window), QStringLiteral("modelStatus.ready"), waitMs);
        QCOMPARE(m_hub->requests().size(), 2);
    }

    void warmState_data()
    {
        QTest::addColumn<WhisperKitWarmState>("state");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QString>("page");
        const WhisperKitWarmState warming = WhisperKitWarmState::warming(QDateTime::currentDateTimeUtc());
        QTest::newRow("warming") << warming << true << "modelStatus.preparing";
        QTest::newRow("failed") << WhisperKitWarmState::failed(QStringLiteral("boom")) << true
                                << "modelStatus.preparationFailed";
        QTest::newRow("warm") << WhisperKitWarmState::warm() << true << "modelStatus.ready";
        QTest::newRow("not needed") << WhisperKitWarmState::notNeeded() << true << "modelStatus.ready";
        QTest::newRow("warming, not on disk") << warming << false << "modelStatus.notDownloaded";
    }

    void warmState()
    {
        QFETCH(WhisperKitWarmState, state);
        QFETCH(bool, downloaded);
        QFETCH(QString, page);
        if (downloaded) {
            QDir().mkpath(WhisperModelStore::modelFolder(base(), testModel));
            QFile file(WhisperModelStore::modelFilePath(base(), pinned(testModel)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(served());
            file.close();
            WhisperModelStore::writeManifest(base(), pinned(testModel));
        }
        // The window follows the application's state as it changes, and a new window starts from it.
        AppState app;
        int retries = 0;
        auto window = makeWindow(testModel, &app, [&retries] { ++retries; });
        app.setWhisperKitWarmState(state);
        QCOMPARE(statusPage(*window), page);
        window.reset();
        window = makeWindow(testModel, &app, [&retries] { ++retries; });
        QCOMPARE(statusPage(*window), page);
        if (state.kind() == WhisperKitWarmState::Kind::failed) {
            child<QPushButton>(*window, QStringLiteral("retryPrewarmButton"))->click();
            child<QPushButton>(*window, QStringLiteral("retryPrewarmButton"))->click();
            QCOMPARE(retries, 2);
            app.setWhisperKitWarmState(WhisperKitWarmState::warming(QDateTime::currentDateTimeUtc()));
            QCOMPARE(statusPage(*window), QStringLiteral("modelStatus.preparing"));
        }
    }
};

QTEST_MAIN(WhisperKitModelSectionTest)
#include "tst_WhisperKitModelSection.moc"
