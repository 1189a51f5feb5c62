#pragma once

#include "Dashboard/History/HistoryGroups.h"

#include <QHash>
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
class QVBoxLayout;
class ReinsertOnReturn;

// The dashboard's history: AppState.historyItems grouped by the application they were dictated into,
// newest first, with a search over the transcripts, groups that fold, rows that open, and per row Copy,
// Reinsert and Delete; the header's trash button clears the whole history after asking.
//
// The section follows historyItems live and keeps no copy of it. What it holds of its own is view-local and
// never reset by a change of the history: the search text, the open row and the folded groups. A row is
// built the first time its item is shown and kept while the item exists, so typing in the search field
// only shows, hides and reorders rows.
class HistorySection : public QWidget {
    Q_OBJECT
public:
    explicit HistorySection(Application& app, QWidget* parent = nullptr);
    ~HistorySection() override;

    HistorySearchField* searchField() const { return m_search; }
    BorderlessButton* clearButton() const { return m_clear; }
    QWidget* emptyCard() const { return m_emptyCard; }
    QWidget* noMatch() const { return m_noMatch; }
    QString noMatchText() const;

    // The groups as shown now, and their headers and rows in the order they stand.
    const QList<HistoryGroup>& groups() const { return m_groups; }
    QList<HistoryGroupHeader*> shownHeaders() const;
    QList<HistoryRow*> shownRows() const;
    HistoryRow* rowOf(const QUuid& id) const { return m_rows.value(id); }
    HistoryGroupHeader* headerOf(const QString& app) const { return m_headers.value(app); }
    // How many rows exist, shown or not.
    qsizetype builtRowCount() const { return m_rows.size(); }

    const std::optional<QUuid>& expandedItem() const { return m_expanded; }
    const QSet<QString>& foldedGroups() const { return m_folded; }
    // The question the trash button asks, while it is open.
    QMessageBox* clearConfirmation() const { return m_confirmation; }
    ReinsertOnReturn& reinsert() const { return *m_reinsert; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyCard();
    QWidget* makeNoMatch();
    void refresh();
    void dropRowsOfGoneItems();
    void showInOrder(const QList<QWidget*>& widgets);
    HistoryRow* rowFor(const DictationHistoryItem& item);
    HistoryGroupHeader* headerFor(const QString& app);
    void toggleRow(const QUuid& id);
    void toggleGroup(const QString& app);
    void copy(const QUuid& id);
    void askToClear();

    Application& m_app;
    ReinsertOnReturn* m_reinsert;
    HistorySearchField* m_search = nullptr;
    BorderlessButton* m_clear = nullptr;
    QWidget* m_emptyCard = nullptr;
    QWidget* m_noMatch = nullptr;
    LineClampLabel* m_noMatchLabel = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;

    QString m_searchText;
    std::optional<QUuid> m_expanded;
    QSet<QString> m_folded;

    QList<HistoryGroup> m_groups;
    QHash<QUuid, HistoryRow*> m_rows;
    QHash<QString, HistoryGroupHeader*> m_headers;
    QList<QWidget*> m_shown;
    QPointer<QMessageBox> m_confirmation;
};
