#include "Dashboard/History/HistoryListView.h"

#include "Dashboard/History/HistoryGroupHeader.h"
#include "Dashboard/History/HistoryListModel.h"
#include "Dashboard/History/HistoryRow.h"
#include "Theme/KMMotion.h"
#include "Theme/LineClampLabel.h"
#include "Theme/SpringAnimation.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QResizeEvent>
#include <QSet>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr int historyListViewSpacing = 8;
// Widths whose offsets are kept: the list's own and those its layout asked about lately.
constexpr qsizetype keptOffsets = 8;
// How far beyond the visible part rows are built before the window's first paint, in pixels.
constexpr int buildAhead = 48;
// The rows measured in one turn of the background measuring, and the pause between turns.
constexpr int measuredPerTurn = 25;
constexpr int measuringPauseMs = 10;
// The spring rows open and groups fold with, and how far above its place a row that comes starts.
constexpr qreal historyMoveResponse = 0.25;
constexpr int appearingRise = 8;

QRect lerp(const QRect& from, const QRect& to, qreal progress)
{
    const auto mix = [progress](int a, int b) { return int(std::lround(a + (b - a) * progress)); };
    return QRect(QPoint(mix(from.left(), to.left()), mix(from.top(), to.top())),
                 QSize(mix(from.width(), to.width()), mix(from.height(), to.height())));
}

bool isHeader(const HistoryListEntry& entry)
{
    return entry.kind == HistoryListEntry::Kind::header;
}
} // namespace

HistoryListView::HistoryListView(HistoryListModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_move(SpringAnimation::make(historyMoveResponse, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_focusEntry = entryHolding(QApplication::focusWidget());
        // A move still running lands first: the next one starts from where the entries stand.
        m_move->stop();
        finishMove();
        // Where the entries stand now, for the move an open or a fold starts.
        if (m_moveNext && !KMMotion::instance().isReduced() && isVisible()) {
            for (QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (widget->isVisible()) {
                    m_before.insert(widget, widget->geometry());
                }
            }
        }
        m_moveNext = false;
    });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &HistoryListView::onModelReset);
    connect(m_move, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { moveAlong(value.toReal()); });
    connect(m_move, &QVariantAnimation::finished, this, &HistoryListView::finishMove);
    m_measuring.setSingleShot(true);
    m_measuring.setInterval(measuringPauseMs);
    connect(&m_measuring, &QTimer::timeout, this, &HistoryListView::measureSome);
}

void HistoryListView::onModelReset()
{
    if (m_model.itemsGeneration() != m_measuredGeneration) {
        m_measuredGeneration = m_model.itemsGeneration();
        m_measured.clear();
    }
    m_offsets.clear();
    updateGeometry();
    placeVisible();
    // The entry the keyboard was on went (deleted, or folded away): the one now in its place takes it.
    if (m_focusEntry >= 0 && QApplication::focusWidget() == this && !m_model.entries().isEmpty()) {
        if (QWidget* successor =
                builtEntry(int(std::min<qsizetype>(m_focusEntry, m_model.entries().size() - 1)))) {
            successor->setFocus(Qt::OtherFocusReason);
        }
    }
    m_focusEntry = -1;
}

bool HistoryListView::isMoving() const
{
    return m_move->state() == QAbstractAnimation::Running;
}

void HistoryListView::place(QWidget* widget, const QRect& rect, bool appearing)
{
    if (!m_before.isEmpty()) {
        const QRect from = m_before.value(widget, rect.translated(0, -appearingRise));
        const bool comes = appearing || !m_before.contains(widget);
        m_moving.insert(widget, Move{from, rect, comes});
        if (comes && !widget->graphicsEffect()) {
            auto* fade = new QGraphicsOpacityEffect(widget);
            fade->setOpacity(0);
            widget->setGraphicsEffect(fade);
        }
        widget->setGeometry(from);
        return;
    }
    const auto moving = m_moving.find(widget);
    if (moving != m_moving.end()) {
        // Placed again while it moves (the column scrolled): it goes on to where it now belongs.
        moving->to = rect;
        widget->setGeometry(lerp(moving->from, rect, m_move->currentValue().toReal()));
        return;
    }
    widget->setGeometry(rect);
}

void HistoryListView::finishMove()
{
    moveAlong(1);
    for (auto move = m_moving.cbegin(); move != m_moving.cend(); ++move) {
        if (move->appearing) {
            move.key()->setGraphicsEffect(nullptr);
        }
    }
    m_moving.clear();
}

