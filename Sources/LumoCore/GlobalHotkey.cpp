#include "GlobalHotkey.h"

#include "Foundation/LinuxWording.h"
#include "Platform/KeyCodes.h"

#include <QHashFunctions>
#include <QStringList>

namespace {
using namespace std::chrono_literals;

// How often a lost keyboard listener that could not reconnect tries again (a wake or an unlock tries at
// once).
constexpr auto retryInterval = 5s;

// The device-independent modifier flag of each modifier key's family.
quint32 familyFlag(quint16 keyCode)
{
    switch (keyCode) {
    case 54:
    case 55:
        return 0x100000; // Command
    case 56:
    case 60:
        return 0x20000; // Shift
    case 57:
        return 0x10000; // Caps Lock
    case 58:
    case 61:
        return 0x80000; // Option
    case 59:
    case 62:
        return 0x40000; // Control
    case 63:
        return 0x800000; // Fn
    default:
        return 0;
    }
}

std::optional<GlobalHotkey::Key> twin(GlobalHotkey::Key key)
{
    using Key = GlobalHotkey::Key;
    switch (key) {
    case Key::rightOption:
        return Key::leftOption;
    case Key::leftOption:
        return Key::rightOption;
    case Key::rightCommand:
        return Key::leftCommand;
    case Key::leftCommand:
        return Key::rightCommand;
    case Key::rightControl:
    case Key::function:
        return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

QString HotkeyError::description() const
{
    switch (m_kind) {
    case Kind::accessibilityNotGranted:
        return LinuxWording::globalKeysNotAvailable() + QLatin1Char('\n') + LinuxWording::enableGlobalKeys();
    case Kind::cannotCreateTap:
        return LinuxWording::keyboardListenerFailed() + QLatin1Char('\n') + LinuxWording::enableGlobalKeys();
    }
    return {};
}

std::optional<GlobalHotkey::Key> GlobalHotkey::keyFromRawValue(quint16 rawValue)
{
    for (Key key : allCases) {
        if (static_cast<quint16>(key) == rawValue) {
            return key;
        }
    }
    return std::nullopt;
}

QString GlobalHotkey::caseName(Key key)
{
    switch (key) {
    case Key::rightOption:
        return QStringLiteral("rightOption");
    case Key::leftOption:
        return QStringLiteral("leftOption");
    case Key::rightCommand:
        return QStringLiteral("rightCommand");
    case Key::leftCommand:
        return QStringLiteral("leftCommand");
    case Key::rightControl:
        return QStringLiteral("rightControl");
    case Key::function:
        return QStringLiteral("function");
    }
    return {};
}

QString GlobalHotkey::describe(const std::set<Key>& keys)
{
    static constexpr Key order[] = {Key::leftCommand, Key::rightCommand, Key::leftOption,
                                    Key::rightOption, Key::rightControl, Key::function};
    QStringList names;
    for (Key key : order) {
        if (keys.count(key)) {
            names.append(caseName(key));
        }
    }
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char('+'));
}

void GlobalHotkey::DeleteLater::operator()(QObject* object) const
{
    object->disconnect();
    object->deleteLater();
}

GlobalHotkey::GlobalHotkey(std::unique_ptr<KeyboardMonitor> monitor, Shortcut shortcut,
                           DiagnosticSink diagnosticLog, std::function<void()> onDown,
                           std::function<void()> onUp)
    : m_monitor(monitor.release())
    , m_shortcut(std::move(shortcut))
    , m_diagnosticLog(std::move(diagnosticLog))
    , m_onDown(std::move(onDown))
    , m_onUp(std::move(onUp))
{
    QObject::connect(m_monitor.get(), &KeyboardMonitor::keyChanged, m_monitor.get(),
                     [this](quint16 evdevCode, bool pressed) { handleKeyEvent(evdevCode, pressed); });
    QObject::connect(m_monitor.get(), &KeyboardMonitor::connectionLost, m_monitor.get(),
                     [this](const QString& reason) { handleConnectionLost(reason); });
    QObject::connect(m_monitor.get(), &KeyboardMonitor::reservationRefused, m_monitor.get(),
                     [this](const QString& reason) {
                         m_diagnosticLog(
                             QStringLiteral("Global hotkey could not reserve keys: %1.").arg(reason));
                     });
}

GlobalHotkey::GlobalHotkey(std::unique_ptr<KeyboardMonitor> monitor, Key key, DiagnosticSink diagnosticLog,
                           std::function<void()> onDown, std::function<void()> onUp)
    : GlobalHotkey(std::move(monitor), Shortcut{{key}}, std::move(diagnosticLog), std::move(onDown),
                   std::move(onUp))
{
}

GlobalHotkey::~GlobalHotkey()
{
    uninstall();
}

void GlobalHotkey::install()
{
    if (m_installed) {
        return;
    }
    try {
        m_monitor->open();
    } catch (const KeyboardMonitorError& error) {
        m_diagnosticLog(
            QStringLiteral("Global hotkey cannot listen to the keyboard: %1.").arg(error.description()));
        throw HotkeyError(HotkeyError::Kind::cannotCreateTap);
    }
    m_installed = true;
    resynchronise();
    m_diagnosticLog(LinuxWording::keyboardListenerInstalled(describe(m_shortcut.keys)));

    watchLoginSession();
}

void GlobalHotkey::watchLoginSession()
{
    m_session.reset(new LoginSessionWatcher());
    QObject::connect(m_session.get(), &LoginSessionWatcher::resumed, m_session.get(), [this] { rearm(); });
    QObject::connect(m_session.get(), &LoginSessionWatcher::unlocked, m_session.get(), [this] { rearm(); });
    QObject::connect(m_session.get(), &LoginSessionWatcher::lockedChanged, m_session.get(),
                     [this](bool locked) { handleLockedChanged(locked); });
    QObject::connect(
        m_session.get(), &LoginSessionWatcher::ready, m_session.get(), [this](const QString& id) {
            m_diagnosticLog(
                QStringLiteral("Global hotkey follows sleep and screen locking of login session %1.")
                    .arg(id));
        });
    QObject::connect(
        m_session.get(), &LoginSessionWatcher::unavailable, m_session.get(), [this](const QString& reason) {
            m_diagnosticLog(
                QStringLiteral("Global hotkey cannot follow sleep and screen locking (logind: %1).")
                    .arg(reason));
        });
    m_session->start();
}

// The listener says when its connection is lost, so nothing needs to look in on it while it works: only a
// reconnection that failed is tried again, until one succeeds.
void GlobalHotkey::retryLater()
{
    if (m_retryTimer) {
        return;
    }
    m_retryTimer.reset(new QTimer());
    QObject::connect(m_retryTimer.get(), &QTimer::timeout, m_retryTimer.get(), [this] { rearm(); });
    m_retryTimer->start(retryInterval);
}

void GlobalHotkey::uninstall()
{
    m_retryTimer.reset();
    if (m_session) {
        m_session->stop();
        m_session.reset();
    }
    m_monitor->close();
    m_installed = false;
    m_pressedKeys.clear();
    m_heldModifiers.clear();
    m_isDown = false;
}

void GlobalHotkey::reserveKeys(const std::set<quint16>& keyCodes)
{
    QSet<quint16> evdevCodes;
    for (const quint16 keyCode : keyCodes) {
        if (const auto evdev = KeyCodes::evdevCode(keyCode)) {
            evdevCodes.insert(*evdev);
        }
    }
    m_monitor->reserveKeys(evdevCodes);
}

void GlobalHotkey::breakConnection()
{
    m_monitor->breakConnection();
}

bool GlobalHotkey::hasAccessibility(bool) const
{
    return m_monitor->isAvailable();
}

std::optional<qint32> GlobalHotkey::secureInputHolderPID()
{
    return std::nullopt;
}

void GlobalHotkey::handleKeyEvent(quint16 evdevCode, bool pressed)
{
    // A locked screen's password must not reach anyone else.
    if (m_session && m_session->isLocked()) {
        return;
    }
    const auto keyCode = KeyCodes::virtualKeyCode(evdevCode);
    if (!keyCode) {
        return;
    }
    if (!KeyCodes::isModifier(*keyCode)) {
        if (pressed) {
            handleKeyDown(*keyCode);
        }
        return;
    }
    if (pressed) {
        m_heldModifiers.insert(*keyCode);
    } else {
        m_heldModifiers.erase(*keyCode);
    }
    if (const auto key = keyFromRawValue(*keyCode)) {
        quint32 flags = 0;
        for (quint16 held : m_heldModifiers) {
            flags |= familyFlag(held);
        }
        handleFlagsChanged(*key, flags);
    }
}

// A key counts as held while its family's flag is set, so letting go of one of two held keys of a family
// keeps it; both leave when the family's flag clears.
void GlobalHotkey::handleFlagsChanged(Key key, quint32 flags)
{
    const quint32 family = familyFlag(static_cast<quint16>(key));
    if ((flags & family) == family) {
        m_pressedKeys.insert(key);
    } else {
        m_pressedKeys.erase(key);
        if (const auto other = twin(key)) {
            m_pressedKeys.erase(*other);
        }
    }
    const bool matched = matches();
    if (m_diagnosticLog) {
        m_diagnosticLog(QStringLiteral("Global hotkey flagsChanged key=%1, pressed=%2, target=%3, matched=%4")
                            .arg(caseName(key), describe(m_pressedKeys), describe(m_shortcut.keys),
                                 matched ? QStringLiteral("true") : QStringLiteral("false")));
    }
    if (matched && !m_isDown) {
        m_isDown = true;
        m_diagnosticLog(QStringLiteral("Global hotkey down"));
        if (m_onDown) {
            m_onDown();
        }
    } else if (!matched && m_isDown) {
        reportUp();
    }
}

void GlobalHotkey::handleKeyDown(quint16 keyCode)
{
    if (shouldForwardKeyDown) {
        if (!shouldForwardKeyDown()) {
            return;
        }
    } else if (!m_isDown) {
        return;
    }
    if (onKeyDownWhileActive) {
        onKeyDownWhileActive(keyCode);
    }
}

void GlobalHotkey::handleConnectionLost(const QString& reason)
{
    m_diagnosticLog(LinuxWording::keyboardListenerLost(reason));
    rearm();
}

// Reconnects a lost connection. The keys are read back from the server: a shortcut that is still held stays
// down, one that was let go meanwhile (or cannot be read) ends with onUp, so no recording is left running.
void GlobalHotkey::rearm()
{
    if (!m_installed || m_monitor->isOpen()) {
        return;
    }
    const bool wasDown = m_isDown;
    m_pressedKeys.clear();
    m_heldModifiers.clear();
    try {
        m_monitor->open();
    } catch (const KeyboardMonitorError& error) {
        m_diagnosticLog(QStringLiteral("Global hotkey could not reconnect to the X display: %1.")
                            .arg(error.description()));
        if (wasDown) {
            reportUp();
        }
        retryLater();
        return;
    }
    m_retryTimer.reset();
    resynchronise();
    const auto holder = secureInputHolderPID();
    m_diagnosticLog(LinuxWording::keyboardListenerReenabled());
    if (onTapBlocked) {
        onTapBlocked(holder);
    }
    if (wasDown && !matches()) {
        reportUp();
    }
}

void GlobalHotkey::handleLockedChanged(bool locked)
{
    m_pressedKeys.clear();
    m_heldModifiers.clear();
    if (locked) {
        m_diagnosticLog(QStringLiteral("Global hotkey ignores the keyboard while the session is locked."));
        if (m_isDown) {
            reportUp();
        }
    } else {
        resynchronise();
        m_diagnosticLog(QStringLiteral("Global hotkey listens again: the session was unlocked."));
    }
}

void GlobalHotkey::resynchronise()
{
    m_pressedKeys.clear();
    m_heldModifiers.clear();
    if (!m_installed) {
        return;
    }
    const QSet<quint16> held = m_monitor->heldKeys();
    for (quint16 evdevCode : held) {
        const auto keyCode = KeyCodes::virtualKeyCode(evdevCode);
        if (keyCode && KeyCodes::isModifier(*keyCode)) {
            m_heldModifiers.insert(*keyCode);
            if (const auto key = keyFromRawValue(*keyCode)) {
                m_pressedKeys.insert(*key);
            }
        }
    }
}

bool GlobalHotkey::matches() const
{
    return !m_shortcut.keys.empty() && std::includes(m_pressedKeys.cbegin(), m_pressedKeys.cend(),
                                                     m_shortcut.keys.cbegin(), m_shortcut.keys.cend());
}

void GlobalHotkey::reportUp()
{
    m_isDown = false;
    m_diagnosticLog(QStringLiteral("Global hotkey up"));
    if (m_onUp) {
        m_onUp();
    }
}

size_t qHash(const HotkeyError& error, size_t seed)
{
    return qHash(static_cast<int>(error.kind()), seed);
}

size_t qHash(GlobalHotkey::Key key, size_t seed)
{
    return qHash(static_cast<quint16>(key), seed);
}

size_t qHash(const GlobalHotkey::Shortcut& shortcut, size_t seed)
{
    return qHashRange(shortcut.keys.cbegin(), shortcut.keys.cend(), seed);
}
