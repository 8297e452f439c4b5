// Bodies of the pool, flash-cache, schedule, hot-spare and feature reports.
#include "report_bodies.h"

#include "field_printers.h"
#include "hash_tables.h"
#include "report_format.h"
#include "report_lines.h"

#include <cstring>

namespace kablo {

namespace {

using namespace line;

// Each value is read straight from the element named in its row and printed at column 28. No row
// here decodes or maps its value.
const LineSpec thin_limits[] = {
    nested("Is Supported", 28, "IsThinProvisionSupported"),
    nested("Max Thin Pools", 28, "MaxThinPools"),
    nested("Max Thin LUNs", 28, "MaxThinLUs"),
    nested("Min Thin LUN Size (Blocks)", 28, "MinThinLUSize"),
    nested("Max Thin LUN Size (Blocks)", 28, "MaxThinLUSize"),
};

// Pairs of rows with one label read two element names that dumps use for the same value.
const LineSpec thin_pool[] = {
    nested("Thin Pool Name", 38, "Name"),
    nested("Thin Pool ID", 38, "."),
    nested("UID", 38, "Key"),
    boolean("Is Faulted", 38, "IsFaulted", "Yes", "No"),
    decode("Raid Type", 38, "RAIDType", T_DISK_RAIDTYPE),
    nested("Percent Full Threshold", 38, "SharedCapAlertLevelPrcnt"),
    nested("State", 38, "State"),
    nested("Status", 38, "Status"),
    nested("Current Operation", 38, "ActiveOperation"),
    nested("Current Operation State", 38, "ActiveOperationState"),
    nested("Current Operation Percent Completed", 38, "ActiveOperationCompletePrcnt"),
    nested("Raw Capacity (Blocks)", 38, "RawCapacity"),
    nested("User Capacity (Blocks)", 38, "UserCapacity"),
    nested("Allocated Capacity (Blocks)", 38, "AllocatedCapacity"),
    nested("Consumed Capacity (Blocks)", 38, "SubscribedCapacity"),
    nested("Consumed Capacity (Blocks)", 38, "TotalSubscribedCapacity"),
    decode("EFD Cache State", 38, "EFDCacheState", T_EFD_POOL_STATE, "Unknown"),
    items("List of MLUs", 38, "MLUs", "MLU", "Number"),
    items("List of MLUs", 38, "ThinLUs", "ThinLU", "Number"),
    items("List of RAIDGROUPs", 38, "RAIDGroups", "RAIDGroup", "ID"),
    decode("Dedup State", 38, "dedupOperationState", T_DEDUP_POOL_STATE),
    nested("Deduplicated LUNs", 38, "numberOfDeduplicatedLUs"),
    boolean("Dedup Paused", 38, "isDedupPaused", "Yes", "No"),
    nested("Dedup Completion Pct", 38, "dedupPercentComplete"),
    nested("Dedup Savings", 38, "dedupSavings"),
    nested("Dedup Size Remaining", 38, "dedupSizeRemaining"),
    nested("Dedup Shared Capacity", 38, "dedupSharedCapacity"),
    decode("Dedup Throttle", 38, "dedupThrottle", T_DEDUP_THROTTLE),
    nested("Dedup Tiering Preference", 38, "dedupTierPreference"),
    nested("Dedup Tiering Policy", 38, "dedupTieringPolicy"),
};

// pool_logical_unit prints these rows before the tier rows. The first row reads the unit's own
// value at column 0, so the label's trailing space separates it from the number. The per-SP
// counters come in A and B pairs with no combined row.
const LineSpec pool_unit[] = {
    fixed("LOGICAL UNIT NUMBER ", 0, "."),
    nested("Name", 38, "Name"),
    nested("UUID", 38, "WWN"),
    decode("Current Owner", 38, "CurrentOwner", T_LONGSPID),
    decode("Default Owner", 38, "DefaultOwner", T_LONGSPID),
    decode("Allocation Owner", 38, "AllocationOwner", T_LONGSPID),
    nested("User Capacity", 38, "UserCapacity"),
    nested("Consumed Capacity", 38, "ConsumedCapacity"),
    nested("Subscribed Capacity", 38, "SubscribedCapacity"),
    decode("Raid Type", 38, "RAIDType", T_DISK_RAIDTYPE),
    decode("LUN Type", 38, "LUType", T_LUNTYPE),
    decode("EFD Cache State", 38, "EFDCacheState", T_EFDCACHE_STATE),
    nested("Offset", 38, "AlignmentOffset"),
    boolean("Auto-Assign Enabled", 38, "IsAutoAssignEnabled", "ENABLED", "DISABLED"),
    boolean("Auto-Trespass Enabled", 38, "IsAutoTrespassEnabled", "ENABLED", "DISABLED"),
    nested("Current State", 38, "State"),
    nested("Is Faulted", 38, "IsFaulted"),
    nested("Is Transitioning", 38, "IsTransitioning"),
    nested("Current Operation", 38, "OperationType"),
    nested("Current Operation Status", 38, "OperationStatus"),
    nested("Current Operation Percent Completed", 38, "OperationCompletePrcnt"),
    nested("Read Requests SP A", 38, "HostReadRequestsSPA"),
    nested("Read Requests SP B", 38, "HostReadRequestsSPB"),
    nested("Write Requests SP A", 38, "HostWriteRequestsSPA"),
    nested("Write Requests SP B", 38, "HostWriteRequestsSPB"),
    nested("Blocks Read SP A", 38, "HostBlocksReadSPA"),
    nested("Blocks Read SP B", 38, "HostBlocksReadSPB"),
    nested("Blocks Written SP A", 38, "HostBlocksWrittenSPA"),
    nested("Blocks Written SP B", 38, "HostBlocksWrittenSPB"),
    nested("Blocks Written SP B", 38, "HostBlocksWrittentSPB"),  // the name some dumps spell so
    nested("Busy Ticks SP A", 38, "BusyTicksSPA"),
    nested("Busy Ticks SP B", 38, "BusyTicksSPB"),
    nested("Idle Ticks SP A", 38, "IdleTicksSPA"),
    nested("Idle Ticks SP B", 38, "IdleTicksSPB"),
    nested("Sum of Outstanding Requests SP A", 38, "SumOutstandingReqsSPA"),
    nested("Sum of Outstanding Requests SP B", 38, "SumOutstandingReqsSPB"),
    nested("Non-Zero Request Count Arrivals SP A", 38, "NonZeroReqCntArrivalsSPA"),
    nested("Non-Zero Request Count Arrivals SP B", 38, "NonZeroReqCntArrivalsSPB"),
    nested("Implicit Trespasses SP A", 38, "ImplicitTrespassesSPA"),
    nested("Implicit Trespasses SP B", 38, "ImplicitTrespassesSPB"),
    nested("Explicit Trespasses SP A", 38, "ExplicitTrespassesSPA"),
    nested("Explicit Trespasses SP B", 38, "ExplicitTrespassesSPB"),
    nested("Dedup Enabled", 38, "IsDedupEnabled"),
    decode("Dedup State", 38, "CurrentDedupState", T_DEDUP_LUN_STATE),
    decode("Dedup Status", 38, "DedupOperationStatus", T_DEDUP_LUN_STATUS),
    nested("Dedup Pct Complete", 38, "DedupPercentComplete"),
    nested("Compressed", 38, "IsCompressed"),
    nested("Snap Count", 38, "SnapLunCount"),
};

// The rows after Tier ID start their labels with two spaces so they sit indented under it. The
// column stays at 38, so their values line up with the unit rows.
const LineSpec tier[] = {
    nested("Tier ID", 38, "tierID"),
    nested("  Tier Description", 38, "description"),
    nested("  Tier Order", 38, "order"),
    nested("  Tier Total Capacity", 38, "totalCapacity"),
    nested("  Tier Consumed Capacity", 38, "consumedCapacity"),
    nested("  Tier Free Capacity", 38, "freeCapacity"),
};

int pool_logical_unit(const ReportCall& c)
{
    // The unit rows are read from c.n. The tier rows are then read from each AutoTieringTierInfo
    // item under AutoTieringTierInfos, giving one block per tier in dump order.
    print_lines(c, pool_unit);
    for_each_item(c.n, "AutoTieringTierInfos", "AutoTieringTierInfo",
                  [&](const node* t) { print_lines_of(c, t, tier); });
    // One blank line closes the whole unit, tiers included, because a custom body does not get the
    // separator that node_report prints for table bodies.
    std::fputc('\n', c.out);
    return 1;
}

// The child `name` of every item of list element `list`, the first line labelled, the others
// continuing it.
void labelled_items(FILE* out, const node* n, const char* list, const char* item, const char* name,
                    const char* label, int column)
{
    // Only the first item carries the label; clearing it afterwards makes later items print with
    // an empty label at the same column. For pools P1 and P2, the output is a labelled P1 row and
    // then an unlabelled P2 row. With no items nothing prints, not even the label.
    for_each_item(n, list, item, [&](const node* i) {
        child_print_nested(out, i, nullptr, name, label, column);
        label = "";
    });
}

// Column 25 matches the labelled_items rows and the member rows that disk_pool_report prints after
// these.
const LineSpec disk_pool[] = {
    nested("Disk Pool Name", 25, "Name"),
    nested("Disk Pool Number", 25, "Number"),
    nested("UID", 25, "Key"),
    nested("Raw Capacity", 25, "RawCapacity"),
    nested("User Capacity", 25, "UserCapacity"),
    nested("Raidgroup Raw Capacity", 25, "RGRawCapacity"),
    nested("Raidgroup User Capacity", 25, "RGUserCapacity"),
    nested("Raidgroup Free Capacity", 25, "RGFreeCapacity"),
};
// These rows print after the pool names and UIDs. items reads RAIDGroup items under RAIDGroups,
// and disks(25) passes only the column.
const LineSpec disk_pool_members[] = {
    items("List of RAIDGroups", 25, "RAIDGroups", "RAIDGroup"),
    disks(25),
};

int disk_pool_report(const ReportCall& c)
{
    print_lines(c, disk_pool);
    // These are two separate passes over the Pools list, so all pool names print before all pool
    // UIDs rather than interleaved pool by pool.
    labelled_items(c.out, c.n, "Pools", "Pool", "Name", "Pool Names", 25);
    labelled_items(c.out, c.n, "Pools", "Pool", "Key", "Pool UIDs", 25);
    print_lines(c, disk_pool_members);
    std::fputc('\n', c.out);
    return 1;
}

const LineSpec feature_state[] = {
    nested("Enabled", 16, "IsFeatureEnabled"),
    nested("Faulted", 16, "IsFaulted"),
};

const LineSpec flash_cache[] = {
    nested("EFD Cache Name", 25, "Key"),
    decode("State", 25, "State", T_EFDCACHE_STATE),
    decode("Cache Mode", 25, "CacheMode", T_EFDCACHE_MODE),
    decode("RAID Type", 25, "RAIDType", T_DISK_RAIDTYPE),
    nested("Operation Type", 25, "OperationType"),
    nested("Operation Status", 25, "OperationStatus"),
    nested("Percent Complete", 25, "OperationPercentComplete"),
    nested("Effective Size (GBs)", 25, "EffectiveCacheSizeInGB"),
    nested("SP Memory Used (MBs)", 25, "SPMemoryConsumptionInMB"),
};

int flash_cache_report(const ReportCall& c)
{
    print_lines(c, flash_cache);
    // Names come from the disk pools themselves; a pool the dump lacks leaves the label to the next.
    const char* label = "DiskPool Names";
    for_each_item(c.n, "DiskPools", "DiskPool", [&](const node* d) {
        // Each item's Key indexes HASH_DISKPOOLS, and the Name is read from the pool node found
        // there, not from the item.
        if (const node* pool = hash_find(HASH_DISKPOOLS, child_value(d, "Key"))) {
            child_print_nested(c.out, pool, nullptr, "Name", label, 25);
            label = "";
        }
    });
    // UIDs are read straight from the items' Key children, so this list can hold more rows than
    // the names above when a lookup missed.
    labelled_items(c.out, c.n, "DiskPools", "DiskPool", "Key", "DiskPool UIDs", 25);
    std::fputc('\n', c.out);
    return 1;
}

// Start Time and Duration are minute counts turned into hh:mm by hhmm. An empty value hands a null
// text to the row. Days decodes each item's Value through T_DAYNAME, and Pools lists the
// ThinPoolID of each referenced thin pool.
const LineSpec schedule[] = {
    nested("Name", 25, "niceName"),
    boolean("Enabled", 25, "isEnabled", "Yes", "No"),
    boolean("Persisted", 25, "isPersisted", "Yes", "No"),
    boolean("Default Schedule", 25, "isDefaultSchedule", "Yes", "No"),
    text("Start Time", 25, [](const ReportCall& c) { return hhmm(child_value(c.n, "runStartOffsetInMinutes")); }),
    text("Duration", 25, [](const ReportCall& c) { return hhmm(child_value(c.n, "durationMinutes")); }),
    items_decoded("Days", 25, "runDaysOfWeek", "Value", T_DAYNAME),
    items("Pools", 25, "StorageInstanceRefs", "ThinPoolStorageInstanceRef", "ThinPoolID"),
};

// Classifies the CDiskDenom count: -1 gives Recommended, 0 gives No Hot Spares, and a positive
// count gives Custom. Any other number, or a missing or empty value, gives Unknown.
const char* hot_spare_policy(const ReportCall& c) { return hspolicytype(child_value(c.n, "CDiskDenom")); }

// The policy type is computed rather than read, so its row names no element.
const LineSpec hot_spare_kind[] = {
    nested("Number", 25, "PolicyID"),
    text("Policy Type", 25, hot_spare_policy),
};
const LineSpec hot_spare_disks[] = {
    nested("Drive Type", 25, "DriveTypeString"),
    nested("Drive Capacity (Blocks)", 25, "RawCapacity"),
    nested("Unused Disks", 25, "UnusedAmount"),
    nested("Reserved Disks", 25, "ReservedAmount"),
    nested("Total Disks", 25, "TotalAmount"),
};

int hot_spare(const ReportCall& c)
{
    print_lines(c, hot_spare_kind);
    // The drives per hot spare: the recommended ratio, or the custom one.
    const char* policy = hot_spare_policy(c);
    // The policy is recomputed from CDiskDenom and matched by its text. For Recommended the ratio
    // is read from RDiskDenom, and for Custom from CDiskDenom itself. With CDiskDenom 30 the row
    // shows 30; with -1 it shows the RDiskDenom value; with 0 or an unknown policy no Drives Per
    // Hotspare row prints.
    const char* per_spare = std::strcmp(policy, "Recommended") == 0 ? "RDiskDenom"
                            : std::strcmp(policy, "Custom") == 0    ? "CDiskDenom"
                                                                    : nullptr;
    if (per_spare)
        child_print_nested(c.out, c.n, nullptr, per_spare, "Drives Per Hotspare", 25);
    print_lines(c, hot_spare_disks);
    std::fputc('\n', c.out);
    return 1;
}

// Each switch prints ENABLED or DISABLED at column 16 from its own element.
const LineSpec feature_switches[] = {
    boolean("AutoTiering", 16, "IsAutoTieringEnabled", "ENABLED", "DISABLED"),
    boolean("Compression", 16, "IsCompressionEnabled", "ENABLED", "DISABLED"),
    boolean("Deduplication", 16, "IsDeduplicationEnabled", "ENABLED", "DISABLED"),
};

// node_report takes the first entry whose number matches exactly. It searches the catalogue in the
// order that report_bodies builds it: array, hardware, logical, then these pool entries. 0x80000
// through 0x200000 are flags of word 0, and the 0x3000000x numbers are flags of word 3.
const ReportBody bodies[] = {
    {0x80000, SpNeed::none, thin_limits},
    {0x100000, SpNeed::none, thin_pool},
    {0x200000, SpNeed::none, {}, pool_logical_unit},
    {0x30000001, SpNeed::none, {}, disk_pool_report},
    {0x30000002, SpNeed::none, feature_state},
    {0x30000004, SpNeed::none, {}, flash_cache_report},
    {0x30000020, SpNeed::none, schedule},
    {0x30000040, SpNeed::none, {}, hot_spare},
    {0x30000080, SpNeed::none, feature_switches},
};

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const ReportBody> pool_report_bodies() { return bodies; }

}  // namespace kablo
