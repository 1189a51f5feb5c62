#include "Theme/SymbolImage.h"

#include "Theme/KMSymbols.h"

#include <QPainter>

#include <cmath>

SymbolImage::SymbolImage(QString symbol, qreal size, KMAdaptiveColor tint, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_tint(tint)
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void SymbolImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KMSymbols::paint(painter, m_symbol, QRectF(rect()), m_tint.resolved(this));
}
