// Bodies of the array, storage-processor, cache and system-setting reports.
#include "report_bodies.h"

#include "report_format.h"
#include "report_lines.h"
#include "report_modules.h"
#include "report_sp.h"
#include "text.h"

namespace kablo {

namespace {

using namespace line;

// Node of the SP whose letter my_spid gives. It can be null, which system_type and part_number
// check for.
const node* own_sp() { return get_sp(my_spid()); }

// A decimal field shown in hexadecimal.
const char* hex_of(const node* n, const char* name) { return iformat("0x%x", atox(child_value(n, name), 10)); }

// Reads the report node's Name child.
const LineSpec array_name[] = {fixed("Array Name:", 13, "Name")};

// Prints a two-column table with the first column padded to 40. The hostname comes from the own SP
// and the array UID from the report node's WWN.
int host_and_array_id(const ReportCall& c)
{
    std::fprintf(c.out, "%-40s%s\n", "Hostname", "Array UID");
    std::fprintf(c.out, "%-40s%s\n", "--------", "----------");
    std::fprintf(c.out, "%-40s%s\n\n", child_value(own_sp(), "NetworkName"), child_value(c.n, "WWN"));
    return 1;
}

const LineSpec base_id[] = {fixed("Base Uuid :", 22, "UUIDBaseAddress")};

// The node carries its system types itself, or leaves them to the own SP.
const node* system_type_source(const ReportCall& c)
{
    return node_find_child(c.n, "ConfiguredSystemType") ? c.n : own_sp();
}

// Both lines read the same source node, so the configured and current types are never taken from
// two different nodes.
const LineSpec system_types[] = {
    print("The configured system type is:",
          [](const ReportCall& c) { return hex_of(system_type_source(c), "ConfiguredSystemType"); }),
    print("The current system type is:",
          [](const ReportCall& c) { return hex_of(system_type_source(c), "CurrentSystemType"); }),
};

int system_type(const ReportCall& c)
{
    // A null source means the node has no types and no own SP was found, so the result of the
    // no-SP message is returned instead.
    if (!system_type_source(c))
        return no_originating_sp(c.out);
    print_lines(c, system_types);
    std::fputc('\n', c.out);
    return 1;
}

// Only the processor enclosure holds the seed.
int wwn_seed(const ReportCall& c)
{
    // Prints nothing, yet still returns 1, when the node is not the processor enclosure or has no
    // seed.
    if (!is_xpe(c.n) || !node_find_child(c.n, "WWNSeed"))
        return 1;
    printline(c.out, "Current WWN Seed:", hex_of(c.n, "WWNSeed"));
    std::fputc('\n', c.out);
    return 1;
}

int part_number(const ReportCall& c)
{
    // The two sources use different child names: ZenthaPartNumber on the node, PartNumber on the
    // SP.
    bool own = node_find_child(c.n, "ZenthaPartNumber") != nullptr;
    const node* from = own ? c.n : own_sp();
    if (!from)
        return no_originating_sp(c.out);
    printline(c.out, "Current Zentha Part Number:", child_value(from, own ? "ZenthaPartNumber" : "PartNumber"));
    std::fputc('\n', c.out);
    return 1;
}

// "." shows the package node's own key.
const LineSpec software_package[] = {
    nested("Name of the software package", 31, "."),
    nested("Revision of the software package", 31, "Revision"),
    nested("Commit Required", 31, "CommitRequired"),
    nested("Revert Possible", 31, "RevertPossible"),
    nested("Active State", 31, "IsActive"),
    nested("Dependent packages", 31, "DependentPackages"),
    nested("Required packages", 31, "RequiredPackages"),
    boolean("Is installation completed", 31, "IsInstallationComplete", "YES", "NO", "NO"),
    boolean("Is this System Software", 31, "IsSystemSoftware", "YES", "NO", "NO"),
};

const char* meta_field(const ReportCall& c, const char* name)
{
    // A node without FileMetaData gets "(null)" from child_value rather than an empty field.
    return child_value(node_find_child(c.n, "FileMetaData"), name);
}

// Signature is read twice, once from the own SP and once from the peer SP, which is why this body
// needs both.
const LineSpec agent[] = {
    computed("Agent Rev:", 21, [](const ReportCall& c) { return meta_field(c, "CreatorVersion"); }),
    computed("Name:", 21, [](const ReportCall& c) { return meta_field(c, "Name"); }),
    xxx("Desc:", 21),
    xxx("Node:", 21),
    fixed("Physical Node:", 21, "PhysicalNode"),
    fixed("Signature:", 21, "Signature", Source::own_sp),
    fixed("Peer Signature:", 21, "Signature", Source::peer_sp),
    xxx("Revision:", 21),
    fixed("SCSI Id:", 21, "ScsiId", Source::own_sp),
    fixed("Model:", 21, "ModelNumber"),
    xxx("Model Type:", 21),
    computed("Prom Rev:", 21, [](const ReportCall&) { return get_prom_revision(own_sp()); }),
    fixed("SP Memory:", 21, "TotalMemory", Source::own_sp),
    fixed("Serial No:", 21, "SerialNumber"),
    fixed("SP Identifier:", 21, ".", Source::own_sp),
    xxx("Cabinet:", 21),
};

// Prints SP A and then SP B, whichever one is the own SP.
int storage_processors(const ReportCall& c)
{
    sp_report(c.out, "A");
    sp_report(c.out, "B");
    std::fputc('\n', c.out);
    return 1;
}

// Sources are mixed: some lines read the own SP, while others name SP A or SP B explicitly so that
// each pair shows both processors.
const LineSpec cache[] = {
    decode("SP Read Cache State", 36, "ReadCacheState", T_CACHESTATE, "", Source::own_sp),
    decode("SP Write Cache State", 36, "WriteCacheState", T_CACHESTATE, "", Source::own_sp),
    nested("Cache Page size", 36, "PageSize"),
    boolean("Write Cache Mirrored", 36, "WriteCacheMirrored", "YES", "NO", nullptr, Source::own_sp),
    nested("Low Watermark", 36, "LowWatermark"),
    nested("High Watermark", 36, "HighWatermark"),
    xxx("SPA Cache pages:", 36),
    xxx("SPB Cache pages:", 36),
    xxx("Unassigned Cache Pages:", 36),
    xxx("Read Hit Ratio:", 36),
    xxx("Write Hit Ratio:", 36),
    xxx("Prct Dirty Cache Pages =", 36),
    xxx("Prct Cache Pages Owned =", 36),
    fixed_decoded("SPA Read Cache State", 36, "ReadCacheState", T_CACHESTATE, Source::sp_a),
    fixed_decoded("SPB Read Cache State", 36, "ReadCacheState", T_CACHESTATE, Source::sp_b),
    fixed_decoded("SPA Write Cache State", 36, "WriteCacheState", T_CACHESTATE, Source::sp_a),
    fixed_decoded("SPB Write Cache State", 36, "WriteCacheState", T_CACHESTATE, Source::sp_b),
    xxx("System Buffer (spA):", 36),
    xxx("System Buffer (spB):", 36),
    xxx("SPS Test Day:", 36),
    xxx("SPS Test Time:", 36),
    fixed("SPA Physical Memory Size =", 36, "TotalMemory", Source::sp_a),
    fixed("SPB Physical Memory Size =", 36, "TotalMemory", Source::sp_b),
    xxx("Physical memory size of Front-End =", 36),
    xxx("Physical memory size of Back-End =", 36),
    fixed("SPA Free Memory Size =", 36, "FreeMemory", Source::sp_a),
    fixed("SPB Free Memory Size =", 36, "FreeMemory", Source::sp_b),
    xxx("Free Memory Size of Front-End =", 36),
    xxx("Free Memory Size of Back-End =", 36),
    fixed("SPA Read Cache Size =", 36, "ReadCacheSize", Source::sp_a),
    fixed("SPB Read Cache Size =", 36, "ReadCacheSize", Source::sp_b),
    fixed("SPA Write Cache Size =", 36, "WriteCacheSize", Source::sp_a),
    fixed("SPB Write Cache Size =", 36, "WriteCacheSize", Source::sp_b),
    fixed("SPA Optimized Raid 3 Memory Size =", 36, "RAID3Memory", Source::sp_a),
    fixed("SPB Optimized Raid 3 Memory Size =", 36, "RAID3Memory", Source::sp_b),
    fixed_yes_no("HA Cache Vault:", 36, "HACacheVault", "Enabled", "Disabled", Source::own_sp),
    fixed_yes_no("GWCA:", 36, "GWCAState", "Enabled", "Disabled", Source::own_sp),
};

// Times of both SPs, whichever one is the own SP.
const LineSpec sp_clocks[] = {
    computed("Time on SP A:", 14, [](const ReportCall&) { return sp_time("A", 3); }),
    computed("Time on SP B:", 14, [](const ReportCall&) { return sp_time("B", 3); }),
};

const LineSpec statistics_logging[] = {
    fixed_yes_no("Statistics logging is ", 0, "StatisticsLoggingState", "ENABLED", "DISABLED", Source::own_sp),
};

// System Date and System Time both read the own SP's time through sp_time.
const LineSpec sp_statistics[] = {
    xxx("System Fault LED:", 31),
    fixed_yes_no("Statistics Logging:", 31, "StatisticsLoggingState", "ON", "OFF", Source::own_sp),
    fixed_decoded("SP Read Cache State:", 31, "ReadCacheState", T_CACHESTATE, Source::own_sp),
    fixed_decoded("SP Write Cache State:", 31, "WriteCacheState", T_CACHESTATE, Source::own_sp),
    xxx("Max Requests:", 31),
    xxx("Average Requests:", 31),
    xxx("Hard errors:", 31),
    xxx("Total Reads:", 31),
    xxx("Total Writes:", 31),
    xxx("Prct Busy:", 31),
    xxx("Prct Idle:", 31),
    computed("System Date:", 31, [](const ReportCall&) { return sp_time(my_spid(), 1); }),
    xxx("Day of the week:", 31),
    computed("System Time:", 31, [](const ReportCall&) { return sp_time(my_spid(), 2); }),
    xxx("Read_requests:", 31),
    xxx("Write_requests:", 31),
    xxx("Blocks_read:", 31),
    xxx("Blocks_written:", 31),
    xxx("Sum_queue_lengths_by_arrivals:", 31),
    xxx("Arrivals_to_non_zero_queue:", 31),
    xxx("Hw_flush_on:", 31),
    xxx("Idle_flush_on:", 31),
    xxx("Lw_flush_off:", 31),
    xxx("Write_cache_flushes:", 31),
    xxx("Write_cache_blocks_flushed:", 31),
    xxx("Internal bus XXX busy ticks:", 31),
    xxx("Internal bus XXX idle ticks:", 31),
    xxx("Controller busy ticks:", 31),
    xxx("Controller idle ticks:", 31),
};

const LineSpec time_server[] = {
    boolean("start", 11, "Started", "yes", "no"),
    nested("interval", 11, "SyncInterval"),
    nested("address", 11, "Server"),
    nested("serverkey", 11, "ServerKeys", "ServerKey"),
    nested("keyvalue", 11, "KeyValues", "KeyValue"),
};

// The flag shown is the node's own key.
const LineSpec classic_cli[] = {boolean("ClassicCLI ENABLED", 21, ".", "Yes", "No")};

// The heading line puts "SP " before the own SP's key, giving for example "SP A".
const LineSpec sp_network[] = {
    computed("Storage Processor:", 36,
             [](const ReportCall&) { return vformat("SP %s", child_value(own_sp(), ".")); }),
    fixed("Storage Processor Network Name:", 36, "NetworkName", Source::own_sp),
    fixed("Storage Processor IP Address:", 36, "IPAddress", Source::own_sp),
    fixed("Storage Processor Subnet Mask:", 36, "SubnetMask", Source::own_sp),
    fixed("Storage Processor Gateway Address:", 36, "GatewayAddress", Source::own_sp),
    xxx("Storage Processor IPv6 Mode:", 36),
};

// Report numbers follow apply_report's layout, with the top four bits naming a word and the rest a
// bit: 0x20000040 is bit 0x40 of word 2, and 0x800 is bit 0x800 of word 0. SpNeed states which SP
// nodes a body reads. Each body gives either a line table or a function.
const ReportBody bodies[] = {
    {0x8, SpNeed::none, array_name},
    {0x10, SpNeed::own, {}, host_and_array_id},
    {0x20, SpNeed::none, base_id},
    {0x40, SpNeed::none, {}, system_type},
    {0x80, SpNeed::none, {}, wwn_seed},
    {0x100, SpNeed::none, {}, part_number},
    {0x200, SpNeed::none, software_package},
    {0x800, SpNeed::own_and_peer, agent},
    {0x1000, SpNeed::none, {}, storage_processors},
    {0x2000, SpNeed::own, cache},
    {0x10000, SpNeed::none, sp_clocks},
    {0x800000, SpNeed::own, statistics_logging},
    {0x1000000, SpNeed::own, sp_statistics},
    {0x20000001, SpNeed::none, time_server},
    {0x20000002, SpNeed::none, classic_cli},
    {0x20000040, SpNeed::own, sp_network},
};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const ReportBody> array_report_bodies() { return bodies; }

}  // namespace kablo
