#include "Dashboard/History/HistoryRow.h"

#include "Dashboard/History/HistoryGroups.h"
#include "Dashboard/History/HistoryMetaChip.h"
#include "Theme/BorderlessButton.h"
#include "Theme/FocusRing.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"

#include "DictationHistory/DictationStats.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int historyRowPadding = 12;
constexpr int spacing = 8;
constexpr qreal historyRowCornerRadius = 12;
constexpr qreal actionSize = 11;
constexpr int closedLines = 3;
// An open row shows the whole of any dictation a person makes (a quarter of an hour of speech is a few
// hundred lines); a text longer than that (an endless answer kept in the history) ends in "…" there, so that
// opening its row never lays out megabytes on the main thread. Copy still takes all of it.
constexpr int openLines = 1000;
constexpr int rawPadding = 10;
constexpr int rawSpacing = 4;

QFont textFont()
{
    return KMTheme::systemFont(12.5, QFont::Normal);
}

QFont rawLabelFont()
{
    return KMTheme::systemFont(10, QFont::DemiBold);
}

QFont rawTextFont()
{
    return KMTheme::systemFont(12, QFont::Normal);
}

QFont timestampFont()
{
    return KMTheme::systemFont(10, QFont::Normal);
}

// The height a LineClampLabel of `lines` at most gives `text` at `width`.
int linesHeight(const QString& text, const QFont& font, int lines, int width)
{
    const qsizetype count = LineClampLabel::clampedLines(text, font, lines, width).size();
    return int(std::ceil(count * QFontMetricsF(font).lineSpacing()));
}

// The locale's long date without the weekday and with the month's short name ("Dec 14, 2026",
// "14. Dez. 2026"): the locale has no medium format of its own.
QString abbreviatedDateFormat(const QLocale& locale)
{
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return format.trimmed();
}

// Hours and minutes in the locale's order: some locales' short format carries the seconds too.
QString shortTimeFormat(const QLocale& locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

// The raw transcript's block of an open row, on the hover colour in a rounded rectangle.
class RawBlock : public QWidget {
public:
    explicit RawBlock(const QString& raw)
        : m_text(new LineClampLabel(rawTextFont(), openLines))
    {
        //: Expanded history label
        auto* label = new LineClampLabel(rawLabelFont(), 1);
        label->setText(title());
        label->setColor(KMTheme::textMuted);
        auto* text = m_text;
        text->setText(raw);
        text->setColor(KMTheme::textMuted);
        text->setSelectable(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(rawPadding, rawPadding, rawPadding, rawPadding);
        layout->setSpacing(rawSpacing);
        layout->addWidget(label);
        layout->addWidget(text);
    }

    LineClampLabel* text() const { return m_text; }

    static QString title()
    {
        //: Expanded history label
        return QLocale().toUpper(HistoryRow::tr("Raw transcript"));
    }

    // The block's height at `width`, as its layout makes it.
    static int heightFor(const QString& raw, int width)
    {
        const int inner = width - 2 * rawPadding;
        return 2 * rawPadding + linesHeight(title(), rawLabelFont(), 1, inner) + rawSpacing +
               linesHeight(raw, rawTextFont(), openLines, inner);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, KMTheme::surfaceHover.resolved(this));
    }

private:
    LineClampLabel* m_text;
};
} // namespace

