#pragma once

#include "DictationHistory/DictationHistoryItem.h"

#include <QWidget>

#include <functional>

class BorderlessButton;
class LineClampLabel;

// One recent dictation in the menu: its text (two lines at most) and the time it was made. While the pointer
// is over the row it is highlighted and offers Copy and Reinsert.
class MenuHistoryRow : public QWidget {
    Q_OBJECT
public:
    MenuHistoryRow(const DictationHistoryItem& item, std::function<void()> copy,
                   std::function<void()> reinsert, QWidget* parent = nullptr);

    const DictationHistoryItem& item() const { return m_item; }
    bool isHovering() const { return m_hovering; }
    // The text a copy or a reinsert uses: the one the dictation pasted (DictationHistoryItem::shownText).
    static QString textOf(const DictationHistoryItem& item);

    LineClampLabel* textLabel() const { return m_text; }
    QString timeText() const;
    BorderlessButton* copyButton() const { return m_copy; }
    BorderlessButton* reinsertButton() const { return m_reinsert; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool hovering);

    DictationHistoryItem m_item;
    LineClampLabel* m_text;
    LineClampLabel* m_time;
    BorderlessButton* m_copy;
    BorderlessButton* m_reinsert;
    bool m_hovering = false;
};
