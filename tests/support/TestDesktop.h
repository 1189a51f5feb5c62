#pragma once

#include "LinuxWording.h"

#include "Platform/ClipboardPaster.h"
#include "Platform/DesktopServices.h"
#include "Platform/Wayland/PortalDictationShortcuts.h"
#include "Platform/Wayland/SwayIpcConnection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMetaObject>
#include <QStringList>

#include <optional>
#include <utility>

// The desktop of a test of the application core without a real one: the paste chord records what the
// clipboard held when it was sent and then takes the text as a target would; the frontmost application is
// whatever the test says; sounds are recorded instead of played; the dictation key listens to a keyboard
// nobody types on, so no other test's keys reach it. The X11 and sound-server implementations have their own
// tests; what is tested with these is what the core decides to paste, name and play.
class RecordingPasteKeys final : public SyntheticPaste {
public:
    // What the clipboard held at each chord.
    QStringList pasted;
    bool chordAvailable = true;
    // False: the target never fetches the text, as an application that does not paste on the chord.
    bool targetTakes = true;

    QCoro::Task<void> catchUp() override { co_return; }
    PasteTarget focusedTarget() override { return {}; }

    bool postPasteChord(const PasteTarget&) override
    {
        if (!chordAvailable) {
            return false;
        }
        pasted.append(QGuiApplication::clipboard()->text());
        if (targetTakes) {
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT targetTookClipboard(); }, Qt::QueuedConnection);
        }
        return true;
    }
};

// Leaves the text on the clipboard and answers that the user has to paste it.
class CopyOnlyPaster final : public TextPaster {
public:
    void saveClipboard() override {}
    QCoro::Task<PasteOutcome> pasteAtCursor(QString text) override
    {
        QGuiApplication::clipboard()->setText(text);
        co_return PasteOutcome::copiedOnly;
    }
    bool awaitsTarget() const override { return false; }
};

class FixedDesktopApplications final : public DesktopApplications {
public:
    std::optional<DesktopApplication> front;

    std::optional<DesktopApplication> frontmost() override { return front; }
    QList<DesktopApplication> running() override
    {
        return front ? QList<DesktopApplication>{*front} : QList<DesktopApplication>{};
    }
};

class RecordingEventSounds final : public EventSounds {
public:
    QList<std::pair<EventSound, double>> played;

    void play(EventSound sound, double volume) override { played.append({sound, volume}); }
};

// Open as soon as asked, and never a key: the dictation key installs, and a test drives the flow itself.
class QuietKeyboard final : public KeyboardMonitor {
public:
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QSet<quint16> heldKeys() override { return {}; }
    void reserveKeys(const QSet<quint16>&) override {}
    void breakConnection() override
    {
        m_open = false;
        Q_EMIT connectionLost(QStringLiteral("broken by the test"));
    }
    bool isAvailable() const override { return true; }

private:
    bool m_open = false;
};

// A whole desktop of the fakes above: no caret or focus point (the HUD goes top-centre), no active-window or
// popup-dismissal watch, keyboard access granted, no compositor. The screen lock is logind's on the test's
// system bus. The pointers name the parts of the last desktop made, which live as long as the core it was
// handed to.
struct TestDesktop {
    RecordingPasteKeys* pasteKeys = nullptr;
    FixedDesktopApplications* applications = nullptr;
    RecordingEventSounds* sounds = nullptr;

    // The paste of a desktop that cannot send the paste chord (a Wayland compositor without a virtual
    // keyboard or remote-desktop portal): the text is left on the clipboard.
    bool copyOnly = false;
    // The dictation key handed over by the desktop portal's global shortcuts (the stand-in portal's, on the
    // test's session bus), as on a Wayland session, instead of a keyboard monitor.
    bool portalShortcuts = false;
    // The compositor those shortcuts fall back on without the portal, and sway's IPC socket there.
    WaylandCompositor shortcutsCompositor = WaylandCompositor::sway;
    QString swaySocket;

    DesktopServices make()
    {
        auto* keys = new RecordingPasteKeys;
        std::unique_ptr<TextPaster> paster;
        if (copyOnly) {
            paster = std::make_unique<CopyOnlyPaster>();
        } else {
            paster = std::make_unique<ClipboardPaster>(QGuiApplication::clipboard(), keys);
        }
        keys->setParent(paster.get());
        auto running = std::make_shared<FixedDesktopApplications>();
        auto played = std::make_unique<RecordingEventSounds>();
        pasteKeys = keys;
        applications = running.get();
        sounds = played.get();
        if (portalShortcuts) {
            auto shortcuts = std::make_unique<PortalDictationShortcuts>(
                shortcutsCompositor,
                swaySocket.isEmpty() ? nullptr : std::make_shared<SwayIpcConnection>(swaySocket));
            PortalDictationShortcuts* access = shortcuts.get();
            return DesktopServices{
                .paster = std::move(paster),
                .applications = std::move(running),
                .sounds = std::move(played),
                .loginSession = std::make_unique<LoginSessionWatcher>(),
                .keyboardAccess = [access] { return access->access(); },
                .compositorRunning = [] { return false; },
                .dictationShortcuts = std::move(shortcuts),
                .wording = LinuxWording::waylandDesktop(),
            };
        }
        return DesktopServices{
            .paster = std::move(paster),
            .applications = std::move(running),
            .sounds = std::move(played),
            .keyboardMonitors = [] { return std::make_unique<QuietKeyboard>(); },
            .loginSession = std::make_unique<LoginSessionWatcher>(),
            .keyboardAccess =
                [] {
                    return KeyboardAccess{true, {}, false, {}};
                },
            .compositorRunning = [] { return false; },
            .wording = LinuxWording::x11Desktop(),
        };
    }
};
