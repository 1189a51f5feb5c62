#include "Dashboard/StatisticsRow.h"

#include "Core/AppState.h"
#include "Dashboard/StatCard.h"
#include "Settings/LumoNotificationNames.h"

#include "DictationHistory/DictationStats.h"
#include "Platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLocale>

StatisticsRow::StatisticsRow(const AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clock(&QDateTime::currentDateTimeUtc)
{
    //: Stat card label
    m_cards = {new StatCard(tr("Words today"), QStringLiteral("text.word.spacing"), this),
               //: Stat card label
               new StatCard(tr("This week"), QStringLiteral("calendar"), this),
               //: Stat card label
               new StatCard(tr("Time saved"), QStringLiteral("hourglass"), this),
               //: Stat card label
               new StatCard(tr("Avg. per dictation"), QStringLiteral("bolt.fill"), this)};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (StatCard* card : std::as_const(m_cards)) {
        row->addWidget(card, 1);
    }
    connect(&state, &AppState::historyItemsChanged, this, &StatisticsRow::refresh);
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == lumoCredentialsDidChange()) {
            refresh();
        }
    });
    refresh();
}

QString StatisticsRow::formatDuration(double seconds)
{
    if (seconds < 60) {
        //: Duration under a minute
        return tr("<1 min");
    }
    const qint64 minutes = qint64(seconds / 60);
    if (minutes > 59) {
        //: Duration in hours
        return tr("%1 h").arg(QLocale().toString(double(minutes) / 60, 'f', 1));
    }
    //: Duration in minutes
    return tr("%1 min").arg(minutes);
}

QString StatisticsRow::formatAverage(double seconds)
{
    return seconds > 0 ? QString::asprintf("%.1f s", seconds) : QStringLiteral("—");
}

void StatisticsRow::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    refresh();
}

void StatisticsRow::refresh()
{
    const QList<DictationHistoryItem>& items = m_state.historyItems();
    const QDateTime now = m_clock();
    const DictationCalendar calendar = DictationCalendar::system();
    const QDate day = calendar.localDate(now);
    if (m_counted && m_counted->items.isSharedWith(items) && m_counted->items.size() == items.size() &&
        m_counted->day == day && m_counted->calendar.timeZone == calendar.timeZone &&
        m_counted->calendar.firstWeekday == calendar.firstWeekday &&
        m_counted->calendar.minimumDaysInFirstWeek == calendar.minimumDaysInFirstWeek) {
        return;
    }
    m_counted = Counted{items, day, calendar};
    const DictationStats stats = DictationStats::compute(items, now, calendar);
    double elapsed = 0;
    for (const DictationHistoryItem& item : items) {
        elapsed += item.elapsedTranscriptionSeconds;
    }
    m_cards.at(0)->setValue(QString::number(stats.wordsToday));
    m_cards.at(1)->setValue(QString::number(stats.wordsThisWeek));
    m_cards.at(2)->setValue(formatDuration(stats.estimatedSavedSeconds));
    m_cards.at(3)->setValue(formatAverage(items.isEmpty() ? 0 : elapsed / double(items.size())));
}
