#include "Theme/LineClampLabel.h"

#include "Theme/KMAccessibility.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// The widths whose lines a label keeps.
constexpr qsizetype keptWidths = 3;
} // namespace

LineClampLabel::LineClampLabel(const QFont& font, int maximumLines, QWidget* parent)
    : QWidget(parent)
    , m_maximumLines(maximumLines)
{
    setFont(font);
    KMAccessibility::setRole(this, QAccessible::StaticText);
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
    // The whole text, not only the lines shown: a screen reader reads what the label says.
    setAccessibleName(text);
    forgetLines();
    updateGeometry();
    update();
    showSelectable();
}

void LineClampLabel::setMaximumLines(int maximumLines)
{
    if (maximumLines == m_maximumLines) {
        return;
    }
    m_maximumLines = maximumLines;
    forgetLines();
    updateGeometry();
    update();
    showSelectable();
}

void LineClampLabel::forgetLines()
{
    m_cachedLines.clear();
    m_cachedHintWidth.reset();
    m_paintedWidth.reset();
    m_paintedLines.clear();
}

void LineClampLabel::setSelectable(bool selectable)
{
    if (selectable == m_selectsText) {
        return;
    }
    m_selectsText = selectable;
    if (!selectable) {
        delete m_selectable;
        m_selectable = nullptr;
        KMAccessibility::setRole(this, QAccessible::StaticText);
        update();
        return;
    }
    // The label that selects comes when the pointer does (enterEvent): it lays its text out anew at every
    // paint, and a history row is shown far more often than its text is selected.
    if (underMouse()) {
        makeSelecting();
    }
}

void LineClampLabel::makeSelecting()
{
    m_selectable = new QLabel(this);
    m_selectable->setTextFormat(Qt::PlainText);
    m_selectable->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A plain click leaves the keyboard where it was (the text field a dictation pastes into keeps it).
    m_selectable->setFocusPolicy(Qt::NoFocus);
    m_selectable->installEventFilter(this);
    // The label that selects is what a screen reader reads; this one only holds it.
    KMAccessibility::setRole(this, QAccessible::Grouping);
    m_selectable->show();
    showSelectable();
}

void LineClampLabel::enterEvent(QEnterEvent* event)
{
    if (m_selectsText && !m_selectable) {
        makeSelecting();
    }
    QWidget::enterEvent(event);
}

bool LineClampLabel::hasSelectedText() const
{
    return m_selectable && m_selectable->hasSelectedText();
}

void LineClampLabel::showSelectable()
{
    if (!m_selectable) {
        return;
    }
    m_selectable->setGeometry(rect());
    m_selectable->setFont(font());
    QPalette colours = m_selectable->palette();
    colours.setColor(QPalette::WindowText,
                     m_color ? m_color->resolved(this) : palette().color(QPalette::WindowText));
    m_selectable->setPalette(colours);
    m_selectable->setText(linesAt(width()).join(QLatin1Char('\n')));
    m_selectable->setAccessibleName(m_text);
}

bool LineClampLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_selectable) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_doubleClicked = false;
        break;
    case QEvent::MouseButtonDblClick:
        // A double click selects a word: the clicks that make it open nothing.
        m_doubleClicked = true;
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            break;
        }
        if (m_selectable->hasSelectedText()) {
            m_selectable->setFocus(Qt::MouseFocusReason);
        } else if (!m_doubleClicked && (mouse->position().toPoint() - m_pressedAt).manhattanLength() <
                                           QApplication::startDragDistance()) {
            Q_EMIT clicked();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void LineClampLabel::setColor(const KMAdaptiveColor& color)
{
    m_color = color;
    update();
    showSelectable();
}

QStringList LineClampLabel::linesAt(qreal width) const
{
    for (const auto& [cachedWidth, lines] : std::as_const(m_cachedLines)) {
        if (cachedWidth == width) {
            return lines;
        }
    }
    QStringList lines = clampedLines(m_text, font(), m_maximumLines, width);
    if (m_cachedLines.size() == keptWidths) {
        m_cachedLines.removeLast();
    }
    m_cachedLines.prepend({width, lines});
    return lines;
}

void LineClampLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        forgetLines();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        m_paintedWidth.reset();
    }
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        showSelectable();
    }
}