void HistoryListView::moveAlong(qreal progress)
{
    for (auto move = m_moving.cbegin(); move != m_moving.cend(); ++move) {
        move.key()->setGeometry(lerp(move->from, move->to, progress));
        if (move->appearing) {
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(move.key()->graphicsEffect())) {
                fade->setOpacity(progress);
            }
        }
    }
}

// Laying out every row's text is what a long history would cost to show, so closed rows start with a guess
// from their text's width on one line, and are measured where they are built and, a few at a time, in the
// background at the list's width; a measured height that differs from its guess lays the list out again.
// Layouts ask about other widths while they settle (with and without a scroll bar): those get guesses only.
QList<int> HistoryListView::offsetsAt(int width) const
{
    const auto known = m_offsets.constFind(width);
    if (known != m_offsets.constEnd()) {
        return *known;
    }
    const bool measured = width == m_measuredWidth;
    const int headerHeight = HistoryGroupHeader::heightHint();
    const HistoryRow::ClosedHeightGuess guess;
    QList<int> offsets;
    offsets.reserve(m_model.entries().size() + 1);
    int top = 0;
    for (const HistoryListEntry& entry : m_model.entries()) {
        offsets.append(top);
        int height = headerHeight;
        if (!isHeader(entry)) {
            const auto exact = measured ? m_measured.constFind(entry.item.id) : m_measured.constEnd();
            if (entry.expanded) {
                height = HistoryRow::heightFor(entry.item, true, width);
            } else if (exact != m_measured.constEnd()) {
                height = *exact;
            } else {
                height = guess(entry.item, width);
            }
        }
        top += height + historyListViewSpacing;
    }
    // The last entry has no historyListViewSpacing after it; an empty list has no height.
    offsets.append(std::max(0, top - historyListViewSpacing));
    if (m_offsets.size() >= keptOffsets) {
        m_offsets.clear();
    }
    m_offsets.insert(width, offsets);
    return offsets;
}

// Measures the closed row of `item` at the list's width, through its row when one is `built` for it; true
// when that changes where the rows stand.
bool HistoryListView::measure(const DictationHistoryItem& item, const HistoryRow* built)
{
    if (m_measuredWidth != width()) {
        m_measuredWidth = width();
        m_measured.clear();
        m_offsets.clear();
    }
    if (m_measured.contains(item.id)) {
        return false;
    }
    const int height = built && built->item() == item ? built->closedHeight(width())
                                                      : HistoryRow::heightFor(item, false, width());
    m_measured.insert(item.id, height);
    return height != HistoryRow::ClosedHeightGuess()(item, width());
}

void HistoryListView::measureSome()
{
    if (!isVisible()) {
        return;
    }
    int measured = 0;
    bool moved = false;
    for (const HistoryListEntry& entry : m_model.entries()) {
        if (measured == measuredPerTurn) {
            break;
        }
        if (!isHeader(entry) && !m_measured.contains(entry.item.id)) {
            moved = measure(entry.item) || moved;
            ++measured;
        }
    }
    if (moved) {
        relayOut();
    }
    if (measured == measuredPerTurn) {
        m_measuring.start();
    }
}

void HistoryListView::relayOut()
{
    m_offsets.clear();
    updateGeometry();
    placeVisible();
}

int HistoryListView::heightForWidth(int width) const
{
    return offsetsAt(width).constLast();
}

QSize HistoryListView::sizeHint() const
{
    const int width = int(LineClampLabel::preferredWidth);
    return QSize(width, heightForWidth(this->width() > 0 ? this->width() : width));
}

QSize HistoryListView::minimumSizeHint() const
{
    return QSize(0, 0);
}

QRect HistoryListView::entryRect(int entry) const
{
    const QList<int> offsets = offsetsAt(width());
    const int bottom = entry + 1 == offsets.size() - 1 ? offsets.at(entry + 1)
                                                       : offsets.at(entry + 1) - historyListViewSpacing;
    return QRect(0, offsets.at(entry), width(), bottom - offsets.at(entry));
}

// Rows are built a screen ahead in each direction and dropped only two screens away, so scrolling back and
// forth a little rebuilds nothing. Until the window's first paint only what shows is built: the rows ahead
// are built just after it.
HistoryListView::Band HistoryListView::band() const
{
    const QRect visible = visibleRegion().boundingRect();
    const int screen = std::max(visible.height(), 1);
    const int ahead = m_awaitingPaint ? buildAhead : screen;
    return Band{visible.isEmpty(), visible.top() - ahead, visible.bottom() + ahead,
                visible.top() - 2 * screen, visible.bottom() + 2 * screen};
}

