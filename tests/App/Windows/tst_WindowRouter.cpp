// The settings window the application opens, over the real core (temporary home, a keyring service of its
// own, a desktop of fakes): its on-device model section shows the core's warm-up state and its "Try again"
// asks the core to prepare the model again.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Settings/LumoDefaultsKeys.h"
#include "SettingsWindow/SettingsWindow.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/WindowRouter.h"

#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Platform/UserDefaults.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

class WindowRouterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsFollowTheWarmUpAndRetryThroughTheCore()
    {
        const TemporaryHome home;
        AppCore core(TestDesktop().make(),
                     AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))});
        LumoAppSettings settings = core.state().settings();
        settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        core.state().setSettings(settings);
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
        core.state().setWhisperKitWarmState(WhisperKitWarmState::failed(QStringLiteral("boom")));

        {
            LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(core, updates);
            router.showSettings();
            auto* window = qobject_cast<SettingsWindow*>(router.settingsWindow());
            QVERIFY(window);
            window->setSelectedSection(LumoSettingsSection::engine);
            auto* retry = window->findChild<QPushButton*>(QStringLiteral("retryPrewarmButton"));
            QVERIFY(retry);
            // The model is not on disk here, so the button is not on screen; its wiring is what counts.
            QSignalSpy warmStates(&core.state(), &AppState::whisperKitWarmStateChanged);
            retry->click();
            QCOMPARE(warmStates.size(), 1);
            QCOMPARE(core.state().whisperKitWarmState(), WhisperKitWarmState::notNeeded());
            QVERIFY(core.state().backend());
        }
        core.shutdown();
    }
};

QTEST_MAIN(WindowRouterTest)
#include "tst_WindowRouter.moc"
