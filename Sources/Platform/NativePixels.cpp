#include "Platform/NativePixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace NativePixels {

namespace {

std::optional<Screen> screenHolding(const QPointF& native, const QList<Screen>& screens)
{
    for (const Screen& screen : screens) {
        const QRectF frame(screen.geometry.topLeft(),
                           QSizeF(screen.geometry.size()) * screen.devicePixelRatio);
        if (frame.contains(native)) {
            return screen;
        }
    }
    return std::nullopt;
}

} // namespace

QList<Screen> screens()
{
    QList<Screen> result;
    for (const QScreen* screen : QGuiApplication::screens()) {
        result.append({screen->geometry(), screen->devicePixelRatio()});
    }
    return result;
}

QPointF toLogical(const QPointF& native, const QList<Screen>& screens)
{
    const std::optional<Screen> screen = screenHolding(native, screens);
    if (!screen) {
        return native;
    }
    const QPointF origin = screen->geometry.topLeft();
    return origin + (native - origin) / screen->devicePixelRatio;
}

QRectF toLogical(const QRectF& native, const QList<Screen>& screens)
{
    const std::optional<Screen> screen = screenHolding(native.topLeft(), screens);
    const qreal ratio = screen ? screen->devicePixelRatio : 1;
    return QRectF(toLogical(native.topLeft(), screens), native.size() / ratio);
}

} // namespace NativePixels
