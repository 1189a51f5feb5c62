#pragma once

#include <QCoreApplication>
#include <QtGlobal>

#include <optional>
#include <set>

class AppState;
class DiagnosticsLog;
class HotkeyInstaller;
class ModeReadiness;
struct DictationContext;

// The keys that mean something while a dictation runs, matched by virtual key code (KeyCodes.h): Esc cancels,
// and the digits 1 to 9 of the main row pick the mode at that place in the mode list for this dictation only.
// No other key is ever looked at, and none is logged. Those keys are taken from the focused application
// while they mean something (reservedKeys); every other key reaches it as usual.
// Also the report when the keyboard listener was found disabled.
class DictationKeys {
    Q_DECLARE_TR_FUNCTIONS(DictationKeys)
public:
    static constexpr quint16 escape = 53;

    // 1 to 9 for the digit keys of the main row; none for every other key, the numeric keypad included.
    static std::optional<int> digit(quint16 keyCode);
    // Esc or a digit: the only keys the dictation key's listener passes on.
    static bool isDictationKey(quint16 keyCode);
    // The keys that must not reach the focused application: the digits while a dictation records, Esc while
    // one records or is forged.
    static std::set<quint16> reservedKeys(bool recording, bool forging);

    DictationKeys(AppState& state, DiagnosticsLog& log, const ModeReadiness& readiness,
                  const HotkeyInstaller& hotkeys);

    // A digit pressed while `context` records: its mode becomes the dictation's when it is ready.
    void applyDigit(int digit, DictationContext& context);
    void reportTapBlocked(std::optional<qint32> holderPID);

private:
    AppState& m_state;
    DiagnosticsLog& m_log;
    const ModeReadiness& m_readiness;
    const HotkeyInstaller& m_hotkeys;
};