// Builds and measures the rows about to be shown; true when that moved rows.
bool HistoryListView::measureBand()
{
    const Band where = band();
    bool moved = false;
    const QList<HistoryListEntry>& entries = m_model.entries();
    for (qsizetype index = 0; !where.empty && index < entries.size(); ++index) {
        const QRect rect = entryRect(int(index));
        if (rect.top() > where.buildBottom) {
            break;
        }
        const HistoryListEntry& entry = entries.at(index);
        if (rect.bottom() >= where.buildTop && !isHeader(entry)) {
            moved = measure(entry.item, rowFor(entry.item)) || moved;
        }
    }
    return moved;
}

void HistoryListView::placeVisible()
{
    if (!isVisible() || width() <= 0) {
        return;
    }
    // Placing moves the keyboard off a row it drops, which may scroll the column: the list is placed again
    // once this pass is done, never inside it.
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    m_placing = true;
    do {
        m_placeAgain = false;
        placeOnce();
    } while (m_placeAgain);
    m_placing = false;
}

void HistoryListView::placeOnce()
{
    // The rows about to be built stand where their real heights put them.
    while (measureBand()) {
        m_offsets.clear();
        updateGeometry();
    }
    if (!m_awaitingPaint) {
        m_measuring.start();
    }
    const QList<int> offsets = offsetsAt(width());
    const QList<HistoryListEntry>& entries = m_model.entries();
    const Band where = band();
    const int buildTop = where.buildTop;
    const int buildBottom = where.buildBottom;
    const int keepTop = where.keepTop;
    const int keepBottom = where.keepBottom;

    QSet<QWidget*> placed;
    // The first entry that ends below the kept band's top.
    const auto first = std::upper_bound(offsets.cbegin(), offsets.cend() - 1, keepTop) - offsets.cbegin();
    for (qsizetype index = std::max<qsizetype>(0, first - 1); !where.empty && index < entries.size();
         ++index) {
        const QRect rect = entryRect(int(index));
        if (rect.top() > keepBottom) {
            break;
        }
        if (rect.bottom() < keepTop) {
            continue;
        }
        const HistoryListEntry& entry = entries.at(index);
        const bool build = rect.bottom() >= buildTop && rect.top() <= buildBottom;
        QWidget* widget = nullptr;
        if (isHeader(entry)) {
            HistoryGroupHeader* header = build ? headerFor(entry.app) : m_headers.value(entry.app);
            if (header) {
                header->setState(entry.count, entry.folded);
            }
            widget = header;
        } else {
            HistoryRow* row = build ? rowFor(entry.item) : m_rows.value(entry.item.id);
            if (row && !(row->item() == entry.item)) {
                // The same item read again with other contents (the file was rewritten) gets a new row.
                m_rows.remove(entry.item.id);
                drop(row);
                row = build ? rowFor(entry.item) : nullptr;
            }
            if (row) {
                row->setExpanded(entry.expanded);
            }
            widget = row;
        }
        if (widget) {
            const bool appearing = widget->isHidden();
            place(widget, rect, appearing);
            widget->show();
            placed.insert(widget);
        }
    }
    if (!m_before.isEmpty()) {
        m_before.clear();
        m_move->stop();
        KMMotion::run(m_move);
    }
    for (auto row = m_rows.begin(); row != m_rows.end();) {
        if (placed.contains(row.value())) {
            ++row;
        } else {
            drop(row.value());
            row = m_rows.erase(row);
        }
    }
    for (auto header = m_headers.begin(); header != m_headers.end();) {
        if (placed.contains(header.value())) {
            ++header;
        } else {
            drop(header.value());
            header = m_headers.erase(header);
        }
    }
}

HistoryRow* HistoryListView::rowFor(const DictationHistoryItem& item)
{
    HistoryRow*& row = m_rows[item.id];
    if (row) {
        return row;
    }
    row = new HistoryRow(item, this);
    const QUuid id = item.id;
    connect(row, &HistoryRow::toggleExpanded, this, [this, id] {
        m_moveNext = true;
        Q_EMIT rowClicked(id);
    });
    connect(row, &HistoryRow::stepRequested, this, [this, row](int by) { step(row, by); });
    connect(row, &HistoryRow::copyRequested, this, [this, row] { Q_EMIT copyRequested(row->item()); });
    connect(row, &HistoryRow::reinsertRequested, this,
            [this, row] { Q_EMIT reinsertRequested(row->item()); });
    connect(row, &HistoryRow::deleteRequested, this, [this, row] { Q_EMIT deleteRequested(row->item()); });
    return row;
}

