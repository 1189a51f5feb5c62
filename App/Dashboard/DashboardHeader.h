#pragma once

#include "Settings/LumoShortcutChoice.h"

#include <QStringList>
#include <QWidget>

class AppState;
class Application;
class BorderlessButton;
class KeyCapView;
class LineClampLabel;
class QMenu;
class StatusOrb;

// The top of the dashboard: the status orb, the wordmark with the status message under it, and the keys to
// hold: the configured shortcut's, or the one trigger the desktop assigned to dictation when it did, or the
// desktop's custom shortcut where that toggles. Under the keys, how they are used; until the desktop hands
// the key over, what it still needs instead. It follows AppState and the desktop's answer live.
class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    explicit DashboardHeader(const Application& app, QWidget* parent = nullptr);

    // One key cap per key of the shortcut, as the keyboard names it (Super before Alt); the side is not
    // shown.
    static QStringList shortcutKeyCaps(LumoShortcutChoice choice);

    StatusOrb* orb() const { return m_orb; }
    LineClampLabel* statusLabel() const { return m_status; }
    KeyCapView* keyCaps() const { return m_keyCaps; }
    LineClampLabel* keyHint() const { return m_hint; }

    // Puts a button at the right end that opens `menu` under it; the header does not own the menu.
    void addMenuButton(QMenu* menu);
    // None until addMenuButton().
    BorderlessButton* menuButton() const { return m_menuButton; }

private:
    void showDictationState();
    void showKeys();

    const Application& m_app;
    const AppState& m_state;
    StatusOrb* m_orb;
    LineClampLabel* m_status;
    KeyCapView* m_keyCaps;
    LineClampLabel* m_hint;
    BorderlessButton* m_menuButton = nullptr;
};
