#pragma once

#include <QString>
#include <QTextDocumentFragment>
#include <QWidget>

// The text a widget's tooltip shows: rich text is shown as its plain text. Defined here, in the header,
// because the support library does not link the widgets.
inline QString shownToolTip(const QWidget* widget)
{
    const QString toolTip = widget->toolTip();
    return Qt::mightBeRichText(toolTip) ? QTextDocumentFragment::fromHtml(toolTip).toPlainText() : toolTip;
}
