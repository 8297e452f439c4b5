// The filters of the RAID-group driver's free IOTS lists on a 64-bit target: the option parser
// and the test each listed IOTS must pass.
#include "framework/args.h"
#include "framework/command_helpers.h"
#include "framework/output.h"
#include "target64/lu_raid/raid_requests64.h"

namespace brendl::t64 {

int raid_parse_io_filter(const char* text, std::uint64_t* lba, std::uint32_t* group, std::uint32_t* unit) {
    // The options are always read from the start of this text.
    resetOptionParser();
    int taken = 0;
    for (int c = strOpt(text, "l:g:u:"); c != -1; c = strOpt(text, "l:g:u:")) {
        switch (c) {
        case 'l':
            *lba = parseValue64(optValue);
            break;
        case 'g':
            *group = getArgN(optValue, 1);
            break;
        case 'u':
            *unit = getArgN(optValue, 1);
            break;
        default:
            reportSwitch(c, nullptr);
            return taken;
        }
        taken = 1;
    }
    if (!taken)
        return 0;
    if (*lba != kNoLbaFilter)
        out("Filter on lba: 0x%I64X\n", *lba);
    if (*group != kNoFilter)
        out("Filter on group: %d\n", *group);
    if (*unit != kNoFilter)
        out("Filter on unit: %d\n", *unit);
    return 1;
}

bool raid_io_filter_passes(std::uint64_t lba_filter, std::uint32_t group_filter, std::uint32_t unit_filter,
                           std::uint64_t lba, std::uint32_t blocks, std::uint32_t unit, std::uint32_t group) {
    // The last block is taken modulo 2^64, as the driver computes it; an empty request has none.
    if (lba_filter != kNoLbaFilter && (blocks == 0 || lba_filter < lba || lba_filter > lba + (blocks - 1)))
        return false;
    if (unit_filter != kNoFilter && unit_filter != unit)
        return false;
    return group_filter == kNoFilter || group_filter == group;
}

}  // namespace brendl::t64
