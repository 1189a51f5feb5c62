#pragma once

#include "DictationHistory/DictationHistoryItem.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUuid>
#include <QWidget>

class HistoryGroupHeader;
class HistoryListModel;
class HistoryRow;
class QVariantAnimation;

// The history's list of group headers and rows, as tall as all of them, that builds widgets only for the
// entries on screen (and a little around them). It sits in the dashboard's scrolling column: when the
// column scrolls, the window is resized or the list moves, the rows that come into view are built and those
// that go far out of it are dropped. The height of an entry it has not built comes from the row's own
// height rule, so the list is as tall as if every row were there.
//
// It follows the model's resets; a row whose item is unchanged is kept. A row opened or closed, or a group
// folded or opened, moves the entries to their new places along a short spring, the rows that come fading
// in from a little above (at once while the desktop asks for reduced motion). The keyboard stays in the
// list when the entry it was on goes (deleted): on the entry that took its place.
class HistoryListView : public QWidget {
    Q_OBJECT
public:
    explicit HistoryListView(HistoryListModel& model, QWidget* parent = nullptr);

    // The headers and rows built now and shown, in the order they stand.
    QList<HistoryGroupHeader*> shownHeaders() const;
    QList<HistoryRow*> shownRows() const;
    // The built row of an item or header of a group; none when it is not on screen.
    HistoryRow* rowOf(const QUuid& id) const { return m_rows.value(id); }
    HistoryGroupHeader* headerOf(const QString& app) const { return m_headers.value(app); }
    qsizetype builtRowCount() const { return m_rows.size(); }
    // Where the model's entry stands in the list.
    QRect entryRect(int entry) const;

    // Shows the time of every built row again as of now (rows built later read the clock themselves).
    void refreshTimestamps();
    // Whether entries are moving to new places now.
    bool isMoving() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void rowClicked(const QUuid& id);
    void headerClicked(const QString& app);
    void copyRequested(const DictationHistoryItem& item);
    void reinsertRequested(const DictationHistoryItem& item);
    void deleteRequested(const DictationHistoryItem& item);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onModelReset();
    // The top of every entry at `width` and, last, the bottom of the list: measured at the list's own width,
    // guessed at any other. What was measured is kept until the items change, so a search or a fold
    // measures nothing again.
    QList<int> offsetsAt(int width) const;
    struct Band {
        bool empty = true;
        int buildTop = 0;
        int buildBottom = 0;
        int keepTop = 0;
        int keepBottom = 0;
    };
    Band band() const;
    bool measure(const DictationHistoryItem& item, const HistoryRow* built = nullptr);
    bool measureBand();
    void measureSome();
    void relayOut();
    void placeVisible();
    void placeOnce();
    void watchAncestors();
    HistoryRow* rowFor(const DictationHistoryItem& item);
    HistoryGroupHeader* headerFor(const QString& app);
    void drop(QWidget* widget);
    // The entry a built widget shows, or the one whose row holds it; -1 for none.
    int entryHolding(const QWidget* widget) const;
    QWidget* builtEntry(int entry) const;
    // Gives the keyboard to the entry `step` away from the one holding `from`.
    void step(const QWidget* from, int step);
    // Places `widget` at `rect`, or along the move when one runs.
    void place(QWidget* widget, const QRect& rect, bool appearing);
    void moveAlong(qreal progress);
    void finishMove();

    HistoryListModel& m_model;

    // For the items of m_measuredGeneration: the measured heights of closed rows at m_measuredWidth.
    QHash<QUuid, int> m_measured;
    int m_measuredWidth = -1;
    quint64 m_measuredGeneration = 0;
    QTimer m_measuring;
    // Shown and not painted yet: the rows ahead and the measuring wait for the window's first paint.
    bool m_awaitingPaint = false;
    // The offsets for the entries as they stand, by width.
    mutable QHash<int, QList<int>> m_offsets;

    QHash<QUuid, HistoryRow*> m_rows;
    QHash<QString, HistoryGroupHeader*> m_headers;
    QList<QPointer<QWidget>> m_watched;

    // The move after a row was opened or a group folded: where each entry came from and goes to.
    struct Move {
        QRect from;
        QRect to;
        bool appearing = false;
    };
    QVariantAnimation* m_move;
    bool m_moveNext = false;
    bool m_placing = false;
    bool m_placeAgain = false;
    // The entry the keyboard was on when the list was about to change; -1 for none.
    int m_focusEntry = -1;
    QHash<QWidget*, QRect> m_before;
    QHash<QWidget*, Move> m_moving;
};
