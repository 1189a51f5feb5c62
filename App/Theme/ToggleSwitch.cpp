#include "Theme/ToggleSwitch.h"

#include "Theme/KMTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int trackWidth = 34;
constexpr int toggleSwitchTrackHeight = 20;
constexpr qreal knobInset = 2;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    // Room for the focus ring around the track.
    return QSize(trackWidth + 4, toggleSwitchTrackHeight + 4);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF(2, (height() - toggleSwitchTrackHeight) / 2.0),
                       QSizeF(trackWidth, toggleSwitchTrackHeight));
    const qreal radius = toggleSwitchTrackHeight / 2.0;
    QColor fill = isChecked() ? KMTheme::teal.resolved(this) : KMTheme::textMuted.resolved(this);
    if (!isChecked()) {
        fill.setAlphaF(0.35f);
    }
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.5f);
    }
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(KMTheme::cyan.resolved(this), 1.5));
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
    const qreal knob = toggleSwitchTrackHeight - 2 * knobInset;
    const qreal x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + knobInset, knob, knob));
}
