// The older first-platform flavour's SFP view header and memory-manager argument and
// fragmentation figure.
#include "platform_variants/enclosure/older_first_layouts.h"

#include "enclosure/cmm_records.h"
#include "lu_raid/status_shared.h"

#include <cstdio>

namespace brendl::older_first {

// The SP comes from the local-SP word the status views copy, not from the bus record: SP A until
// one of them has run.
const char* sfpProcessorName(std::uint32_t) { return sim_odd_flag_copy != 0 ? "SPB" : "SPA"; }

// The scan's count is not looked at: text without a number leaves the address at 0, and the read
// of address 0 is what gets reported.
bool cmmScanArgument(const char* args, const char*, bool wide, std::uint64_t& value) {
    unsigned narrow = 0;
    unsigned long long full = 0;
    if (wide)
        std::sscanf(args, "%llx", &full);
    else
        std::sscanf(args, "%x", &narrow);
    value = wide ? full : narrow;
    return true;
}

// 2 (n - 1) / U in double precision; the hundredths are the figure times 100.0, truncated, modulo
// 100. A pool without allocation units has no figure.
void cmmFragmentation(std::uint32_t entries, std::uint32_t units) {
    if (entries == 0) {
        cmm_fragmentation_line(0, 0);
        return;
    }
    if (units == 0) {
        cmm_fragmentation_unknown();
        return;
    }
    double figure = 2.0 * static_cast<double>(entries - 1) / static_cast<double>(units);
    auto whole = static_cast<std::uint64_t>(figure);
    auto hundredths = static_cast<std::uint64_t>(figure * 100.0) % 100;
    cmm_fragmentation_line(static_cast<std::uint32_t>(whole), static_cast<std::uint32_t>(hundredths));
}

}  // namespace brendl::older_first
