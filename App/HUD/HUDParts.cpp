#include "HUD/HUDParts.h"

#include "HUD/HUDPalette.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KMMotion.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

HUDText::HUDText(QFont font, QColor colour, int maxLines, QWidget* parent, Reader reader)
    : QWidget(parent)
    , m_font(std::move(font))
    , m_colour(std::move(colour))
    , m_maxLines(maxLines)
    , m_reader(reader)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_reader == Reader::reads) {
        KMAccessibility::setRole(this, QAccessible::StaticText);
    }
}

void HUDText::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    if (m_reader == Reader::reads) {
        // The whole text, not only the lines shown.
        setAccessibleName(text);
    }
    updateGeometry();
    update();
}

void HUDText::setMaxLines(int maxLines)
{
    if (maxLines != m_maxLines) {
        m_maxLines = maxLines;
        updateGeometry();
        update();
    }
}

QStringList HUDText::visibleLines() const
{
    const QFontMetricsF metrics(m_font);
    const qreal width = qMax(1, this->width());
    QStringList lines;
    if (m_text.isEmpty()) {
        return lines;
    }
    QTextLayout layout(m_text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            // The last allowed line takes the rest of the text, cut at its end.
            const QString rest = m_text.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize HUDText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))),
                 int(std::ceil(metrics.height() * m_maxLines)));
}

QSize HUDText::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(QFontMetricsF(m_font).height())));
}

void HUDText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    const QFontMetricsF metrics(m_font);
    const QStringList lines = visibleLines();
    // A single line sits centred in its row; several run from the top.
    qreal y = m_maxLines == 1 ? (height() - metrics.height()) / 2 : 0;
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, y, width(), metrics.height()), m_alignment | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

namespace {

constexpr qreal chipSpacing = 4;
constexpr qreal chipSymbolSize = 9;
constexpr qreal chipHorizontalPadding = 7;
constexpr qreal chipVerticalPadding = 3;

QFont hUDPartsChipFont()
{
    return KMTheme::systemFont(10, QFont::Medium, KMTheme::Sizing::fixed);
}

} // namespace

HUDChip::HUDChip(QColor tint, std::optional<qreal> maxTextWidth, QWidget* parent)
    : QWidget(parent)
    , m_tint(std::move(tint))
    , m_maxTextWidth(maxTextWidth)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    KMAccessibility::setRole(this, QAccessible::StaticText);
}

