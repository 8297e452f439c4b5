// Calendar fields to and from 64-bit time values: 100-ns units since 1 January 1601, UTC.
#pragma once

#include <cstdint>

namespace brendl {

struct TimeFields {
    int year;
    int month;         // 1-12
    int day;           // 1-31
    int hour;
    int minute;
    int second;
    int milliseconds;
    int weekday;       // 0 = Sunday; ignored by timeFieldsToTime
};

// Fields out of their range carry over (month 13 is January of the next year, day 0 the last
// day of the month before), so every input has a defined result.
std::int64_t timeFieldsToTime(const TimeFields& fields);
// Defined for every time; the calendar that callers show starts at 1601 (timeInCalendar).
TimeFields timeToTimeFields(std::int64_t time);
// False for a time before 1 January 1601 (a negative value, as a damaged record may hold): such a
// time is shown as its raw value, not as a date.
bool timeInCalendar(std::int64_t time);

}  // namespace brendl
