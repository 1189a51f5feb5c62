#pragma once

#include "Settings/LumoShortcutChoice.h"

#include "Platform/DesktopServices.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class KeyboardMonitor;
class DiagnosticsLog;
class GlobalHotkey;

// The global dictation key: the check that it can work here, installing it for the configured shortcut, and
// the ready text that tells the user which key to hold. There is never more than one installed hotkey. What
// the key does is announced by the signals below, which are emitted from inside the keyboard listener's own
// callback: a receiver connects with a queued connection, so that no key callback waits on dictation work.
// While a dictation records, the installed hotkey takes the keys that act on it from the focused application
// (DictationKeyCodes::reservedKeys); only a hotkey that sees them may take them.
class HotkeyInstaller : public QObject {
    Q_OBJECT
public:
    // Each installed hotkey listens through a keyboard monitor of its own, made by makeMonitor.
    using MonitorFactory = std::function<std::unique_ptr<KeyboardMonitor>()>;

    // `wording`: the desktop's texts of the key's access.
    HotkeyInstaller(AppState& state, DiagnosticsLog& log, MonitorFactory makeMonitor,
                    std::function<KeyboardAccess()> keyboardAccess, DesktopWording wording,
                    QObject* parent = nullptr);
    ~HotkeyInstaller() override;

    // "Hold Right Super — Lumo is listening", naming the keys of the configured shortcut, or the trigger the
    // desktop assigned to dictation when it did, or the custom shortcut of a desktop where that toggles;
    // while the key does not work (as the access was last read), or the engine cannot be configured, what
    // is missing instead.
    QString readyStatusMessage() const;

    // Whether this session offers what the hotkey needs (there is no prompt on this desktop). Logs the
    // answer; when not granted the status says what to do.
    bool ensureAccessibility(bool prompt);
    // Replaces any installed hotkey with one for settings.shortcut. A failure leaves no hotkey installed.
    void installHotkey();
    void uninstallHotkey();
    bool isInstalled() const { return m_hotkey != nullptr; }
    // A hotkey of this process listens for `shortcut` (not a desktop that hands the key over).
    bool listensFor(LumoShortcutChoice shortcut) const { return m_hotkey && m_shortcut == shortcut; }

Q_SIGNALS:
    void dictationKeyPressed();
    void dictationKeyReleased();
    // Esc or a digit (virtual key code) while a dictation runs; no other key is ever passed on.
    void dictationKeyTyped(quint16 keyCode);
    // The keyboard listener found itself disabled; `holderPID` names who holds the keyboard, if anyone.
    void keyboardBlocked(std::optional<qint32> holderPID);
    // The keys (evdev codes) of the installed dictation key, none without one: a paste must never let go
    // of them while the user holds them.
    void dictationKeysChanged(const QSet<quint16>& evdevCodes);

private:
    void reserveDictationKeys();
    // The desktop's answer moved (AppState::keyboardAccessChanged): a ready status follows it.
    void followKeyboardAccess();
    // The status while the key does not work.
    QString missingKeyStatus(const KeyboardAccess& access) const;

    AppState& m_state;
    DiagnosticsLog& m_log;
    MonitorFactory m_makeMonitor;
    std::function<KeyboardAccess()> m_keyboardAccess;
    DesktopWording m_wording;
    // The desktop's answer as last read, so that the ready text does not ask the desktop each time; none
    // before the first check.
    std::optional<KeyboardAccess> m_access;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    // What the installed hotkey listens for.
    LumoShortcutChoice m_shortcut = LumoShortcutChoice::rightCommand;
};
