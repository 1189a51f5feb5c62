#pragma once

#include "Settings/LumoShortcutChoice.h"

#include "GlobalHotkey.h"

#include <QWidget>

#include <set>

class QKeyEvent;
class QLabel;
class QPushButton;
class TintedLabel;

// Sets the dictation shortcut by pressing it: "Record shortcut", then hold the key or the Super and Alt
// keys and let go. The keys that went down while recording are matched against the shortcut choices once
// all of them are up again; a match is reported with recorded(), anything else is named in the status line.
//
// While recording, and only then, an event filter on the whole application sees the key events of every
// window of Lumo. It tells presses from releases by the event's type, ignores auto-repeat, and identifies
// keys by their hardware code through the one key-code table (right Alt is AltGr on many layouts, so its
// keysym says nothing). Modifier keys are consumed while recording, other keys pass on, except Esc, which
// cancels the recording as the button's Cancel does. The filter is removed on every way out: a match or no
// match, Cancel or Esc, the control being hidden, and its destruction.
//
// A release without its press (a key already held when recording began) is not part of the gesture. A
// release that never arrives, because another window took the keyboard, cannot leave the recorder waiting:
// losing the keyboard drops the gesture, and the user presses the shortcut again.
class ShortcutRecorderButton : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorderButton(QWidget* parent = nullptr);
    ~ShortcutRecorderButton() override;

    // The shortcut shown as the recorded one (the owner's current choice).
    void setShortcut(LumoShortcutChoice shortcut);
    bool isRecording() const { return m_recording; }
    // What the status line says now.
    QString statusText() const;

    // Key names in their fixed order, joined by " + " (e.g. "Left Super + Right Super").
    static QString title(const std::set<GlobalHotkey::Key>& keys);

Q_SIGNALS:
    // A shortcut was recorded; the status line already says so.
    void recorded(LumoShortcutChoice shortcut);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void toggleRecording();
    void startRecording();
    void cancelRecording();
    void stopRecording(const QString& status);
    void record(GlobalHotkey::Key key, bool pressed);
    void dropGesture();
    void showState();

    QLabel* m_shortcutTitle;
    QPushButton* m_button;
    TintedLabel* m_statusLine;
    std::set<GlobalHotkey::Key> m_activeKeys;
    std::set<GlobalHotkey::Key> m_capturedKeys;
    bool m_recording = false;
    QString m_status;
};
