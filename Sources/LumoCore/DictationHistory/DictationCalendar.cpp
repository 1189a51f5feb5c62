#include "DictationHistory/DictationCalendar.h"

#include <QLocale>

#include <algorithm>

DictationCalendar DictationCalendar::system()
{
    const Qt::DayOfWeek first = QLocale::system().firstDayOfWeek();
    return DictationCalendar{QTimeZone::systemTimeZone(), first, first == Qt::Monday ? 4 : 1};
}

QDate DictationCalendar::localDate(const QDateTime& moment) const
{
    return moment.toTimeZone(timeZone).date();
}

QDate DictationCalendar::firstDayOfWeekOne(int year) const
{
    const QDate newYear(year, 1, 1);
    const int daysSinceWeekStart = (newYear.dayOfWeek() - firstWeekday + 7) % 7;
    const QDate weekStart = newYear.addDays(-daysSinceWeekStart);
    const int daysInNewYear = 7 - daysSinceWeekStart;
    return daysInNewYear >= std::clamp(minimumDaysInFirstWeek, 1, 7) ? weekStart : weekStart.addDays(7);
}

DictationCalendar::Week DictationCalendar::week(const QDateTime& moment) const
{
    return weekOf(localDate(moment));
}

DictationCalendar::Week DictationCalendar::weekOf(const QDate& date) const
{
    int year = date.year();
    if (date < firstDayOfWeekOne(year)) {
        --year;
    } else if (date >= firstDayOfWeekOne(year + 1)) {
        ++year;
    }
    return Week{year, int(firstDayOfWeekOne(year).daysTo(date) / 7) + 1};
}

bool DictationCalendar::isSameDay(const QDateTime& a, const QDateTime& b) const
{
    return localDate(a) == localDate(b);
}

bool DictationCalendar::isSameWeek(const QDateTime& a, const QDateTime& b) const
{
    return week(a) == week(b);
}
