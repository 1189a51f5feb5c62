#pragma once

#include "Dashboard/History/HistoryListModel.h"
#include "Dashboard/History/HistoryListView.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class Application;
class BorderlessButton;
class HistoryGroupHeader;
class HistoryRow;
class HistorySearchField;
class LineClampLabel;
class ReinsertOnReturn;

// The dashboard's history: AppState.historyItems grouped by the application they were dictated into,
// newest first, with a search over the transcripts, groups that fold, rows that open, and per row Copy,
// Reinsert and Delete; the header's trash button clears the whole history after asking.
//
// The section follows historyItems live. What it holds of its own is view-local and never reset by a change
// of the history: the search text, the open row and the folded groups (its list model keeps them). The list
// builds rows only for what is on screen, so a long history costs what a short one does to show and to
// search.
class HistorySection : public QWidget {
    Q_OBJECT
public:
    // A reinsert asked for here waits with `reinsert`, which outlives the window (closing it deletes it).
    HistorySection(Application& app, ReinsertOnReturn& reinsert, QWidget* parent = nullptr);
    ~HistorySection() override;

    HistorySearchField* searchField() const { return m_search; }
    BorderlessButton* clearButton() const { return m_clear; }
    QWidget* emptyCard() const { return m_emptyCard; }
    QWidget* noMatch() const { return m_noMatch; }
    QString noMatchText() const;

    // What the list shows (every group and row, on screen or not), and the list itself.
    const HistoryListModel& model() const { return *m_model; }
    const QList<HistoryGroup>& groups() const { return m_model->groups(); }
    HistoryListView* list() const { return m_list; }
    // The headers and rows built and shown now (those on screen), in the order they stand.
    QList<HistoryGroupHeader*> shownHeaders() const { return m_list->shownHeaders(); }
    QList<HistoryRow*> shownRows() const { return m_list->shownRows(); }
    HistoryRow* rowOf(const QUuid& id) const { return m_list->rowOf(id); }
    HistoryGroupHeader* headerOf(const QString& app) const { return m_list->headerOf(app); }
    qsizetype builtRowCount() const { return m_list->builtRowCount(); }

    const std::optional<QUuid>& expandedItem() const { return m_model->expandedItem(); }
    const QSet<QString>& foldedGroups() const { return m_model->foldedGroups(); }
    // The question the trash button asks, while it is open.
    QMessageBox* clearConfirmation() const { return m_confirmation; }
    ReinsertOnReturn& reinsert() const { return m_reinsert; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyCard();
    QWidget* makeNoMatch();
    void showState();
    void askToClear();

    Application& m_app;
    ReinsertOnReturn& m_reinsert;
    HistoryListModel* m_model;
    HistoryListView* m_list;
    HistorySearchField* m_search = nullptr;
    BorderlessButton* m_clear = nullptr;
    QWidget* m_emptyCard = nullptr;
    QWidget* m_noMatch = nullptr;
    LineClampLabel* m_noMatchLabel = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