HistoryRow::HistoryRow(const DictationHistoryItem& item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_text(new LineClampLabel(textFont(), closedLines))
    , m_timestamp(new LineClampLabel(timestampFont(), 1))
    //: History action tooltip
    , m_copy(makeAction(QStringLiteral("doc.on.doc"), tr("Copy")))
    //: History action tooltip
    , m_reinsert(makeAction(QStringLiteral("arrow.turn.down.left"), tr("Reinsert")))
    //: History action tooltip
    , m_delete(makeAction(QStringLiteral("trash"), tr("Delete")))
{
    setAttribute(Qt::WA_Hover);
    // Reached by Tab; a click opens the row and leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    KMAccessibility::setRole(this, QAccessible::ListItem);
    setAccessibleName(HistoryGroups::shownText(m_item));
    m_text->setText(HistoryGroups::shownText(m_item));
    m_text->setColor(KMTheme::textPrimary);
    m_text->setSelectable(true);
    connect(m_text, &LineClampLabel::clicked, this, &HistoryRow::toggleExpanded);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool within = now && (now == this || isAncestorOf(now));
        if (within != m_focusWithin) {
            m_focusWithin = within;
            showActions();
        }
    });
    connect(m_copy, &QAbstractButton::clicked, this, &HistoryRow::copyRequested);
    connect(m_reinsert, &QAbstractButton::clicked, this, &HistoryRow::reinsertRequested);
    connect(m_delete, &QAbstractButton::clicked, this, &HistoryRow::deleteRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(historyRowPadding, historyRowPadding, historyRowPadding, historyRowPadding);
    layout->setSpacing(spacing);
    layout->addWidget(m_text);
    layout->addWidget(makeMetaLine());
    refreshTimestamp(QDateTime::currentDateTime());
    setHovering(false);
}

// What the meta line shows, for a screen reader: "14:02, Clean, 12 words, 4 s".
QString HistoryRow::metaDescription() const
{
    return (QStringList{timestampText()} + chipTexts()).join(QStringLiteral(", "));
}

// The focus leaves the buttons as they go with the row: the row no longer listens by then.
HistoryRow::~HistoryRow()
{
    disconnect(qApp, nullptr, this, nullptr);
}

int HistoryRow::metaLineHeight()
{
    const int timestamp = int(std::ceil(QFontMetricsF(timestampFont()).lineSpacing()));
    return std::max({timestamp, HistoryMetaChip::heightHint(), BorderlessButton::heightFor(actionSize)});
}

HistoryRow::ClosedHeightGuess::ClosedHeightGuess()
    : m_chrome(2 * historyRowPadding + spacing + metaLineHeight())
    , m_lineSpacing(QFontMetricsF(textFont()).lineSpacing())
    , m_averageCharWidth(QFontMetricsF(textFont()).averageCharWidth())
{
}

int HistoryRow::ClosedHeightGuess::operator()(const DictationHistoryItem& item, int width) const
{
    // Characters of an average width: a guess that costs nothing, even for a huge text.
    const qreal advance = double(HistoryGroups::shownText(item).size()) * m_averageCharWidth;
    const int inner = std::max(1, width - 2 * historyRowPadding);
    const int lines = std::clamp(int(std::ceil(advance / inner)), advance > 0 ? 1 : 0, closedLines);
    return m_chrome + int(std::ceil(lines * m_lineSpacing));
}

int HistoryRow::heightFor(const DictationHistoryItem& item, bool expanded, int width)
{
    const int inner = width - 2 * historyRowPadding;
    int height =
        2 * historyRowPadding + spacing + metaLineHeight() +
        linesHeight(HistoryGroups::shownText(item), textFont(), expanded ? openLines : closedLines, inner);
    if (expanded && showsRawBlock(item)) {
        height += RawBlock::heightFor(item.rawTranscript, inner) + spacing;
    }
    return height;
}

int HistoryRow::closedHeight(int width) const
{
    if (m_expanded) {
        return heightFor(m_item, false, width);
    }
    return 2 * historyRowPadding + spacing + metaLineHeight() +
           m_text->heightForWidth(width - 2 * historyRowPadding);
}

