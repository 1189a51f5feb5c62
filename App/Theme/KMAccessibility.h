#pragma once

#include <QAccessible>

class QWidget;

// What a screen reader learns of the widgets Lumo draws itself. A plain widget is an unnamed "filler" on the
// accessibility bus; one given a role here is shown with that role and its accessible name (a label with its
// text, a status line, a heading), which the widget keeps up to date with QWidget::setAccessibleName, so a
// change reaches the bus as it happens. A button given a role is a choice among several (a radio button):
// pressed like a button, checked while chosen.
//
// Once a role was given to any widget, combo boxes are named by their label (the buddy of a QLabel beside
// them, or an accessible name) rather than by the choice they show, a scroll area never hands out a child it
// no longer has, and the viewport of a text field or scroll area is not focused along with the field; every
// window gives itself a role as it is made, before the bus asks about any of its combo boxes, scroll areas
// or text fields.
namespace KMAccessibility {

void setRole(QWidget* widget, QAccessible::Role role);

} // namespace KMAccessibility
