// Bodies of the logical-unit, RAID-group, storage-group and copy-session reports.
#include "report_bodies.h"

#include "hash_tables.h"
#include "report_lines.h"
#include "text.h"

#include <cstring>

namespace kablo {

namespace {

using namespace line;

// Each row pairs a printed label with the column its value starts at and, for most rows, the dump
// element it reads. Rows print in array order. The fixed rows here pass column 33 and the rest
// pass 28. In the first row, column 0 adds no padding, so the label's trailing space is all that
// separates it from the unit number.
const LineSpec logical_unit[] = {
    fixed("LOGICAL UNIT NUMBER ", 0, "Number"),
    fixed("Prefetch size (blocks) =", 33, "PrefetchSize"),
    fixed("Prefetch multiplier =", 33, "PrefetchMultiplier"),
    fixed("Segment size (blocks) =", 33, "SegmentSize"),
    fixed("Segment multiplier =", 33, "SegmentMultiplier"),
    fixed("Maximum prefetch (blocks) =", 33, "MaxPrefetch"),
    fixed("Prefetch Disable Size (blocks) =", 33, "PrefetchDisableSize"),
    fixed("Prefetch idle count =", 33, "PrefetchIdleCount"),
    fixed("Variable length prefetching", 33, "PrefetchType"),
    fixed_yes_no("Prefetched data retained", 33, "IsRetainingPrefetchData", "YES", "NO"),
    xxx("Total Hard Errors:", 33),
    xxx("Total Soft Errors:", 33),
    xxx("Total Queue Length:", 33),
    fixed("Name", 33, "Name"),
    xxx("Mimimum latency reads", 33),
    nested("Read Requests", 28, "NumberOfReads"),
    nested("Write Requests", 28, "NumberOfWrites"),
    nested("Blocks read", 28, "NumberOfBlocksRead"),
    nested("Blocks written", 28, "NumberOfBlocksWritten"),
    nested("Read cache hits", 28, "NumberOfReadCacheHits"),
    nested("Read cache misses", 28, "NumberOfReadCacheMisses"),
    nested("Prefetched blocks", 28, "NumberOfBlocksPrefetched"),
    nested("Unused prefetched blocks", 28, "NumberOfUnusedPrefetchBlocks"),
    nested("Write cache hits", 28, "NumberOfWriteHits"),
    nested("Forced flushes", 28, "NumberOfForcedFlushes"),
    nested("Read Hit Ratio", 28, "ReadHitRatio"),
    nested("Write Hit Ratio", 28, "WriteHitRatio"),
    decode("RAID Type", 28, "RAIDType", T_DISK_RAIDTYPE),
    nested("RAIDGroup ID", 28, "RAIDGroupID"),
    nested("State", 28, "State"),
    nested("Stripe Crossing", 28, "StripeCrossing"),
    nested("Element Size", 28, "ElementSize"),
    decode("Current Owner", 28, "CurrentOwner", T_LONGSPID),
    decode("Default Owner", 28, "DefaultOwner", T_LONGSPID),
    nested("Offset", 28, "BindAlignOffset"),
    // Dumps name these two settings either way; one that carries both names shows both lines.
    boolean("Auto-trespass", 28, "AutoTrespass", "ENABLED", "DISABLED"),
    boolean("Auto-trespass", 28, "IsAutoTrespassEnabled", "ENABLED", "DISABLED"),
    boolean("Auto-assign", 28, "AutoAssign", "ENABLED", "DISABLED"),
    boolean("Auto-assign", 28, "IsAutoAssignEnabled", "ENABLED", "DISABLED"),
    boolean("Write cache", 28, "WriteCacheEnabled", "ENABLED", "DISABLED"),
    boolean("Read cache", 28, "ReadCacheEnabled", "ENABLED", "DISABLED"),
    xxx("Idle Threshold:", 28),
    xxx("Idle Delay Time:", 28),
    nested("Write Aside Size", 28, "WriteAsideSize"),
    xxx("Rebuild Priority:", 28),
    xxx("Verify Priority:", 28),
    nested("Prct Reads Forced Flushed", 28, "PercentReadFlush"),
    nested("Prct Writes Forced Flushed", 28, "PercentWriteFlush"),
    xxx("Prct Rebuilt:", 28),
    xxx("Prct Bound:", 28),
    xxx("LUN Capacity(Megabytes):", 28),
    nested("LUN Capacity(Blocks)", 28, "Capacity"),
    nested("UID", 28, "WWN"),
    xxx("[drives] Queue Length", 28),
    xxx("[drives] Hard Read Errors", 28),
    xxx("[drives] Hard Write Errors", 28),
    xxx("[drives] Soft Read Errors", 28),
    xxx("[drives] Soft Write Errors", 28),
    xxx("[drives] State", 28),
    xxx("Is Private:", 28),
    xxx("Usage", 28),
    xxx("Snapshots List:", 28),
    xxx("Duplara Name if any:", 28),
    nested("Driver", 28, "ConsumingDriverName"),
    nested("Background Verify Enabled", 28, "IsBackgroundVerifyOn"),
    nested("Background Verify Valid", 28, "IsBackgroundVerifyValid"),
    nested("Cache Dirty", 28, "IsInCacheDirtyState"),
    nested("Stripe Count", 28, "StripeCount"),
    nested("Address Offset", 28, "PartitionOffset"),
    nested("Partition Size", 28, "PartitionSize"),
    decode("EFD Cache State", 28, "EFDCacheState", T_EFDCACHE_STATE),
};

// Both list rows hand their work to list printers: disks(43) takes only a column, and luns reads
// LUN items under the LUNs element. The longest label here has 41 characters, so column 43 leaves
// room after it.
const LineSpec raid_group[] = {
    nested("RaidGroup ID", 43, "ID"),
    decode("RaidGroup Type", 43, "Type", T_RG_RAIDTYPE),
    nested("RaidGroup State", 43, "State"),
    disks(43),
    luns("List of luns", 43, "LUNs", "LUN"),
    nested("Max Number of luns", 43, "MaxLuns"),
    nested("Raw Capacity (Blocks)", 43, "RawCapacityBlocks"),
    nested("Logical Capacity (Blocks)", 43, "Capacity"),
    nested("Free Capacity (Blocks,non-contiguous)", 43, "FreeSpace"),
    nested("Free contiguous group of unbound segments", 43, "LargestUnboundSegmentSize"),
    nested("Defrag/Expand priority", 43, "OperationPriority"),
    nested("Percent defragmented", 43, "PercentDefragmented"),
    nested("Percent expanded", 43, "PercentExpanded"),
    boolean("Lun Expansion enabled", 43, "LunExpansionEnabled", "YES", "NO"),
    nested("Legal RAID types", 43, "LegalRaidTypes"),
    nested("Remove on delete of last lun", 43, "WillBeRemoved"),
};

// The name row reads ".", the same value storage_group compares with the array's own group names
// before printing anything.
const LineSpec group_ids[] = {
    fixed("Storage Group Name:", 23, "."),
    fixed("Storage Group UID:", 23, "WWN"),
};
// The mapping is inverted: a true Dedicated value prints NO under Shareable and a false one prints
// YES. This follows from fixed_value, which picks the first text only when decode_boolean is true.
const LineSpec group_sharing[] = {fixed_yes_no("Shareable:", 23, "Dedicated", "NO", "YES")};

// Adapter and storage-processor port of every connection path.
void connection_pairs(FILE* out, const node* paths)
{
    // The header prints even when paths holds no ConnectionPath item, which leaves an empty table.
    std::fputs("HBA/SP Pairs:\n\n", out);
    std::fprintf(out, "  %-49s%-12s%s\n", "HBA UID", "SP Name", "SPPort");
    std::fprintf(out, "  %-49s%-12s%s\n", "-------", "-------", "------");
    for_each_item(paths, nullptr, "ConnectionPath", [&](const node* p) {
        // The path's Port WWN indexes HASH_PORTS. The found port node's own value is the port name
        // and its grandparent's value is the SP name. When the lookup fails, both columns print
        // empty but the row still shows the HBA.
        const node* port = hash_find(HASH_PORTS, child_value(node_find_child(p, "Port"), "WWN"));
        const char* port_name = port ? child_value(port, ".") : "";
        const char* sp_name = port ? child_value(node_parent(node_parent(port)), ".") : "";
        std::fprintf(out, "  %-47s   SP %-7s   %s\n", child_value(node_find_child(p, "ConnectedHBA"), "."), sp_name,
                     port_name);
    });
}

int storage_group(const ReportCall& c)
{
    const char* name = child_value(c.n, ".");
    // The array's own groups hold no host.
    if (std::strcmp(name, "~physical") == 0 || std::strcmp(name, "~management") == 0)
        return 1;
    print_lines(c, group_ids);
    // The pair table is left out entirely when the group has no ConnectionPaths element.
    if (const node* paths = node_find_child(c.n, "ConnectionPaths"))
        connection_pairs(c.out, paths);
    const node* lu = node_find_child(c.n, "LU");
    // The table header prints only if at least one LU child exists. The loop below then walks that
    // child and each later LU peer.
    if (lu)
        std::fputs("\nHLU/ALU Pairs:\n\n  HLU Number     ALU Number\n  ----------     ----------\n", c.out);
    for (; lu; lu = node_find_peer(lu, "LU"))
        std::fprintf(c.out, "    %-14s %s\n", child_value(lu, "VirtualLUNNumber"), node_key(lu));
    print_lines(c, group_sharing);
    // A custom body prints its own closing blank line, because node_report adds one only for
    // table-driven bodies.
    std::fputc('\n', c.out);
    return 1;
}

// The two-name rows read a child of a child: Number under BaseLU, and Number under Pool.
const LineSpec unit_on_base[] = {
    nested("Number", 16, "Number"),
    nested("Name", 16, "Name"),
    nested("UID", 16, "WWN"),
    nested("Base LU", 16, "BaseLU", "Number"),
    nested("Pool", 16, "Pool", "Number"),
};

const LineSpec copy_session[] = {
    nested("Name of the session", 28, "Name"),
    boolean("Incremental", 28, "Incremental", "Yes", "No"),
    boolean("User Created", 28, "UserCreated", "Yes", "No"),
    boolean("Session persistence", 28, "Persistent", "Yes", "No"),
    boolean("Session Consistent Start", 28, "IsConsistentlyStarted", "Yes", "No"),
    stamp("Session creation time", 28, "CreationTime"),
    nested("Cache Capacity (chunks)", 28, "CacheSizeInChunks"),
    nested("Cache Used (chunks)", 28, "ChunksUsed"),
    luns("List of Target LUNs", 28, "LUs", "LU"),
};

// node_report matches numbers exactly. The top four bits pick a report word and the low 28 bits
// pick the flag in it, so 0x30000008 means flag 0x8 of word 3 and 0x2 means flag 0x2 of word 0.
// Both of those use the same logical_unit table. An entry with an empty line table and a function
// runs that function instead.
const ReportBody bodies[] = {
    {0x2, SpNeed::none, logical_unit},
    {0x30000008, SpNeed::none, logical_unit},
    {0x4, SpNeed::none, raid_group},
    {0x400, SpNeed::none, {}, storage_group},
    {0x30000010, SpNeed::none, unit_on_base},
    {0x30000100, SpNeed::none, copy_session},
};

}  // namespace

// The span views a static table, so it stays valid for the whole run. report_bodies copies it into
// the combined catalogue.
std::span<const ReportBody> logical_report_bodies() { return bodies; }

}  // namespace kablo
