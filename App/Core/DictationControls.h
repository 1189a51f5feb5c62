#pragma once

#include <QtGlobal>

#include <optional>

// What the dictation flow offers to the dictation key, the HUD's close button and the menus. The core calls
// these from the main event loop, never from inside a key callback. Until a flow is connected (AppCore::
// connectDictation) nothing answers: the core logs each request as unhandled, and no dictation starts.
class DictationControls {
public:
    virtual ~DictationControls() = default;

    // The dictation key went down / up.
    virtual void beginDictationInteraction() = 0;
    virtual void endDictationInteraction() = 0;
    // Esc, the HUD's close button.
    virtual void cancelDictation() = 0;
    // The menu's Start/Stop dictation.
    virtual void toggleDictationFromMenu() = 0;
    // A key press (virtual key code) while a dictation records or is forged: Esc and the digits 1 to 9.
    virtual void handleKeyWhileDictating(quint16 keyCode) = 0;
    // The keyboard listener found itself disabled; `holderPID` names who holds the keyboard, if anyone.
    virtual void reportTapBlocked(std::optional<qint32> holderPID) = 0;
};
