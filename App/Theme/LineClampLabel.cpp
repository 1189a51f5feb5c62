#include "Theme/LineClampLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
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
    m_cachedLines.reset();
    updateGeometry();
    update();
}

void LineClampLabel::setMaximumLines(int maximumLines)
{
    if (maximumLines == m_maximumLines) {
        return;
    }
    m_maximumLines = maximumLines;
    m_cachedLines.reset();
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
    // Layouts ask for the height at the same width many times over: the lines are kept for the last width.
    if (!m_cachedLines || m_cachedWidth != width) {
        m_cachedLines = clampedLines(m_text, font(), m_maximumLines, width);
        m_cachedWidth = width;
    }
    return *m_cachedLines;
}

void LineClampLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_cachedLines.reset();
    }
    QWidget::changeEvent(event);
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

void LineClampLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The minimum height is that of the lines at the current width: a layout that asked at another width
    // (a label built out of sight is narrow) asks again.
    if (event->size().width() != event->oldSize().width()) {
        updateGeometry();
    }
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
