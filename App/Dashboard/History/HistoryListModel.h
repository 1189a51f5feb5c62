#pragma once

#include "Dashboard/History/HistoryGroups.h"

#include <QAbstractListModel>
#include <QSet>
#include <QUuid>

#include <optional>

// One line of the history list: a group's header, or one dictation of an open group.
struct HistoryListEntry {
    enum class Kind { header, row };

    Kind kind = Kind::header;
    // The group: the header's application, or the one the row's dictation went into.
    QString app;
    // A header's number of matching items and whether its group is folded.
    qsizetype count = 0;
    bool folded = false;
    // A row's dictation and whether it is the open one.
    DictationHistoryItem item;
    bool expanded = false;
};

// What the history list shows, as a flat list of entries: the headers of the groups that match the search,
// each followed by the rows of its items unless the group is folded. It is computed anew from the items,
// the search text, the folded groups and the open row whenever one of them changes (a model reset), and it
// holds those view-local values itself: a change of the items never resets them.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole, AppRole, CountRole, FoldedRole, IdRole, ExpandedRole };

    explicit HistoryListModel(QObject* parent = nullptr);

    // The history as AppState holds it, newest first.
    void setItems(const QList<DictationHistoryItem>& items);
    const QList<DictationHistoryItem>& items() const { return m_items; }
    // Counts every replacement of the items, so that what a view measured of them can be told apart.
    quint64 itemsGeneration() const { return m_itemsGeneration; }

    void setSearchText(const QString& text);
    const QString& searchText() const { return m_searchText; }
    // Folds an open group and opens a folded one.
    void toggleFolded(const QString& app);
    const QSet<QString>& foldedGroups() const { return m_folded; }
    // Opens a closed row (closing any other) and closes the open one.
    void toggleExpanded(const QUuid& id);
    const std::optional<QUuid>& expandedItem() const { return m_expanded; }

    // The groups that match the search (folded ones included), in display order.
    const QList<HistoryGroup>& groups() const { return m_groups; }
    const QList<HistoryListEntry>& entries() const { return m_entries; }
    const HistoryListEntry& entry(int row) const { return m_entries.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display text is a header's label or a row's shown text; the other roles give the entry's fields.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // What a group's header reads: the name in capitals, a middle dot and the count ("MAIL · 3").
    static QString headerLabel(const QString& app, qsizetype count);

private:
    void recompute();

    QList<DictationHistoryItem> m_items;
    quint64 m_itemsGeneration = 0;
    QString m_searchText;
    QSet<QString> m_folded;
    std::optional<QUuid> m_expanded;
    QList<HistoryGroup> m_groups;
    QList<HistoryListEntry> m_entries;
};
