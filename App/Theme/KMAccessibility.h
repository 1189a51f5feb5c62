#pragma once

#include <QAccessible>

class QKeyEvent;
class QWidget;

// What a screen reader learns of the widgets Lumo draws itself. A plain widget is an unnamed "filler" on the
// accessibility bus; one given a role here is shown with that role and its accessible name (a label with its
// text, a status line, a heading), which the widget keeps up to date with QWidget::setAccessibleName, so a
// change reaches the bus as it happens.
namespace KMAccessibility {

void setRole(QWidget* widget, QAccessible::Role role);

// Return and Enter on a focused button press that button, as Space does: the window's own meaning of Return
// (the guide's primary button) is only for the keys that reach it from elsewhere. True when it did.
bool pressFocusedButton(const QWidget* window, const QKeyEvent* event);
// Whether the key is a plain Return or Enter (the keypad's counts).
bool isReturn(const QKeyEvent* event);

} // namespace KMAccessibility