HistoryGroupHeader* HistoryListView::headerFor(const QString& app)
{
    HistoryGroupHeader*& header = m_headers[app];
    if (!header) {
        header = new HistoryGroupHeader(app, this);
        connect(header, &QAbstractButton::clicked, this, [this, app] {
            m_moveNext = true;
            Q_EMIT headerClicked(app);
        });
        connect(header, &HistoryGroupHeader::stepRequested, this,
                [this, header](int by) { step(header, by); });
    }
    return header;
}

void HistoryListView::drop(QWidget* widget)
{
    // The list keeps the keyboard until the entry that takes this one's place is known (onModelReset).
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == widget || widget->isAncestorOf(focus))) {
        setFocus(Qt::OtherFocusReason);
    }
    m_moving.remove(widget);
    // Later: the widget may be the one whose click led here.
    widget->hide();
    widget->disconnect(this);
    widget->deleteLater();
}

int HistoryListView::entryHolding(const QWidget* widget) const
{
    while (widget && widget->parentWidget() != this) {
        widget = widget->parentWidget();
    }
    if (!widget) {
        return -1;
    }
    const QList<HistoryListEntry>& entries = m_model.entries();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (builtEntry(int(index)) == widget) {
            return int(index);
        }
    }
    return -1;
}

QWidget* HistoryListView::builtEntry(int entry) const
{
    if (entry < 0 || entry >= m_model.entries().size()) {
        return nullptr;
    }
    const HistoryListEntry& shown = m_model.entries().at(entry);
    return isHeader(shown) ? static_cast<QWidget*>(m_headers.value(shown.app))
                           : static_cast<QWidget*>(m_rows.value(shown.item.id));
}

void HistoryListView::step(const QWidget* from, int by)
{
    const int entry = entryHolding(from);
    if (QWidget* next = entry < 0 ? nullptr : builtEntry(entry + by)) {
        next->setFocus(by < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
}

QList<HistoryGroupHeader*> HistoryListView::shownHeaders() const
{
    QList<HistoryGroupHeader*> headers;
    for (const HistoryListEntry& entry : m_model.entries()) {
        HistoryGroupHeader* header = isHeader(entry) ? m_headers.value(entry.app) : nullptr;
        if (header && header->isVisible()) {
            headers.append(header);
        }
    }
    return headers;
}

QList<HistoryRow*> HistoryListView::shownRows() const
{
    QList<HistoryRow*> rows;
    for (const HistoryListEntry& entry : m_model.entries()) {
        HistoryRow* row = isHeader(entry) ? nullptr : m_rows.value(entry.item.id);
        if (row && row->isVisible()) {
            rows.append(row);
        }
    }
    return rows;
}

void HistoryListView::refreshTimestamps()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (HistoryRow* row : std::as_const(m_rows)) {
        row->refreshTimestamp(now);
    }
}

bool HistoryListView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange && isVisible()) {
        watchAncestors();
    }
    return QWidget::event(event);
}

bool HistoryListView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // The column scrolled (its content moved), the window changed size or a section above changed.
        placeVisible();
        break;
    case QEvent::UpdateRequest:
        // The window paints what is on screen now (the list may be placed again on the way, as the window
        // settles its sizes): the rows ahead are built, and the rest measured, once that paint is done.
        if (m_awaitingPaint && watched == window()) {
            QTimer::singleShot(0, this, [this] {
                m_awaitingPaint = false;
                placeVisible();
            });
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HistoryListView::watchAncestors()
{
    for (const QPointer<QWidget>& watched : std::as_const(m_watched)) {
        if (watched) {
            watched->removeEventFilter(this);
        }
    }
    m_watched.clear();
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watched.append(ancestor);
        if (ancestor->isWindow()) {
            break;
        }
    }
}

void HistoryListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // What the layout was told at this width was a guess: it asks again, and is told what was measured.
    if (event->size().width() != event->oldSize().width()) {
        m_offsets.remove(width());
        updateGeometry();
    }
    placeVisible();
}

void HistoryListView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeVisible();
}

void HistoryListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A turn of the measuring before the window's first paint would hold back what the user waits to see.
    m_awaitingPaint = true;
    watchAncestors();
    placeVisible();
}
