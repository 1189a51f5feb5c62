#include "Flow/DictationKeys.h"

#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/HotkeyInstaller.h"
#include "Core/ModeReadiness.h"
#include "DisplayTexts.h"
#include "Flow/DictationContext.h"
#include "LinuxWording.h"

DictationKeys::DictationKeys(AppState& state, DiagnosticsLog& log, const ModeReadiness& readiness,
                             const HotkeyInstaller& hotkeys)
    : m_state(state)
    , m_log(log)
    , m_readiness(readiness)
    , m_hotkeys(hotkeys)
{
}

void DictationKeys::applyDigit(int digit, DictationContext& context)
{
    const QList<DictationMode>& modes = m_state.settings().modes;
    if (digit < 1 || digit > modes.size()) {
        return;
    }
    const DictationMode& mode = modes.at(digit - 1);
    if (!m_readiness.isModeReady(mode)) {
        m_log.log(QStringLiteral("Mode override via digit %1 ignored — '%2' is not configured")
                      .arg(digit)
                      .arg(mode.name));
        return;
    }
    context.modeOverride = mode;
    m_state.setActiveModeOverride(mode);
    m_state.hudState()->setModeTitle(DisplayTexts::displayTitle(mode));
    m_state.hudState()->setModeSymbol(mode.symbolName);
    m_log.log(QStringLiteral("Mode override via digit %1: %2").arg(digit).arg(mode.name));
}

void DictationKeys::reportTapBlocked(std::optional<qint32> holderPID)
{
    if (!holderPID) {
        if (m_state.lastReportedSecureInputPID()) {
            m_state.setLastReportedSecureInputPID(std::nullopt);
            m_state.setLastError(std::nullopt);
            m_state.setStatusMessage(m_hotkeys.readyStatusMessage());
        }
        return;
    }
    if (m_state.lastReportedSecureInputPID() == holderPID) {
        return;
    }
    m_state.setLastReportedSecureInputPID(holderPID);
    const QString name = QStringLiteral("pid %1").arg(*holderPID);
    //: Status when secure input blocks the hotkey
    m_state.setStatusMessage(tr("Keyboard blocked by %1").arg(name));
    m_state.setLastError(LinuxWording::keyboardHeldBy(name));
    m_log.log(QStringLiteral("Secure input held by %1 (pid %2) — hotkey blocked system-wide")
                  .arg(name)
                  .arg(*holderPID));
}
