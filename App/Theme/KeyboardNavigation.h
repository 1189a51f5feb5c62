#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QKeyEvent;

// How Lumo's windows are worked from the keyboard. A view whose controls come and go (rows built as they
// scroll into view, a step's content made for the chosen engine) gives Tab its order itself rather than
// leaving it to the order the widgets were made in.
namespace KeyboardNavigation {

// Whether Tab may reach the widget now: shown, enabled, taking the focus by Tab.
bool reachable(const QWidget* widget);
// The widgets under `root` that Tab may reach now, as a reader goes: line by line from the top, left to
// right within a line (a widget whose box overlaps a line's height is on that line).
QList<QWidget*> readingOrder(const QWidget* root);
// `widgets` (under `root`) in that order.
QList<QWidget*> inReadingOrder(const QList<QWidget*>& widgets, const QWidget* root);
// Gives the focus to the widget after (or before) the focused one in `order`, round from the end to the
// start, and returns it; the first (or last) when the focus is on none of them. Null when `order` is empty.
QWidget* moveFocus(const QList<QWidget*>& order, bool forward);

// Marks a button that picks one of several choices (a card among cards), as a radio button does: Space
// picks it, and Return keeps the window's meaning.
void markAsChoice(QAbstractButton* button);
// Picks the choice in focus inside `window` when it is not picked yet (Tab reached a group where nothing
// was chosen), so that what the window does on Return it does with the choice in focus.
void pickFocusedChoice(const QWidget* window);
// Return and Enter on a focused button inside `window` press that button, as Space does: the window's own
// meaning of Return (the guide's primary button) is only for the keys that reach it from elsewhere, and for
// a focused choice. True when it pressed one.
bool pressFocusedButton(const QWidget* window, const QKeyEvent* event);
// Whether the key is a plain Return or Enter (the keypad's counts).
bool isReturn(const QKeyEvent* event);

// Esc and Ctrl+W close `window`, as they close a dialog (for a window that shows or edits, with nothing to
// confirm). A control that takes Esc for itself while in use (a popup, a recorder) still gets it first.
void closeOnEscape(QWidget* window);

} // namespace KeyboardNavigation
