// Renders every phase of the recording HUD, the theme's shared components, the tray popup, the diagnostics
// window, the dashboard, the settings window's pages and the first-run guide's last steps (dark and light) to
// PNG files, so a reviewer can see them without running a dictation. Usage: lumo-screenshots OUTPUT-FOLDER.
// The popup and the windows run over the application's core, which reads and writes the data folder, the
// settings and the keyring: run it through scripts/screenshots.sh, which gives it a home folder and a D-Bus
// session of its own. The settings window is shown with a temporary configuration folder on top of that.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Dashboard/DashboardHeader.h"
#include "Dashboard/DashboardView.h"
#include "Dashboard/History/HistoryGroupHeader.h"
#include "Dashboard/History/HistoryRow.h"
#include "Dashboard/History/HistorySearchField.h"
#include "Dashboard/History/HistorySection.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Desktop/X11Desktop.h"
#include "Diagnostics/DiagnosticsWindow.h"
#include "Flow/DictationTranscriptionFailure.h"
#include "Flow/RecoverableAudioCapture.h"
#include "HUD/RecordingHUDState.h"
#include "HUD/RecordingHUDView.h"
#include "LinuxWording.h"
#include "Menu/MenuBarContent.h"
#include "Menu/MenuHistoryRow.h"
#include "Menu/MenuPopup.h"
#include "Onboarding/OnboardingStepPage.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingViewState.h"
#include "Settings/LumoDefaultsKeys.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/IntelligencePage.h"
#include "SettingsWindow/Sections/ModeEditorDialog.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/BorderlessButton.h"
#include "Theme/EmberGlow.h"
#include "Theme/KMCard.h"
#include "Theme/KMMotion.h"
#include "Theme/KMTheme.h"
#include "Theme/KeyCapView.h"
#include "Theme/StatusPill.h"
#include "Updates/LumoUpdateModel.h"
#include "Updates/UpdateChecker.h"
#include "Updates/UpdatePrompt.h"
#include "Windows/MainWindow.h"
#include "Windows/MainWindowMenu.h"
#include "Windows/WindowRouter.h"

#include "AppCoreInternals.h"
#include "Backends/OnDevice/WhisperModelStore.h"
#include "Foundation/LumoError.h"
#include "Network/TransportError.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Phase = RecordingHUDState::Phase;

struct HUDShot {
    const char* name;
    std::function<void(RecordingHUDState&)> prepare;
};

void recordingWith(RecordingHUDState& state, int levelCount, int secondsAgo)
{
    state.setModeTitle(QStringLiteral("Clean text"));
    state.setModeSymbol(QStringLiteral("sparkles"));
    state.setEngineName(QStringLiteral("Groq"));
    state.beginRecording(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo));
    for (int index = 0; index < levelCount; ++index) {
        state.pushLevel(0.02 + 0.12 * std::pow(std::sin(index * 0.45), 2));
    }
}

const QList<HUDShot> hudShots = {
    {"hud-recording-start", [](RecordingHUDState& state) { recordingWith(state, 0, 0); }},
    {"hud-recording", [](RecordingHUDState& state) { recordingWith(state, 48, 65); }},
    {"hud-forging",
     [](RecordingHUDState& state) {
         recordingWith(state, 48, 12);
         state.setPhase(Phase::forging());
     }},
    // The longest hints: sway's lines, for a dictation started from the tray.
    {"hud-recording-from-the-tray-on-sway",
     [](RecordingHUDState& state) {
         const KeyboardAccess lines{true, {}, true, {}};
         const DesktopWording wording = LinuxWording::waylandDesktop();
         state.setKeyHints(wording.recordingHint(lines, false, QStringLiteral("Right Super")),
                           wording.forgingHint(lines, QStringLiteral("Left Super")));
         recordingWith(state, 48, 12);
     }},
    {"hud-forging-on-sway",
     [](RecordingHUDState& state) {
         const KeyboardAccess lines{true, {}, true, {}};
         const DesktopWording wording = LinuxWording::waylandDesktop();
         state.setKeyHints(wording.recordingHint(lines, true, QStringLiteral("Right Super")),
                           wording.forgingHint(lines, QStringLiteral("Left Super")));
         recordingWith(state, 48, 12);
         state.setPhase(Phase::forging());
     }},
    {"hud-forging-preparing-model",
     [](RecordingHUDState& state) {
         recordingWith(state, 30, 4);
         state.setEngineName(QStringLiteral("Whisper Large v3 Turbo on this computer"));
         state.setEngineRunsLocally(true);
         state.setPhase(Phase::forging());
         state.setForgePreparingModel(true);
     }},
    {"hud-inserted",
     [](RecordingHUDState& state) {
         recordingWith(state, 48, 8);
         state.setTranscriptPreview(QStringLiteral(
             "Thanks for the notes from yesterday. I went through all of them and I think we can ship the "
             "first version on Friday if the review goes well."));
         state.setPhase(Phase::inserted(28));
     }},
    // A desktop that lets no program send the paste keys: the text waits on the clipboard.
    {"hud-copied",
     [](RecordingHUDState& state) {
         recordingWith(state, 48, 8);
         state.setTranscriptPreview(QStringLiteral("Thanks for the notes from yesterday."));
         state.setPhase(Phase::inserted(6, QStringLiteral("Copied — press Ctrl+V to paste")));
     }},
    // The text did not reach the cursor (another application in front): it is in the history, and here.
    {"hud-not-pasted",
     [](RecordingHUDState& state) {
         recordingWith(state, 48, 8);
         state.setTranscriptPreview(QStringLiteral(
             "Thanks for the notes from yesterday. I went through all of them and I think we can ship the "
             "first version on Friday if the review goes well."));
         state.setPhase(Phase::notPasted());
     }},
    // Three earlier dictations are still being forged: the press records nothing, and says why.
    {"hud-too-many-dictations",
     [](RecordingHUDState& state) {
         state.setPhase(Phase::error(
             QStringLiteral("Lumo is still forging 3 dictations. Wait for one to land, then press again.")));
     }},
    {"hud-heard-nothing",
     [](RecordingHUDState& state) {
         recordingWith(state, 10, 2);
         state.setPhase(Phase::heardNothing());
     }},
    {"hud-cancelled",
     [](RecordingHUDState& state) {
         recordingWith(state, 10, 2);
         state.setPhase(Phase::cancelled());
     }},
    {"hud-error",
     [](RecordingHUDState& state) {
         recordingWith(state, 10, 2);
         state.setPhase(Phase::error(QStringLiteral(
             "The Groq API key was rejected. Check the key in Settings → Engines, then try again.")));
     }},
    {"hud-error-recording-kept",
     [](RecordingHUDState& state) {
         recordingWith(state, 10, 2);
         state.setPhase(Phase::error(
             DictationTranscriptionFailure(
                 std::make_exception_ptr(TransportError(TransportError::Kind::networkConnectionLost)),
                 QStringLiteral("/tmp/dictation.wav"))
                 .description()));
     }},
    // The dictation key pressed while no engine can work: what is missing, and the way to mend it.
    {"hud-engine-not-set-up",
     [](RecordingHUDState& state) {
         state.setPhase(
             Phase::error(QStringLiteral("Add a Groq API key in Settings"), LumoSettingsSection::engine));
     }},
};

QPixmap render(QWidget& widget)
{
    // Rendered without showing a window: the offscreen platform warns about top-level size hints.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.ensurePolished();
    if (widget.layout()) {
        widget.layout()->activate();
    }
    widget.adjustSize();
    QApplication::processEvents();
    return widget.grab();
}

bool write(const QPixmap& picture, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!picture.save(path)) {
        QTextStream(stderr) << "could not write " << path << Qt::endl;
        return false;
    }
    QTextStream(stdout) << path << Qt::endl;
    return true;
}

bool save(QWidget& widget, const QDir& folder, const QString& name)
{
    return write(render(widget), folder, name);
}

