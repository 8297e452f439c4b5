// The switches of !drt, read the same way by the 32-bit and the 64-bit-target dumps: the three
// filters, -A and the section switches. No record is read here.
#pragma once

#include <cstdint>

namespace brendl {

struct DrtSwitches {
    // The switches that take a value, and the section switches, in the orders of the arrays below.
    enum Filter { kLun, kGroup, kFru, kFilters };
    enum Section { kCache, kGlut, kGroups, kFrus, kSignatures, kDevInfo, kSections };

    std::int32_t filters[kFilters] = {-1, -1, -1};
    bool given[kFilters] = {};
    std::int32_t showAll = 0;
    bool sections[kSections] = {};
    bool noSection = true;

    // A section switch given, or the default run.
    bool runs(Section s) const { return noSection || sections[s]; }
    std::int32_t lun() const { return filters[kLun]; }
    std::int32_t group() const { return filters[kGroup]; }
    std::int32_t fru() const { return filters[kFru]; }
};

// Reads every switch of args ("g:l:f:cAGRFSD"). False after the line that ends the command: a
// filter given twice, or a missing value or unknown switch (then the flavour's drt help record).
// A filter value is its leading decimal digits; it counts as given only when there was a digit,
// but the number (0 without digits) is kept either way.
bool drt_read_switches(const char* args, DrtSwitches& switches);

}  // namespace brendl
