// The kernel-trace time base: counter stamps to elapsed microseconds and to clock time. Kept from
// one command to the next (the cache trace view uses what the last trace command loaded). No
// target record is read here.
#pragma once

#include "framework/time_fields.h"

#include <cstdint>

namespace brendl::trace {

struct TraceClock {
    std::int64_t frequency = 0;  // counter ticks per second; 0 or below: no usable clock
    double ticksPerMicrosecond = 0;
    double microsecondRounding = 0;
    double ticksPer100ns = 0;
    double rounding100ns = 0;
    std::int64_t stamp = 0;       // counter value at the reference moment
    std::uint64_t systemTime = 0;  // file time at the reference moment
};

// All 0 until the first trace control record is read after a load.
extern TraceClock traceClock;

// The clock derived from a freshly read control record.
TraceClock makeTraceClock(std::int64_t frequency, std::int64_t stamp, std::uint64_t systemTime);
inline bool clockUsable(const TraceClock& clock) { return clock.frequency > 0; }

// A double truncated toward zero, held to the 64-bit range (NaN gives 0).
std::int64_t truncToInt64(double value);

// Microseconds from stamp `from` to stamp `to` (signed); 0 without a usable clock.
std::int64_t elapsedMicroseconds(const TraceClock& clock, std::int64_t to, std::int64_t from);
// The counter difference in 100-ns units (signed); 0 without a usable clock.
std::int64_t ticksTo100ns(const TraceClock& clock, std::int64_t ticks);

// Calendar fields of a file time; false (and every field 0) when it does not convert (bit 63 set).
bool fileTimeFields(std::uint64_t fileTime, TimeFields& fields);
// Clock time of a stamp. False without a usable clock; a file time that does not convert gives
// zero fields and true.
bool stampClockTime(const TraceClock& clock, std::int64_t stamp, TimeFields& fields);

}  // namespace brendl::trace
