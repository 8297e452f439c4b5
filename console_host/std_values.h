// Values and ranges of the standard commands: numbers in several radixes or target symbols,
// and the current range that the display and enter commands share and move.
#pragma once

#include <cstdint>

namespace trelvo {

// 1 with the value; 0 (value unchanged) after printing why not. A symbol's value comes from
// the GetExpression callback; one that does not resolve is reported, never raised further.
int JtStd_eval(const char* text, std::uint64_t* valueOut);
// The 32-bit form for the values of eb, ew and ed: fewer radix prefixes, the lowest 32 bits.
int JtStd_eval32(const char* text, std::uint32_t* valueOut);

struct StdRange {
    std::uint64_t first;  // moved past what a display or enter command showed or wrote
    std::uint64_t last;   // end address, not included
    std::uint32_t count;  // the L count
    bool firstSet;        // an address has been given at least once
    bool lastSet;         // the last range named an end address
    bool countSet;        // the last range named an L count
};
extern StdRange range;

// "address [end | L count]": the text left after the range (possibly empty), or null when the
// range is bad (the reason printed). Without an address it continues at the current one.
const char* getStd_range(const char* text, StdRange* range);
// Units of unitSize to show: the count, the end or one unit, at most maxBytes.
std::uint32_t getStd_rangeLimits(std::uint32_t maxBytes, std::uint32_t unitSize, const StdRange* range);
// True when anything but blanks and tabs remains.
bool getStd_junk(const char* text);

}  // namespace trelvo
