#pragma once

#include <QAccessible>

class QWidget;

// What a screen reader learns of the widgets Lumo draws itself. A plain widget is an unnamed "filler" on the
// accessibility bus; one given a role here is shown with that role and its accessible name (a label with its
// text, a status line, a heading), which the widget keeps up to date with QWidget::setAccessibleName, so a
// change reaches the bus as it happens. A button given a role is a choice among several (a radio button):
// pressed like a button, checked while chosen.
namespace KMAccessibility {

void setRole(QWidget* widget, QAccessible::Role role);

} // namespace KMAccessibility
