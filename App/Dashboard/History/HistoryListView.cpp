#include "Dashboard/History/HistoryListView.h"

#include "Dashboard/History/HistoryGroupHeader.h"
#include "Dashboard/History/HistoryListModel.h"
#include "Dashboard/History/HistoryRow.h"
#include "Theme/LineClampLabel.h"

#include <QEvent>
#include <QSet>

#include <algorithm>

namespace {
constexpr int spacing = 8;
// Widths whose row heights are kept: the width the list has and the one a layout last asked about.
constexpr qsizetype keptWidths = 2;

bool isHeader(const HistoryListEntry& entry)
{
    return entry.kind == HistoryListEntry::Kind::header;
}
} // namespace

HistoryListView::HistoryListView(HistoryListModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &HistoryListView::onModelReset);
}

void HistoryListView::onModelReset()
{
    if (m_model.itemsGeneration() != m_measuredGeneration) {
        m_measuredGeneration = m_model.itemsGeneration();
        m_closedHeights.clear();
    }
    m_offsets.clear();
    updateGeometry();
    placeVisible();
}

const QList<int>& HistoryListView::offsetsAt(int width) const
{
    if (width == m_offsetsWidth && !m_offsets.isEmpty()) {
        return m_offsets;
    }
    if (!m_closedHeights.contains(width) && m_closedHeights.size() >= keptWidths) {
        m_closedHeights.clear();
    }
    QHash<QUuid, int>& closed = m_closedHeights[width];
    const int headerHeight = HistoryGroupHeader::heightHint();
    m_offsets.clear();
    int top = 0;
    for (const HistoryListEntry& entry : m_model.entries()) {
        m_offsets.append(top);
        int height = headerHeight;
        if (!isHeader(entry)) {
            if (entry.expanded) {
                height = HistoryRow::heightFor(entry.item, true, width);
            } else {
                const auto known = closed.constFind(entry.item.id);
                height = known != closed.constEnd()
                             ? *known
                             : *closed.insert(entry.item.id, HistoryRow::heightFor(entry.item, false, width));
            }
        }
        top += height + spacing;
    }
    // The last entry has no spacing after it; an empty list has no height.
    m_offsets.append(std::max(0, top - spacing));
    m_offsetsWidth = width;
    return m_offsets;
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
    const QList<int>& offsets = offsetsAt(width());
    const int bottom =
        entry + 1 == offsets.size() - 1 ? offsets.at(entry + 1) : offsets.at(entry + 1) - spacing;
    return QRect(0, offsets.at(entry), width(), bottom - offsets.at(entry));
}

void HistoryListView::placeVisible()
{
    if (!isVisible() || width() <= 0) {
        return;
    }
    const QList<int>& offsets = offsetsAt(width());
    const QList<HistoryListEntry>& entries = m_model.entries();
    // Rows are built a screen ahead in each direction and dropped only two screens away, so scrolling back
    // and forth a little rebuilds nothing.
    const QRect visible = visibleRegion().boundingRect();
    const int screen = std::max(visible.height(), 1);
    const int buildTop = visible.top() - screen;
    const int buildBottom = visible.bottom() + screen;
    const int keepTop = visible.top() - 2 * screen;
    const int keepBottom = visible.bottom() + 2 * screen;

    QSet<QWidget*> placed;
    // The first entry that ends below the kept band's top.
    const auto first = std::upper_bound(offsets.cbegin(), offsets.cend() - 1, keepTop) - offsets.cbegin();
    for (qsizetype index = std::max<qsizetype>(0, first - 1); !visible.isEmpty() && index < entries.size();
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
            widget->setGeometry(rect);
            widget->show();
            placed.insert(widget);
        }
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
    connect(row, &HistoryRow::toggleExpanded, this, [this, id] { Q_EMIT rowClicked(id); });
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
        connect(header, &QAbstractButton::clicked, this, [this, app] { Q_EMIT headerClicked(app); });
    }
    return header;
}

void HistoryListView::drop(QWidget* widget)
{
    // Later: the widget may be the one whose click led here.
    widget->hide();
    widget->disconnect(this);
    widget->deleteLater();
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
    watchAncestors();
    placeVisible();
}
