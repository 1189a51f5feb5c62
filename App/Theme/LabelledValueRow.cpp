#include "Theme/LabelledValueRow.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace {
enum Part { label, value, button };
// Between the label and its value, and between the two lines of a broken row.
constexpr int valueGap = 8;
constexpr int lineGap = 4;
} // namespace

LabelledValueRow::LabelledValueRow(QWidget* label, QWidget* value, QWidget* button, QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : {label, value, button}) {
        addChildWidget(widget);
        addItem(new QWidgetItem(widget));
    }
}

LabelledValueRow::~LabelledValueRow()
{
    qDeleteAll(m_items);
}

void LabelledValueRow::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* LabelledValueRow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// A hidden part takes no room.
QSize LabelledValueRow::hint(int index) const
{
    const QLayoutItem* item = m_items.value(index);
    return item == nullptr || item->isEmpty() ? QSize(0, 0) : item->sizeHint();
}

int LabelledValueRow::oneLineWidth() const
{
    return hint(label).width() + valueGap + hint(value).width() + spacing() + hint(button).width();
}

int LabelledValueRow::oneLineHeight() const
{
    return std::max({hint(label).height(), hint(value).height(), hint(button).height()});
}

int LabelledValueRow::brokenHeight() const
{
    return std::max(hint(label).height(), hint(button).height()) + lineGap + hint(value).height();
}

QSize LabelledValueRow::sizeHint() const
{
    return QSize(oneLineWidth(), oneLineHeight());
}

QSize LabelledValueRow::minimumSize() const
{
    const int width = std::max(hint(label).width() + spacing() + hint(button).width(), hint(value).width());
    return QSize(width, oneLineHeight());
}

int LabelledValueRow::heightForWidth(int width) const
{
    return width >= oneLineWidth() ? oneLineHeight() : brokenHeight();
}

void LabelledValueRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    m_broken = rect.width() < oneLineWidth();
    const QSize labelSize = hint(label);
    const QSize valueSize = hint(value);
    const QSize buttonSize = hint(button);
    // The first line: the label and the button, and the value between them when it fits.
    const int firstLine = m_broken ? std::max(labelSize.height(), buttonSize.height()) : rect.height();
    const auto centred = [&](const QSize& size, int x, int top, int height) {
        return QRect(QPoint(x, top + (height - size.height()) / 2), size);
    };
    m_items.at(label)->setGeometry(centred(labelSize, rect.left(), rect.top(), firstLine));
    m_items.at(button)->setGeometry(
        centred(buttonSize, rect.right() + 1 - buttonSize.width(), rect.top(), firstLine));
    const QRect valueArea =
        m_broken ? centred(valueSize, rect.left(), rect.top() + firstLine + lineGap, valueSize.height())
                 : centred(valueSize, rect.left() + labelSize.width() + valueGap, rect.top(), firstLine);
    m_items.at(value)->setGeometry(valueArea);
}
