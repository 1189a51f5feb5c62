#pragma once

#include <QCoreApplication>
#include <QtGlobal>

#include <optional>

class AppState;
class DiagnosticsLog;
class HotkeyInstaller;
class ModeReadiness;
struct DictationContext;

// What the keys that mean something while a dictation runs (Core/DictationKeyCodes.h) do to it: the digits
// 1 to 9 pick the mode at that place in the mode list for this dictation only. No other key is ever looked
// at, and none is logged. The focused application still receives every key. Also the report when the
// keyboard listener was found disabled.
class DictationKeys {
    Q_DECLARE_TR_FUNCTIONS(DictationKeys)
public:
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
