#pragma once

#include "Foundation/DiagnosticSink.h"
#include "Foundation/LumoError.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "Platform/KeyboardMonitor.h"
#include "Platform/LoginSessionWatcher.h"

#include <QTimer>

// install() raises cannotCreateTap. Nothing here raises accessibilityNotGranted: the owner checks
// hasAccessibility() before it installs and shows that case's text itself.
class HotkeyError : public LumoError {
public:
    enum class Kind { accessibilityNotGranted, cannotCreateTap };
    explicit HotkeyError(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    bool operator==(const HotkeyError& other) const { return m_kind == other.m_kind; }
    QString description() const override;

private:
    Kind m_kind;
};

// Watches the whole session's keyboard for the dictation shortcut, a set of modifier keys that must all be
// held, and reports its down and up edges. While dictating it also passes key presses (Esc, digits) to its
// owner. It only listens, with one exception its owner decides on: the keys it reserves (reserveKeys) are
// taken from the focused application while they are reserved, so that a key meant for the dictation does
// nothing else.
//
// It listens through the keyboard monitor it is given (on X11, XInput2 raw key events on a private
// connection). A lost connection is re-established at once and then every 5 seconds, as are wake and unlock,
// and the held keys are read back from the monitor.
// While the login session is locked, key events are ignored.
//
// Everything runs on the main thread; the callbacks are called synchronously and must return at once.
class GlobalHotkey {
public:
    enum class Key : quint16 {
        rightOption = 61,
        leftOption = 58,
        rightCommand = 54,
        leftCommand = 55,
        rightControl = 62,
        function = 63,
    };
    static constexpr Key allCases[] = {Key::rightOption, Key::leftOption,   Key::rightCommand,
                                       Key::leftCommand, Key::rightControl, Key::function};
    static std::optional<Key> keyFromRawValue(quint16 rawValue);
    static QString caseName(Key key);

    struct Shortcut {
        std::set<Key> keys;
        bool operator==(const Shortcut&) const = default;
    };

    GlobalHotkey(std::unique_ptr<KeyboardMonitor> monitor, Shortcut shortcut, DiagnosticSink diagnosticLog,
                 std::function<void()> onDown, std::function<void()> onUp);
    GlobalHotkey(std::unique_ptr<KeyboardMonitor> monitor, Key key, DiagnosticSink diagnosticLog,
                 std::function<void()> onDown, std::function<void()> onUp);
    // Uninstalls: nothing keeps listening for an object that is gone.
    ~GlobalHotkey();
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;

    std::function<void(quint16 keyCode)> onKeyDownWhileActive;
    std::function<bool()> shouldForwardKeyDown;
    std::function<void(std::optional<qint32> pid)> onTapBlocked;

    const Shortcut& shortcut() const { return m_shortcut; }

    // Starts listening; throws HotkeyError(cannotCreateTap) and leaves nothing behind when it cannot.
    void install();
    void uninstall();

    // Takes these keys (virtual key codes) from every other application while they are pressed with the
    // modifiers held; an empty set gives them back. Kept across reconnections; a key the keyboard does not
    // have is left out.
    void reserveKeys(const std::set<quint16>& keyCodes);

    // Feeds one key transition (by evdev code) into the shortcut logic, as the keyboard listener does.
    void handleKeyEvent(quint16 evdevCode, bool pressed);

    // Breaks the monitor's connection as a vanished server would; the hotkey has to find its way back.
    void breakConnection();

    // Whether the monitor can watch this session's keyboard (on X11: a reachable display with XInput 2.1 and
    // XTest). There is no permission to prompt for.
    bool hasAccessibility(bool prompt) const;
    // No process on this desktop can hide the keyboard from us the way secure input does: always none.
    static std::optional<qint32> secureInputHolderPID();
    // "none", or the keys' case names in a fixed order joined with "+".
    static QString describe(const std::set<Key>& keys);

private:
    void watchLoginSession();
    void retryLater();
    void handleFlagsChanged(Key key, quint32 flags);
    void handleKeyDown(quint16 keyCode);
    void handleConnectionLost(const QString& reason);
    void handleLockedChanged(bool locked);
    void rearm();
    void resynchronise();
    bool matches() const;
    void reportUp();

    // The listeners may be dropped from inside their own signals (a callback that uninstalls), so they go
    // through the event loop.
    struct DeleteLater {
        void operator()(QObject* object) const;
    };
    std::unique_ptr<KeyboardMonitor, DeleteLater> m_monitor;
    std::unique_ptr<LoginSessionWatcher, DeleteLater> m_session;
    std::unique_ptr<QTimer, DeleteLater> m_retryTimer;
    bool m_installed = false;
    std::set<Key> m_pressedKeys;
    bool m_isDown = false;
    // Modifier keys (by virtual key code) physically held: their families make up the modifier flags.
    std::set<quint16> m_heldModifiers;

    const Shortcut m_shortcut;
    const DiagnosticSink m_diagnosticLog;
    const std::function<void()> m_onDown;
    const std::function<void()> m_onUp;
};

size_t qHash(const HotkeyError& error, size_t seed = 0);
size_t qHash(GlobalHotkey::Key key, size_t seed = 0);
size_t qHash(const GlobalHotkey::Shortcut& shortcut, size_t seed = 0);
