#include "Theme/LinkButton.h"

#include "Theme/FocusRing.h"
#include "Theme/KMTheme.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal linkButtonPadding = 3;
} // namespace

LinkButton::LinkButton(const QString& text, QUrl url, qreal fontSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_url(std::move(url))
    , m_fontSize(fontSize)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(m_url.toDisplayString());
    connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(m_url); });
}

QFont LinkButton::labelFont() const
{
    QFont font = KMTheme::systemFont(m_fontSize, QFont::Medium);
    font.setUnderline(true);
    return font;
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * linkButtonPadding)),
                 int(std::ceil(metrics.height() + 2 * linkButtonPadding)));
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = KMTheme::teal.resolved(this);
    if (isDown()) {
        colour.setAlphaF(0.7f);
    }
    painter.setFont(labelFont());
    painter.setPen(colour);
    painter.drawText(QRectF(rect()).adjusted(linkButtonPadding, 0, -linkButtonPadding, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), 4, KMTheme::focusRing.resolved(this));
    }
}
