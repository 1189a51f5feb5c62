#pragma once

#include <QString>
#include <QTextDocument>

// A tooltip is shown as rich text whenever its text merely looks like markup. Text from outside (a mode's
// name, a path) goes through this, so it always shows exactly as written.
inline QString plainToolTip(const QString& text)
{
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}
