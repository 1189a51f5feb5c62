#include "ShownToolTip.h"

#include <QTextDocumentFragment>
#include <QWidget>

QString shownToolTip(const QWidget* widget)
{
    const QString toolTip = widget->toolTip();
    return Qt::mightBeRichText(toolTip) ? QTextDocumentFragment::fromHtml(toolTip).toPlainText() : toolTip;
}