// The HUD card on a backdrop of the given colour, as it would float over a window.
bool saveHUD(const HUDShot& shot, const QDir& folder, const QColor& behind, const QString& suffix)
{
    RecordingHUDState state;
    shot.prepare(state);
    QWidget frame;
    QPalette palette;
    palette.setColor(QPalette::Window, behind);
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new RecordingHUDView(&state, {}));
    return save(frame, folder, QString::fromLatin1(shot.name) + suffix);
}

// The HUD card as an X desktop without a compositor shows it: drawn opaque, and the window cut to the
// card's shape in whole pixels, the desktop showing outside the cut.
bool saveUncompositedHUD(const HUDShot& shot, const QDir& folder, const QColor& behind, const QString& suffix)
{
    RecordingHUDState state;
    shot.prepare(state);
    QWidget frame;
    QPalette palette;
    palette.setColor(QPalette::Window, behind);
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* view = new RecordingHUDView(&state, {});
    view->setOpaqueBackdrop(true);
    layout->addWidget(view);
    QPixmap picture = render(frame);
    QPainter painter(&picture);
    painter.setClipRegion(QRegion(view->geometry()) -
                          RecordingHUDView::opaqueShape().translated(view->geometry().topLeft()));
    painter.fillRect(view->geometry(), behind);
    painter.end();
    return write(picture, folder, QString::fromLatin1(shot.name) + QStringLiteral("-no-compositor") + suffix);
}

bool saveTheme(KMAppearance appearance, const QDir& folder)
{
    QWidget window;
    window.setPalette(KMTheme::palette(appearance));
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* inside = new QWidget;
    auto* rows = new QVBoxLayout(inside);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Lumo"));
    heading->setFont(KMTheme::font(30, QFont::DemiBold));
    rows->addWidget(heading);
    auto* caption = new QLabel(QStringLiteral("A card holds its content on the surface colour."));
    caption->setFont(KMTheme::systemFont(12, QFont::Normal));
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, KMTheme::textMuted.resolved(appearance));
    caption->setPalette(captionPalette);
    rows->addWidget(caption);
    column->addWidget(new KMCard(16, inside));

    auto* pills = new QHBoxLayout;
    pills->addWidget(new StatusPill(QStringLiteral("Idle"), KMTheme::stateIdle));
    pills->addWidget(new StatusPill(QStringLiteral("Recording"), KMTheme::stateRecording));
    pills->addWidget(
        new StatusPill(QStringLiteral("Forging"), KMTheme::stateForging, QStringLiteral("hammer.fill")));
    pills->addWidget(new StatusPill(QStringLiteral("No key"), KMTheme::stateError,
                                    QStringLiteral("exclamationmark.triangle.fill")));
    pills->addStretch(1);
    column->addLayout(pills);

    auto* keys = new QHBoxLayout;
    keys->addWidget(new KeyCapView({QStringLiteral("Super"), QStringLiteral("Alt")}, 28));
    keys->addSpacing(24);
    keys->addWidget(new KeyCapView({QStringLiteral("Fn")}, 28));
    keys->addSpacing(24);
    keys->addWidget(new KeyCapView({QStringLiteral("Right Alt")}, 22));
    keys->addStretch(1);
    column->addLayout(keys);

    auto* glowing = new QLabel(QStringLiteral("Ember glow"));
    glowing->setAlignment(Qt::AlignCenter);
    glowing->setFixedSize(160, 40);
    glowing->setAutoFillBackground(true);
    QPalette glowPalette = glowing->palette();
    glowPalette.setColor(QPalette::Window, KMTheme::surface.resolved(appearance));
    glowing->setPalette(glowPalette);
    auto* glowRow = new QHBoxLayout;
    glowRow->setContentsMargins(16, 16, 16, 16);
    glowRow->addWidget(glowing);
    glowRow->addStretch(1);
    column->addLayout(glowRow);
    emberGlow(glowing, true);
    // Let the glow breathe in to its brightest before the picture is taken.
    QEventLoop settle;
    QTimer::singleShot(900, &settle, &QEventLoop::quit);
    settle.exec();

    window.setMinimumWidth(520);
    const QString name =
        appearance == KMAppearance::dark ? QStringLiteral("theme-dark") : QStringLiteral("theme-light");
    return save(window, folder, name);
}

// The default on-device model, present in a temporary folder (a sparse file of its pinned size), so the
// model section shows its ready state rather than the download question.
WhisperKitModelDownloads& installedModels()
{
    static const QTemporaryDir folder;
    static WhisperKitModelDownloads downloads = [] {
        WhisperKitModelDownloads::Source source = WhisperKitModelDownloads::Source::standard();
        source.downloadBase = folder.path();
        const WhisperModelFile model = *source.file(WhisperModelCatalog::defaultModel());
        QDir().mkpath(WhisperModelStore::modelFolder(folder.path(), model.modelID));
        QFile file(WhisperModelStore::modelFilePath(folder.path(), model));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("lmgg");
            file.resize(model.byteSize);
        }
        WhisperModelStore::writeManifest(folder.path(), model);
        return WhisperKitModelDownloads(std::move(source));
    }();
    return downloads;
}

// The model downloads of a computer that has none yet.
WhisperKitModelDownloads& missingModels()
{
    static const QTemporaryDir folder;
    static WhisperKitModelDownloads downloads = [] {
        WhisperKitModelDownloads::Source source = WhisperKitModelDownloads::Source::standard();
        source.downloadBase = folder.path();
        return WhisperKitModelDownloads(std::move(source));
    }();
    return downloads;
}

QtMessageHandler defaultHandler = nullptr;

void waitForTheGlow()
{
    // Let the glow breathe in to its brightest before the picture is taken.
    QEventLoop settle;
    QTimer::singleShot(900, &settle, &QEventLoop::quit);
    settle.exec();
}

// The guide reads the chosen engine's key from the keyring off the main thread as it comes into view: the
// picture shows the step once the keyring has answered.
void waitForTheKeyRead(OnboardingViewState& state)
{
    const std::optional<LumoCredentialProvider> provider = credentialProvider(state.selectedEngine());
    const auto reading = [&] {
        return provider && state.keyStatus(*provider) == LinuxWording::readingKeyring();
    };
    QEventLoop read;
    QObject::connect(&state, &OnboardingViewState::keyStatusChanged, &read, [&] {
        if (!reading()) {
            read.quit();
        }
    });
    QTimer::singleShot(10000, &read, &QEventLoop::quit);
    if (reading()) {
        read.exec();
    }
}

QString appearanceSuffix(KMAppearance appearance)
{
    return appearance == KMAppearance::dark ? QStringLiteral("-dark") : QStringLiteral("-light");
}

DictationHistoryItem historyItem(const QString& raw, std::optional<QString> cleaned, int minutesAgo)
{
    DictationHistoryItem item;
    item.id = QUuid::createUuid();
    item.rawTranscript = raw;
    item.cleanedTranscript = std::move(cleaned);
    item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    return item;
}

// What a user who has dictated a few times sees; `recording` shows a dictation under way.
void fillMenuState(AppState& state, bool recording)
{
    LumoAppSettings settings = state.settings();
    settings.selectedModeID = DictationMode::cleanModeID();
    state.setSettings(settings);
    state.setLastTranscript(QStringLiteral(
        "Thanks for the notes from yesterday. I went through all of them and I think we can ship the first "
        "version on Friday if the review goes well."));
    state.setHistoryItems({
        historyItem(
            QStringLiteral("thanks for the notes from yesterday i went through all of them"),
            QStringLiteral("Thanks for the notes from yesterday. I went through all of them and I think "
                           "we can ship the first version on Friday if the review goes well."),
            2),
        historyItem(QStringLiteral("Remind me to book the train tickets for the conference."), std::nullopt,
                    14),
        historyItem(QStringLiteral("git rebase the feature branch onto main and rerun the tests"),
                    std::nullopt, 47),
    });
    if (recording) {
        state.setRecording(true);
        state.setStatusMessage(QStringLiteral("Lumo is listening …"));
    } else {
        state.setStatusMessage(QStringLiteral("Hold Right Super — Lumo is listening"));
        // A dictation whose engine failed: the error and the recording it kept.
        state.setLastError(DictationTranscriptionFailure(nullptr, QString()).description(),
                           RecoverableAudioCapture::defaultFolder() +
                               QStringLiteral("/dictation-2026-12-13T18-12-22Z.wav"));
    }
}

