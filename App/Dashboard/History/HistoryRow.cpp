#include "Dashboard/History/HistoryRow.h"

#include "Dashboard/History/HistoryGroups.h"
#include "Dashboard/History/HistoryMetaChip.h"
#include "Theme/BorderlessButton.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"

#include "DictationHistory/DictationStats.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

namespace {
constexpr int padding = 12;
constexpr qreal cornerRadius = 12;
constexpr qreal actionSize = 11;
constexpr int closedLines = 3;
constexpr int allLines = std::numeric_limits<int>::max();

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
    {
        //: Expanded history label
        const QString title = HistoryRow::tr("Raw transcript");
        auto* label = new LineClampLabel(KMTheme::systemFont(10, QFont::DemiBold), 1);
        label->setText(QLocale().toUpper(title));
        label->setColor(KMTheme::textMuted);
        auto* text = new LineClampLabel(KMTheme::systemFont(12, QFont::Normal), allLines);
        text->setText(raw);
        text->setColor(KMTheme::textMuted);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(4);
        layout->addWidget(label);
        layout->addWidget(text);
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
};
} // namespace

HistoryRow::HistoryRow(const DictationHistoryItem& item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_text(new LineClampLabel(KMTheme::systemFont(12.5, QFont::Normal), closedLines))
    , m_timestamp(new LineClampLabel(KMTheme::systemFont(10, QFont::Normal), 1))
    //: History action tooltip
    , m_copy(makeAction(QStringLiteral("doc.on.doc"), tr("Copy")))
    //: History action tooltip
    , m_reinsert(makeAction(QStringLiteral("arrow.turn.down.left"), tr("Reinsert")))
    //: History action tooltip
    , m_delete(makeAction(QStringLiteral("trash"), tr("Delete")))
{
    setAttribute(Qt::WA_Hover);
    setAccessibleName(HistoryGroups::shownText(m_item));
    m_text->setText(HistoryGroups::shownText(m_item));
    m_text->setColor(KMTheme::textPrimary);
    connect(m_copy, &QAbstractButton::clicked, this, &HistoryRow::copyRequested);
    connect(m_reinsert, &QAbstractButton::clicked, this, &HistoryRow::reinsertRequested);
    connect(m_delete, &QAbstractButton::clicked, this, &HistoryRow::deleteRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);
    layout->addWidget(m_text);
    layout->addLayout(makeMetaLine());
    refreshTimestamp(QDateTime::currentDateTime());
    setHovering(false);
}

BorderlessButton* HistoryRow::makeAction(const QString& symbol, const QString& toolTip)
{
    auto* button = new BorderlessButton(QString(), symbol, actionSize);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

QHBoxLayout* HistoryRow::makeMetaLine()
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

    auto* line = new QHBoxLayout;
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
    return line;
}

void HistoryRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    m_text->setMaximumLines(expanded ? allLines : closedLines);
    if (expanded && showsRawBlock() && !m_rawBlock) {
        m_rawBlock = new RawBlock(m_item.rawTranscript);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_rawBlock);
    }
    if (m_rawBlock) {
        m_rawBlock->setVisible(expanded);
    }
}

bool HistoryRow::showsRawBlock() const
{
    return m_item.cleanedTranscript && *m_item.cleanedTranscript != m_item.rawTranscript;
}

void HistoryRow::refreshTimestamp(const QDateTime& now)
{
    m_timestamp->setText(rowTimestamp(m_item.createdAt, now));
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
    for (BorderlessButton* button : {m_copy, m_reinsert, m_delete}) {
        button->setVisible(hovering);
    }
    update();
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
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, (m_hovering ? KMTheme::surfaceHover : KMTheme::surface).resolved(this));
    painter.setPen(QPen(KMTheme::border.resolved(this), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                            cornerRadius - 0.5);
}
