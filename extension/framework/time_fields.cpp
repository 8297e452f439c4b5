#include "framework/time_fields.h"

namespace brendl {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kDaysTo1601 = 584'694;  // from 0000-03-01, where the calendar arithmetic counts

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2;
    std::int64_t era = floorDiv(y, 400);
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - kDaysTo1601;
}

}  // namespace

std::int64_t timeFieldsToTime(const TimeFields& f) {
    std::int64_t month0 = f.month - 1;
    std::int64_t year = f.year + floorDiv(month0, 12);
    std::int64_t month = month0 - floorDiv(month0, 12) * 12 + 1;
    std::int64_t days = daysFromCivil(year, month, 1) + (f.day - 1);
    std::int64_t seconds = days * kSecondsPerDay + std::int64_t{f.hour} * 3600 + std::int64_t{f.minute} * 60 + f.second;
    return seconds * kTicksPerSecond + std::int64_t{f.milliseconds} * 10'000;
}

TimeFields timeToTimeFields(std::int64_t time) {
    // The remainder is taken directly: multiplying the floored quotient back overflows for times
    // near the most negative value.
    std::int64_t totalSeconds = floorDiv(time, kTicksPerSecond);
    std::int64_t ticks = time % kTicksPerSecond;
    if (ticks < 0)
        ticks += kTicksPerSecond;
    std::int64_t days = floorDiv(totalSeconds, kSecondsPerDay);
    std::int64_t secondOfDay = totalSeconds - days * kSecondsPerDay;

    // Civil date from a day count (the inverse of daysFromCivil).
    std::int64_t z = days + kDaysTo1601;
    std::int64_t era = floorDiv(z, 146'097);
    std::int64_t doe = z - era * 146'097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t year = yoe + era * 400 + (month <= 2);

    TimeFields f{};
    f.year = static_cast<int>(year);
    f.month = static_cast<int>(month);
    f.day = static_cast<int>(day);
    f.hour = static_cast<int>(secondOfDay / 3600);
    f.minute = static_cast<int>(secondOfDay / 60 % 60);
    f.second = static_cast<int>(secondOfDay % 60);
    f.milliseconds = static_cast<int>(ticks / 10'000);
    // 1 January 1601 was a Monday.
    f.weekday = static_cast<int>((days % 7 + 7 + 1) % 7);
    return f;
}

bool timeInCalendar(std::int64_t time) { return time >= 0; }

}  // namespace brendl
