#pragma once

#include <QPushButton>

// A push button for an action that cannot be undone: the desktop's own button with its label in red. Only
// the label is drawn in that colour; the button keeps the application's palette, under which the style keeps
// what it drew of the button: a palette of the button's own would be new with every window that shows one,
// and the style would keep the button's drawings under it long after the window is gone.
class DestructiveButton : public QPushButton {
    Q_OBJECT
public:
    explicit DestructiveButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
