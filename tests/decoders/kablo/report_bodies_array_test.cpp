// Array, storage-processor, cache and setting reports over the shipped data file.
#include "report_golden.h"

using kablo_test::at;
using kablo_test::field;
using kablo_test::framed;
using kablo_test::KabloReports;
using kablo_test::line31;
using kablo_test::xxx;

namespace report_bodies_array_test {
namespace {

// Builds the expected block for one storage processor: a blank line, "SP " and its id, another
// blank line, then seven lines at column 31 in which the cabinet, revision and SCSI id are always
// xxx.
std::string sp_block(const char* id, const char* signature, const char* peer_signature, const char* serial,
                     const char* memory)
{
    return std::string("\nSP ") + id + "\n\n" + line31("Cabinet:", "xxx") + line31("Signature For The SP:", signature) +
           line31("Signature For The Peer SP:", peer_signature) + line31("Revision Number For The SP:", "xxx") +
           line31("Serial Number For The SP:", serial) + line31("Memory Size For The SP:", memory) +
           line31("SP SCSI ID if Available:", "xxx");
}

// The message these reports print when they cannot find the storage processor the dump came from,
// followed by an empty line.
const std::string no_sp = "Cannot determine originating SP.\n\n";

}  // namespace

// Adds nothing to KabloReports; it only groups the array report tests.
class KabloArrayReports : public KabloReports {};

// The sample dump comes from SP B: "own" values are SP B's, "peer" values SP A's.
TEST_F(KabloArrayReports, GoldenOutputs)
{
    load("array.xml");
    // Each entry gives a report name, its heading and the body expected under it, which ends with
    // an empty line. Lines built with xxx expect that text as their value.
    expect_goldens({
        {"arrayname", "array name", at("Array Name:", 13, "lab-array") + "\n"},
        {"hostname", "host name and array identifier",
         at("Hostname", 40, "Array UID") + at("--------", 40, "----------") + at("lab-spb", 40, "AA:01") + "\n"},
        {"baseuuid", "base identifier", at("Base Uuid :", 22, "AA:00:10") + "\n"},
        // The array element has no system types: SP B's 16 and 255 are shown.
        {"systemtype", "system type",
         line31("The configured system type is:", "0x10") + line31("The current system type is:", "0xff") + "\n"},
        // Only the processor enclosure (Bus and Number 9999) shows its seed.
        {"wwnseed", "WWN seed", line31("Current WWN Seed:", "0x1000") + "\n"},
        {"partnumber", "part number", line31("Current Zentha Part Number:", "900-001") + "\n"},
        {"software", "software packages",
         field("Name of the software package", 31, "Core") + field("Revision of the software package", 31, "5.2") +
             field("Commit Required", 31, "no") + field("Is installation completed", 31, "YES") +
             field("Is this System Software", 31, "NO") + "\n" + field("Name of the software package", 31, "Extra") +
             field("Is installation completed", 31, "NO") + field("Is this System Software", 31, "NO") + "\n"},
        {"agent", "management agent",
         at("Agent Rev:", 21, "7.1") + at("Name:", 21, "collector") + xxx({"Desc:", "Node:"}, 21) +
             at("Physical Node:", 21, "node-7") + at("Signature:", 21, "222") + at("Peer Signature:", 21, "111") +
             xxx({"Revision:"}, 21) + at("SCSI Id:", 21, "1") + at("Model:", 21, "M-20") + xxx({"Model Type:"}, 21) +
             at("Prom Rev:", 21, "2.9") + at("SP Memory:", 21, "8192") + at("Serial No:", 21, "ARR7") +
             at("SP Identifier:", 21, "B") + xxx({"Cabinet:"}, 21) + "\n"},
        {"spinfo", "storage processors",
         sp_block("A", "111", "222", "SA", "4096") + sp_block("B", "222", "111", "SB", "8192") + "\n"},
        {"cache", "cache",
         field("SP Read Cache State", 36, "Enabled") + field("SP Write Cache State", 36, "Enabling") +
             field("Cache Page size", 36, "16") + field("Write Cache Mirrored", 36, "NO") +
             field("Low Watermark", 36, "40") +
             xxx({"SPA Cache pages:", "SPB Cache pages:", "Unassigned Cache Pages:", "Read Hit Ratio:",
                  "Write Hit Ratio:", "Prct Dirty Cache Pages =", "Prct Cache Pages Owned ="},
                 36) +
             at("SPA Read Cache State", 36, "Enabled") + at("SPB Read Cache State", 36, "Enabled") +
             at("SPA Write Cache State", 36, "Disabling") + at("SPB Write Cache State", 36, "Enabling") +
             xxx({"System Buffer (spA):", "System Buffer (spB):", "SPS Test Day:", "SPS Test Time:"}, 36) +
             at("SPA Physical Memory Size =", 36, "4096") + at("SPB Physical Memory Size =", 36, "8192") +
             xxx({"Physical memory size of Front-End =", "Physical memory size of Back-End ="}, 36) +
             at("SPA Free Memory Size =", 36, "1000") + at("SPB Free Memory Size =", 36, "2000") +
             xxx({"Free Memory Size of Front-End =", "Free Memory Size of Back-End ="}, 36) +
             at("SPA Read Cache Size =", 36, "512") + at("SPB Read Cache Size =", 36, "") +
             at("SPA Write Cache Size =", 36, "1536") + at("SPB Write Cache Size =", 36, "") +
             at("SPA Optimized Raid 3 Memory Size =", 36, "0") + at("SPB Optimized Raid 3 Memory Size =", 36, "") +
             at("HA Cache Vault:", 36, "Disabled") + at("GWCA:", 36, "Enabled") + "\n"},
        {"sptime", "storage-processor clocks",
         at("Time on SP A:", 14, "01/02/01 01:01:01") + at("Time on SP B:", 14, "02/01/01 01:02:03") + "\n"},
        {"statslogging", "statistics logging", "Statistics logging is DISABLED\n\n"},
        {"spstats", "storage-processor statistics",
         xxx({"System Fault LED:"}, 31) + at("Statistics Logging:", 31, "OFF") +
             at("SP Read Cache State:", 31, "Enabled") + at("SP Write Cache State:", 31, "Enabling") +
             xxx({"Max Requests:", "Average Requests:", "Hard errors:", "Total Reads:", "Total Writes:", "Prct Busy:",
                  "Prct Idle:"},
                 31) +
             at("System Date:", 31, "02/01/01") + xxx({"Day of the week:"}, 31) + at("System Time:", 31, "01:02:03") +
             xxx({"Read_requests:", "Write_requests:", "Blocks_read:", "Blocks_written:",
                  "Sum_queue_lengths_by_arrivals:", "Arrivals_to_non_zero_queue:", "Hw_flush_on:", "Idle_flush_on:",
                  "Lw_flush_off:", "Write_cache_flushes:", "Write_cache_blocks_flushed:",
                  "Internal bus XXX busy ticks:", "Internal bus XXX idle ticks:", "Controller busy ticks:",
                  "Controller idle ticks:"},
                 31) +
             "\n"},
        {"timeserver", "time server",
         field("start", 11, "no") + field("interval", 11, "30") + field("address", 11, "") +
             field("serverkey", 11, "k1") + field("keyvalue", 11, "v1") + "\n"},
        {"classiccli", "classic command line", field("ClassicCLI ENABLED", 21, "Yes") + "\n"},
        {"spnetwork", "storage-processor network",
         at("Storage Processor:", 36, "SP B") + at("Storage Processor Network Name:", 36, "lab-spb") +
             at("Storage Processor IP Address:", 36, "10.0.0.2") +
             at("Storage Processor Subnet Mask:", 36, "255.0.0.0") +
             at("Storage Processor Gateway Address:", 36, "10.0.0.1") + xxx({"Storage Processor IPv6 Mode:"}, 36) +
             "\n"},
    });
}

TEST_F(KabloArrayReports, LongLabelPushesTheValueRight)
{
    load("array.xml");
    // "Revision of the software package:" is 33 characters, past column 31, so the value follows
    // after two blanks; the leading newline makes the label start a line.
    EXPECT_NE(report("software").find("\nRevision of the software package:  5.2\n"), std::string::npos);
}

TEST_F(KabloArrayReports, SystemTypesOfTheArrayElementWin)
{
    // With a configured system type on the array element, the report prints it as "0x1" without
    // needing a source SP, and the missing current type prints as "0x0".
    load_text("<ArrayConfiguration><Array><ConfiguredSystemType>1</ConfiguredSystemType></Array></ArrayConfiguration>");
    EXPECT_EQ(report("systemtype"), framed("system type", line31("The configured system type is:", "0x1") +
                                                              line31("The current system type is:", "0x0") + "\n"));
}

// Without the storage processors they read, these reports print the message and stop the walk:
// the second array element gets no block either.
TEST_F(KabloArrayReports, ReportsNeedingTheOwnSpStop)
{
    // Each dump names "spa" as its source SP, which matches no storage processor, and holds two
    // Array elements.
    const struct {
        const char* report;
        const char* heading;
        const char* dump;
    } cases[] = {
        {"hostname", "host name and array identifier", "<Array/><Array/>"},
        {"systemtype", "system type", "<Array/><Array/>"},
        {"partnumber", "part number", "<Array/><Array/>"},
        {"cache", "cache", "<Array><Cache/></Array><Array><Cache/></Array>"},
        {"statslogging", "statistics logging", "<Array/><Array/>"},
        {"spstats", "storage-processor statistics", "<Array/><Array/>"},
        {"spnetwork", "storage-processor network", "<Array/><Array/>"},
        // The agent report needs the peer too.
        {"agent", "management agent",
         "<Physicals><StorageProcessors><StorageProcessor><SPID>A</SPID></StorageProcessor></StorageProcessors>"
         "</Physicals><Array/><Array/>"},
    };
    for (const auto& c : cases) {
        // Calling SetUp again gives each case the state a fresh test starts with, dropping the
        // previous case's tree and data.
        SetUp();
        load_text(std::string("<ArrayConfiguration><Source><SPID>spa</SPID></Source>") + c.dump +
                  "</ArrayConfiguration>");
        // framed puts the heading around the body; the body is the message once, although the dump
        // has two Array elements.
        EXPECT_EQ(report(c.report), framed(c.heading, no_sp)) << c.report;
    }
    // No SP id at all: the system type cannot fall back to a storage processor.
    SetUp();
    // This dump has neither a Source element nor a system type on the array.
    load_text("<ArrayConfiguration><Array/></ArrayConfiguration>");
    EXPECT_EQ(report("systemtype"), framed("system type", no_sp));
}

TEST_F(KabloArrayReports, MissingStorageProcessorsPrintNull)
{
    // The source SPID "a" finds the storage processor whose SPID is "A", unlike "spa" above; there
    // is no SP B in this dump.
    load_text("<ArrayConfiguration><Source><SPID>a</SPID></Source><Physicals><StorageProcessors>"
              "<StorageProcessor><SPID>A</SPID><Signature>5</Signature><ReadCacheState>1</ReadCacheState>"
              "</StorageProcessor></StorageProcessors></Physicals>"
              "<Array><Cache/></Array></ArrayConfiguration>");
    // SP A's block shows its own signature 5, "(null)" as its peer signature, and an empty serial
    // and memory. SP B's block is "(null)" throughout, except for its peer signature, which is SP
    // A's 5, and the xxx lines.
    EXPECT_EQ(report("spinfo"), framed("storage processors", sp_block("A", "5", "(null)", "", "") +
                                                                 sp_block("B", "(null)", "5", "(null)", "(null)") +
                                                                 "\n"));
    // Fields of the absent SP B print "(null)"; decoded ones the empty text.
    std::string cache = report("cache");
    // Each line is searched for after a newline, so it must start a line; SP A's ReadCacheState of
    // 1 decodes to Enabled.
    for (const std::string& line : {at("SPB Read Cache State", 36, ""), at("SPB Physical Memory Size =", 36, "(null)"),
                                    at("SPA Read Cache State", 36, "Enabled")})
        EXPECT_NE(cache.find("\n" + line), std::string::npos) << line;
    // An own SP without a clock shows the first day of year 1.
    std::string stats = report("spstats");
    // The date and time lines may appear anywhere in the report; only their presence is checked.
    EXPECT_NE(stats.find(at("System Date:", 31, "01/01/01")), std::string::npos);
    EXPECT_NE(stats.find(at("System Time:", 31, "00:00:00")), std::string::npos);
}

TEST_F(KabloArrayReports, ClassicCliWithoutValuePrintsOnlyTheEmptyLine)
{
    // An empty ClassicCLI element gives no field line at all, only the closing empty line.
    load_text("<ArrayConfiguration><Array><ClassicCLI></ClassicCLI></Array></ArrayConfiguration>");
    EXPECT_EQ(report("classiccli"), framed("classic command line", "\n"));
}

}  // namespace report_bodies_array_test