namespace {
// Lays out `text` (a prefix of the label's text, or all of it when `whole`) into at most `maximumLines`
// lines. Returns none when the prefix was too short to tell what the last line shows: it ran out before
// the lines did, or its last line fitted without reaching the prefix's end.
std::optional<QStringList> layOut(const QString& prefix, bool whole, const QFont& font, int maximumLines,
                                  qreal width)
{
    // Line breaks of the text are kept; each paragraph wraps at word boundaries, or anywhere in a long word.
    QString text = prefix;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    bool known = whole;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // The last line shown takes the rest of the text, elided to fit.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            rest = rest.trimmed();
            const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            known = known || elided != rest;
            lines.append(elided);
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return known ? std::optional(lines) : std::nullopt;
}

// A first guess of how many characters of `text` fill `lines` lines: as if every character were a quarter
// of the font's average width, and never more than the text has. A text of narrower characters (or of
// marks without width) takes another round.
qsizetype charactersFor(const QString& text, int lines, qreal width, const QFont& font)
{
    const qreal narrowest = std::max<qreal>(1, QFontMetricsF(font).averageCharWidth() / 4);
    const double guess = (std::ceil(width / narrowest) + 1) * double(lines);
    return guess >= double(text.size()) ? text.size() : qsizetype(guess);
}
} // namespace

QStringList LineClampLabel::clampedLines(const QString& source, const QFont& font, int maximumLines,
                                         qreal width)
{
    if (source.isEmpty() || width <= 0 || maximumLines <= 0) {
        return {};
    }
    // Only as much of the text as the lines can show is laid out: a huge text costs no more than a short
    // one.
    for (qsizetype length = charactersFor(source, maximumLines, width, font);; length *= 2) {
        const bool whole = length >= source.size();
        if (std::optional<QStringList> lines =
                layOut(whole ? source : source.left(length), whole, font, maximumLines, width)) {
            return *lines;
        }
    }
}

qreal LineClampLabel::advanceUpTo(const QString& text, const QFont& font, qreal limit)
{
    const QFontMetricsF metrics(font);
    for (qsizetype length = charactersFor(text, 1, limit, font);; length *= 2) {
        if (length >= text.size()) {
            return std::min(limit, metrics.horizontalAdvance(text));
        }
        const qreal advance = metrics.horizontalAdvance(text.left(length));
        if (advance >= limit) {
            return limit;
        }
    }
}

int LineClampLabel::heightForWidth(int width) const
{
    const qsizetype count = linesAt(width).size();
    return int(std::ceil(count * QFontMetricsF(font()).lineSpacing()));
}

QSize LineClampLabel::sizeHint() const
{
    if (!m_cachedHintWidth) {
        // A text without line breaks that wraps at the preferred width is at least that wide; the lines at
        // that width are what the hint's height needs anyway.
        const bool wraps = !m_text.contains(QLatin1Char('\n')) && linesAt(preferredWidth).size() > 1;
        m_cachedHintWidth = wraps ? int(preferredWidth)
                                  : qMax(40, int(std::ceil(advanceUpTo(m_text, font(), preferredWidth))));
    }
    return QSize(*m_cachedHintWidth, heightForWidth(*m_cachedHintWidth));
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
    showSelectable();
}

void LineClampLabel::paintEvent(QPaintEvent*)
{
    if (m_selectable) {
        return;
    }
    if (m_paintedWidth != width()) {
        m_paintedWidth = width();
        m_paintedLines.clear();
        QTextOption option;
        option.setTextDirection(layoutDirection());
        for (const QString& line : linesAt(width())) {
            QStaticText shaped(line);
            shaped.setTextFormat(Qt::PlainText);
            shaped.setTextOption(option);
            m_paintedLines.append(shaped);
        }
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color ? m_color->resolved(this) : palette().color(QPalette::WindowText));
    // Each line centred in its line spacing, from the leading edge.
    const QFontMetricsF metrics(font());
    qreal y = (metrics.lineSpacing() - metrics.height()) / 2;
    for (const QStaticText& line : std::as_const(m_paintedLines)) {
        const qreal x = layoutDirection() == Qt::RightToLeft ? width() - line.size().width() : 0;
        painter.drawStaticText(QPointF(x, y), line);
        y += metrics.lineSpacing();
    }
}
