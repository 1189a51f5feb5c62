#pragma once

#include "Settings/LumoShortcutChoice.h"

#include "Platform/KeyboardAccess.h"

#include <QWidget>

class CompositorBindingRow;
class QLabel;

// What the user does so that the dictation key reaches Lumo, where the desktop has not handed it over yet
// and the user can: sway's lines to add to its configuration, or the command of a custom shortcut of the
// desktop's, each beside what to do with it and with a button that copies it. The guide and the dashboard
// show it where they say the key is missing; it is hidden while there is nothing for the user to do.
class KeyHandOverHelp : public QWidget {
    Q_OBJECT
public:
    // `lumoCommand`: how a shortcut runs this program (CompositorBindingLines::lumoCommand).
    explicit KeyHandOverHelp(QString lumoCommand, QWidget* parent = nullptr);

    // How `lumoCommand` is written for the program that runs now.
    static QString runningLumoCommand();
    // The command a desktop's custom shortcut runs to start and end a dictation.
    static QString toggleCommand(const QString& lumoCommand);

    // Shows what `access` leaves to the user for `shortcut`.
    void showAccess(const KeyboardAccess& access, LumoShortcutChoice shortcut);
    CompositorBindingRow* swayLines() const { return m_sway; }
    CompositorBindingRow* customShortcut() const { return m_custom; }

private:
    QString m_lumoCommand;
    QLabel* m_instruction;
    CompositorBindingRow* m_sway;
    CompositorBindingRow* m_custom;
};
