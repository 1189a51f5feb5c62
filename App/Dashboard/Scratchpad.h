#pragma once

#include "Platform/KeyboardAccess.h"

#include <QWidget>

class AppState;
class Application;
class BorderlessButton;
class LineClampLabel;
class QPlainTextEdit;

// "Try it": a text area inside the dashboard to dictate into. While it has the keyboard, a dictation pastes
// there as into any other application. Its text lives only as long as the dashboard: never saved, logged or
// sent anywhere.
class Scratchpad : public QWidget {
    Q_OBJECT
public:
    explicit Scratchpad(const Application& app, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    BorderlessButton* clearButton() const { return m_clear; }
    LineClampLabel* placeholder() const { return m_placeholder; }
    QString text() const;
    // Empties the text and gives the editor the keyboard.
    void clear();
    // Gives the editor the keyboard, so that a paste lands there.
    void focusEditor();

private:
    void showPlaceholder();
    QString placeholderText() const;
    void followKeyboardAccess();

    const Application& m_app;
    const AppState& m_state;
    // The desktop's answer as last announced (its trigger, whether its shortcut toggles): the placeholder is
    // drawn again on every keystroke.
    KeyboardAccess m_access;
    QPlainTextEdit* m_editor;
    BorderlessButton* m_clear;
    LineClampLabel* m_placeholder;
};
