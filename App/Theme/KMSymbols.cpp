#include "Theme/KMSymbols.h"

#include "Theme/SymbolIconEngine.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

// The resources live in a static library: register them explicitly before the first lookup.
static void initSymbolResources()
{
    Q_INIT_RESOURCE(KMSymbols);
}

namespace {

QString pathFor(const QString& name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

QSvgRenderer* rendererFor(const QString& name)
{
    static const bool registered = (initSymbolResources(), true);
    Q_UNUSED(registered);
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto found = renderers.constFind(name);
    if (found != renderers.constEnd()) {
        return found->get();
    }
    std::shared_ptr<QSvgRenderer> renderer;
    if (QFile::exists(pathFor(name))) {
        renderer = std::make_shared<QSvgRenderer>(pathFor(name));
        if (!renderer->isValid()) {
            renderer.reset();
        }
    }
    renderers.insert(name, renderer);
    return renderer.get();
}

} // namespace

bool KMSymbols::contains(const QString& name)
{
    return rendererFor(name) != nullptr;
}

QIcon KMSymbols::icon(const QString& name, const QColor& color)
{
    return QIcon(new SymbolIconEngine(name, color));
}

void KMSymbols::paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    QSvgRenderer* renderer = rendererFor(name);
    if (!renderer || rect.isEmpty()) {
        return;
    }
    // Keep the drawing's aspect ratio, centred in rect.
    QSizeF size = renderer->defaultSize();
    size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);

    // Draw the shape into a mask at device resolution, then colour it in.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image((target.size() * ratio).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter shape(&image);
        shape.setRenderHint(QPainter::Antialiasing);
        renderer->render(&shape, QRectF(QPointF(0, 0), target.size()));
        shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shape.fillRect(QRectF(QPointF(0, 0), target.size()), color);
    }
    painter.drawImage(target.topLeft(), image);
}

QString KMSymbols::modeSymbol(const QString& symbolName)
{
    return contains(symbolName) ? symbolName : QStringLiteral("circle");
}
