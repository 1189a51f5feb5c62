#include "Onboarding/OnboardingSymbol.h"

#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"

#include <QPainter>

#include <cmath>

OnboardingSymbol::OnboardingSymbol(QString symbol, qreal size, KMAdaptiveColor tint, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_size(size)
    , m_tint(tint)
    , m_frameWidth(static_cast<int>(std::ceil(size)))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingSymbol::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void OnboardingSymbol::setMeaning(const QString& meaning)
{
    KMAccessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(meaning);
}

void OnboardingSymbol::setTint(KMAdaptiveColor tint)
{
    m_tint = tint;
    update();
}

void OnboardingSymbol::setFrameWidth(int width)
{
    m_frameWidth = width;
    updateGeometry();
}

QSize OnboardingSymbol::sizeHint() const
{
    return {m_frameWidth, static_cast<int>(std::ceil(m_size))};
}

void OnboardingSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    KMSymbols::paint(painter, m_symbol, box, m_tint.resolved(this));
}
