#pragma once

#include <QString>

class QWidget;

// The text a widget's tooltip shows: rich text is shown as its plain text.
QString shownToolTip(const QWidget* widget);