void HUDChip::setContent(const QString& symbol, const QString& text)
{
    if (symbol == m_symbol && text == m_text) {
        return;
    }
    m_symbol = symbol;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

qreal HUDChip::textWidth() const
{
    const qreal natural = QFontMetricsF(hUDPartsChipFont()).horizontalAdvance(m_text);
    return m_maxTextWidth ? qMin(natural, *m_maxTextWidth) : natural;
}

QString HUDChip::shownText() const
{
    return QFontMetricsF(hUDPartsChipFont()).elidedText(m_text, Qt::ElideRight, std::ceil(textWidth()));
}

QSize HUDChip::sizeHint() const
{
    const QFontMetricsF metrics(hUDPartsChipFont());
    const qreal width = 2 * chipHorizontalPadding + chipSymbolSize + chipSpacing + std::ceil(textWidth());
    const qreal height = 2 * chipVerticalPadding + qMax(metrics.height(), chipSymbolSize);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void HUDChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = bounds.height() / 2;
    QColor fill = m_tint;
    fill.setAlphaF(m_tint.alphaF() * 0.16f);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, fill);

    const qreal centre = bounds.center().y();
    KMSymbols::paint(
        painter, m_symbol,
        QRectF(chipHorizontalPadding, centre - chipSymbolSize / 2, chipSymbolSize, chipSymbolSize), m_tint);
    const qreal x = chipHorizontalPadding + chipSymbolSize + chipSpacing;
    painter.setFont(hUDPartsChipFont());
    painter.setPen(m_tint);
    painter.drawText(QRectF(x, 0, bounds.width() - x - chipHorizontalPadding + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

HUDSymbol::HUDSymbol(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HUDSymbol::setSymbol(const QString& name, qreal size, QColor colour)
{
    m_name = name;
    m_size = size;
    m_colour = std::move(colour);
    update();
}

void HUDSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    KMSymbols::paint(painter, m_name,
                     QRectF(centre.x() - m_size / 2, centre.y() - m_size / 2, m_size, m_size), m_colour);
}

namespace {

constexpr int dotBreathMs = 700;
constexpr qreal hUDPartsDotSize = 9;

} // namespace

PulsingDot::PulsingDot(QColor colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(std::move(colour))
    , m_breath(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One way every 0.7 s, then back: a loop of 1.4 s eased at both turning points.
    m_breath->setDuration(2 * dotBreathMs);
    m_breath->setLoopCount(-1);
    m_breath->setStartValue(0.0);
    m_breath->setKeyValueAt(0.5, 1.0);
    m_breath->setEndValue(0.0);
    QEasingCurve curve;
    curve.setCustomType([](qreal t) {
        // Ease in and out on each half of the loop.
        const qreal half = t < 0.5 ? t * 2 : (t - 0.5) * 2;
        const qreal eased = (1 - std::cos(half * M_PI)) / 2;
        return t < 0.5 ? eased / 2 : 0.5 + eased / 2;
    });
    m_breath->setEasingCurve(curve);
    connect(m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pulse = value.toReal();
        update();
    });
}

bool PulsingDot::isPulsing() const
{
    return m_breath->state() == QAbstractAnimation::Running;
}

void PulsingDot::showEvent(QShowEvent*)
{
    // Each time the dot appears anew it starts from its small, dim state.
    m_pulse = 0;
    m_breath->stop();
    KMMotion::run(m_breath);
}

void PulsingDot::hideEvent(QHideEvent*)
{
    m_breath->stop();
}

void PulsingDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = 0.72 + (1.0 - 0.72) * m_pulse;
    const qreal opacity = 0.65 + (1.0 - 0.65) * m_pulse;
    const qreal diameter = hUDPartsDotSize * scale;
    const QPointF centre = QRectF(rect()).center();
    QColor colour = m_colour;
    colour.setAlphaF(float(m_colour.alphaF() * opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

HUDSpinner::HUDSpinner(QColor tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(std::move(tint))
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

bool HUDSpinner::isSpinning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void HUDSpinner::showEvent(QShowEvent*)
{
    m_turn->start();
}

void HUDSpinner::hideEvent(QHideEvent*)
{
    m_turn->stop();
}

void HUDSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor track = m_tint;
    track.setAlphaF(0.2f);
    painter.setPen(QPen(track, 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_tint, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, int(-m_angle * 16), 100 * 16);
}

namespace {
QFont actionFont()
{
    return KMTheme::systemFont(10, QFont::DemiBold, KMTheme::Sizing::fixed);
}
constexpr qreal actionPaddingX = 9;
constexpr qreal actionHeight = 20;
} // namespace

HUDActionButton::HUDActionButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    // The HUD never takes the keyboard: the application being dictated into keeps its caret.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize HUDActionButton::sizeHint() const
{
    const qreal width = QFontMetricsF(actionFont()).horizontalAdvance(text()) + 2 * actionPaddingX;
    return QSize(int(std::ceil(width)), int(actionHeight));
}

void HUDActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(HUDPalette::teal(isDown() ? 0.3f : underMouse() ? 0.24f : 0.16f));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setFont(actionFont());
    painter.setPen(HUDPalette::teal());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

HUDCloseButton::HUDCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(16, 16);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

bool HUDCloseButton::hitButton(const QPoint& position) const
{
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    return std::hypot(offset.x(), offset.y()) <= width() / 2.0;
}

void HUDCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(HUDPalette::muted(0.12f));
    painter.drawEllipse(QRectF(rect()));
    const qreal glyph = 9 * 0.7;
    const QPointF centre = QRectF(rect()).center();
    KMSymbols::paint(painter, QStringLiteral("xmark"),
                     QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph),
                     HUDPalette::muted());
}
