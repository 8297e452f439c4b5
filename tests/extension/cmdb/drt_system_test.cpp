// The system lines of the array configuration dump: SYSCONFIG, the state words read through fixed
// expressions, the words read by name and the SP information record, each failure with what still
// prints after it.
#include "cmdb/drt_sections.h"
#include "cmdb/drt_system.h"
#include "cache_page_records.h"
#include "cmdb_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace cmdbtest {
namespace {

using brendl::u16;
using brendl::u32;
using brendl::u8;

// Each word gets its own 0x10-byte slot, so no two 4-byte words overlap. The slot follows the
// word's index in kDriverWords: cm_AutoTrespassAllowed is entry 22, so it lies at 0x80600000 +
// 0x160 = 0x80600160, the address the expected failure lines quote.
constexpr std::uint32_t kWords = 0x80600000;  // driver word i at kWords + 0x10 * i

// One driver global, named as it follows "VERIDADOR!", and the 32-bit value SetUp stores in its
// slot.
struct DriverWord {
    const char* name;
    std::uint32_t value;
};

// The words read through "VERIDADOR!" and their name, fixed and by name alike.
const DriverWord kDriverWords[] = {
    {"cm_peer_physical_data_cache_size", 0xFFFFFFFF},
    {"cm_peer_physical_cache_size", 512},
    {"ca_cache_state", 3},
    {"ca_peer_state", 10},
    {"ca_dump_needed", 1},
    {"ca_dump_status", 23},
    {"ca_peer_dump_status", 7},
    {"ca_read_cache_state", 8},
    {"ca_peer_read_cache_state", 0xFFFFFFFF},
    {"ca_hw_state", 6},
    {"ca_raid3_state", 2},
    {"ca_peer_channel_open", 0},
    {"ca_allow_cache_to_enable", 1},
    {"cm_SafeState", 0},
    {"cm_PeerSafeState", 0xFFFFFFFF},
    {"cm_misc_flags", 0x100},
    {"cm_unsol_resend_period", 0x3c},
    {"begin_ctrl_ram", 0x80000000},
    {"end_ctrl_ram", 0x8fffffff},
    {"cm_WriteCacheAllowed", 1},
    {"cm_ReadCacheAllowed", 1},
    {"cm_CacheSizeAllowed", 0x800},
    {"cm_AutoTrespassAllowed", 0},
    {"cm_FastRestoresAllowed", 1},
    {"cm_AutoFailoverAllowed", 0},
    {"cm_SimulAccessAllowed", 1},
};

// The address depends on the word's position in kDriverWords. Reordering or inserting entries
// moves the addresses that the failure messages below hard-code (0x80600090 and 0x80600160).
std::uint32_t wordAddress(const char* name) {
    for (std::size_t i = 0; i < std::size(kDriverWords); ++i)
        if (std::string(kDriverWords[i].name) == name)
            return kWords + 0x10 * static_cast<std::uint32_t>(i);
    // An unknown name fails the test instead of quietly mapping the word to address 0.
    ADD_FAILURE() << name;
    return 0;
}

// Lines 1-16 with their name lines.
const std::string kThroughPeerReadCacheState =
    "write_cache_size: 0x1000\n"
    "SPA_read_cache_size: 0x200\n"
    "SPB_read_cache_size: 0x300\n"
    "cm_L2_cache_size: 0x400\n"
    "cm_peer_physical_data_cache_size: -1\n"
    "cm_peer_physical_cache_size: 512\n"
    "cache_page_size: 0x8\n"
    "hi_watermark: 0x50\n"
    "lo_watermark: 0x28\n"
    "ca_cache_state: 0x3\n"
    " CA_CACHE_ENABLED\n"
    "ca_peer_state: 0xa\n"
    " <unknown>\n"
    "ca_dump_needed: 0x1\n"
    "ca_dump_status: 0x17\n"
    " CA_BACKUP_OK\n"
    "ca_peer_dump_status: 0x7\n"
    " <unknown>\n"
    "ca_read_cache_state: 0x8\n"
    " CA_CACHE_DISABLED\n"
    "ca_peer_read_cache_state: 0xffffffff\n"
    " <unknown>\n";

// SYSCONFIG fields and driver words interleave, and the order is not the record's offset order.
// system_type 0x18 comes from offset 48 but prints before system_config. cm_L2_cache_size, in the
// first block, comes from offset 104. bbu_timeout.min prints 255 in decimal from the byte 0xFF at
// offset 72.
const std::string kFromHwStateToAutoTrespass =
    "ca_hw_state: 0x6\n"
    " CA_HARDWARE_OK\n"
    "ca_raid3_state: 0x2\n"
    " CA_RAID3_ENABLED\n"
    "ca_peer_channel_open: 0x0\n"
    "ca_allow_cache_to_enable: 0x1\n"
    "cm_SafeState: 0x0\n"
    " SAFE_LOAD_DATA_OK\n"
    "cm_PeerSafeState: 0xffffffff\n"
    " <unknown>\n"
    "system_type: 0x18\n"
    " PARVANE_ARRAY_TYPE\n"
    "system_config: 0x3\n"
    "config_options: 0x11\n"
    "cm_misc_flags: 0x100\n"
    "\n"
    "misc_flags_A: 0x4000002\n"
    " SYSCONFIG_BSY_BIT AUTOMODE_BIT\n"
    "misc_flags_B: 0x0\n"
    "\n"
    "addressing_model: 0x2\n"
    "cm_unsol_resend_period: 0x3c\n"
    "unsol_resend_period_A: 0xffff\n"
    "unsol_resend_period_B: 0x1e\n"
    "bbu_timeout.min: 255\n"
    "bbu_timeout.hour: 3\n"
    "bbu_timeout.day: 7\n"
    "bbu_timeout.correct_day: 1\n"
    "host_interface_flags: 0x80000000\n"
    "dravel_characteristics_flags: 0x3\n"
    " SYSCONFIG_AUTO_FORMAT_BIT SYSCONFIG_FC_ADDRESSING_BIT\n"
    "dravel_performance_flags: 0x5\n"
    " SYSCONFIG_DISK_WRITE_BIT SYSCONFIG_R3_WRITE_BUFFERING_BIT\n"
    "edi_bits: 0x9\n"
    "safe_width: SAFE_WIDTH\n"
    "safe_rev_no: 0x4\n"
    "automode_configuration: 0x1\n"
    "begin_ctrl_ram: 0x80000000\n"
    "end_ctrl_ram: 0x8fffffff\n"
    "cm_WriteCacheAllowed: 0x1\n"
    "cm_ReadCacheAllowed: 0x1\n"
    "cm_CacheSizeAllowed: 0x800\n";

// Kept as its own string so the by-name failure test can swap exactly this line and keep
// everything before and after it.
const std::string kAutoTrespass = "cm_AutoTrespassAllowed: 0x0\n";

// These lines are the SP information record: wwn_seed from offset 148, cabinet_id from 8,
// sp_model_number from 24, the three revision bytes from 28 to 30, and peer_sp_present from 152.
// wwn_seed prints first although its offset is last.
const std::string kAfterAutoTrespass =
    "cm_FastRestoresAllowed: 0x1\n"
    "cm_AutoFailoverAllowed: 0x0\n"
    "cm_SimulAccessAllowed: 0x1\n"
    "wwn_seed: 0x1234\n"
    "cabinet_id: 0x2\n"
    "sp_model_number: 0x1a4\n"
    "major_rev: 0xff\n"
    "minor_rev: 0x10\n"
    "pass_number: 0x3\n"
    "write_hit_ratio: 0x5a\n"
    "enclosure_count: 0x8\n"
    "peer_sp_present: 0x1\n";

class SystemTest : public CmdbTest {
public:
    void SetUp() override {
        CmdbTest::SetUp();
        // The address is reached through two levels. The symbol resolves to kAdmPointer, and the
        // word stored there gives kAdm.
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        // SYSCONFIG at ADM_DATA + 52, every byte of its 116 given so that an unprinted word would show.
        RecordImage sysconfig = testkit::sysconfigImage();
        // Each unset word gets a distinct sentinel, for example 0xDEAD0054 at offset 84. A field
        // printed from the wrong offset then shows an unexpected value instead of a plausible one.
        for (std::uint32_t offset = 0; offset < 116; offset += 4)
            sysconfig.set(u32(offset), 0xDEAD0000 + offset);
        sysconfig.set(u32(20), 0x1000)
            .set(u32(24), 0x200)
            .set(u32(28), 0x300)
            .set(u32(32), 0x8)
            .set(u32(36), 0x50)
            .set(u32(40), 0x28)
            .set(u32(44), 0x3)
            .set(u32(48), 24)
            .set(u32(52), 0x11)
            .set(u32(56), 0x4000002)
            .set(u32(60), 0)
            .set(u32(64), 0x2)
            .set(u16(68), 0xFFFF)
            .set(u16(70), 0x1e)
            .set(u8(72), 0xFF)
            .set(u8(73), 3)
            .set(u8(74), 7)
            .set(u8(75), 1)
            .set(u32(76), 0x80000000)
            .set(u32(80), 0x3)
            .set(u32(88), 0x5)
            .set(u32(92), 0x9)
            .set(u32(96), 0x4)
            .set(u32(100), 0x1)
            .set(u32(104), 0x400);
        // kAdm + 52 appears as 0x90000034 in the SYSCONFIG failure message below.
        place(sysconfig, kAdm + 52);
        // ADM_DYNAMIC_SP_INFO at ADM_DATA + 4048, 156 bytes.
        RecordImage spInfo = testkit::spInfoImage(0xB);
        // Starts at 16, so bytes 0 to 15 keep what spInfoImage gave, apart from offset 8, which is
        // set next.
        for (std::uint32_t offset = 16; offset < 156; offset += 4)
            spInfo.set(u32(offset), 0xBEEF0000 + offset);
        // The word at 28 is cleared before its bytes 28 to 30 are set, so byte 31 is 0 and not
        // part of the sentinel 0xBEEF001C.
        spInfo.set(u32(8), 0x2)
            .set(u32(24), 0x1a4)
            .set(u32(28), 0)
            .set(u8(28), 0xFF)
            .set(u8(29), 0x10)
            .set(u8(30), 0x3)
            .set(u32(32), 0x5a)
            .set(u32(44), 0x8)
            .set(u32(148), 0x1234)
            .set(u32(152), 0x1);
        // 4048 is 0xfd0, so the record starts at 0x90000fd0, as the read-failure message below
        // expects.
        place(spInfo, kAdm + 4048);
        // Every word is resolvable by its full expression and readable at its slot. The
        // fixed-expression reads and the by-name reads therefore find the same value.
        for (const DriverWord& w : kDriverWords) {
            host.resolve(std::string("VERIDADOR!") + w.name, wordAddress(w.name));
            host.memory.put32(wordAddress(w.name), w.value);
        }
    }