BorderlessButton* HistoryRow::makeAction(const QString& symbol, const QString& toolTip)
{
    auto* button = new BorderlessButton(QString(), symbol, actionSize);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    // The buttons show only under the pointer; the row keeps their room so that it does not change size.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

QWidget* HistoryRow::makeMetaLine()
{
    m_timestamp->setColor(KMTheme::textMuted);

    if (m_item.modeName) {
        m_chips.append(new HistoryMetaChip(*m_item.modeName));
    }
    //: Word count unit in history row
    const QString words = tr("words");
    m_chips.append(new HistoryMetaChip(
        QString::number(DictationStats::wordCount(HistoryGroups::shownText(m_item))) + u' ' + words));
    if (m_item.audioDurationSeconds) {
        m_chips.append(new HistoryMetaChip(QString::asprintf("%.0f s", *m_item.audioDurationSeconds)));
    }

    // One height for every row, known without building one: the list lays out rows it has not built.
    auto* container = new QWidget;
    container->setFixedHeight(metaLineHeight());
    auto* line = new QHBoxLayout(container);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(m_timestamp, 0, Qt::AlignVCenter);
    for (HistoryMetaChip* chip : std::as_const(m_chips)) {
        line->addWidget(chip);
    }
    line->addStretch(1);
    line->addWidget(m_copy);
    line->addWidget(m_reinsert);
    line->addWidget(m_delete);
    return container;
}

void HistoryRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    m_text->setMaximumLines(expanded ? openLines : closedLines);
    if (expanded && showsRawBlock(m_item) && !m_rawBlock) {
        auto* raw = new RawBlock(m_item.rawTranscript);
        connect(raw->text(), &LineClampLabel::clicked, this, &HistoryRow::toggleExpanded);
        m_rawBlock = raw;
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_rawBlock);
    }
    if (m_rawBlock) {
        m_rawBlock->setVisible(expanded);
    }
}

bool HistoryRow::showsRawBlock(const DictationHistoryItem& item)
{
    return item.cleanedTranscript && *item.cleanedTranscript != item.rawTranscript;
}

void HistoryRow::refreshTimestamp(const QDateTime& now)
{
    m_timestamp->setText(rowTimestamp(m_item.createdAt, now));
    setAccessibleDescription(metaDescription());
}

QString HistoryRow::rowTimestamp(const QDateTime& date, const QDateTime& now)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    const QString time = locale.toString(local.time(), shortTimeFormat(locale));
    if (local.date() == now.toLocalTime().date()) {
        return time;
    }
    return locale.toString(local.date(), abbreviatedDateFormat(locale)) + u' ' + time;
}

QString HistoryRow::timestampText() const
{
    return m_timestamp->text();
}

QStringList HistoryRow::chipTexts() const
{
    QStringList texts;
    for (const HistoryMetaChip* chip : m_chips) {
        texts.append(chip->text());
    }
    return texts;
}

void HistoryRow::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void HistoryRow::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void HistoryRow::setHovering(bool hovering)
{
    m_hovering = hovering;
    showActions();
}

void HistoryRow::showActions()
{
    for (BorderlessButton* button : {m_copy, m_reinsert, m_delete}) {
        button->setVisible(m_hovering || m_focusWithin);
    }
    update();
}

void HistoryRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT toggleExpanded();
    } else if (event->matches(QKeySequence::Copy)) {
        Q_EMIT copyRequested();
    } else if (event->matches(QKeySequence::Delete)) {
        Q_EMIT deleteRequested();
    } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Q_EMIT stepRequested(event->key() == Qt::Key_Up ? -1 : 1);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void HistoryRow::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void HistoryRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT toggleExpanded();
    }
}

void HistoryRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), historyRowCornerRadius, historyRowCornerRadius);
    const bool lit = m_hovering || m_focusWithin;
    painter.fillPath(shape, (lit ? KMTheme::surfaceHover : KMTheme::surface).resolved(this));
    // The border is the ring between the shape and the shape a pixel in, filled: a stroke of the same
    // outline costs several times as much to draw, and every row is drawn again under the pointer.
    QPainterPath border = shape;
    border.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), historyRowCornerRadius - 1,
                          historyRowCornerRadius - 1);
    painter.fillPath(border, KMTheme::border.resolved(this));
    if (hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), historyRowCornerRadius, KMTheme::focusRing.resolved(this));
    }
}