bool saveMenu(AppCore& core, KMAppearance appearance, bool recording, const QDir& folder)
{
    fillMenuState(AppCoreInternals::state(core), recording);
    LumoUpdateModel updates{QUrl(), QVersionNumber(1, 0)};
    WindowRouter router(core, updates);
    UpdateChecker updater(QUrl(QStringLiteral("https://updates.example.org/lumo.json")),
                          QVersionNumber(1, 0));
    MenuPopup popup(core, router, updater, nullptr, nullptr);
    popup.setPalette(KMTheme::palette(appearance));
    popup.setAttribute(Qt::WA_DontShowOnScreen);
    popup.popUp(QRect(), QPoint());
    QApplication::processEvents();
    // The pointer rests on the newest history row, which then offers Copy and Reinsert.
    if (MenuHistoryRow* row = popup.content()->historyRows().value(0)) {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(row, &enter);
    }
    if (recording) {
        waitForTheGlow();
    }
    QApplication::processEvents();
    const QString name = (recording ? QStringLiteral("menu-recording") : QStringLiteral("menu-idle")) +
                         appearanceSuffix(appearance);
    return write(popup.grab(), folder, name);
}

bool saveDiagnostics(KMAppearance appearance, const QDir& folder)
{
    AppState state;
    DiagnosticsLog log(state);
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-90);
    const QStringList messages = {
        QStringLiteral("App started. ") +
            LinuxWording::runtimeIdentity(QStringLiteral("dk.tesk.lumo"), QStringLiteral("/usr/bin"),
                                          QStringLiteral("/usr/bin/lumo"), 4242),
        QStringLiteral("Microphone: Built-in Audio Analog Stereo, permission=authorized"),
        QStringLiteral("Bootstrap started"),
        QStringLiteral("Settings loaded: shortcut=rightCommand, language=automatic, backend=groqWhisper, "
                       "paste=true, hud=true, microphonePermission=authorized"),
        QStringLiteral("History loaded. itemCount=3"),
        LinuxWording::x11Desktop().keyboardAccessCheck(true),
        LinuxWording::keyboardListenerInstalled(QStringLiteral("rightCommand")),
        QStringLiteral("Recording started"),
        QStringLiteral("Transcription finished. backend=groq-whisper-large-v3, elapsed=0.84s"),
        QStringLiteral("LLM step failed, inserting raw transcript:\nHTTP 401: <212 bytes redacted>"),
        QStringLiteral("Recording started"),
        QStringLiteral("Transcription failed: The network connection was lost. Captured audio kept at "
                       "/home/user/.local/share/lumo/recovered-audio/dictation-2C41A8.wav"),
    };
    QList<AppDebugLogEntry> entries;
    for (qsizetype index = 0; index < messages.size(); ++index) {
        entries.prepend(
            AppDebugLogEntry{QUuid::createUuid(), start.addMSecs(index * 7311), messages.at(index)});
    }
    state.setDebugLogEntries(entries);
    DiagnosticsWindow window(state, log);
    window.setPalette(KMTheme::palette(appearance));
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::processEvents();
    return write(window.grab(), folder, QStringLiteral("diagnostics") + appearanceSuffix(appearance));
}

// A server on the loopback interface that gives every request the same JSON answer: the update feed that
// announces Lumo 1.4.2 (so the dashboard shows its banner), or a provider checking a key.
class LoopbackAnswer : public QTcpServer {
public:
    LoopbackAnswer(QByteArray status, QByteArray body)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this, status, body] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, status, body] {
                socket->write("HTTP/1.1 " + status +
                              "\r\nContent-Type: application/json\r\nConnection: close\r\n"
                              "Content-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }

    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(serverPort())); }
};

