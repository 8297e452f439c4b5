// !syscong: every field of SYSCONFIG on its own line, the system id within its bytes, and the
// messages of each failed step.
#include "cache_page_records.h"
#include "cmdb_fixture.h"
#include "lu_raid/status_shared.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cmdbtest {
namespace {

using brendl::u16;
using brendl::u32;
using brendl::u8;

// SYSCONFIG sits 52 bytes into the ADM data, so its address, and the address in its failure
// message, follows kAdm.
constexpr std::uint32_t kSysconfig = kAdm + 52;

class SyscongTest : public CmdbTest {
public:
    RecordImage sysconfig = testkit::sysconfigImage();

    void SetUp() override {
        CmdbTest::SetUp();
        // The lookup takes two steps: the symbol resolves to a pointer cell, and that cell holds
        // the ADM data address.
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        // Every byte of the record is some field's.
        sysconfig.set(u32(0), 0xFFFFFFFF).text({4, 16}, "ABCDEFGHIJKLMNOP");
        // These four bytes follow the 16-byte id with no NUL in between, so system_id_number is
        // bounded by its width; the expected line stops at "P". The u32 at 0, which is 0xFFFFFFFF,
        // prints as rev_num -1.
        sysconfig.set(u32(20), 0x41414141)  // text right behind the id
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
            .set(u8(74), 0xFF)
            .set(u8(75), 1)
            .set(u32(76), 0x80000000)
            .set(u32(80), 0x3)
            .set(u8(84), 0xFF)
            .set(u8(85), 0x1)
            .set(u16(86), 0xFFFF)
            .set(u32(88), 0x5)
            .set(u32(92), 0x9)
            .set(u32(96), 0x4)
            .set(u32(100), 0x1)
            .set(u32(104), 0x400)
            .set(u32(108), 0xFFFFFFFF)
            .set(u32(112), 0);
    }
};

// Most fields print in hex, the four bbu_timeout bytes in decimal (0xFF gives 255), and the last
// two as signed decimals followed by a trailing space (0xFFFFFFFF gives -1).
const std::string kAfterId =
    "write_cache_size: 0x41414141\n"
    "SPA_read_cache_size: 0x200\n"
    "SPB_read_cache_size: 0x300\n"
    "cache_page_size: 0x8\n"
    "hi_watermark: 0x50\n"
    "lo_watermark: 0x28\n"
    "system_config: 0x3\n"
    "system_type: 0x18\n"
    "config_options: 0x11\n"
    "misc_flags_A: 0x4000002\n"
    "misc_flags_B: 0x0\n"
    "addressing_model: 0x2\n"
    "unsol_resend_period_A: 0xffff\n"
    "unsol_resend_period_B: 0x1e\n"
    "bbu_timeout.min: 255\n"
    "bbu_timeout.hour: 3\n"
    "bbu_timeout.day: 255\n"
    "bbu_timeout.correct_day: 1\n"
    "host_interface_flags: 0x80000000\n"
    "dravel_characteristics_flags: 0x3\n"
    "FE_fairness_algorithm: 0xff\n"
    "SFE_fairness_algorithm: 0x1\n"
    "raid_optimization_type: 0xffff\n"
    "dravel_performance_flags: 0x5\n"
    "edi_bits: 0x9\n"
    "safe_rev_no: 0x4\n"
    "automode_configuration: 0x1\n"
    "cm_L2_cache_size: 0x400\n"
    "chrbEnablerInstalled: -1 \n"
    "conversion_commit_check_disabled: 0 \n";

TEST_F(SyscongTest, PrintsEveryFieldWhateverTheArguments) {
    place(sysconfig, kSysconfig);
    const std::string want = "rev_num: -1\nsystem_id_number: ABCDEFGHIJKLMNOP\n" + kAfterId;
    // The arguments are ignored, so an empty string, an option and free text all give the same
    // output.
    for (const char* args : {"", "-x 5", "garbage text"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run("syscong", args), want);
    }
    // After the run, the global holds the ADM data address read through the pointer cell.
    EXPECT_EQ(brendl::admDataAddress, kAdm);
}

TEST_F(SyscongTest, SystemIdUpToItsFirstNul) {
    // Clearing the first id bytes puts a NUL at the start, so the id line prints empty.
    sysconfig.set(u32(4), 0).text({4, 16}, "");
    place(sysconfig, kSysconfig);
    EXPECT_EQ(run("syscong"), "rev_num: -1\nsystem_id_number: \n" + kAfterId);
    // A shorter id prints only up to its first NUL, not all 16 bytes.
    sysconfig.text({4, 16}, "SYS1");
    place(sysconfig, kSysconfig);
    EXPECT_NE(run("syscong").find("system_id_number: SYS1\n"), std::string::npos);
}

TEST_F(SyscongTest, EachFailedStepPrintsItsMessage) {
    place(sysconfig, kSysconfig);
    char text[80];
    // A failure in the record's last byte alone makes the whole SYSCONFIG read fail, and only the
    // failure line is printed.
    host.memory.failReads(kSysconfig + 112, 1);
    std::snprintf(text, sizeof text, "Read SYSCONFIG @ 0x%08x failed.\n", kSysconfig);
    EXPECT_EQ(run("syscong"), text);

    // When the pointer cell cannot be read, the command stops there and names the symbol with the
    // cell's address.
    host.memory.failReads(kAdmPointer, 4);
    std::snprintf(text, sizeof text, "Read VERIDADOR!adm_data_ptr @ 0x%08x failed.\n", kAdmPointer);
    EXPECT_EQ(run("syscong"), text);

    // The reset drops the symbol's resolution, so the first step, GetExpression, fails.
    host.reset();
    EXPECT_EQ(run("syscong"), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

}  // namespace
}  // namespace cmdbtest
