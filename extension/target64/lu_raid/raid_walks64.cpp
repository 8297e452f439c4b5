// The walks over the RAID-group driver's minors and the LUN driver's units, each minor or unit
// after a break test, and the refresh of the cached tick values.
#include "target64/lu_raid/raid_walks64.h"

#include "framework/load_init.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/lu_raid/lundb64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/lu_raid/rgdb64.h"

namespace brendl::t64 {
namespace {

// The finder's range, or its error line.
bool rangeValid(const char* finder, std::uint32_t start, std::uint32_t end, std::uint32_t bound) {
    if (start > end || end > bound) {
        out("%s error: end:0x%x start:0x%x max:0x%x,\n", finder, end, start, bound);
        return false;
    }
    return true;
}

// Each number of [start, end) with a break test before it; the range is the finder's own table,
// so the walk may visit all of it.
template <class Visit>
void findEach(const char* finder, const char* firstLine, std::uint32_t start, std::uint32_t end, std::uint32_t bound,
              Visit visit) {
    if (!rangeValid(finder, start, end, bound))
        return;
    out(firstLine, start, end - 1);
    WalkGuard walk(end - start);
    for (std::uint32_t n = start; n < end && walk.next(); ++n)
        visit(n);
}

constexpr const char* kMinorsLine = "showing minors 0x%x to 0x%x\n";
constexpr const char* kUnitsLine = "showing LUNs 0x%x to 0x%x\n";

}  // namespace

void raid_find_iots(std::uint32_t start, std::uint32_t end, std::uint32_t mode) {
    findEach("raid_find_iots", kMinorsLine, start, end, kMinors64, [&](std::uint32_t minor) {
        std::uint64_t rgdb = 0;
        if (raid_read_rgdb(&rgdb, minor) != 0)
            raid_print_rgdb_queues(rgdb, mode);
    });
}

void raid_find_lunts(std::uint32_t start, std::uint32_t end, std::uint32_t mode) {
    findEach("raid_find_lunts", kUnitsLine, start, end, kLunUnits64, [&](std::uint32_t unit) {
        std::uint64_t lundb = 0;
        if (raid_read_lundb(&lundb, unit) != 0)
            raid_print_lundb_queues(lundb, mode);
    });
}

void raid_find_lundb(std::uint32_t start, std::uint32_t end) {
    findEach("raid_find_lundb", kUnitsLine, start, end, kLunUnits64, [&](std::uint32_t unit) {
        std::uint64_t lundb = 0;
        if (raid_read_lundb(&lundb, unit) != 0)
            raid_print_lundb(lundb);
    });
}

void refresh_tick_info() {
    cachedTickCount = 0;
    cachedMaxIncrement = 0;
    cacheKernelTickValues();
}

}  // namespace brendl::t64