LoopbackAnswer* updateFeed()
{
    return new LoopbackAnswer("200 OK", R"({"version": "1.4.2", "displayVersion": "1.4.2", )"
                                        R"("downloadPage": "https://example.org/lumo"})");
}

// Groq's key check on the loopback interface (the tool is built with the test hooks), answering `status`.
void answerKeyChecksWith(const QByteArray& status)
{
    static std::unique_ptr<LoopbackAnswer> provider;
    provider = std::make_unique<LoopbackAnswer>(status, "{}");
    qputenv("LUMO_GROQ_API_ROOT", provider->origin().toString().toUtf8());
}

// Tiled beside another window on a 1280-pixel output, as sway splits it by default; and one of three.
constexpr int tiledWidth = 640;
constexpr int narrowWidth = 427;

enum class KeyDesktop { x11, swayWithoutLines, swayConnectionFailing, customShortcut };

// sway with Lumo's lines, whose connection breaks again each time it is made.
KeyboardAccess swayConnectionFailing()
{
    return KeyboardAccess{
        .granted = false,
        .problem = LinuxWording::swayConnectionKeepsFailing(QStringLiteral("sway closed the connection")),
        .compositorBindings = true,
        .missing = KeyboardAccess::Missing::compositorConnection};
}

// The desktop the windows are drawn for: X11, where Lumo hears the key itself; sway before Lumo's lines are
// in its configuration, and while its connection keeps failing; a desktop whose own custom shortcut runs the
// toggle command, before its first use.
DesktopServices keyDesktop(KeyDesktop kind)
{
    DesktopServices desktop = X11Desktop::make();
    if (kind == KeyDesktop::x11) {
        // As in an X11 session: the pictures are drawn without a display.
        desktop.keyboardAccess = [] { return KeyboardAccess{true, {}, false, {}}; };
        return desktop;
    }
    desktop.keyboardMonitors = {};
    desktop.wording = LinuxWording::waylandDesktop();
    desktop.keyboardAccess = [kind] {
        switch (kind) {
        case KeyDesktop::swayWithoutLines:
            return KeyboardAccess{.granted = false,
                                  .problem = LinuxWording::swayBindingsMissing(),
                                  .compositorBindings = true,
                                  .missing = KeyboardAccess::Missing::compositorLines};
        case KeyDesktop::swayConnectionFailing:
            return swayConnectionFailing();
        case KeyDesktop::x11:
        case KeyDesktop::customShortcut:
            break;
        }
        return KeyboardAccess{false, LinuxWording::desktopCustomShortcut(), false, {}, true};
    };
    return desktop;
}

QString keyDesktopSuffix(KeyDesktop kind)
{
    switch (kind) {
    case KeyDesktop::x11:
        return {};
    case KeyDesktop::swayWithoutLines:
        return QStringLiteral("-sway");
    case KeyDesktop::swayConnectionFailing:
        return QStringLiteral("-sway-connection-failing");
    case KeyDesktop::customShortcut:
        return QStringLiteral("-custom-shortcut");
    }
    return {};
}

enum class DashboardShot { fresh, noKey, noModel, busy };

// The dashboard as a first-time user sees it, as one who has no key for the engine yet, or one with a
// history, an update waiting and everything wrong at once: no microphone, no keyboard access on the display,
// and a failed dictation.
bool saveDashboard(KMAppearance appearance, DashboardShot shot, const QDir& folder, int width = 860,
                   KeyDesktop desktop = KeyDesktop::x11)
{
    const bool busy = shot == DashboardShot::busy;
    DesktopServices services = keyDesktop(desktop);
    if (busy) {
        // No keyboard access on the display: the header says what the key needs, as the warning does.
        services.keyboardAccess = [] {
            return KeyboardAccess{false, LinuxWording::globalKeysNotAvailable(), false, {}};
        };
    }
    AppCore core(std::move(services), AppCoreOptions{QStringLiteral("dk.tesk.lumo.screenshots.credentials")});
    AppState& state = AppCoreInternals::state(core);
    state.setMicrophonePermissionStatus(QStringLiteral("authorized"));
    // The status the key's check leaves: ready, or what the desktop still needs.
    state.setStatusMessage(desktop == KeyDesktop::x11 ? QStringLiteral("Hold Right Super — Lumo is listening")
                                                      : core.keyboardAccess().problem);
    if (shot == DashboardShot::noKey || shot == DashboardShot::noModel) {
        const QString missing =
            shot == DashboardShot::noKey
                ? QStringLiteral("Add a Groq API key in Settings")
                : QStringLiteral(
                      "The Whisper model is not downloaded yet — download it in Settings › Engine");
        state.setEngineSetupProblem(missing);
        state.setLastError(missing);
        state.setStatusMessage(missing);
    }
    const std::unique_ptr<LoopbackAnswer> feed(updateFeed());
    LumoUpdateModel updates(busy ? feed->address() : QUrl(), QVersionNumber(1, 0));
    if (busy) {
        fillMenuState(state, false);
        // The status the key's check leaves while the display gives no keyboard access.
        state.setStatusMessage(LinuxWording::x11Desktop().grantKeyboardAccess());
        QList<DictationHistoryItem> items = state.historyItems();
        for (DictationHistoryItem& item : items) {
            item.elapsedTranscriptionSeconds = 1.3;
            item.audioDurationSeconds = 9;
        }
        state.setHistoryItems(items);
        state.setMicrophonePermissionStatus(QStringLiteral("denied"));
        QEventLoop answered;
        QObject::connect(&updates, &LumoUpdateModel::availableVersionChanged, &answered, &QEventLoop::quit);
        QTimer::singleShot(10000, &answered, &QEventLoop::quit);
        answered.exec();
    }
    ReinsertOnReturn reinsert(core);
    DashboardView::Options options;
    options.accessibilityCheck = [busy, desktop] { return !busy && desktop == KeyDesktop::x11; };
    DashboardView view(
        core, updates, [](LumoSettingsSection) {}, options);
    view.addHistorySection(new HistorySection(core, reinsert));
    view.setPalette(KMTheme::palette(appearance));
    view.setAttribute(Qt::WA_DontShowOnScreen);
    // As a tiling compositor gives it, whatever its least size.
    view.setMinimumSize(0, 0);
    view.resize(width, 620);
    view.show();
    QApplication::processEvents();
    // Tall enough for the whole column, so the picture shows every section.
    const QWidget* column = view.scrollArea()->widget();
    view.resize(width, std::max({620, column->sizeHint().height(), column->heightForWidth(width)}));
    QApplication::processEvents();
    const QString name = (busy                             ? QStringLiteral("dashboard")
                          : shot == DashboardShot::noKey   ? QStringLiteral("dashboard-no-key")
                          : shot == DashboardShot::noModel ? QStringLiteral("dashboard-no-model")
                                                           : QStringLiteral("dashboard-fresh")) +
                         keyDesktopSuffix(desktop) +
                         (width == tiledWidth    ? QStringLiteral("-tiled")
                          : width == narrowWidth ? QStringLiteral("-narrow")
                                                 : QString()) +
                         appearanceSuffix(appearance);
    const bool written = write(view.grab(), folder, name);
    core.shutdown();
    return written;
}

// The main window with its header's menu open, the menu drawn where it opens: under the button, right edges
// aligned.
// "Check for Updates…" in a build without a feed (the package): where the updates come from.
bool saveUpdatesFromThePackageManager(KMAppearance appearance, const QDir& folder)
{
    UpdateChecker checker(QUrl(), QVersionNumber(1, 0));
    UpdatePrompt prompt(checker);
    QEventLoop answered;
    QObject::connect(&checker, &UpdateChecker::userCheckFinished, &answered, &QEventLoop::quit,
                     Qt::QueuedConnection);
    checker.checkForUpdates();
    answered.exec();
    QMessageBox* message = prompt.message();
    if (!message) {
        return false;
    }
    message->setPalette(KMTheme::palette(appearance));
    return write(render(*message), folder,
                 QStringLiteral("updates-package-manager") + appearanceSuffix(appearance));
}

bool saveMainWindowMenu(KMAppearance appearance, const QDir& folder)
{
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    AppCore core(X11Desktop::make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.screenshots.credentials")});
    AppCoreInternals::state(core).setStatusMessage(QStringLiteral("Hold Right Super — Lumo is listening"));
    LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
    QPixmap picture;
    {
        WindowRouter router(core, updates);
        MainWindow window(core, updates, router);
        window.setPalette(KMTheme::palette(appearance));
        window.menu()->setPalette(KMTheme::palette(appearance));
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(860, 620);
        window.show();
        QApplication::processEvents();
        picture = window.grab();
        const BorderlessButton* button = window.dashboard()->header()->menuButton();
        QMenu* menu = window.menu();
        menu->ensurePolished();
        menu->adjustSize();
        const QPoint corner =
            button->mapTo(&window, QPoint(button->width() - menu->width(), button->height()));
        QPainter painter(&picture);
        painter.drawPixmap(corner, menu->grab());
    }
    core.shutdown();
    UserDefaults::standard().remove(LumoDefaultsKeys::onboardingCompleted());
    return write(picture, folder, QStringLiteral("main-window-menu") + appearanceSuffix(appearance));
}

// A history of a few days in three applications: a dictation a model cleaned up, long ones, one without an
// application, and one from yesterday.
QList<DictationHistoryItem> historyShotItems()
{
    const auto entry = [](const QString& raw, std::optional<QString> cleaned, std::optional<QString> app,
                          std::optional<QString> mode, std::optional<double> seconds, int minutesAgo) {
        DictationHistoryItem item = historyItem(raw, std::move(cleaned), minutesAgo);
        item.targetAppName = std::move(app);
        item.modeName = std::move(mode);
        item.audioDurationSeconds = seconds;
        return item;
    };
    return {
        entry(QStringLiteral(
                  "thanks for the notes from yesterday i went through all of them and i think we can "
                  "ship on friday"),
              QStringLiteral(
                  "Thanks for the notes from yesterday. I went through all of them, and I think we can "
                  "ship the first version on Friday if the review goes well."),
              QStringLiteral("Thunderbird"), QStringLiteral("Clean text"), 7.6, 3),
        entry(QStringLiteral(
                  "git rebase the feature branch onto main and rerun the flaky integration tests before "
                  "anyone merges, then post the numbers in the channel so that we can compare them "
                  "with last week's run and decide whether the cache change helped or made things "
                  "worse for the slow machines"),
              std::nullopt, QStringLiteral("Konsole"), QStringLiteral("VibeCode"), 14.2, 9),
        entry(QStringLiteral("Remind me to book the train tickets for the conference."), std::nullopt,
              std::nullopt, std::nullopt, 3.1, 26),
        entry(QStringLiteral("Could you send me the slides before the call?"), std::nullopt,
              QStringLiteral("Thunderbird"), QStringLiteral("Raw"), 2.4, 41),
        entry(QStringLiteral("cargo build --release"), std::nullopt, QStringLiteral("Konsole"), std::nullopt,
              std::nullopt, 60 * 26),
    };
}

// The dashboard's history section alone, as wide as the dashboard's column: empty, or with items, one of
// them open and one under the pointer, or searched for something it does not hold.
bool saveHistory(KMAppearance appearance, const QString& variant, const QDir& folder)
{
    AppCore core(X11Desktop::make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.screenshots.credentials")});
    QWidget window;
    window.setPalette(KMTheme::palette(appearance));
    window.setAutoFillBackground(true);
    ReinsertOnReturn reinsert(core);
    auto* section = new HistorySection(core, reinsert);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(section);
    window.setFixedWidth(760);
    if (variant != QLatin1String("empty")) {
        AppCoreInternals::state(core).setHistoryItems(historyShotItems());
    }
    // The list builds the rows it shows: the window is shown (off screen) before they are picked.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::processEvents();
    if (variant == QLatin1String("items")) {
        const QList<HistoryRow*> rows = section->shownRows();
        Q_EMIT rows.at(0)->toggleExpanded();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(rows.at(2), &enter);
    } else if (variant == QLatin1String("keyboard")) {
        // The keyboard on the second row: its ring and its buttons. Drawn without a window on screen, the
        // window is made the active one by hand.
        QApplication::setActiveWindow(&window);
        section->shownRows().at(1)->setFocus(Qt::TabFocusReason);
    } else if (variant == QLatin1String("folded")) {
        section->headerOf(QStringLiteral("Konsole"))->click();
        section->searchField()->lineEdit()->setText(QStringLiteral("the"));
    } else if (variant == QLatin1String("no-match")) {
        section->searchField()->lineEdit()->setText(QStringLiteral("invoice"));
    } else if (variant == QLatin1String("clear-question")) {
        section->clearButton()->click();
        QApplication::processEvents();
    }
    // The question is a window of its own: its picture is the box alone (without the window manager's title
    // bar, which the offscreen platform does not draw).
    const QString name = QStringLiteral("history-") + variant + appearanceSuffix(appearance);
    bool written = false;
    if (QMessageBox* question = section->clearConfirmation()) {
        written = save(*question, folder, name);
    } else {
        // As tall as the whole section: a window sized to its hint stops at two thirds of the offscreen
        // screen.
        // The rows built for a taller window are measured as they come: the height settles in a few rounds.
        for (int round = 0; round < 3; ++round) {
            window.layout()->invalidate();
            window.resize(window.width(), window.layout()->totalHeightForWidth(window.width()));
            QApplication::processEvents();
        }
        written = write(window.grab(), folder, name);
    }
    core.shutdown();
    return written;
}

// The offscreen platform cannot stack windows and says so each time the popup is raised, nor pass a window's
// size limits to a window manager, which it says when the style's controls change a window's minimum size; a
// picture depends on neither. Every other message still reaches the script, which fails on it.
void reportAllButPlatformLimits(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message != QLatin1String("This plugin does not support raise()") &&
        message != QLatin1String("This plugin does not support propagateSizeHints()")) {
        defaultHandler(type, context, message);
    }
}

struct SettingsShot {
    LumoSettingsSection section;
    QString variant; // added to the file name; empty for the page as it opens
    bool keyAccess = true;
    // Called once the window shows the page.
    std::function<void(SettingsWindow&)> prepare;
    // Changes the window's options before it is made.
    std::function<void(SettingsWindow::Options&)> configure = {};
};

// Two applications to make rules for, whatever runs where the pictures are taken.
class SampleApplications final : public DesktopApplications {
public:
    std::optional<DesktopApplication> frontmost() override { return std::nullopt; }
    QList<DesktopApplication> running() override
    {
        return {{QStringLiteral("Gedit"), QStringLiteral("Text Editor")},
                {QStringLiteral("firefox"), QStringLiteral("Firefox")}};
    }
};

// A draft with something in every list of the intelligence page: a mode of the user's own, a rule and an
// endpoint.
void fillIntelligence(SettingsWindow& window)
{
    window.draft().edit([](LumoSettingsDraft& draft) {
        DictationMode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Release notes");
        mode.symbolName = QStringLiteral("list.bullet");
        mode.behavior = DictationMode::Behavior::rewrite;
        mode.systemPrompt = QStringLiteral("Turn the transcript into short release notes: one bullet per "
                                           "change, past tense, no marketing words.");
        mode.llm = LLMSelection{LLMProvider::anthropic(), LLMProvider::anthropic().defaultModel()};
        draft.modes.append(mode);
        draft.selectedModeID = DictationMode::cleanModeID();
        const QUuid endpoint = QUuid::createUuid();
        draft.customEndpoints = {{endpoint, QStringLiteral("DGX Spark"),
                                  QStringLiteral("http://dgx-spark.local:11434/v1"), false}};
        draft.appModeRules = {{QUuid::createUuid(), QStringLiteral("Gedit"), QStringLiteral("Text Editor"),
                               DictationMode::vibeCodeModeID()}};
    });
}

SettingsWindow::Options screenshotOptions(bool keyAccess)
{
    SettingsWindow::Options options = SettingsWindow::Options::standard();
    options.accessibilityCheck = [keyAccess] { return KeyboardAccess{keyAccess, {}, false, {}}; };
    options.applications = std::make_shared<SampleApplications>();
    return options;
}

// The mode editor over the intelligence page, on the mode at `index` of the filled draft.
bool saveModeEditor(KMAppearance appearance, int index, const QString& variant, const QDir& folder)
{
    SettingsWindow window(screenshotOptions(true));
    window.setPalette(KMTheme::palette(appearance));
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.setSelectedSection(LumoSettingsSection::intelligence);
    fillIntelligence(window);
    auto* page = window.findChild<IntelligencePage*>();
    page->openModeEditor(index < 0 ? int(window.draft().draft().modes.size()) + index : index);
    ModeEditorDialog* editor = page->modeEditor();
    editor->setPalette(KMTheme::palette(appearance));
    editor->setAutoFillBackground(true);
    QApplication::processEvents();
    const QString theme = appearance == KMAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
    return write(editor->grab(), folder, QStringLiteral("mode-editor-%1-%2").arg(variant, theme));
}

// One page of the settings window, without a store or keyring behind it.
bool saveSettingsPage(KMAppearance appearance, const SettingsShot& shot, const QDir& folder)
{
    SettingsWindow::Options options = screenshotOptions(shot.keyAccess);
    options.modelDownloads = &installedModels();
    if (shot.configure) {
        shot.configure(options);
    }
    SettingsWindow window(std::move(options));
    window.setPalette(KMTheme::palette(appearance));
    window.setAutoFillBackground(true);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.setSelectedSection(shot.section);
    window.keys().setKeyText(LumoCredentialProvider::groq, QStringLiteral("gsk_example"));
    if (shot.prepare) {
        shot.prepare(window);
    }
    // Rows drawn anew by the draft's change replace the old ones once those are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QStringList parts{QStringLiteral("settings"), rawValue(shot.section)};
    if (!shot.variant.isEmpty()) {
        parts.append(shot.variant);
    }
    parts.append(appearance == KMAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    return write(window.grab(), folder, parts.join(u'-'));
}

// The pages as they open, and the whole dictation page (tall enough for the vocabulary) while a shortcut is
// being recorded and the dictation key cannot work.
QList<SettingsShot> settingsShots()
{
    const auto recordingWholePage = [](SettingsWindow& window) {
        window.resize(window.width(), 820);
        window.findChild<QPushButton*>(QStringLiteral("recordShortcutButton"))->click();
    };
    // The engine page from top to bottom with everything OpenAI Realtime adds, the key typed but not saved.
    const auto realtimeWholePage = [](SettingsWindow& window) {
        window.resize(window.width(), 1240);
        window.keys().setKeyText(LumoCredentialProvider::openAI, QStringLiteral("sk-example"));
        window.draft().edit([](LumoSettingsDraft& draft) {
            draft.speechBackend = LumoSpeechBackendChoice::openAIRealtimeWhisper;
            draft.vocabulary = {QStringLiteral("Lumo"), QStringLiteral("Zizive"), QStringLiteral("New York")};
        });
        window.findChild<QScrollArea*>(QStringLiteral("settingsPage.engine"))
            ->verticalScrollBar()
            ->setValue(0);
    };
    // The on-device engine's model section, scrolled into view.
    const auto onDevice = [](SettingsWindow& window) {
        window.draft().edit(
            [](LumoSettingsDraft& draft) { draft.speechBackend = LumoSpeechBackendChoice::localWhisperKit; });
        QApplication::processEvents(); // lay the section out before scrolling to it
        auto* page = window.findChild<QScrollArea*>(QStringLiteral("settingsPage.engine"));
        page->ensureWidgetVisible(window.findChild<QWidget*>(QStringLiteral("whisperKitModelSection")), 0,
                                  40);
    };
    // A chain that keeps everything on this computer: the badge shows.
    const auto fullyLocal = [](SettingsWindow& window) {
        window.draft().edit([](LumoSettingsDraft& draft) {
            draft.speechBackend = LumoSpeechBackendChoice::localZizive;
            draft.defaultLLM = LLMSelection{LLMProvider::ollama(), QStringLiteral("gemma3")};
        });
    };
    const auto intelligenceWholePage = [](SettingsWindow& window) {
        window.resize(window.width(), 1500);
        fillIntelligence(window);
    };
    // A command-line tool as the default model: its one note under the picker.
    const auto commandLineTool = [](SettingsWindow& window) {
        window.resize(window.width(), 880);
        window.draft().edit([](LumoSettingsDraft& draft) {
            draft.defaultLLM =
                LLMSelection{LLMProvider::claudeCLI(QStringLiteral("haiku")), QStringLiteral("haiku")};
        });
    };
    // A key the provider turned down when it was saved: the card agrees with the status line.
    const auto keyRejected = [](SettingsWindow& window) {
        // Tall enough for the card and the key row's status line together.
        window.resize(window.width(), 880);
        QEventLoop checked;
        QObject::connect(&window.keys(), &ApiKeyFields::checkFinished, &checked, &QEventLoop::quit);
        window.keys().setKeyText(LumoCredentialProvider::groq, QStringLiteral("gsk_mistyped"));
        window.keys().saveKey(LumoCredentialProvider::groq);
        QTimer::singleShot(10000, &checked, &QEventLoop::quit);
        checked.exec();
    };
    // The keyboard on the chosen engine's card, and the ring that shows it over the card's tint. The window
    // is drawn without being on screen, so it is made the active one by hand.
    const auto chosenCardFocused = [](SettingsWindow& window) {
        QApplication::setActiveWindow(&window);
        if (auto* card = window.findChild<QWidget*>(QStringLiteral("engineCard.groqWhisper"))) {
            card->setFocus(Qt::TabFocusReason);
        }
    };
    // The on-device engine in the window's smallest size while the engine prepares its model.
    const auto onDeviceSmallest = [onDevice](SettingsWindow& window) {
        window.resize(window.minimumSize());
        onDevice(window);
    };
    const auto preparingModel = [](SettingsWindow::Options& options) {
        static AppState preparing;
        preparing.setWhisperKitWarmState(WhisperKitWarmState::warming(QDateTime::currentDateTimeUtc()));
        options.state = &preparing;
    };
    // A function key stored by an earlier version: shown for what it is, no longer offered.
    const auto functionKey = [](SettingsWindow& window) {
        window.draft().edit(
            [](LumoSettingsDraft& draft) { draft.shortcut = LumoShortcutChoice::functionKey; });
    };
    // A compositor that hands the key over through its own bindings: the lines to copy, scrolled into view.
    const auto compositorBindings = [](SettingsWindow::Options& options) {
        options.accessibilityCheck = [] { return KeyboardAccess{true, {}, true, {}}; };
    };
    const auto bindingsInView = [](SettingsWindow& window) {
        window.resize(window.width(), 820);
        QApplication::processEvents(); // lay the section out before scrolling to it
        auto* page = window.findChild<QScrollArea*>(QStringLiteral("settingsPage.dictation"));
        page->ensureWidgetVisible(window.findChild<QWidget*>(QStringLiteral("compositorBindings")), 0, 40);
    };
    // A desktop whose shortcut service assigned its own trigger to dictation.
    const auto assignedTrigger = [](SettingsWindow::Options& options) {
        options.accessibilityCheck = [] {
            return KeyboardAccess{true, {}, false, QStringLiteral("Ctrl+Alt+D")};
        };
    };
    // The About page from the version to the last notice.
    const auto aboutWholePage = [](SettingsWindow& window) { window.resize(window.width(), 1300); };
    // Sway before Lumo's lines are in its configuration, and a desktop whose custom shortcut toggles, before
    // its first use: the key is not handed over yet.
    const auto swayWithoutLines = [](SettingsWindow::Options& options) {
        options.wording = LinuxWording::waylandDesktop();
        options.accessibilityCheck = [] {
            return KeyboardAccess{.granted = false,
                                  .problem = LinuxWording::swayBindingsMissing(),
                                  .compositorBindings = true,
                                  .missing = KeyboardAccess::Missing::compositorLines};
        };
    };
    const auto swayFailing = [](SettingsWindow::Options& options) {
        options.wording = LinuxWording::waylandDesktop();
        options.accessibilityCheck = [] { return swayConnectionFailing(); };
    };
    const auto customShortcut = [](SettingsWindow::Options& options) {
        options.wording = LinuxWording::waylandDesktop();
        options.accessibilityCheck = [] {
            return KeyboardAccess{false, LinuxWording::desktopCustomShortcut(), false, {}, true};
        };
    };
    // Tiled beside another window: as wide as half the output, tall enough for the page (or its top).
    const auto tiled = [](int height) {
        return [height](SettingsWindow& window) { window.resize(tiledWidth, height); };
    };
    const auto tiledBindingsInView = [bindingsInView](SettingsWindow& window) {
        window.resize(tiledWidth, window.height());
        bindingsInView(window);
    };
    // One of three windows tiled on the output: narrower than the page, which scrolls sideways too.
    const auto narrow = [](int height) {
        return [height](SettingsWindow& window) {
            window.setMinimumSize(0, 0);
            window.resize(narrowWidth, height);
        };
    };
    const auto narrowBindingsInView = [bindingsInView](SettingsWindow& window) {
        window.setMinimumSize(0, 0);
        window.resize(narrowWidth, window.height());
        bindingsInView(window);
        // From the start of the rows, as the page opens.
        window.findChild<QScrollArea*>(QStringLiteral("settingsPage.dictation"))
            ->horizontalScrollBar()
            ->setValue(0);
    };
    // The engine page of a computer without the on-device model: its card says so.
    const auto modelMissing = [](SettingsWindow::Options& options) {
        options.modelDownloads = &missingModels();
    };
    const auto tiledIntelligence = [](SettingsWindow& window) {
        window.resize(tiledWidth, 1500);
        fillIntelligence(window);
    };
    return {
        {LumoSettingsSection::dictation, QString(), true, {}},
        {LumoSettingsSection::dictation, QStringLiteral("tiled"), true, tiled(1000)},
        {LumoSettingsSection::dictation, QStringLiteral("sway"), false, {}, swayWithoutLines},
        {LumoSettingsSection::dictation, QStringLiteral("sway-tiled"), false, tiledBindingsInView,
         swayWithoutLines},
        {LumoSettingsSection::dictation, QStringLiteral("sway-connection-failing"), false, {}, swayFailing},
        {LumoSettingsSection::dictation, QStringLiteral("custom-shortcut"), false, {}, customShortcut},
        {LumoSettingsSection::dictation, QStringLiteral("narrow"), true, narrow(1000)},
        {LumoSettingsSection::dictation, QStringLiteral("sway-narrow"), false, narrowBindingsInView,
         swayWithoutLines},
        {LumoSettingsSection::engine, QStringLiteral("narrow"), true, narrow(1000)},
        {LumoSettingsSection::engine, QStringLiteral("model-missing"), true, {}, modelMissing},
        {LumoSettingsSection::engine, QStringLiteral("tiled"), true, tiled(1000)},
        {LumoSettingsSection::intelligence, QStringLiteral("tiled"), true, tiledIntelligence},
        {LumoSettingsSection::advanced, QStringLiteral("tiled"), true, tiled(1000)},
        {LumoSettingsSection::privacy, QStringLiteral("tiled"), true, tiled(1000)},
        {LumoSettingsSection::about, QStringLiteral("tiled"), true, tiled(1300)},
        {LumoSettingsSection::dictation, QStringLiteral("compositor-bindings"), true, bindingsInView,
         compositorBindings},
        {LumoSettingsSection::dictation, QStringLiteral("assigned-trigger"), true, {}, assignedTrigger},
        {LumoSettingsSection::dictation, QStringLiteral("recording"), false, recordingWholePage},
        {LumoSettingsSection::dictation, QStringLiteral("function-key"), true, functionKey},
        {LumoSettingsSection::engine, QString(), true, {}},
        {LumoSettingsSection::engine, QStringLiteral("keyboard"), true, chosenCardFocused},
        {LumoSettingsSection::engine, QStringLiteral("key-rejected"), true, keyRejected},
        {LumoSettingsSection::engine, QStringLiteral("realtime"), true, realtimeWholePage},
        {LumoSettingsSection::engine, QStringLiteral("ondevice"), true, onDevice},
        {LumoSettingsSection::engine, QStringLiteral("ondevice-smallest"), true, onDeviceSmallest,
         preparingModel},
        {LumoSettingsSection::intelligence, QString(), true, intelligenceWholePage},
        {LumoSettingsSection::intelligence, QStringLiteral("command-line-tool"), true, commandLineTool},
        {LumoSettingsSection::advanced, QString(), true, {}},
        {LumoSettingsSection::privacy, QString(), true, {}},
        {LumoSettingsSection::privacy, QStringLiteral("local"), true, fullyLocal},
        {LumoSettingsSection::about, QString(), true, {}},
        {LumoSettingsSection::about, QStringLiteral("whole"), true, aboutWholePage}};
}

// One step of the first-run guide in the main window's size. The guide was set up for the on-device engine
// (its model present), Clean text and Ollama, so the language-model step is on the route and the recap shows
// the fully local pill.
bool saveOnboardingStep(KMAppearance appearance, OnboardingStep step, const QString& variant,
                        const QDir& folder)
{
    AppCore core(X11Desktop::make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.screenshots.credentials")});
    core.updateSettings([](LumoAppSettings& settings) {
        settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        settings.selectedModeID = DictationMode::cleanModeID();
        settings.defaultLLM = LLMSelection{LLMProvider::ollama(), QStringLiteral("gemma3")};
    });
    OnboardingView view(core, installedModels());
    OnboardingSteps::addAll(view);
    view.setTransitionDuration(0);
    view.setPalette(KMTheme::palette(appearance));
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(860, 620);
    view.show();
    // As if a local Ollama server answered (once the probe the settings write started has found none): the
    // language model is ready and recommended.
    QEventLoop probe;
    QObject::connect(&core.state(), &AppState::ollamaReachableChanged, &probe, &QEventLoop::quit);
    QTimer::singleShot(5000, &probe, &QEventLoop::quit);
    if (!core.state().ollamaReachable()) {
        probe.exec();
    }
    AppCoreInternals::state(core).setOllamaReachable(true);
    // Straight to the step: the permissions step would hold a walk here, where there is neither a sound
    // server nor an X display.
    view.goTo(step);
    if (variant == QLatin1String("ready")) {
        AppCoreInternals::state(core).setLastTranscript(
            QStringLiteral("Hello Lumo, this is my first dictation."));
    }
    // Let the reveals and bursts run to their end.
    QEventLoop settle;
    QTimer::singleShot(1600, &settle, &QEventLoop::quit);
    settle.exec();
    QStringList parts{QStringLiteral("onboarding"), view.page(step)->objectName()};
    if (!variant.isEmpty()) {
        parts.append(variant);
    }
    parts.append(appearance == KMAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    return write(view.grab(), folder, parts.join(u'-'));
}

} // namespace

struct OnboardingShot {
    QString name;
    OnboardingStep step;
    LumoSpeechBackendChoice engine = LumoSpeechBackendChoice::localWhisperKit;
    QSize size = QSize(860, 620);
    // Called once the guide shows the step.
    std::function<void(OnboardingView&)> prepare = {};
    KeyDesktop desktop = KeyDesktop::x11;
};

// The guide on each step built so far, in the main window's default size (or the guide's smallest); the
// setup step for each kind of engine (a cloud engine without a key shows its hint).
bool saveOnboarding(KMAppearance appearance, const OnboardingShot& shot, const QDir& folder)
{
    AppCore core(keyDesktop(shot.desktop),
                 AppCoreOptions{QStringLiteral("dk.tesk.lumo.screenshots.credentials")});
    core.updateSettings([&shot](LumoAppSettings& settings) { settings.speechBackend = shot.engine; });
    OnboardingView view(core, installedModels());
    OnboardingSteps::addAll(view);
    view.setTransitionDuration(0);
    view.setPalette(KMTheme::palette(appearance));
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(shot.size);
    view.show();
    view.viewState().setSelectedEngine(shot.engine);
    view.goTo(shot.step);
    waitForTheKeyRead(view.viewState());
    if (shot.prepare) {
        shot.prepare(view);
    }
    if (shot.step == OnboardingStep::engine) {
        waitForTheGlow();
    }
    QApplication::processEvents();
    return write(view.grab(), folder,
                 QStringLiteral("onboarding-") + shot.name + appearanceSuffix(appearance));
}

// No Groq key yet, whatever an earlier picture (the other appearance's) saved.
void noGroqKey(OnboardingView& view)
{
    QCoro::waitFor([](Application& app) -> QCoro::Task<void> {
        try {
            co_await app.saveCredential(QString(), LumoCredentialProvider::groq);
        } catch (const LumoError&) {
            // No keyring to remove it from: there is no key to show either.
        }
    }(view.viewState().app()));
    view.viewState().refreshCredentials();
    view.viewState().setEngineAPIKey(QString());
}

// A Groq key the guide saved (in place of none) and its provider answered: accepted, or refused.
void checkedGroqKey(OnboardingView& view)
{
    noGroqKey(view);
    QEventLoop checked;
    QObject::connect(&view.viewState(), &OnboardingViewState::keyStatusChanged, &checked, [&] {
        if (view.viewState().keyVerdict(LumoCredentialProvider::groq)) {
            checked.quit();
        }
    });
    QTimer::singleShot(10000, &checked, &QEventLoop::quit);
    view.viewState().setEngineAPIKey(QStringLiteral("gsk_example"));
    view.viewState().saveKey(LumoCredentialProvider::groq, QStringLiteral("gsk_example"));
    checked.exec();
}

void acceptedGroqKey(OnboardingView& view)
{
    answerKeyChecksWith("200 OK");
    checkedGroqKey(view);
}

void refusedGroqKey(OnboardingView& view)
{
    answerKeyChecksWith("401 Unauthorized");
    checkedGroqKey(view);
}

// The same on the recap, whose rows are let rise into place.
void refusedGroqKeyRecap(OnboardingView& view)
{
    refusedGroqKey(view);
    QEventLoop settle;
    QTimer::singleShot(1600, &settle, &QEventLoop::quit);
    settle.exec();
}

// A Groq key only in the environment: there, but never checked by the guide. The recap's rows are let
// rise into place.
void uncheckedGroqKey(OnboardingView& view)
{
    qputenv("GROQ_API_KEY", "gsk_example");
    view.viewState().refreshCredentials();
    qunsetenv("GROQ_API_KEY");
    QEventLoop settle;
    QTimer::singleShot(1600, &settle, &QEventLoop::quit);
    settle.exec();
}

// The keyboard moved from the chosen engine card to the second with Down, which chose it, and the ring that
// shows it. The guide is drawn without a window on screen, so it is made the active one by hand.
void focusedEngineCard(OnboardingView& view)
{
    QApplication::setActiveWindow(&view);
    if (auto* card = view.findChild<QWidget*>(QStringLiteral("engineCard.localWhisperKit"))) {
        card->setFocus(Qt::TabFocusReason);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(card, &down);
    }
}

const QList<OnboardingShot> onboardingShots{
    {QStringLiteral("welcome"), OnboardingStep::welcome},
    {QStringLiteral("welcome-sway"),
     OnboardingStep::welcome,
     LumoSpeechBackendChoice::localWhisperKit,
     QSize(860, 620),
     {},
     KeyDesktop::swayWithoutLines},
    {QStringLiteral("welcome-custom-shortcut"),
     OnboardingStep::welcome,
     LumoSpeechBackendChoice::localWhisperKit,
     QSize(860, 620),
     {},
     KeyDesktop::customShortcut},
    {QStringLiteral("permissions"), OnboardingStep::permissions},
    {QStringLiteral("permissions-sway"),
     OnboardingStep::permissions,
     LumoSpeechBackendChoice::localWhisperKit,
     QSize(860, 620),
     {},
     KeyDesktop::swayWithoutLines},
    {QStringLiteral("permissions-sway-tiled"),
     OnboardingStep::permissions,
     LumoSpeechBackendChoice::localWhisperKit,
     QSize(tiledWidth, 620),
     {},
     KeyDesktop::swayWithoutLines},
    {QStringLiteral("permissions-custom-shortcut"),
     OnboardingStep::permissions,
     LumoSpeechBackendChoice::localWhisperKit,
     QSize(860, 620),
     {},
     KeyDesktop::customShortcut},
    {QStringLiteral("engine"), OnboardingStep::engine},
    {QStringLiteral("engine-keyboard"), OnboardingStep::engine, LumoSpeechBackendChoice::localWhisperKit,
     QSize(860, 620), focusedEngineCard},
    {QStringLiteral("engine-smallest"), OnboardingStep::engine, LumoSpeechBackendChoice::localWhisperKit,
     QSize(640, 560)},
    {QStringLiteral("setup-ondevice"), OnboardingStep::setup},
    {QStringLiteral("setup-ondevice-smallest"), OnboardingStep::setup,
     LumoSpeechBackendChoice::localWhisperKit, QSize(640, 560)},
    {QStringLiteral("setup-zizive"), OnboardingStep::setup, LumoSpeechBackendChoice::localZizive},
    {QStringLiteral("setup-zizive-smallest"), OnboardingStep::setup, LumoSpeechBackendChoice::localZizive,
     QSize(640, 560)},
    {QStringLiteral("setup-key"), OnboardingStep::setup, LumoSpeechBackendChoice::groqWhisper,
     QSize(860, 620), noGroqKey},
    {QStringLiteral("setup-key-accepted"), OnboardingStep::setup, LumoSpeechBackendChoice::groqWhisper,
     QSize(860, 620), acceptedGroqKey},
    {QStringLiteral("setup-key-refused"), OnboardingStep::setup, LumoSpeechBackendChoice::groqWhisper,
     QSize(860, 620), refusedGroqKey},
    {QStringLiteral("ready-key-refused"), OnboardingStep::ready, LumoSpeechBackendChoice::groqWhisper,
     QSize(860, 620), refusedGroqKeyRecap},
    {QStringLiteral("ready-key-unchecked"), OnboardingStep::ready, LumoSpeechBackendChoice::groqWhisper,
     QSize(860, 620), uncheckedGroqKey},
};

int main(int argc, char** argv)
{
    defaultHandler = qInstallMessageHandler(reportAllButPlatformLimits);
    // The dashboard's banner comes from a real check, which reports what it found: not a warning.
    QLoggingCategory::setFilterRules(QStringLiteral("dk.tesk.lumo.updates.info=false"));
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: lumo-screenshots OUTPUT-FOLDER" << Qt::endl;
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << folder.path() << Qt::endl;
        return 1;
    }
    bool ok = true;
    for (const HUDShot& shot : hudShots) {
        ok = saveHUD(shot, folder, QColor(0xF5, 0xF7, 0xF9), QString()) && ok;
        ok = saveHUD(shot, folder, QColor(0x1E, 0x1E, 0x24), QStringLiteral("-on-dark")) && ok;
    }
    for (const HUDShot& shot : {hudShots.at(1), hudShots.at(4)}) {
        ok = saveUncompositedHUD(shot, folder, QColor(0xF5, 0xF7, 0xF9), QString()) && ok;
        ok = saveUncompositedHUD(shot, folder, QColor(0x1E, 0x1E, 0x24), QStringLiteral("-on-dark")) && ok;
    }
    // Each appearance is applied to the whole application, as the desktop's colour scheme is: the native
    // controls are drawn in it too.
    KMTheme::apply(KMAppearance::dark);
    ok = saveTheme(KMAppearance::dark, folder) && ok;
    KMTheme::apply(KMAppearance::light);
    ok = saveTheme(KMAppearance::light, folder) && ok;
    for (const KMAppearance appearance : {KMAppearance::light, KMAppearance::dark}) {
        KMTheme::apply(appearance);
        for (const bool recording : {false, true}) {
            AppCore core(X11Desktop::make(),
                         AppCoreOptions{QStringLiteral("dk.tesk.lumo.screenshots.credentials")});
            ok = saveMenu(core, appearance, recording, folder) && ok;
        }
        ok = saveDiagnostics(appearance, folder) && ok;
        for (const DashboardShot shot :
             {DashboardShot::fresh, DashboardShot::noKey, DashboardShot::noModel, DashboardShot::busy}) {
            ok = saveDashboard(appearance, shot, folder) && ok;
        }
        ok = saveDashboard(appearance, DashboardShot::busy, folder, tiledWidth) && ok;
        for (const KeyDesktop desktop :
             {KeyDesktop::swayWithoutLines, KeyDesktop::swayConnectionFailing, KeyDesktop::customShortcut}) {
            ok = saveDashboard(appearance, DashboardShot::fresh, folder, 860, desktop) && ok;
        }
        for (const int width : {tiledWidth, narrowWidth}) {
            ok = saveDashboard(appearance, DashboardShot::fresh, folder, width,
                               KeyDesktop::swayWithoutLines) &&
                 ok;
        }
        ok = saveMainWindowMenu(appearance, folder) && ok;
        ok = saveUpdatesFromThePackageManager(appearance, folder) && ok;
        // The pictures show where a row's opening and a group's folding land.
        KMMotion::instance().setReduced(true);
        for (const QString& variant :
             {QStringLiteral("empty"), QStringLiteral("items"), QStringLiteral("keyboard"),
              QStringLiteral("folded"), QStringLiteral("no-match"), QStringLiteral("clear-question")}) {
            ok = saveHistory(appearance, variant, folder) && ok;
        }
        KMMotion::instance().setReduced(false);
    }
    const QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toUtf8());
    // Two recordings of failed dictations, for the privacy page to count.
    QDir().mkpath(RecoverableAudioCapture::defaultFolder());
    for (const char* name : {"dictation-2026-12-13T18-12-22Z.wav", "dictation-2026-12-14T09-40-05Z.wav"}) {
        QFile(RecoverableAudioCapture::defaultFolder() + QLatin1Char('/') + QLatin1String(name))
            .open(QIODevice::WriteOnly);
    }
    for (const KMAppearance appearance : {KMAppearance::light, KMAppearance::dark}) {
        KMTheme::apply(appearance);
        // A provider that turns every key down (the key-rejected page).
        answerKeyChecksWith("401 Unauthorized");
        for (const SettingsShot& shot : settingsShots()) {
            ok = saveSettingsPage(appearance, shot, folder) && ok;
        }
        ok = saveModeEditor(appearance, -1, QStringLiteral("custom"), folder) && ok;
        ok = saveModeEditor(appearance, 0, QStringLiteral("raw"), folder) && ok;
        answerKeyChecksWith("200 OK");
        for (const OnboardingShot& shot : onboardingShots) {
            ok = saveOnboarding(appearance, shot, folder) && ok;
        }
        for (const OnboardingStep step :
             {OnboardingStep::mode, OnboardingStep::ai, OnboardingStep::ready, OnboardingStep::tryIt}) {
            ok = saveOnboardingStep(appearance, step, QString(), folder) && ok;
        }
        ok = saveOnboardingStep(appearance, OnboardingStep::tryIt, QStringLiteral("ready"), folder) && ok;
    }
    return ok ? 0 : 1;
}
