// The cache driver's page records and page tables as a 32-bit-target flavour lays them out: the
// page header, the LRU header, the write- and read-cache tables with their units and hash tables,
// the memory tables that map page numbers to headers, and the system configuration fields of the
// array database that the cache setting views read.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// CA_CACHE_LRU (the statistics words are those of CA_QUEUE_HEADER).
struct CacheLruLayout {
    std::uint32_t size;
    Field first, queueLength, maxQueueLength, arrivals, queueBusy;
};

// CA_CACHE_PAGE; one layout serves write pages and read pages (the read page's names in comments).
struct CachePageLayout {
    std::uint32_t size;
    Field action, lun, lda, pageNumber;
    Field checkNextInSet, checkPrevInSet, peersDirty;  // next_in_data_set, next_in_prefetch_data_set, prefetched_sectors
    Field nextInSet, prevInSet, nextInCacheLru, prevInCacheLru, nextInUnitLru, prevInUnitLru;
    Field nextFrag, prevFrag;  // -, prefetch_caqe
    Field flags, dirtySectors, validSectors, caqePtr, block;  // dirty_sectors: sector_lock
    std::uint32_t writePage, ownerA, ownerB;  // flag bits
};

// CA_UNIT_TABLE, one per unit inside the write-cache table.
struct CacheUnitTableLayout {
    std::uint32_t size;
    std::uint32_t unitLru, unassignedLru;  // embedded CA_CACHE_LRUs
    Field pageCount, flushLevel, nonforcedFlushes, totalFlushes, idleDetectTime;
    Field syncFlush, unitIdle, priorityFlush, abortFlushes, disableFlushes, performance;
    Field nextDirtyUnit, prevDirtyUnit;
};

// CA_WRITE_CACHE_TABLE (the peer's table has the same layout).
struct WriteCacheTableLayout {
    std::uint32_t size;
    Field totalPages, unassignedPages, maxPagesPerSp, cachingLunsPerSp;
    std::uint32_t freelist, privateFreelist, cacheLru;  // embedded CA_CACHE_LRUs
    Field firstDirtyUnit, dirtyUnitCount;
    Table units;
    Field forcedFlushesNeeded, watermarkFlushesRunning, flagWord1, flagWord2, flagWord3, restartCmEvent,
        hashTableSize;
    Table hashTable;  // bucket heads; the count is the copy's room
    Field tempWriteAside;  // ca_pwc's write-aside block count; kNoField shows 0
};

// CA_READ_CACHE_TABLE.
struct ReadCacheTableLayout {
    std::uint32_t size;
    Field totalPages;
    std::uint32_t cacheLru;
    Table exemptLru, exemptLruLength, unitLru;
    Field hashTableSize;
    Table hashTable;
    Field priorityLruInsertionCnt;
};

// CA_EMM_TABLE with its CA_EMM_TABLE_ENTRY records.
struct EmmTableLayout {
    std::uint32_t size;
    Field hdrsPerBlock, hdrSize;
    std::uint32_t entries;
    std::uint32_t entrySize;
    Field entryStart, entryLast;
};

// SYSCONFIG inside ADM_DATA, and the ADM_DATA words the cache views take.
struct CacheSysconfigLayout {
    std::uint32_t offset;  // sys_config in ADM_DATA
    std::uint32_t size;
    Field writeCacheSize, spaReadCacheSize, spbReadCacheSize, cachePageSize, hiWatermark, loWatermark,
        systemConfig, characteristics, chrbEnablerInstalled;
    // The other words the configuration dump shows (characteristics is dravel_characteristics_flags).
    Field systemType, configOptions, miscFlagsA, miscFlagsB, addressingModel, unsolResendPeriodA, unsolResendPeriodB,
        bbuMin, bbuHour, bbuDay, bbuCorrectDay, hostInterfaceFlags, performanceFlags, ediBits, safeRevNo,
        automodeConfiguration, l2CacheSize;
    Field admCachePageSize, admGlutTable;  // in ADM_DATA
    // The rest of the record, which !syscong shows whole (kNoField: a field the flavour does not show).
    Field revNum;
    TextField systemIdNumber;  // need not end within its bytes
    Field feFairness, sfeFairness, raidOptimizationType, conversionCommitCheckDisabled;
};

struct CachePageLayouts {
    CacheLruLayout lru;
    CachePageLayout page;
    CacheUnitTableLayout unit;
    WriteCacheTableLayout writeTable;
    ReadCacheTableLayout readTable;
    EmmTableLayout emm;
    CacheSysconfigLayout sysconfig;
    Field caqeIntegrityNext, caqeIntegrityPrev;  // CA_QUEUE_ELEMENT
    std::uint32_t cmLocalSize;
    Field cmPeerState, cmPeerDeathReason, cmCacheState;  // CM_LOCAL
    std::uint32_t hardwareInformationSize;
    Field hwPowerFans, hwSafeDisks, hwBattery, hwLocalSps, hwPeerSps, hwPeerSp;  // hardware_information
    std::uint32_t safeDisks;
    std::uint32_t logicalUnits;  // the logical-unit table; the cache's own unit follows the host units
    // The most pages a cache table can count (a total, a queue's length): as many page headers as
    // a 32-bit target's address space holds. A larger count read from the target is damage.
    std::uint32_t mostPages;
};

}  // namespace brendl
