#include "Core/HotkeyInstaller.h"

#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/DictationRequests.h"
#include "Flow/DictationKeys.h"

#include "Foundation/LinuxWording.h"
#include "GlobalHotkey.h"
#include "Platform/KeyboardMonitor.h"
#include "Platform/X11/X11Capabilities.h"

namespace {
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

HotkeyInstaller::HotkeyInstaller(AppState& state, DiagnosticsLog& log, DictationRequests& requests,
                                 MonitorFactory makeMonitor, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_log(log)
    , m_requests(requests)
    , m_makeMonitor(std::move(makeMonitor))
{
    connect(&m_state, &AppState::isRecordingChanged, this, &HotkeyInstaller::reserveDictationKeys);
    connect(&m_state, &AppState::isTranscribingChanged, this, &HotkeyInstaller::reserveDictationKeys);
}

HotkeyInstaller::~HotkeyInstaller() = default;

QString HotkeyInstaller::glyph(LumoShortcutChoice choice)
{
    switch (choice) {
    case LumoShortcutChoice::rightCommand:
    case LumoShortcutChoice::leftCommand:
        return LinuxWording::commandGlyph();
    case LumoShortcutChoice::rightOption:
    case LumoShortcutChoice::leftOption:
        return LinuxWording::optionGlyph();
    case LumoShortcutChoice::functionKey:
        return QStringLiteral("fn");
    case LumoShortcutChoice::leftCommandLeftOption:
    case LumoShortcutChoice::leftCommandRightOption:
    case LumoShortcutChoice::rightCommandLeftOption:
    case LumoShortcutChoice::rightCommandRightOption:
        return LinuxWording::commandOptionGlyph();
    }
    return {};
}

QString HotkeyInstaller::readyStatusMessage() const
{
    //: Status message when ready to dictate
    return tr("Hold %1 — Lumo is listening").arg(glyph(m_state.settings().shortcut));
}

bool HotkeyInstaller::ensureAccessibility(bool prompt)
{
    const X11CapabilityCheck check = X11Capabilities::check();
    QString line = QStringLiteral("Accessibility check: granted=%1, prompt=%2")
                       .arg(boolText(check.granted), boolText(prompt));
    if (!check.granted) {
        line += QStringLiteral(", reason=") + check.problem;
        m_state.setStatusMessage(LinuxWording::grantKeyboardAccess());
    }
    m_log.log(line);
    return check.granted;
}

void HotkeyInstaller::installHotkey()
{
    const LumoShortcutChoice shortcut = m_state.settings().shortcut;
    m_log.log(QStringLiteral("Installing hotkey: ") + rawValue(shortcut));
    uninstallHotkey();

    auto hotkey = std::make_unique<GlobalHotkey>(
        m_makeMonitor(), GlobalHotkey::Shortcut{shortcutKeys(shortcut)}, m_log.sink(),
        [this] { m_requests.begin(); }, [this] { m_requests.end(); });
    // Only Esc and the digits go further; every other key is dropped here unseen (and never logged).
    hotkey->onKeyDownWhileActive = [this](quint16 keyCode) {
        if (DictationKeys::isDictationKey(keyCode)) {
            m_requests.keyWhileDictating(keyCode);
        }
    };
    // Asked synchronously for every key press: only while a dictation runs does a key matter.
    hotkey->shouldForwardKeyDown = [this] { return m_state.isDictationActive(); };
    hotkey->onTapBlocked = [this](std::optional<qint32> holderPID) { m_requests.tapBlocked(holderPID); };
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
    reserveDictationKeys();
    m_state.setStatusMessage(readyStatusMessage());
    m_log.log(QStringLiteral("Hotkey installed"));
}

void HotkeyInstaller::reserveDictationKeys()
{
    if (m_hotkey) {
        m_hotkey->reserveKeys(DictationKeys::reservedKeys(m_state.isRecording(), m_state.isTranscribing()));
    }
}

void HotkeyInstaller::uninstallHotkey()
{
    m_hotkey.reset();
}
