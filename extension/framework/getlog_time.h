// Event-log time stamps: a packed 32-bit word, shown five hours earlier than recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brendl {

// Bits 28-31 month, 23-27 day, 17-22 year - 1994, 12-16 hour, 6-11 minute, 0-5 second.
constexpr std::uint32_t kNoLogTime = 0xFFFFFFFF;

struct UnpackedTime {
    std::int32_t year;
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t weekday;  // 0 = Sunday
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t hundredths;
};

// out = in - five hours (100-ns units), held at the smallest 64-bit value rather than wrapping.
void getlog_shift_time(const std::int64_t* in, std::int64_t* out);

// A recorded 64-bit sample time (100-ns units since 1601) five hours earlier as
// "%02d/%02d/%02d %02d:%02d:%02d"; one that falls outside the calendar (a damaged record) as the
// raw value read, "0x%016I64X".
std::string sampleTimeText(std::int64_t recorded);

// The packed time five hours earlier, carried across days, months and years; all zero for
// kNoLogTime.
void getlog_unpack_time(std::uint32_t packed, UnpackedTime* out);

// "%02d/%02d/%02d %02d:%02d:%02d" of month, day, full year, hour, minute, second of the unpacked
// time, cut to size; returns the characters stored. 20 bytes hold every result.
int getlog_time_text(std::uint32_t packed, char* buffer, std::size_t size);

}  // namespace brendl
