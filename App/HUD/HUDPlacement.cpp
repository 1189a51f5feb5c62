#include "HUD/HUDPlacement.h"

namespace HUDPlacement {

std::optional<HUDScreenArea> screenContaining(const QRectF& rect, const QList<HUDScreenArea>& screens)
{
    for (const HUDScreenArea& screen : screens) {
        if (screen.visibleFrame.intersects(rect)) {
            return screen;
        }
    }
    for (const HUDScreenArea& screen : screens) {
        if (screen.frame.intersects(rect)) {
            return screen;
        }
    }
    return std::nullopt;
}

QPointF besideCaret(const QRectF& caret, const QSizeF& panel, const QList<HUDScreenArea>& screens,
                    const std::optional<HUDScreenArea>& mainScreen)
{
    std::optional<HUDScreenArea> screen = screenContaining(caret, screens);
    if (!screen) {
        screen = mainScreen;
    }
    const QRectF visible = screen ? screen->visibleFrame : QRectF();

    qreal x = caret.right() + caretGap;
    if (x + panel.width() > visible.right()) {
        x = caret.left() - panel.width() - caretGap;
    }
    qreal y = caret.center().y() - panel.height() / 2;

    x = qMin(qMax(x, visible.left() + screenMargin), visible.right() - panel.width() - screenMargin);
    y = qMax(qMin(y, visible.bottom() - panel.height() - screenMargin), visible.top() + screenMargin);
    return QPointF(x, y);
}

std::optional<HUDScreenArea> screenAt(const std::optional<QPointF>& focusPoint,
                                      const QList<HUDScreenArea>& screens,
                                      const std::optional<HUDScreenArea>& mainScreen)
{
    if (focusPoint) {
        for (const HUDScreenArea& screen : screens) {
            if (screen.frame.contains(*focusPoint)) {
                return screen;
            }
        }
    }
    return mainScreen;
}

QPointF topPosition(const std::optional<QRectF>& visibleFrame, const QSizeF& panel, qreal topInset)
{
    const QRectF frame = visibleFrame.value_or(QRectF());
    return QPointF(frame.center().x() - panel.width() * 0.5, frame.top() + topInset);
}

} // namespace HUDPlacement
