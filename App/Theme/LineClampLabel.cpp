#include "Theme/LineClampLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

LineClampLabel::LineClampLabel(const QFont& font, int maximumLines, QWidget* parent)
    : QWidget(parent)
    , m_maximumLines(maximumLines)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineClampLabel::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    updateGeometry();
    update();
}

void LineClampLabel::setColor(const KMAdaptiveColor& color)
{
    m_color = color;
    update();
}

QStringList LineClampLabel::linesAt(qreal width) const
{
    return clampedLines(m_text, font(), m_maximumLines, width);
}

QStringList LineClampLabel::clampedLines(const QString& source, const QFont& font, int maximumLines,
                                         qreal width)
{
    if (source.isEmpty() || width <= 0) {
        return {};
    }
    // Line breaks of the text are kept; each paragraph wraps at word boundaries, or anywhere in a long word.
    QString text = source;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // The last line shown takes the rest of the text, elided to fit.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int LineClampLabel::heightForWidth(int width) const
{
    const qsizetype count = linesAt(width).size();
    return int(std::ceil(count * QFontMetricsF(font()).lineSpacing()));
}

QSize LineClampLabel::sizeHint() const
{
    const int width = qMax(40, int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))));
    return QSize(qMin(width, 320), heightForWidth(qMin(width, 320)));
}

QSize LineClampLabel::minimumSizeHint() const
{
    return QSize(0, heightForWidth(qMax(1, width())));
}

void LineClampLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color ? m_color->resolved(this) : palette().color(QPalette::WindowText));
    const qreal lineSpacing = QFontMetricsF(font()).lineSpacing();
    qreal y = 0;
    for (const QString& line : linesAt(width())) {
        painter.drawText(QRectF(0, y, width(), lineSpacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineSpacing;
    }
}
