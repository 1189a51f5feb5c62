#include "SettingsWindow/Sections/EngineCard.h"

#include "Theme/CardBadge.h"
#include "Theme/FocusRing.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal engineCardPadding = 10;
constexpr qreal lineSpacing = 6;
constexpr qreal engineCardCornerRadius = 8;
constexpr qreal badgeSpacing = 5;
constexpr qreal engineCardSymbolSize = 13;
constexpr int minimumCardWidth = 150;

QFont engineCardTitleFont()
{
    return KMTheme::systemFont(12.5, QFont::DemiBold);
}
QFont hintFont()
{
    return KMTheme::systemFont(10.5, QFont::Normal);
}
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

qreal badgeHeight()
{
    return CardBadge::size(QString()).height();
}

// The symbol, the title and the speed, each with the spacing under it: where the badges begin.
qreal badgesTop()
{
    return engineCardPadding + engineCardSymbolSize + lineSpacing +
           QFontMetricsF(engineCardTitleFont()).height() + lineSpacing + QFontMetricsF(hintFont()).height() +
           lineSpacing;
}
} // namespace

EngineCard::EngineCard(LumoSpeechBackendChoice backend, QWidget* parent)
    : QAbstractButton(parent)
    , m_backend(backend)
{
    // One engine among the others: a screen reader reads it as a radio button, checked when chosen. Given
    // before anything the bus hears of.
    KMAccessibility::setRole(this, QAccessible::RadioButton);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A card as narrow as a tiled window gives it puts its badges on as many rows as they need, and the
    // cards beside it grow with it to the row's height.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(shortTitle(backend));
    describe();
}

void EngineCard::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        setChecked(selected);
        update();
    }
}

void EngineCard::setKeyStatus(KeyStatus status)
{
    if (m_keyStatus != status) {
        m_keyStatus = status;
        describe();
        updateGeometry();
        update();
    }
}

