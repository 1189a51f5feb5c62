#pragma once

#include "Settings/LumoShortcutChoice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AppState;
class KeyboardMonitor;
class DiagnosticsLog;
class DictationRequests;
class GlobalHotkey;

// The global dictation key: the check that it can work here, installing it for the configured shortcut with
// callbacks into the dictation flow, and the ready text that tells the user which key to hold. There is
// never more than one installed hotkey. While a dictation records or is forged, the installed hotkey
// reserves the keys that act on it (DictationKeys::reservedKeys); only a hotkey that sees them may take them.
class HotkeyInstaller : public QObject {
    Q_OBJECT
public:
    // Each installed hotkey listens through a keyboard monitor of its own, made by makeMonitor.
    using MonitorFactory = std::function<std::unique_ptr<KeyboardMonitor>()>;

    HotkeyInstaller(AppState& state, DiagnosticsLog& log, DictationRequests& requests,
                    MonitorFactory makeMonitor, QObject* parent = nullptr);
    ~HotkeyInstaller() override;

    // "Hold Super — Lumo is listening", naming the keys of the configured shortcut.
    QString readyStatusMessage() const;
    static QString glyph(LumoShortcutChoice choice);

    // Whether the X display offers what the hotkey needs (there is no prompt on this desktop). Logs the
    // answer; when not granted the status says what to do.
    bool ensureAccessibility(bool prompt);
    // Replaces any installed hotkey with one for settings.shortcut. A failure leaves no hotkey installed.
    void installHotkey();
    void uninstallHotkey();
    bool isInstalled() const { return m_hotkey != nullptr; }

private:
    void reserveDictationKeys();

    AppState& m_state;
    DiagnosticsLog& m_log;
    DictationRequests& m_requests;
    MonitorFactory m_makeMonitor;
    std::unique_ptr<GlobalHotkey> m_hotkey;
};
