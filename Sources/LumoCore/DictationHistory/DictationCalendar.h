#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// The calendar in which statistics count days and weeks: a time zone, the weekday a week starts on, and how
// many days of a new year the first week must hold to count as week 1 (4 gives ISO 8601 weeks).
struct DictationCalendar {
    QTimeZone timeZone = QTimeZone::utc();
    Qt::DayOfWeek firstWeekday = Qt::Monday;
    int minimumDaysInFirstWeek = 4; // 1 to 7

    // A week of the year and the year it is numbered in, which differs from the calendar year near new year.
    struct Week {
        int yearForWeekOfYear = 0;
        int weekOfYear = 0;
        bool operator==(const Week&) const = default;
    };

    // The user's time zone and locale. Locales that start the week on Monday number weeks the ISO way.
    static DictationCalendar system();

    QDate localDate(const QDateTime& moment) const;
    Week week(const QDateTime& moment) const;
    // The week of a date of this calendar (a localDate()).
    Week weekOf(const QDate& date) const;
    bool isSameDay(const QDateTime& a, const QDateTime& b) const;
    bool isSameWeek(const QDateTime& a, const QDateTime& b) const;

private:
    QDate firstDayOfWeekOne(int year) const;
};
