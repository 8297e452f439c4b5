/*
 * Parses !hproc's switches and search word, maps process state numbers to names and compares names
 * without regard to letter case, all without reading target memory.
 */
#include "drvobj_trace/process_names.h"

#include "framework/output.h"

namespace brendl {
namespace {

// Indexed by the state number, so the entries stay in state order and number exactly
// kProcessStates.
const char* const kStateNames[kProcessStates] = {"INACTIVE", "CREATED", "ACTIVE", "ACTIVE3", "WAIT",
                                                 "WAIT5",    "WAIT6",   "WAIT7",  "SLEEP"};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

HprocSwitches hproc_switches(const char* p) {
    HprocSwitches s;
    while (*p == '-') {
        char letter = p[1];
        if (letter == 'a')
            s.showAll = true;
        else if (letter == 'p')
            s.preemptOnly = true;
        else {
            // A lone "-" at the end has no letter: shown as nothing, never as a NUL byte.
            const char shown[2] = {letter, '\0'};
            out("unrecognized switch '%s'\n", shown);
        }
        // Steps past the dash, then the rest of the switch word, so "-all" counts as "-a"; then
        // the blanks before the next switch.
        ++p;
        while (*p != '\0' && !isBlank(*p))
            ++p;
        while (isBlank(*p))
            ++p;
    }
    const char* end = p;
    while (*end != '\0' && !isBlank(*end))
        ++end;
    s.word.assign(p, end);
    // For example "-a init" ends with showAll false and the word "init".
    if (!s.word.empty())
        s.showAll = false;
    return s;
}

const char* process_state_name(std::int32_t state) {
    return state >= 0 && state < kProcessStates ? kStateNames[state] : "*BAD*";
}

int casecmp_n(const char* a, const char* b, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        auto x = static_cast<signed char>(a[i] | 0x20);
        auto y = static_cast<signed char>(b[i] | 0x20);
        if (x < y)
            return -1;
        if (x > y)
            return 1;
    }
    return 0;
}

}  // namespace brendl
