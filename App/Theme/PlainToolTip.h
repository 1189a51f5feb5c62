#pragma once

#include <QString>
#include <QTextDocument>
#include <QWidget>

// A tooltip is shown as rich text whenever its text merely looks like markup. Text from outside (a mode's
// name, a path) goes through this, so it always shows exactly as written. A screen reader reads a widget's
// tooltip as its description unless it has one of its own: it gets the text itself, not the markup.
inline void setPlainToolTip(QWidget* widget, const QString& text)
{
    widget->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
    widget->setAccessibleDescription(text);
}
