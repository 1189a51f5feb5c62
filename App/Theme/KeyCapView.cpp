#include "Theme/KeyCapView.h"

#include "Theme/KMAccessibility.h"
#include "Theme/KMTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

constexpr qreal keyCapViewSpacing = 6;
constexpr qreal widePadding = 10;
constexpr qreal shadowOffset = 2;

QFont capFont(qreal size)
{
    return KMTheme::systemFont(0.44 * size, QFont::DemiBold);
}

QFont plusFont(qreal size)
{
    return KMTheme::systemFont(0.4 * size, QFont::Medium);
}

QString plusText()
{
    //: Joins two keys that are pressed together, e.g. Super + Alt
    return KeyCapView::tr("+");
}

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

} // namespace

KeyCapView::KeyCapView(QStringList keys, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_keys(std::move(keys))
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KMAccessibility::setRole(this, QAccessible::StaticText);
    nameKeys();
}

// Read out as the caps show them: "Super + Alt".
void KeyCapView::nameKeys()
{
    setAccessibleName(m_keys.join(QLatin1Char(' ') + plusText() + QLatin1Char(' ')));
}

void KeyCapView::setKeys(QStringList keys)
{
    if (keys == m_keys) {
        return;
    }
    m_keys = std::move(keys);
    nameKeys();
    updateGeometry();
    update();
}

void KeyCapView::layoutEntries(QPointF origin, QList<QRectF>* caps, QList<QRectF>* pluses) const
{
    const QFontMetricsF capMetrics(capFont(m_size));
    const QFontMetricsF plusMetrics(plusFont(m_size));
    const qreal plusWidth = plusMetrics.horizontalAdvance(plusText());
    qreal x = origin.x();
    for (qsizetype index = 0; index < m_keys.size(); ++index) {
        if (index > 0) {
            pluses->append(QRectF(x, origin.y(), plusWidth, m_size));
            x += plusWidth + keyCapViewSpacing;
        }
        const QString& key = m_keys.at(index);
        const qreal padding = characterCount(key) > 2 ? widePadding : 0;
        const qreal width = qMax(m_size, capMetrics.horizontalAdvance(key)) + 2 * padding;
        caps->append(QRectF(x, origin.y(), width, m_size));
        x += width + keyCapViewSpacing;
    }
}

QList<QRectF> KeyCapView::capRects() const
{
    QList<QRectF> caps;
    QList<QRectF> pluses;
    layoutEntries(margin(), &caps, &pluses);
    return caps;
}

QList<QRectF> KeyCapView::plusRects() const
{
    QList<QRectF> caps;
    QList<QRectF> pluses;
    layoutEntries(margin(), &caps, &pluses);
    return pluses;
}

void KeyCapView::setScaleHeadroom(qreal headroom)
{
    m_headroom = std::max(headroom, 1.0);
    updateGeometry();
    update();
}

void KeyCapView::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

QSizeF KeyCapView::capsSize() const
{
    QList<QRectF> caps;
    QList<QRectF> pluses;
    layoutEntries(QPointF(0, 0), &caps, &pluses);
    if (caps.isEmpty()) {
        return QSizeF(0, 0);
    }
    // The hard shadow hangs below the caps; keep room for it.
    return QSizeF(caps.constLast().right(), m_size + shadowOffset);
}

QPointF KeyCapView::margin() const
{
    const QSizeF caps = capsSize();
    return QPointF(std::ceil(caps.width() * (m_headroom - 1) / 2),
                   std::ceil(caps.height() * (m_headroom - 1) / 2));
}

QSize KeyCapView::sizeHint() const
{
    const QSizeF caps = capsSize();
    const QPointF room = margin();
    return QSize(int(std::ceil(caps.width() + 2 * room.x())), int(std::ceil(caps.height() + 2 * room.y())));
}

void KeyCapView::paintEvent(QPaintEvent*)
{
    QList<QRectF> caps;
    QList<QRectF> pluses;
    layoutEntries(margin(), &caps, &pluses);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_scale != 1) {
        const QPointF centre = QRectF(QPointF(0, 0), QSizeF(sizeHint())).center();
        painter.translate(centre);
        painter.scale(m_scale, m_scale);
        painter.translate(-centre);
    }
    const qreal radius = 0.22 * m_size;

    painter.setFont(plusFont(m_size));
    painter.setPen(KMTheme::textMuted.resolved(this));
    for (const QRectF& plus : std::as_const(pluses)) {
        painter.drawText(plus, Qt::AlignCenter, plusText());
    }

    painter.setFont(capFont(m_size));
    for (qsizetype index = 0; index < caps.size(); ++index) {
        const QRectF cap = caps.at(index);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f));
        painter.drawRoundedRect(cap.translated(0, shadowOffset), radius, radius);
        painter.setBrush(KMTheme::surfaceHover.resolved(this));
        painter.drawRoundedRect(cap, radius, radius);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(KMTheme::border.resolved(this), 1));
        painter.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.setPen(KMTheme::textPrimary.resolved(this));
        painter.drawText(cap, Qt::AlignCenter, m_keys.at(index));
    }
}
