#include "Menu/MenuPopupPlacement.h"

#include <QtGlobal>

QPoint MenuPopupPlacement::topLeft(QSize popup, const QRect& icon, QPoint click, const QRect& available)
{
    const QRect anchor = icon.isValid() ? icon : QRect(click, QSize(1, 1));
    const int x = qBound(available.left(), anchor.center().x() - popup.width() / 2,
                         qMax(available.left(), available.right() + 1 - popup.width()));
    const int below = anchor.bottom() + 1 + gap;
    if (below + popup.height() <= available.bottom() + 1) {
        return QPoint(x, qMax(below, available.top()));
    }
    const int above = anchor.top() - gap - popup.height();
    return QPoint(x, qMax(above, available.top()));
}
