/*
 * Turns event-log time stamps into text five hours earlier than recorded. It takes either a 64-bit
 * sample time or a packed 32-bit word. The packed word is unpacked into calendar fields, converted
 * to a 64-bit time, shifted, and converted back, so the shift carries across day, month and year
 * boundaries.
 */
#include "framework/getlog_time.h"

#include "framework/time_fields.h"
#include "msfmt/msfmt.h"

#include <cstdio>
#include <limits>

namespace brendl {
namespace {

// Five hours in 100-ns units: 5 × 3600 × 10,000,000.
constexpr std::int64_t kFiveHours = 180'000'000'000;
// Room for a sample time's text: a date of the calendar or a raw 64-bit value.
constexpr std::size_t kSampleTimeRoom = 32;

}  // namespace

// A time within five hours of the earliest one stays at the earliest rather than wrapping round.
void getlog_shift_time(const std::int64_t* in, std::int64_t* out) {
    constexpr std::int64_t kEarliest = std::numeric_limits<std::int64_t>::min();
    *out = *in < kEarliest + kFiveHours ? kEarliest : *in - kFiveHours;
}

std::string sampleTimeText(std::int64_t recorded) {
    std::int64_t shifted = 0;
    getlog_shift_time(&recorded, &shifted);
    char text[kSampleTimeRoom];
    // The raw value printed is the recorded one, not the shifted one.
    if (!timeInCalendar(shifted)) {
        std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(recorded));
        return text;
    }
    TimeFields t = timeToTimeFields(shifted);
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

void getlog_unpack_time(std::uint32_t packed, UnpackedTime* out) {
    *out = UnpackedTime{};
    if (packed == kNoLogTime)
        return;
    TimeFields fields{};
    fields.month = static_cast<int>(packed >> 28);
    fields.day = static_cast<int>((packed >> 23) & 0x1F);
    // Worked example: month 3, day 15, year field 6, hour 2, minute 30, second 0 is 03/15/2000
    // 02:30:00, and it comes out as 03/14/2000 21:30:00.
    fields.year = static_cast<int>((packed >> 17) & 0x3F) + 1994;
    fields.hour = static_cast<int>((packed >> 12) & 0x1F);
    fields.minute = static_cast<int>((packed >> 6) & 0x3F);
    fields.second = static_cast<int>(packed & 0x3F);

    std::int64_t time = timeFieldsToTime(fields);
    std::int64_t shifted = 0;
    getlog_shift_time(&time, &shifted);
    TimeFields local = timeToTimeFields(shifted);

    out->year = local.year;
    out->month = static_cast<std::uint8_t>(local.month);
    out->day = static_cast<std::uint8_t>(local.day);
    out->weekday = static_cast<std::uint8_t>(local.weekday);
    out->hour = static_cast<std::uint8_t>(local.hour);
    out->minute = static_cast<std::uint8_t>(local.minute);
    out->second = static_cast<std::uint8_t>(local.second);
    // Hundredths are the milliseconds cut down, so 995 ms gives 99.
    out->hundredths = static_cast<std::uint8_t>(local.milliseconds / 10);
}

int getlog_time_text(std::uint32_t packed, char* buffer, std::size_t size) {
    UnpackedTime t{};
    getlog_unpack_time(packed, &t);
    // A kNoLogTime word prints from all-zero fields as "00/00/00 00:00:00".
    return static_cast<int>(msfmt::format(buffer, size, "%02d/%02d/%02d %02d:%02d:%02d", int{t.month}, int{t.day},
                                          int{t.year}, int{t.hour}, int{t.minute}, int{t.second}));
}

}  // namespace brendl