    // Captures everything drt_print_sysconfig writes, including its failure lines.
    std::string sysconfig() {
        return printed([] { brendl::drt_print_sysconfig(); });
    }
};

TEST_F(SystemTest, PrintsEveryLineInTheDriversOrder) {
    // With nothing failing, all four blocks print back to back, and none of the DEAD or BEEF
    // sentinels appears.
    EXPECT_EQ(sysconfig(), kThroughPeerReadCacheState + kFromHwStateToAutoTrespass + kAutoTrespass + kAfterAutoTrespass);
}

// A word read by name costs only its own line, whichever way it fails.
TEST_F(SystemTest, AByNameWordThatFailsReplacesOnlyItsLine) {
    // A symbol resolving to 0 counts as not found. Only the cm_AutoTrespassAllowed line is
    // replaced, and the remaining words still print.
    host.resolve("VERIDADOR!cm_AutoTrespassAllowed", 0);
    EXPECT_EQ(sysconfig(), kThroughPeerReadCacheState + kFromHwStateToAutoTrespass +
                               "Could not get address of symbol 'cm_AutoTrespassAllowed'.\n" + kAfterAutoTrespass);
    // The address is restored first, so this case fails on the read of the slot and not on the
    // lookup.
    host.resolve("VERIDADOR!cm_AutoTrespassAllowed", wordAddress("cm_AutoTrespassAllowed"));
    host.memory.failReads(wordAddress("cm_AutoTrespassAllowed"), 4);
    EXPECT_EQ(sysconfig(), kThroughPeerReadCacheState + kFromHwStateToAutoTrespass +
                               "Read cm_AutoTrespassAllowed @ 0x80600160 failed.\n" + kAfterAutoTrespass);
}

// A state word that fails ends the section: no value line, no later line, no SP information.
TEST_F(SystemTest, AFixedWordThatFailsEndsTheSection) {
    // A read failure on ca_hw_state stops at its own line. The fixed words after it, SYSCONFIG's
    // later lines and the whole SP record are all missing.
    host.memory.failReads(wordAddress("ca_hw_state"), 4);
    EXPECT_EQ(sysconfig(), kThroughPeerReadCacheState + "Read VERIDADOR!ca_hw_state @ 0x80600090 failed.\n");
    // The lookup now fails as well, and only the GetExpression message appears. The expression is
    // therefore checked before any read of the word.
    host.resolve("VERIDADOR!ca_hw_state", 0);
    EXPECT_EQ(sysconfig(), kThroughPeerReadCacheState + "GetExpression(VERIDADOR!ca_hw_state) failed.\n");
}

// Each step adds a failure earlier in the chain, so only the earliest one prints. Even a failure
// of the last record read suppresses every line, which shows that both records are read before
// anything prints.
TEST_F(SystemTest, ARecordThatCannotBeReadIsTheOnlyLine) {
    host.memory.failReads(kAdm + 4048, 156);
    EXPECT_EQ(sysconfig(), "Read ADM_DYNAMIC_SP_INFO @ 0x90000fd0 failed.\n");
    host.memory.failReads(kAdm + 52, 116);
    EXPECT_EQ(sysconfig(), "Read SYSCONFIG @ 0x90000034 failed.\n");
    host.memory.failReads(kAdmPointer, 4);
    EXPECT_EQ(sysconfig(), "Read VERIDADOR!adm_data_ptr @ 0x80500000 failed.\n");
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(sysconfig(), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

// The expression has room for 127 characters; a longer name is not looked up cut short, which
// could name another global.
TEST_F(SystemTest, ANameBeyondTheExpressionRoomIsNotFound) {
    // cut is the room-1-character prefix that a truncating lookup would form. Resolving it means a
    // truncated lookup would wrongly succeed.
    const std::string name(brendl::kDriverGlobalExpressionRoom, 'n');
    const std::string cut = ("VERIDADOR!" + name).substr(0, brendl::kDriverGlobalExpressionRoom - 1);
    host.resolve(cut, kWords);
    // Dropping 10 characters, the length of "VERIDADOR!", makes the full expression exactly room-1
    // characters long, the longest that fits.
    const std::string fits = name.substr(0, brendl::kDriverGlobalExpressionRoom - 1 - 10);
    host.resolve("VERIDADOR!" + fits, kWords);
    EXPECT_EQ(printed([&] { brendl::drt_print_driver_global(name.c_str(), "%d\n"); }),
              "Could not get address of symbol '" + name + "'.\n");
    // The name that fits resolves to kWords, the slot of cm_peer_physical_data_cache_size. Its
    // 0xFFFFFFFF printed with "%d" gives -1.
    EXPECT_EQ(printed([&] { brendl::drt_print_driver_global(fits.c_str(), "%d\n"); }), "-1\n");
}

}  // namespace
}  // namespace cmdbtest
