#include "Theme/SymbolIconEngine.h"

#include "Theme/KMSymbols.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

SymbolIconEngine::SymbolIconEngine(QString name, QColor color)
    : m_name(std::move(name))
    , m_color(color)
{
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

// `size` counts the device's pixels; the caller gives the picture its pixel ratio.
QPixmap SymbolIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal)
{
    if (size.isEmpty()) {
        return {};
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        KMSymbols::paint(painter, m_name, QRectF(QPointF(0, 0), size), m_color);
    }
    if (mode == QIcon::Normal) {
        return pixmap;
    }
    // Dimmed when disabled, tinted when selected: what the style makes of any icon's picture.
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    return generated.isNull() ? pixmap : generated;
}

QIconEngine* SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(*this);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("KMSymbol");
}

// An unknown symbol draws nothing, but still takes an icon's room, as the catalogue's drawings do.
bool SymbolIconEngine::isNull()
{
    return false;
}
