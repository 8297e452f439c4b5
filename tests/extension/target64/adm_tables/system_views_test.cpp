// !syscong and drt's system configuration and cache table sections of the 64-bit-target flavour
// over the module of the array database: every line from the record's byte positions, the names
// of the state and flag words, and how each failure ends or spares the rest.
#include "adm_views_target.h"

#include "target64/adm_tables/drt_cache_tables64.h"
#include "target64/adm_tables/drt_system64.h"

#include <string>

namespace {

using namespace admviews;
using brendl::t64::drt_print_cache_tables;
using brendl::t64::drt_print_sysconfig;

// Everything before the line that begins with label.
std::string before(const std::string& text, const std::string& label)
{
    // label matches only at the start of a line. When it is missing, npos + 1 wraps to 0 and an
    // empty string comes back after the failed expectation.
    const std::size_t at = text.find("\n" + label);
    EXPECT_NE(at, std::string::npos) << label;
    return text.substr(0, at + 1);
}

class SystemViews : public AdmViewsTest {
protected:
    void SetUp() override
    {
        AdmViewsTest::SetUp();
        // Every sys_config and sp_info value is distinct, so each expected line can be told apart.
        // The hex section prints 80 as 0x50, 60 as 0x3c, 5000 as 0x1388 and 90 as 0x5a.
        admData()
            .set("sys_config.rev_num", 3).set("sys_config.write_cache_size", 0x400)
            .set("sys_config.SPA_read_cache_size", 0x200).set("sys_config.SPB_read_cache_size", 0x201)
            .set("sys_config.cache_page_size", 0x10).set("sys_config.hi_watermark", 80)
            .set("sys_config.lo_watermark", 60).set("sys_config.system_config", 0x11)
            .set("sys_config.system_type", 99).set("sys_config.config_options", 0x22)
            .set("sys_config.misc_flags_A", 0x1).set("sys_config.misc_flags_B", 0x4000000)
            .set("sys_config.addressing_model", 2).set("sys_config.unsol_resend_period_A", 0x1234)
            .set("sys_config.unsol_resend_period_B", 0xffff).set("sys_config.bbu_timeout.min", 30)
            .set("sys_config.bbu_timeout.hour", 5).set("sys_config.bbu_timeout.day", 6)
            .set("sys_config.bbu_timeout.correct_day", 200).set("sys_config.host_interface_flags", 0x33)
            .set("sys_config.dravel_characteristics_flags", 1).set("sys_config.FE_fairness_algorithm", 7)
            .set("sys_config.SFE_fairness_algorithm", 0xff).set("sys_config.raid_optimization_type", 0x102)
            .set("sys_config.dravel_performance_flags", 5).set("sys_config.edi_bits", 0x44)
            .set("sys_config.safe_rev_no", 0x55).set("sys_config.automode_configuration", 0x66)
            .set("sys_config.cm_L2_cache_size", 0x77).set("sys_config.chrbEnablerInstalled", 1)
            .set("sys_config.conversion_commit_check_disabled", 0xFFFFFFFF)
            .set("sp_info.sp_id", 1).set("sp_info.wwn_seed", 0xabcd).set("sp_info.cabinet_id", 5)
            .set("sp_info.sp_model_number", 5000).set("sp_info.major_rev", 2).set("sp_info.minor_rev", 0x1f)
            .set("sp_info.pass_number", 7).set("sp_info.write_hit_ratio", 90).set("sp_info.enclosure_count", 3)
            .set("sp_info.peer_sp_present", 1);
        // Sixteen characters and no NUL: the next field follows at once.
        host.memory.put(adm + offsetOf("ADM_DATA", "sys_config.system_id_number"), "ABCDEFGHIJKLMNOP", 16);
        // These two 64-bit words print in full in hex, without a 0x prefix.
        global("cm_peer_physical_data_cache_size", "DRIVER_QWORD").set("value", 0x123456789aull);
        global("cm_peer_physical_cache_size", "DRIVER_QWORD").set("value", 0xFFFFF80000000000ull);
        // 0 and 9 map to names and 99 prints as <unknown>. A value can name differently for each
        // word: 0 is CA_CACHE_INITING for ca_cache_state but CA_UNKNOWN_STATE for ca_dump_status.
        setWord("ca_cache_state", 0);
        setWord("ca_peer_state", 9);
        setWord("ca_dump_needed", 1);
        setWord("ca_dump_status", 0);
        setWord("ca_peer_dump_status", 99);
        setWord("ca_read_cache_state", 9);
        setWord("ca_peer_read_cache_state", 99);
        setWord("ca_hw_state", 0);
        setWord("ca_raid3_state", 99);
        setWord("ca_peer_channel_open", 1);
        setWord("cm_SafeState", 10);
        setWord("cm_PeerSafeState", 11);
        // Two set bits, which the section prints as two flag names.
        setWord("cm_misc_flags", 0x10000001);
        setWord("cm_unsol_resend_period", 30);
        setWord("begin_ctrl_ram", 0x1000);
        setWord("end_ctrl_ram", 0x2000);
        setWord("cm_WriteCacheAllowed", 1);
        setWord("cm_ReadCacheAllowed", 1);
        setWord("cm_CacheSizeAllowed", 0x800);
        setWord("cm_FastRestoresAllowed", 1);
        setWord("cm_SimulAccessAllowed", 1);
        host.clearLogs();
    }
};

// Words not set in SetUp, such as ca_allow_cache_to_enable, cm_AutoTrespassAllowed and
// cm_AutoFailoverAllowed, print as 0x0. bbu_timeout prints in decimal and safe_width as a fixed
// name. cm_misc_flags 0x10000001 names two bits, while misc_flags_A 0x1 names only one.
const std::string kSysconfigSection =
    "write_cache_size: 0x400\n"
    "SPA_read_cache_size: 0x200\n"
    "SPB_read_cache_size: 0x201\n"
    "cm_L2_cache_size: 0x77\n"
    "cm_peer_physical_data_cache_size: 123456789a\n"
    "cm_peer_physical_cache_size: fffff80000000000\n"
    "cache_page_size: 0x10\n"
    "hi_watermark: 0x50\n"
    "lo_watermark: 0x3c\n"
    "ca_cache_state: 0x0\n CA_CACHE_INITING\n"
    "ca_peer_state: 0x9\n CA_CACHE_RECOVERING\n"
    "ca_dump_needed: 0x1\n"
    "ca_dump_status: 0x0\n CA_UNKNOWN_STATE\n"
    "ca_peer_dump_status: 0x63\n <unknown>\n"
    "ca_read_cache_state: 0x9\n CA_CACHE_RECOVERING\n"
    "ca_peer_read_cache_state: 0x63\n <unknown>\n"
    "ca_hw_state: 0x0\n CA_UNKNOWN_STATE\n"
    "ca_raid3_state: 0x63\n <unknown>\n"
    "ca_peer_channel_open: 0x1\n"
    "ca_allow_cache_to_enable: 0x0\n"
    "cm_SafeState: 0xa\n SAFE_DUMP_DONE_OK\n"
    "cm_PeerSafeState: 0xb\n SAFE_DUMP_FAILED\n"
    "system_type: 0x63\n <unknown>\n"
    "system_config: 0x11\n"
    "config_options: 0x22\n"
    "cm_misc_flags: 0x10000001\n SYSCONFIG_TNG_BIT SYSCONFIG_FSI_BIT\n"
    "misc_flags_A: 0x1\n SYSCONFIG_TNG_BIT\n"
    "misc_flags_B: 0x4000000\n AUTOMODE_BIT\n"
    "addressing_model: 0x2\n"
    "cm_unsol_resend_period: 0x1e\n"
    "unsol_resend_period_A: 0x1234\n"
    "unsol_resend_period_B: 0xffff\n"
    "bbu_timeout.min: 30\n"
    "bbu_timeout.hour: 5\n"
    "bbu_timeout.day: 6\n"
    "bbu_timeout.correct_day: 200\n"
    "host_interface_flags: 0x33\n"
    "dravel_characteristics_flags: 0x1\n SYSCONFIG_AUTO_FORMAT_BIT SYSCONFIG_FC_ADDRESSING_BIT\n"
    "dravel_performance_flags: 0x5\n SYSCONFIG_DISK_WRITE_BIT SYSCONFIG_R3_WRITE_BUFFERING_BIT\n"
    "edi_bits: 0x44\n"
    "safe_width: SAFE_WIDTH\n"
    "safe_rev_no: 0x55\n"
    "automode_configuration: 0x66\n"
    "begin_ctrl_ram: 0x1000\n"
    "end_ctrl_ram: 0x2000\n"
    "cm_WriteCacheAllowed: 0x1\n"
    "cm_ReadCacheAllowed: 0x1\n"
    "cm_CacheSizeAllowed: 0x800\n"
    "cm_AutoTrespassAllowed: 0x0\n"
    "cm_FastRestoresAllowed: 0x1\n"
    "cm_AutoFailoverAllowed: 0x0\n"
    "cm_SimulAccessAllowed: 0x1\n"
    "wwn_seed: 0xabcd\n"
    "cabinet_id: 0x5\n"
    "sp_model_number: 0x1388\n"
    "major_rev: 0x2\n"
    "minor_rev: 0x1f\n"
    "pass_number: 0x7\n"
    "write_hit_ratio: 0x5a\n"
    "enclosure_count: 0x3\n"
    "peer_sp_present: 0x1\n";

TEST_F(SystemViews, SysconfigSectionWithEveryName)
{
    // The section prints straight into the host's output, with no command run.
    drt_print_sysconfig();
    EXPECT_EQ(host.output, kSysconfigSection);
}

TEST_F(SystemViews, CharacteristicsBitZeroAloneCarriesNames)
{
    // With bit 0 clear the word names nothing, leaving an empty line before the next word, even
    // though the other 31 bits are set.
    admData().set("sys_config.dravel_characteristics_flags", 0xFFFFFFFE);
    drt_print_sysconfig();
    EXPECT_NE(host.output.find("dravel_characteristics_flags: 0xfffffffe\n\ndravel_performance_flags"), std::string::npos)
        << host.output;
}

// spoil breaks one thing in the target after SetUp; expected builds from the fixture the output
// that should follow.
struct SectionFailure {
    const char* name;
    void (*spoil)(SystemViews&);
    std::string (*expected)(const SystemViews&);
};

class SysconfigFailures : public SystemViews, public ::testing::WithParamInterface<SectionFailure> {};

TEST_P(SysconfigFailures, EndTheSectionOrCostOneLine)
{
    GetParam().spoil(*this);
    drt_print_sysconfig();
    EXPECT_EQ(host.output, GetParam().expected(*this));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SysconfigFailures,
    ::testing::Values(
        SectionFailure{"UnresolvedStateWord",
                       [](SystemViews& t) { t.host.resolve("VERIDADOR!ca_dump_status", 0); },
                       [](const SystemViews&) {
                           // A state word whose symbol cannot be resolved ends the section: the
                           // lines before it, then the lookup error, and nothing after.
                           return before(kSysconfigSection, "ca_dump_status") +
                                  "GetExpression(VERIDADOR!ca_dump_status) failed.\n";
                       }},
        SectionFailure{"UnreadableStateWord",
                       [](SystemViews& t) { t.host.memory.failReads(t.symbol("ca_hw_state"), 4); },
                       [](const SystemViews& t) {
                           // A state word that cannot be read ends the section the same way, with
                           // the read error and the symbol's address.
                           return before(kSysconfigSection, "ca_hw_state") + "Read VERIDADOR!ca_hw_state @ 0x" +
                                  hex(t.symbol("ca_hw_state")) + " failed.\n";
                       }},
        SectionFailure{"UnresolvedWord",
                       [](SystemViews& t) { t.host.resolve("VERIDADOR!ca_dump_needed", 0); },
                       [](const SystemViews&) {
                           // A plain word whose symbol cannot be resolved costs only its own line,
                           // which the message replaces, and the rest follows.
                           return replaced(kSysconfigSection, "ca_dump_needed: 0x1\n",
                                           "Could not get address of symbol 'ca_dump_needed'.\n");
                       }},
        SectionFailure{"UnreadableWord",
                       [](SystemViews& t) { t.host.memory.failReads(t.symbol("begin_ctrl_ram"), 4); },
                       [](const SystemViews&) { return replaced(kSysconfigSection, "begin_ctrl_ram: 0x1000\n", ""); }},
        SectionFailure{"UnresolvedQuadWord",
                       [](SystemViews& t) { t.host.resolve("VERIDADOR!cm_peer_physical_cache_size", 0); },
                       [](const SystemViews&) {
                           // A quad word is treated like a plain word, while an unreadable plain
                           // word, as in the begin_ctrl_ram case, drops its line without any
                           // message.
                           return replaced(kSysconfigSection, "cm_peer_physical_cache_size: fffff80000000000\n",
                                           "Could not get address of symbol 'cm_peer_physical_cache_size'.\n");
                       }},
        SectionFailure{"UnreadableSpInfo",
                       [](SystemViews& t) { t.host.memory.failReads(t.adm + t.offsetOf("ADM_DATA", "sp_info"), 160); },
                       [](const SystemViews& t) { return "Err reading ADM_DATA field:sp_info at " + hex(t.adm) + "\n"; }},
        SectionFailure{"UnreadableSysconfig",
                       [](SystemViews& t) { t.host.memory.failReads(t.adm + t.offsetOf("ADM_DATA", "sys_config.cache_page_size"), 4); },
                       [](const SystemViews& t) { return "Err reading ADM_DATA field:sys_config at " + hex(t.adm) + "\n"; }},
        SectionFailure{"ShortDatabasePointer",
                       [](SystemViews& t) { t.host.memory.failReads(t.symbol("adm_data_ptr") + 4, 4); },
                       [](const SystemViews& t) {
                           // Failing only the upper half of the 8-byte pointer fails the whole
                           // pointer read. The section then reads at address 0 and stops at the
                           // sys_config error, ending with one error line as the sp_info and
                           // sys_config cases do.
                           return "Error:Failed to Read address from 0x" + hex(t.symbol("adm_data_ptr")) +
                                  " for ADM_DATA\nErr reading ADM_DATA field:sys_config at 0\n";
                       }}),
    [](const ::testing::TestParamInfo<SectionFailure>& info) { return std::string(info.param.name); });

// syscong prints the record's words with no names, so system_type 99 shows as 0x63 only. The last
// two words print as signed decimals, so 0xFFFFFFFF shows as -1.
const std::string kSyscong =
    "rev_num: 3\n"
    "system_id_number: ABCDEFGHIJKLMNOP\n"
    "write_cache_size: 0x400\n"
    "SPA_read_cache_size: 0x200\n"
    "SPB_read_cache_size: 0x201\n"
    "cache_page_size: 0x10\n"
    "hi_watermark: 0x50\n"
    "lo_watermark: 0x3c\n"
    "system_config: 0x11\n"
    "system_type: 0x63\n"
    "config_options: 0x22\n"
    "misc_flags_A: 0x1\n"
    "misc_flags_B: 0x4000000\n"
    "addressing_model: 0x2\n"
    "unsol_resend_period_A: 0x1234\n"
    "unsol_resend_period_B: 0xffff\n"
    "bbu_timeout.min: 30\n"
    "bbu_timeout.hour: 5\n"
    "bbu_timeout.day: 6\n"
    "bbu_timeout.correct_day: 200\n"
    "host_interface_flags: 0x33\n"
    "dravel_characteristics_flags: 0x1\n"
    "FE_fairness_algorithm: 0x7\n"
    "SFE_fairness_algorithm: 0xff\n"
    "raid_optimization_type: 0x102\n"
    "dravel_performance_flags: 0x5\n"
    "edi_bits: 0x44\n"
    "safe_rev_no: 0x55\n"
    "automode_configuration: 0x66\n"
    "cm_L2_cache_size: 0x77\n"
    "chrbEnablerInstalled: 1 \n"
    "conversion_commit_check_disabled: -1 \n";

TEST_F(SystemViews, SyscongShowsTheRecordAloneWithoutNames)
{
    // The argument is ignored.
    EXPECT_EQ(testkit::run("syscong", "ignored"), kSyscong);
}

TEST_F(SystemViews, SyscongStopsTheIdAtItsNul)
{
    // A NUL byte at index 5 cuts the id to its first five characters.
    host.memory.put8(adm + offsetOf("ADM_DATA", "sys_config.system_id_number") + 5, 0);
    EXPECT_EQ(testkit::run("syscong"), replaced(kSyscong, "ABCDEFGHIJKLMNOP", "ABCDE"));
}

TEST_F(SystemViews, SyscongFailures)
{
    // The answers are restored between the cases, so only one failure holds at a time. The last
    // case, the nested system_id_number read, is reported at the sys_config address.
    failField("ADM_DATA", "sys_config", extapi::kFieldOffsetOptions);
    EXPECT_EQ(testkit::run("syscong"), "Error in reading sys_config offset of ADM_DATA \n");
    host.typedReads = answers;
    failField("ADM_DATA", "sys_config", extapi::kFieldDataOptions);
    EXPECT_EQ(testkit::run("syscong"), "Err reading ADM_DATA field:sys_config at " + hex(adm) + "\n");
    host.typedReads = answers;
    failField("SYSCONFIG", "system_id_number", extapi::kFieldDataOptions);
    EXPECT_EQ(testkit::run("syscong"), "Err reading SYSCONFIG field:system_id_number at " +
                                           hex(adm + offsetOf("ADM_DATA", "sys_config")) + "\n");
}

TEST_F(SystemViews, HelpRecordOfSyscong)
{
    EXPECT_EQ(testkit::run("help", "syscong"), "!syscong \n  Display global array configuration. \n\n");
}

// The write and read cache tables behind their pointers, every word distinct.
class CacheTables : public AdmViewsTest {
protected:
    void SetUp() override
    {
        AdmViewsTest::SetUp();
        // The tables lie at the addresses of two module symbols, and the pointer globals are set
        // to them because the section reaches each table through its pointer.
        writeTable = symbol("write_cache_table");
        readTable = symbol("read_cache_table");
        global("ca_write_cache_table", "DRIVER_POINTER").set("value", writeTable);
        global("ca_read_cache_table", "DRIVER_POINTER").set("value", readTable);
        // flags[0], flags[1] and flags[2] set to 1, 2 and 3 yield the two names in kWriteFlags.
        global("write_cache_table", "CA_WRITE_CACHE_TABLE")
            .set("total_number_of_pages", 0x100).set("total_unassigned_pages", 0x10).set("max_pages_per_sp", 0x80)
            .set("caching_luns_per_sp", 4).set("first_dirty_unit", 7).set("dirty_unit_count", 2)
            .set("forced_flushes_needed", 1).set("restart_cm_event", 0x99).set("hash_table_size", 0x4000)
            .set("freelist.queue_length", 5).set("freelist.max_queue_length", 9).set("freelist.arrivals", 0x20)
            .set("private_freelist.queue_length", 1).set("private_freelist.max_queue_length", 2)
            .set("private_freelist.arrivals", 3).set("private_freelist.queue_busy", 4)
            .set("cache_lru.queue_length", 0x11).set("cache_lru.max_queue_length", 0x12)
            .set("cache_lru.arrivals", 0x13).set("cache_lru.queue_busy", 0x14)
            .set("flags[0]", 1).set("flags[1]", 2).set("flags[2]", 3);
        global("read_cache_table", "CA_READ_CACHE_TABLE")
            .set("total_number_of_pages", 0x300).set("priority_lru_insertion_cnt", 6).set("hash_table_size", 0x800)
            .set("cache_lru.queue_length", 0x21).set("cache_lru.max_queue_length", 0x22)
            .set("cache_lru.arrivals", 0x23).set("cache_lru.queue_busy", 0x24);
        host.clearLogs();
    }
    std::uint64_t writeTable = 0, readTable = 0;
};

// watermark_flushes_running is not set and prints 0x0.
const std::string kWriteWords =
    " total_number_of_pages: 0x100\n"
    " total_unassigned_pages: 0x10\n"
    " max_pages_per_sp: 0x80\n"
    " caching_luns_per_sp: 0x4\n"
    " first_dirty_unit: 0x7\n"
    " dirty_unit_count: 0x2\n"
    " forced_flushes_needed: 0x1\n"
    " watermark_flushes_running: 0x0\n"
    " restart_cm_event: 0x99\n"
    " hash_table_size: 0x4000\n";
// The queue_busy of Freelist is not set and prints 0x0; every queue prints its four words in the
// same order.
const std::string kWriteQueues =
    " Freelist:\n"
    "  queue_length: 0x5\n"
    "  max_queue_length: 0x9\n"
    "  arrivals: 0x20\n"
    "  queue_busy: 0x0\n"
    " Private Freelist:\n"
    "  queue_length: 0x1\n"
    "  max_queue_length: 0x2\n"
    "  arrivals: 0x3\n"
    "  queue_busy: 0x4\n"
    " Cache LRU:\n"
    "  queue_length: 0x11\n"
    "  max_queue_length: 0x12\n"
    "  arrivals: 0x13\n"
    "  queue_busy: 0x14\n";
const std::string kWriteFlags = " Flags:\n  watermark_flush_running\n  cache_initializing\n";
const std::string kReadPart =
    "Read Cache:\n"
    " total_number_of_pages: 0x300\n"
    " priority_lru_insertion_cnt: 0x6\n"
    " hash_table_size: 0x800\n"
    " Cache LRU:\n"
    "  queue_length: 0x21\n"
    "  max_queue_length: 0x22\n"
    "  arrivals: 0x23\n"
    "  queue_busy: 0x24\n";

TEST_F(CacheTables, BothTablesWithTheirQueuesAndFlags)
{
    drt_print_cache_tables();
    // The write table prints first, then the read table.
    EXPECT_EQ(host.output, "Write Cache:\n" + kWriteWords + kWriteQueues + kWriteFlags + kReadPart);
}

TEST_F(CacheTables, WriteTableZeroStillShowsTheReadTable)
{
    // A write pointer of 0 prints the message in place of the write table, and the read table
    // still prints.
    global("ca_write_cache_table", "DRIVER_POINTER").set("value", 0);
    drt_print_cache_tables();
    EXPECT_EQ(host.output, "Write Cache:\n Could not retrieve the write cache table.\n" + kReadPart);
}

TEST_F(CacheTables, ReadTableZero)
{
    global("ca_read_cache_table", "DRIVER_POINTER").set("value", 0);
    drt_print_cache_tables();
    EXPECT_EQ(host.output, "Write Cache:\n" + kWriteWords + kWriteQueues + kWriteFlags +
                               "Read Cache:\n Could not retrieve the read cache table.\n");
}

TEST_F(CacheTables, UnreadableFlagsEndTheSectionBeforeTheReadTable)
{
    // Unreadable flags end the whole section after the Flags heading, so the read table is not
    // shown.
    host.memory.failReads(writeTable + offsetOf("CA_WRITE_CACHE_TABLE", "flags"), 12);
    drt_print_cache_tables();
    EXPECT_EQ(host.output, "Write Cache:\n" + kWriteWords + kWriteQueues + " Flags:\n" +
                               "Err reading CA_WRITE_CACHE_TABLE field:flags at " + hex(writeTable) + "\n");
}

TEST_F(CacheTables, ATableThatDoesNotOpenStillShowsItsLines)
{
    // The first word cannot be read: the record does not open and that word reads as 0.
    host.memory.failReads(writeTable, 4);
    drt_print_cache_tables();
    // Only total_number_of_pages changes, from 0x100 to 0x0; every later word is read as usual.
    EXPECT_EQ(host.output, "Write Cache:\nReading of CA_WRITE_CACHE_TABLE at " + hex(writeTable) + " failed" +
                               replaced(kWriteWords, "0x100", "0x0") + kWriteQueues + kWriteFlags + kReadPart);
}

TEST_F(CacheTables, AMissingQueueOffsetEndsTheSection)
{
    // The Freelist offset is found and its heading prints. The missing private_freelist offset
    // then ends the section, read table included.
    failField("CA_WRITE_CACHE_TABLE", "private_freelist", extapi::kFieldOffsetOptions);
    drt_print_cache_tables();
    EXPECT_EQ(host.output, "Write Cache:\n" + kWriteWords +
                               " Freelist:\nError in reading private_freelist offset of CA_WRITE_CACHE_TABLE \n");
}

TEST_F(CacheTables, UnreadableTablePointer)
{
    // The pointer's read error prints before the heading, then the table shows as not retrieved,
    // as with a pointer of 0.
    host.memory.failReads(symbol("ca_write_cache_table"), 8);
    drt_print_cache_tables();
    EXPECT_EQ(host.output, "Error:Failed to Read address from 0x" + hex(symbol("ca_write_cache_table")) +
                               " for CA_WRITE_CACHE_TABLE\nWrite Cache:\n Could not retrieve the write cache table.\n" +
                               kReadPart);
}

// The two sections in drt's order: after the identity lines, the system lines only without a
// section switch, the cache tables with -c too.
TEST_F(SystemViews, DrtRunsTheSectionsInItsOrder)
{
    // With no switch, drt prints the identity line sp_id first, then the system section, then the
    // cache tables.
    const std::string plain = testkit::run("drt", "");
    const std::size_t sp = plain.find("sp_id: 0x1\n"), config = plain.find("write_cache_size: 0x400\n"),
                      cache = plain.find("Write Cache:\n");
    // sp_id must open the output, at offset 0.
    EXPECT_EQ(sp, 0u);
    EXPECT_LT(sp, config);
    EXPECT_LT(config, cache);
    EXPECT_NE(cache, std::string::npos);
    // With -c the system lines are left out but the cache tables still print.
    const std::string tables = testkit::run("drt", "-c");
    EXPECT_EQ(tables.find("write_cache_size"), std::string::npos);
    EXPECT_NE(tables.find("Write Cache:\n"), std::string::npos);
    // With -G neither section prints.
    const std::string units = testkit::run("drt", "-G");
    EXPECT_EQ(units.find("write_cache_size"), std::string::npos);
    EXPECT_EQ(units.find("Write Cache:\n"), std::string::npos);
}

}  // namespace
