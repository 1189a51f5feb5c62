#include "Dashboard/History/HistoryGroups.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>

QString HistoryGroups::shownText(const DictationHistoryItem& item)
{
    return item.shownText();
}

QList<DictationHistoryItem> HistoryGroups::filtered(const QList<DictationHistoryItem>& items,
                                                    const QString& searchText)
{
    if (searchText.isEmpty()) {
        return items;
    }
    // Lower-casing both sides with the locale's rules compares letter case the way the user's language does
    // (a Turkish dotted capital I finds its own small letter), and leaves accents alone.
    const QLocale locale;
    const QString needle = locale.toLower(searchText);
    const auto contains = [&](const QString& text) { return locale.toLower(text).contains(needle); };
    QList<DictationHistoryItem> kept;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(kept),
                 [&](const DictationHistoryItem& item) {
                     return contains(item.rawTranscript) ||
                            (item.cleanedTranscript && contains(*item.cleanedTranscript));
                 });
    return kept;
}

QString HistoryGroups::generalName()
{
    //: History group for dictations without a known target app
    return QCoreApplication::translate("HistoryGroups", "General");
}

QList<HistoryGroup> HistoryGroups::byApp(const QList<DictationHistoryItem>& items)
{
    const QString general = generalName();
    QList<HistoryGroup> groups;
    QHash<QString, qsizetype> indexOf;
    for (const DictationHistoryItem& item : items) {
        const QString app = item.targetAppName.value_or(general);
        const auto found = indexOf.constFind(app);
        if (found == indexOf.constEnd()) {
            indexOf.insert(app, groups.size());
            groups.append(HistoryGroup{app, {item}});
        } else {
            groups[*found].items.append(item);
        }
    }
    const auto newerFirst = [](const DictationHistoryItem& a, const DictationHistoryItem& b) {
        return a.createdAt > b.createdAt;
    };
    for (HistoryGroup& group : groups) {
        std::stable_sort(group.items.begin(), group.items.end(), newerFirst);
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const HistoryGroup& a, const HistoryGroup& b) {
        return newerFirst(a.items.constFirst(), b.items.constFirst());
    });
    return groups;
}
