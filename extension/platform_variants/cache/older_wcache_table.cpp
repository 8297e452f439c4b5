// The older driver's lines of one listed unit of the write-cache table: three counters, no flush
// level, idle flag or performance flags (and so no read of the unit's driver data).
#include "platform_variants/cache/cache_variant_bodies.h"

#include "cache/page_records.h"
#include "framework/output.h"

namespace brendl::older_source {

bool wcacheUnitLines(const View& unit, std::uint32_t index, std::uint32_t) {
    const CachePageLayouts& P = cachePageLayouts();
    const CacheUnitTableLayout& U = P.unit;
    out("Unit[%d]\n", index);
    out("\tUnit LRU queue length = %d\n", lruAt(unit, U.unitLru).word(P.lru.queueLength));
    out("\tPage count = %d\n", unit.word(U.pageCount));
    out("\ttotal flushes running = %d\n", unit.word(U.totalFlushes));
    return true;
}

}  // namespace brendl::older_source
