#include "Theme/SymbolLabel.h"

#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal symbolLabelSpacing = 5;
}

SymbolLabel::SymbolLabel(QString symbol, QString text, KMAdaptiveColor tint, QFont font, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_text(std::move(text))
    , m_tint(tint)
    , m_font(std::move(font))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KMAccessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(m_text);
}

void SymbolLabel::setContent(QString symbol, QString text, KMAdaptiveColor tint)
{
    m_symbol = std::move(symbol);
    m_text = std::move(text);
    m_tint = tint;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize SymbolLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const qreal symbolSize = metrics.ascent();
    return QSize(int(std::ceil(symbolSize + symbolLabelSpacing + metrics.horizontalAdvance(m_text))),
                 int(std::ceil(metrics.height())));
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = m_tint.resolved(this);
    const QFontMetricsF metrics(m_font);
    const qreal symbolSize = metrics.ascent();
    const qreal centreY = rect().height() / 2.0;
    KMSymbols::paint(painter, m_symbol, QRectF(0, centreY - symbolSize / 2, symbolSize, symbolSize), tint);
    painter.setFont(m_font);
    painter.setPen(tint);
    const qreal x = symbolSize + symbolLabelSpacing;
    painter.drawText(QRectF(x, 0, rect().width() - x, rect().height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}
