/*
 * Holds the trace time base. makeTraceClock turns a control record's counter frequency, reference
 * stamp and reference file time into ratios and rounding terms, and the converters divide wrapped
 * counter differences by those ratios, clamping through truncToInt64. The shared traceClock is
 * zeroed by a reset hook, and every converter gives 0 or false while the frequency is 0 or below,
 * so callers need no separate check. stampClockTime adds the 100-ns offset from the reference
 * stamp to the reference file time and turns the sum into calendar fields.
 */
#include "drvobj_trace/trace_clock.h"

#include "framework/state.h"

#include <cmath>
#include <limits>

namespace brendl::trace {

TraceClock traceClock;

namespace {
// Zeroes the shared clock when reset hooks run, so clockUsable stays false until a new clock is
// made.
const ResetHook resetClock([] { traceClock = TraceClock{}; });

// Differences wrap instead of overflowing: the counter values come from the target.
std::int64_t difference(std::int64_t a, std::int64_t b) {
    // Going through unsigned makes overflow wrap instead of being undefined: a = INT64_MIN, b = 1
    // gives INT64_MAX.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
}  // namespace

TraceClock makeTraceClock(std::int64_t frequency, std::int64_t stamp, std::uint64_t systemTime) {
    TraceClock c;
    c.frequency = frequency;
    c.ticksPerMicrosecond = static_cast<double>(frequency) * 1e-6;
    // Half a unit plus half a tick is added before truncation, so positive deltas round to
    // nearest: at 10 MHz the term is 5.5, and 25 ticks give (25 + 5.5) / 10 = 3.05, so 3
    // microseconds.
    c.microsecondRounding = (c.ticksPerMicrosecond + 1) * 0.5;
    c.ticksPer100ns = static_cast<double>(frequency) * 1e-7;
    c.rounding100ns = (c.ticksPer100ns + 1) * 0.5;
    c.stamp = stamp;
    c.systemTime = systemTime;
    return c;
}

std::int64_t truncToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // The literal is 2^63 as a double, the first value the cast could not hold.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int64_t elapsedMicroseconds(const TraceClock& clock, std::int64_t to, std::int64_t from) {
    if (!clockUsable(clock))
        return 0;
    double delta = static_cast<double>(difference(to, from));
    return truncToInt64((delta + clock.microsecondRounding) / clock.ticksPerMicrosecond);
}

std::int64_t ticksTo100ns(const TraceClock& clock, std::int64_t ticks) {
    if (!clockUsable(clock))
        return 0;
    return truncToInt64((static_cast<double>(ticks) + clock.rounding100ns) / clock.ticksPer100ns);
}

bool fileTimeFields(std::uint64_t fileTime, TimeFields& fields) {
    if (fileTime >> 63) {
        fields = TimeFields{};
        return false;
    }
    fields = timeToTimeFields(static_cast<std::int64_t>(fileTime));
    return true;
}

bool stampClockTime(const TraceClock& clock, std::int64_t stamp, TimeFields& fields) {
    fields = TimeFields{};
    if (!clockUsable(clock))
        return false;
    // A stamp before the reference gives negative units; the unsigned add then wraps to an earlier
    // file time. The result of fileTimeFields is ignored, which is why a file time that does not
    // convert still returns true.
    std::uint64_t units = static_cast<std::uint64_t>(ticksTo100ns(clock, difference(stamp, clock.stamp)));
    fileTimeFields(clock.systemTime + units, fields);
    return true;
}

}  // namespace brendl::trace
