// What the process views name without reading a record: the process states and the case-blind
// compare of a name search. The 64-bit-target flavour uses them too.
#pragma once

#include <cstdint>
#include <string>

namespace brendl {

// 0 "INACTIVE" to 8 "SLEEP"; any other value "*BAD*".
const char* process_state_name(std::int32_t state);
inline constexpr std::int32_t kProcessStates = 9;

// n bytes of a and b compared with 0x20 set in each (letters compare without regard to case) as
// signed characters, past a NUL too: -1 where a is lower first, 1 where higher, 0 when all agree.
// The caller bounds n by both texts' rooms.
int casecmp_n(const char* a, const char* b, std::uint32_t n);

// !hproc's switches and search word, parsed from text on as it stands: "-a" and "-p" (only a
// switch's first letter counts; any other letter prints "unrecognized switch '%c'\n"), then the
// word up to its first blank or tab. A word cancels -a.
struct HprocSwitches {
    bool showAll = false;
    bool preemptOnly = false;
    std::string word;
};
HprocSwitches hproc_switches(const char* text);

}  // namespace brendl