// What the card says under its title, for a screen reader: the speed, then the badges as drawn.
void EngineCard::describe()
{
    QStringList parts{latencyHint(m_backend)};
    for (const Badge& badge : badges()) {
        parts.append(badge.text);
    }
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

void EngineCard::setModelMissing(bool missing)
{
    if (m_modelMissing != missing) {
        m_modelMissing = missing;
        describe();
        updateGeometry();
        update();
    }
}

QList<EngineCard::Badge> EngineCard::badges() const
{
    QList<Badge> list;
    if (isLocal(m_backend)) {
        //: Engine card badge: the engine runs on this computer
        list.append({tr("Local"), KMTheme::systemGreen});
    } else {
        //: Engine card badge: the engine runs at its provider
        list.append({tr("Cloud"), KMTheme::teal});
    }
    if (speechEngine(m_backend).tier == LumoEngineTier::advanced) {
        //: Engine card badge
        list.append({tr("Advanced"), KMTheme::textMuted});
    }
    if (const std::optional<Badge> key = keyBadge(m_keyStatus)) {
        list.append(*key);
    }
    if (m_modelMissing) {
        //: Engine card badge: the on-device engine's model is not on this computer yet
        list.append({tr("Not downloaded"), KMTheme::systemOrange});
    }
    return list;
}

EngineCard::KeyStatus EngineCard::keyStatus(bool hasKey, std::optional<ApiKeyFields::Verdict> verdict)
{
    if (!hasKey) {
        return KeyStatus::missing;
    }
    if (!verdict) {
        return KeyStatus::present;
    }
    switch (*verdict) {
    case ApiKeyFields::Verdict::accepted:
        return KeyStatus::accepted;
    case ApiKeyFields::Verdict::refused:
        return KeyStatus::rejected;
    case ApiKeyFields::Verdict::unverified:
        break;
    }
    return KeyStatus::notVerified;
}

std::optional<EngineCard::Badge> EngineCard::keyBadge(KeyStatus status)
{
    switch (status) {
    case KeyStatus::notNeeded:
        return std::nullopt;
    case KeyStatus::present:
        //: Engine card badge: a key is there that was not checked with its provider
        return Badge{tr("Key set"), KMTheme::textMuted};
    case KeyStatus::accepted:
        //: Engine card badge: the provider accepted the key when it was checked
        return Badge{tr("Key ✓"), KMTheme::systemGreen};
    case KeyStatus::notVerified:
        //: Engine card badge: a key is there, but its check with the provider could not tell whether it works
        return Badge{tr("Key not verified"), KMTheme::systemOrange};
    case KeyStatus::rejected:
        //: Engine card badge: the provider refused the key when it was checked
        return Badge{tr("Key rejected"), KMTheme::systemOrange};
    case KeyStatus::missing:
        //: Engine card badge
        return Badge{tr("Key missing"), KMTheme::systemOrange};
    }
    return std::nullopt;
}

QString EngineCard::symbolName(LumoSpeechBackendChoice backend)
{
    return speechEngine(backend).symbol;
}

QList<QRectF> EngineCard::badgeBoxes(int cardWidth) const
{
    const qreal left = engineCardPadding;
    const qreal right = cardWidth - engineCardPadding;
    QList<QRectF> boxes;
    QPointF at(left, badgesTop());
    for (const Badge& badge : badges()) {
        const QSizeF size = CardBadge::size(badge.text);
        if (at.x() > left && at.x() + size.width() > right) {
            at = QPointF(left, at.y() + size.height() + badgeSpacing);
        }
        boxes.append(QRectF(at, size));
        at.rx() += size.width() + badgeSpacing;
    }
    return boxes;
}

int EngineCard::heightForWidth(int width) const
{
    const QList<QRectF> boxes = badgeBoxes(width);
    const qreal bottom = boxes.isEmpty() ? badgesTop() + badgeHeight() : boxes.constLast().bottom();
    return int(std::ceil(bottom + engineCardPadding));
}

QSize EngineCard::sizeHint() const
{
    const int width = minimumCardWidth * 3 / 2;
    return QSize(width, heightForWidth(width));
}

QSize EngineCard::minimumSizeHint() const
{
    return QSize(minimumCardWidth, heightForWidth(minimumCardWidth));
}

bool EngineCard::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void EngineCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor teal = KMTheme::teal.resolved(this);
    const QColor cyan = KMTheme::cyan.resolved(this);

    // The border is stroked inside the card's edge.
    const qreal borderWidth = m_selected ? 1.5 : 1.0;
    const QRectF frame =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(frame, engineCardCornerRadius, engineCardCornerRadius);
    painter.fillPath(shape, m_selected ? withAlpha(teal, 0.12) : KMTheme::surface.resolved(this));
    painter.setPen(QPen(m_selected ? teal : KMTheme::border.resolved(this), borderWidth));
    painter.drawPath(shape);
    if (hasFocus()) {
        FocusRing::paint(painter, frame.adjusted(2, 2, -2, -2), engineCardCornerRadius - 2,
                         KMTheme::focusRing.resolved(this));
    }

    const qreal left = engineCardPadding;
    const qreal width = rect().width() - 2 * engineCardPadding;
    qreal y = engineCardPadding;
    KMSymbols::paint(painter, symbolName(m_backend),
                     QRectF(left, y, engineCardSymbolSize, engineCardSymbolSize), m_selected ? cyan : teal);
    if (m_selected) {
        KMSymbols::paint(
            painter, QStringLiteral("checkmark.circle.fill"),
            QRectF(left + width - engineCardSymbolSize, y, engineCardSymbolSize, engineCardSymbolSize), cyan);
    }
    y += engineCardSymbolSize + lineSpacing;

    const auto drawLine = [&](const QFont& font, const QColor& colour, const QString& text) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(left, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, width));
        y += metrics.height() + lineSpacing;
    };
    drawLine(engineCardTitleFont(), palette().color(QPalette::WindowText), shortTitle(m_backend));
    drawLine(hintFont(), KMTheme::textMuted.resolved(this), latencyHint(m_backend));

    const QList<Badge> shown = badges();
    const QList<QRectF> boxes = badgeBoxes(rect().width());
    for (qsizetype index = 0; index < shown.size(); ++index) {
        CardBadge::paint(painter, boxes.at(index), shown.at(index).text, shown.at(index).tint.resolved(this),
                         KMTheme::surface.resolved(this));
    }
}
