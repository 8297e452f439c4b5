#include "drvobj_trace/process_names.h"

namespace brendl {
namespace {

const char* const kStateNames[kProcessStates] = {"INACTIVE", "CREATED", "ACTIVE", "ACTIVE3", "WAIT",
                                                 "WAIT5",    "WAIT6",   "WAIT7",  "SLEEP"};

}  // namespace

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
