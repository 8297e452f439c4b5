// The queue-hold and flags lines of a device-handler entry, now and at the drive's death.
#include "drvobj_trace/handler_texts.h"

#include "framework/output.h"

namespace brendl {

const DhHoldTexts kDhHoldNow{"\nQueue is open",     "\nError processing in progress", "\nOnly one active requests allowed",
                             "\nQueue marked dead", "\nCM suspended DH",              "\nDH is initting"};
const DhHoldTexts kDhHoldDead{"\nQueue was open",         "\nError processing was in progress",
                              "\nOnly one active request was allowed", "\nQueue was marked dead",
                              "\nCM was suspending DH",   "\nDH was initting"};
const DhFlagTexts kDhFlagsNow{"\nHas waiting requests", "\nInit in progress", "\nTimer is set"};
const DhFlagTexts kDhFlagsDead{"\nHad waiting requests", "\nInit was in progress", "\nTimer was set"};

// Each test prints once when any of its bits is set, in the table's order; 0x61 prints the error
// then the suspended line, and bit 0x08 or any bit from 0x80 up prints nothing.
void dh_print_hold(std::uint64_t hold, const DhHoldTexts& t) {
    if (hold == 0) {
        out("%s", t.open);
        return;
    }
    const struct {
        std::uint64_t bits;
        const char* text;
    } tests[] = {{0x01, t.error}, {0x02, t.single}, {0x04, t.dead}, {0x60, t.suspended}, {0x10, t.initting}};
    for (const auto& test : tests)
        if (hold & test.bits)
            out("%s", test.text);
}

// Any of the low four bits gives a single waiting line; 0xC1 prints the waiting line and then
// "Unknown flags 0xc0".
void dh_print_flags(std::uint64_t flags, const DhFlagTexts& t) {
    // The six bits that the tests below cover; the rest are reported as unknown.
    constexpr std::uint64_t kKnown = 0x3F;
    if (flags & 0x0F)
        out("%s", t.waiting);
    if (flags & 0x10)
        out("%s", t.init);
    if (flags & 0x20)
        out("%s", t.timer);
    if (flags & ~kKnown)
        out("\nUnknown flags 0x%x", static_cast<std::uint32_t>(flags & ~kKnown));
}

}  // namespace brendl
