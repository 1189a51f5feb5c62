#include "Core/HotkeyInstaller.h"

#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/DictationKeyCodes.h"
#include "LinuxWording.h"

#include "GlobalHotkey.h"
#include "Platform/KeyCodes.h"
#include "Platform/KeyboardMonitor.h"

HotkeyInstaller::HotkeyInstaller(AppState& state, DiagnosticsLog& log, MonitorFactory makeMonitor,
                                 std::function<KeyboardAccess()> keyboardAccess, DesktopWording wording,
                                 QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_log(log)
    , m_makeMonitor(std::move(makeMonitor))
    , m_keyboardAccess(std::move(keyboardAccess))
    , m_wording(wording)
{
    connect(&m_state, &AppState::isRecordingChanged, this, &HotkeyInstaller::reserveDictationKeys);
    connect(&m_state, &AppState::keyboardAccessChanged, this, &HotkeyInstaller::followKeyboardAccess);
}

HotkeyInstaller::~HotkeyInstaller() = default;

QString HotkeyInstaller::readyStatusMessage() const
{
    // A key that does not work is never named as one to hold: the status says what it still needs, as the
    // access check does.
    if (m_access && !m_access->granted) {
        return missingKeyStatus(*m_access);
    }
    // The key is installed even while the engine cannot work; the status then keeps saying what is missing.
    if (const std::optional<QString>& problem = m_state.engineSetupProblem()) {
        return *problem;
    }
    if (m_access && m_access->customShortcut) {
        return LinuxWording::customShortcutReady();
    }
    //: Status message when ready to dictate
    return tr("Hold %1 — Lumo is listening")
        .arg(dictationTrigger(m_state.settings().shortcut, m_access ? m_access->assignedTrigger : QString()));
}

// Where the desktop hands the key over, its own answer says what to do; here, the key's reason goes to the
// log and the status says how to give Lumo the display it needs.
QString HotkeyInstaller::missingKeyStatus(const KeyboardAccess& access) const
{
    return m_makeMonitor || access.problem.isEmpty() ? m_wording.grantKeyboardAccess() : access.problem;
}

bool HotkeyInstaller::ensureAccessibility(bool prompt)
{
    const KeyboardAccess check = m_keyboardAccess();
    m_access = check;
    Q_UNUSED(prompt); // there is no prompt to show on this desktop
    QString line = m_wording.keyboardAccessCheck(check.granted);
    if (!check.granted) {
        line += QStringLiteral(", reason=") + check.problem;
        m_state.setStatusMessage(missingKeyStatus(check));
    }
    m_log.log(line);
    return check.granted;
}

void HotkeyInstaller::installHotkey()
{
    const LumoShortcutChoice shortcut = m_state.settings().shortcut;
    m_log.log(QStringLiteral("Installing hotkey: ") + rawValue(shortcut));
    uninstallHotkey();
    if (!m_makeMonitor) {
        // The desktop delivers the key itself: there is nothing to listen to here.
        m_state.setStatusMessage(readyStatusMessage());
        m_log.log(QStringLiteral("Hotkey handed over by the desktop"));
        return;
    }

    auto hotkey = std::make_unique<GlobalHotkey>(
        m_makeMonitor(), GlobalHotkey::Shortcut{shortcutKeys(shortcut)}, m_log.sink(),
        [this] { Q_EMIT dictationKeyPressed(); }, [this] { Q_EMIT dictationKeyReleased(); });
    // Only Esc and the digits go further; every other key is dropped here unseen (and never logged).
    hotkey->onKeyDownWhileActive = [this](quint16 keyCode) {
        if (DictationKeyCodes::isDictationKey(keyCode)) {
            Q_EMIT dictationKeyTyped(keyCode);
        }
    };
    // Asked synchronously for every key press: only while a dictation runs does a key matter.
    hotkey->shouldForwardKeyDown = [this] { return m_state.isDictationActive(); };
    hotkey->onTapBlocked = [this](std::optional<qint32> holderPID) { Q_EMIT keyboardBlocked(holderPID); };
    try {
        hotkey->install();
    } catch (const HotkeyError& error) {
        //: Status message
        m_state.setStatusMessage(tr("Hotkey setup failed"));
        m_state.setLastError(error.description());
        m_log.log(QStringLiteral("Hotkey install failed: ") + error.description());
        return;
    }
    m_hotkey = std::move(hotkey);
    m_shortcut = shortcut;
    reserveDictationKeys();
    QSet<quint16> keys;
    for (const GlobalHotkey::Key key : m_hotkey->shortcut().keys) {
        if (const std::optional<quint16> evdev = KeyCodes::evdevCode(quint16(key))) {
            keys.insert(*evdev);
        }
    }
    Q_EMIT dictationKeysChanged(keys);
    m_state.setStatusMessage(readyStatusMessage());
    m_log.log(QStringLiteral("Hotkey installed"));
}

void HotkeyInstaller::reserveDictationKeys()
{
    if (m_hotkey) {
        m_hotkey->reserveKeys(DictationKeyCodes::reservedKeys(m_state.isRecording()));
    }
}

void HotkeyInstaller::uninstallHotkey()
{
    if (m_hotkey) {
        m_hotkey.reset();
        Q_EMIT dictationKeysChanged({});
    }
}

void HotkeyInstaller::followKeyboardAccess()
{
    const QString ready = readyStatusMessage();
    const KeyboardAccess access = m_keyboardAccess();
    m_access = access;
    // Only the ready text speaks of the key: a status saying something else keeps saying it.
    if (m_state.statusMessage() != ready) {
        return;
    }
    // A desktop that stops handing the key over (its connection went down) says why in its place, until it
    // hands the key over again, which reloads.
    const QString now = readyStatusMessage();
    if (!access.granted && now != ready) {
        m_log.log(m_wording.keyboardAccessCheck(false) + QStringLiteral(", reason=") + access.problem);
    }
    m_state.setStatusMessage(now);
}
