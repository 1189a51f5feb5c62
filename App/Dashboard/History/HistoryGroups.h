#pragma once

#include "DictationHistory/DictationHistoryItem.h"

#include <QList>
#include <QString>

// The dictations of one application as the dashboard lists them, newest first.
struct HistoryGroup {
    QString app;
    QList<DictationHistoryItem> items;

    bool operator==(const HistoryGroup&) const = default;
};

// What the history section shows of AppState.historyItems: the items a search keeps and their grouping by
// the application they were dictated into. Recomputed from the list every time; nothing is cached.
class HistoryGroups {
public:
    HistoryGroups() = delete;

    // The text a row, its word count, a copy and a reinsert use: the one the dictation pasted
    // (DictationHistoryItem::shownText).
    static QString shownText(const DictationHistoryItem& item);

    // The items, in their order, whose raw or cleaned transcript contains `searchText` in any letter case
    // (the locale's case rules; accents must match). An empty text keeps everything; the text is never
    // trimmed, so a single space filters too. Mode, application, engine and date are not searched.
    static QList<DictationHistoryItem> filtered(const QList<DictationHistoryItem>& items,
                                                const QString& searchText);

    // The name of the group of items without an application ("General", translated).
    static QString generalName();
    // One group per application name (compared exactly; items without one go to the general group), the
    // items of each newest first and the groups by their newest item, newest first. Sorts are stable: equal
    // dates keep the order of `items`.
    static QList<HistoryGroup> byApp(const QList<DictationHistoryItem>& items);
};
