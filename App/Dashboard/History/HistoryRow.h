#pragma once

#include "DictationHistory/DictationHistoryItem.h"

#include <QDateTime>
#include <QWidget>

class BorderlessButton;
class HistoryMetaChip;
class LineClampLabel;

// One dictation in the dashboard's history: its text (three lines while closed, all of it while open), the
// raw transcript while open when a language model changed it, and a meta line with the time, the mode, the
// word count and the duration. Both texts can be selected and copied. A click anywhere outside the buttons
// that selects nothing asks to open or close it; while the pointer is over it, or the keyboard is on it or
// its buttons, it is highlighted and offers Copy, Reinsert and Delete.
//
// Tab reaches the row and then its buttons. On the row, Space and Return open or close it, the copy keys
// copy its text, Delete deletes it, and Up and Down go to the entry above or below.
class HistoryRow : public QWidget {
    Q_OBJECT
public:
    explicit HistoryRow(const DictationHistoryItem& item, QWidget* parent = nullptr);
    ~HistoryRow() override;

    const DictationHistoryItem& item() const { return m_item; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isHovering() const { return m_hovering; }

    // The height a row of `item` takes at `width`, as its layout makes it; a list lays out rows it has not
    // built with it.
    static int heightFor(const DictationHistoryItem& item, bool expanded, int width);
    // What heightFor gives this row closed at `width`, worked out by its own text label: the lines laid out
    // for it are those the label then shows, so a list that measures the rows it builds lays out no text
    // twice.
    int closedHeight(int width) const;
    // A quick guess of closed rows' heights, for a list that has not measured them: the width of the text on
    // one line (itself a guess from the number of characters) cut into lines of the row's width, no line
    // breaking, so often a line off. What does not depend on the text is worked out once, when the guess is
    // made, so that a long list guesses all of its rows for the price of a few multiplications.
    class ClosedHeightGuess {
    public:
        ClosedHeightGuess();
        int operator()(const DictationHistoryItem& item, int width) const;

    private:
        int m_chrome;
        qreal m_lineSpacing;
        qreal m_averageCharWidth;
    };

    // Shows the time again as of `now`: a row kept past midnight then shows its date too.
    void refreshTimestamp(const QDateTime& now);
    // The time alone for a date of today (the local calendar's), else the short date and the time.
    static QString rowTimestamp(const QDateTime& date, const QDateTime& now);

    LineClampLabel* textLabel() const { return m_text; }
    // The raw transcript's block: none until the row is first opened with a changed text.
    QWidget* rawBlock() const { return m_rawBlock; }
    QString timestampText() const;
    QStringList chipTexts() const;
    BorderlessButton* copyButton() const { return m_copy; }
    BorderlessButton* reinsertButton() const { return m_reinsert; }
    BorderlessButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    void toggleExpanded();
    void copyRequested();
    void reinsertRequested();
    void deleteRequested();
    // Up or Down on the row: the list gives the keyboard to the entry above (-1) or below (1).
    void stepRequested(int step);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static bool showsRawBlock(const DictationHistoryItem& item);
    static int metaLineHeight();
    QWidget* makeMetaLine();
    BorderlessButton* makeAction(const QString& symbol, const QString& toolTip);
    void setHovering(bool hovering);
    // Shows the buttons while the pointer or the keyboard is on the row.
    void showActions();
    QString metaDescription() const;

    DictationHistoryItem m_item;
    LineClampLabel* m_text;
    QWidget* m_rawBlock = nullptr;
    LineClampLabel* m_timestamp;
    QList<HistoryMetaChip*> m_chips;
    BorderlessButton* m_copy;
    BorderlessButton* m_reinsert;
    BorderlessButton* m_delete;
    bool m_expanded = false;
    bool m_hovering = false;
    bool m_focusWithin = false;
};
