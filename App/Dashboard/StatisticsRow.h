#pragma once

#include "DictationHistory/DictationCalendar.h"
#include "DictationHistory/DictationHistoryItem.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class StatCard;

// Four figures from the dictation history: words today, words this week, typing time saved and the
// average transcription time. Computed again whenever the history changes, after the credentials change,
// and each time the dashboard is shown; today and this week are those of the moment of computing. Counting
// the words of a long history is dear, so a refresh that finds the same history on the same day in the same
// calendar keeps the figures it has.
class StatisticsRow : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsRow(const AppState& state, QWidget* parent = nullptr);

    // "<1 min" below a minute, whole minutes below an hour, else hours with one decimal in the user's locale.
    static QString formatDuration(double seconds);
    // The mean transcription time as "2.4 s" (always with a point), "—" when there is none.
    static QString formatAverage(double seconds);

    QList<StatCard*> cards() const { return m_cards; }
    // Where "now" comes from; the system clock unless replaced.
    void setClock(std::function<QDateTime()> clock);
    void refresh();

private:
    const AppState& m_state;
    std::function<QDateTime()> m_clock;
    QList<StatCard*> m_cards;
    // What the figures shown were computed from: the history list itself (kept, so that a list put in its
    // place is told apart), the local day and the calendar.
    struct Counted {
        QList<DictationHistoryItem> items;
        QDate day;
        DictationCalendar calendar;
    };
    std::optional<Counted> m_counted;
};
