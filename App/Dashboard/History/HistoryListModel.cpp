#include "Dashboard/History/HistoryListModel.h"

#include <QLocale>

HistoryListModel::HistoryListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void HistoryListModel::setItems(const QList<DictationHistoryItem>& items)
{
    m_items = items;
    ++m_itemsGeneration;
    recompute();
}

void HistoryListModel::setSearchText(const QString& text)
{
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    recompute();
}

void HistoryListModel::toggleFolded(const QString& app)
{
    if (!m_folded.remove(app)) {
        m_folded.insert(app);
    }
    recompute();
}

void HistoryListModel::toggleExpanded(const QUuid& id)
{
    m_expanded = m_expanded == id ? std::nullopt : std::optional(id);
    recompute();
}

void HistoryListModel::recompute()
{
    beginResetModel();
    m_groups = HistoryGroups::byApp(HistoryGroups::filtered(m_items, m_searchText));
    m_entries.clear();
    for (const HistoryGroup& group : std::as_const(m_groups)) {
        const bool folded = m_folded.contains(group.app);
        m_entries.append(HistoryListEntry{
            HistoryListEntry::Kind::header, group.app, group.items.size(), folded, {}, false});
        if (folded) {
            continue;
        }
        for (const DictationHistoryItem& item : group.items) {
            m_entries.append(HistoryListEntry{HistoryListEntry::Kind::row, group.app, 0, false, item,
                                              m_expanded == item.id});
        }
    }
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const HistoryListEntry& entry = m_entries.at(index.row());
    const bool header = entry.kind == HistoryListEntry::Kind::header;
    switch (role) {
    case Qt::DisplayRole:
        return header ? headerLabel(entry.app, entry.count) : HistoryGroups::shownText(entry.item);
    case KindRole:
        return int(entry.kind);
    case AppRole:
        return entry.app;
    case CountRole:
        return header ? QVariant(qlonglong(entry.count)) : QVariant();
    case FoldedRole:
        return header ? QVariant(entry.folded) : QVariant();
    case IdRole:
        return header ? QVariant() : QVariant(entry.item.id);
    case ExpandedRole:
        return header ? QVariant() : QVariant(entry.expanded);
    default:
        return {};
    }
}

QString HistoryListModel::headerLabel(const QString& app, qsizetype count)
{
    return QLocale().toUpper(app) + QStringLiteral(" \u00B7 ") + QString::number(count);
}
