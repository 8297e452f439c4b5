// The lines of a device-handler entry's queue-hold and flags words, as the entry shows them now
// and as its dead information shows them at the drive's death; both forms print them.
#pragma once

#include <cstdint>

namespace brendl {

struct DhHoldTexts {
    const char *open, *error, *single, *dead, *suspended, *initting;
};
struct DhFlagTexts {
    const char *waiting, *init, *timer;
};
extern const DhHoldTexts kDhHoldNow, kDhHoldDead;
extern const DhFlagTexts kDhFlagsNow, kDhFlagsDead;

// The open line for 0; otherwise one line for each group of bits set, 0x20 and 0x40 one group.
void dh_print_hold(std::uint64_t hold, const DhHoldTexts& texts);
// A line for each of the waiting (0x0F), init and timer bits, then "\nUnknown flags 0x%x" with the
// low 32 bits of the word less its low six when any bit from 0x40 up is set.
void dh_print_flags(std::uint64_t flags, const DhFlagTexts& texts);

}  // namespace brendl
