#include "SettingsWindow/Sections/SettingsSidebar.h"

#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {
constexpr int rowHeight = 32;
constexpr qreal settingsSidebarSymbolSize = 15;
constexpr int idealWidth = 180;
// Room above the first page and below the last, so the list does not start at the window's edge.
constexpr int listMargin = 10;

// One page of the list: the symbol and the title, on a rounded teal tint when it is the page shown.
class SectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QWidget*>(option.widget);
        const QRectF row = QRectF(option.rect).adjusted(6, 2, -6, -2);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected || option.state & QStyle::State_MouseOver) {
            QColor fill = KMTheme::teal.resolved(view);
            fill.setAlphaF(selected ? 0.22f : 0.08f);
            QPainterPath shape;
            shape.addRoundedRect(row, 7, 7);
            painter->fillPath(shape, fill);
        }
        if (option.state & QStyle::State_HasFocus && view && view->hasFocus()) {
            painter->setPen(QPen(KMTheme::cyan.resolved(view), 1));
            painter->drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        }
        const QColor text = KMTheme::textPrimary.resolved(view);
        const QRectF symbolRect(row.left() + 10, row.center().y() - settingsSidebarSymbolSize / 2,
                                settingsSidebarSymbolSize, settingsSidebarSymbolSize);
        KMSymbols::paint(*painter, index.data(Qt::UserRole).toString(), symbolRect,
                         selected ? KMTheme::tealLight.resolved(view) : KMTheme::textMuted.resolved(view));
        painter->setPen(text);
        painter->setFont(KMTheme::systemFont(13, selected ? QFont::DemiBold : QFont::Normal));
        const QRectF textRect = row.adjusted(symbolRect.right() - row.left() + 9, 0, -6, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                            int(textRect.width())));
        painter->restore();
    }
};
} // namespace

SettingsSidebar::SettingsSidebar(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new SectionDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(0, listMargin, 0, listMargin);
    // The margins show the list's own colour, not the window's behind it.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (const LumoSettingsSection section : allSettingsSections()) {
        auto* item = new QListWidgetItem(title(section), this);
        item->setData(Qt::UserRole, symbol(section));
    }
    setCurrentRow(0);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            Q_EMIT sectionChosen(allSettingsSections().at(row));
        }
    });
}

LumoSettingsSection SettingsSidebar::section() const
{
    return allSettingsSections().at(qMax(0, currentRow()));
}

void SettingsSidebar::setSection(LumoSettingsSection section)
{
    setCurrentRow(int(allSettingsSections().indexOf(section)));
}

QString SettingsSidebar::symbol(LumoSettingsSection section)
{
    switch (section) {
    case LumoSettingsSection::dictation:
        return QStringLiteral("text.bubble");
    case LumoSettingsSection::engine:
        return QStringLiteral("waveform");
    case LumoSettingsSection::intelligence:
        return QStringLiteral("wand.and.stars");
    case LumoSettingsSection::advanced:
        return QStringLiteral("slider.horizontal.3");
    case LumoSettingsSection::privacy:
        return QStringLiteral("lock");
    case LumoSettingsSection::about:
        return QStringLiteral("info.circle");
    }
    Q_UNREACHABLE();
}

QSize SettingsSidebar::sizeHint() const
{
    return QSize(idealWidth, QListWidget::sizeHint().height());
}

void SettingsSidebar::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}
