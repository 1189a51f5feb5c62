#pragma once

#include <QLayout>
#include <QList>

// A row of a label, a value beside it and a button at the trailing edge, all centred on one line. Where the
// row is narrower than the three side by side (a window tiled at half a screen), the value takes a line of
// its own under the label and the button stays beside the label, so nothing is cut off. Holds exactly the
// three widgets given, in that order.
class LabelledValueRow : public QLayout {
public:
    LabelledValueRow(QWidget* label, QWidget* value, QWidget* button, QWidget* parent);
    ~LabelledValueRow() override;

    // Whether the value has a line of its own at the width last laid out.
    bool isBroken() const { return m_broken; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    // The row's width with the three on one line, and its height either way.
    int oneLineWidth() const;
    int oneLineHeight() const;
    int brokenHeight() const;
    QSize hint(int index) const;

    QList<QLayoutItem*> m_items;
    bool m_broken = false;
};
