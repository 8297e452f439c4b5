// !xddata and !xdts of the 64-bit-target flavour over the storage driver's module: the 967 groups,
// only an entry whose opened word is exactly 1 shown, the tracking structure's lines with the state
// and unit-type names, and entries or structures that cannot be read.
#include "xd_broker_target.h"

#include <string>

namespace {

using namespace xdbrokertest;

// Address of the tracking structure that group 3's ts_ptr points to.
constexpr std::uint64_t kTs = kRecords + 0x1000;

// Only groups 3, 4 and 966 are written. Every other group stays zero, so it is not opened and
// prints nothing.
class XdViews : public XdBrokerTest {
protected:
    void SetUp() override
    {
        XdBrokerTest::SetUp();
        // Group g lies at xd_data plus g times this size, which is the module's XD_DATA size.
        entrySize = target->module("veridador").typeSize("XD_DATA");
        // Group 3 sets every shown field. Group 4 has opened 2, which is not shown because only
        // exactly 1 counts. Group 966 is the last valid index, and its dev_id of 0xFFFFFFFF prints
        // signed as -1.
        group(3).set("opened", 1).set("dev_id", 12).set("ts_ptr", kTs).set("cm_pipe", 2).set("dd_ms_vid", 7).set(
            "xor_vid", 9);
        group(4).set("opened", 2).set("dev_id", 13);
        group(966).set("opened", 1).set("dev_id", 0xFFFFFFFF).set("ts_ptr", 0x1234).set("xor_vid", 966);
        host.clearLogs();
    }

    testkit::RecordBuilder group(std::uint32_t g)
    {
        return target->record("XD_DATA", target->symbol("VERIDADOR!xd_data") + std::uint64_t(g) * entrySize);
    }
    testkit::RecordBuilder ts() { return target->record("XD_TRACKING_STRUCTURE", kTs); }

    std::uint32_t entrySize = 0;
};

// The group number prints in decimal, then in hex, and each block ends with a "---" line.
const std::string kGroup3 = "Raid group   3 (0x3)\n"
                            "Opened       TRUE\n"
                            "Device ID    12\n"
                            "Xdts ptr     0x" + hex(kTs) + "\n"
                            "CM pipe      2\n"
                            "DD MS Vid    7\n"
                            "XOR Vid      9\n"
                            "---\n";
// 966 is 0x3c6 in hex.
const std::string kGroup966 = "Raid group   966 (0x3c6)\n"
                              "Opened       TRUE\n"
                              "Device ID    -1\n"
                              "Xdts ptr     0x1234\n"
                              "CM pipe      0\n"
                              "DD MS Vid    0\n"
                              "XOR Vid      966\n"
                              "---\n";

TEST_F(XdViews, XddataShowsTheOpenGroups)
{
    // An empty or blank argument lists every opened group with no trailing blank line. A single
    // group adds a newline after its block, or prints only the newline if that group is not
    // opened. Valid groups run from 0 to 966, so 967 and -1 are refused.
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"", kGroup3 + kGroup966},
        {"  ", kGroup3 + kGroup966},
        {"3", kGroup3 + "\n"},
        {"966", kGroup966 + "\n"},
        {"967", "Invalid raid group.\n"},
        {"-1", "Invalid raid group.\n"},
        {"4", "\n"},  // opened holds 2
        {"5", "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("xddata", c.args), c.want) << "xddata " << c.args;
}

TEST_F(XdViews, XddataReportsAnEntryItCannotRead)
{
    // Moving xd_data to kUnmapped makes every entry unreadable. A single group prints its error
    // and then the usual extra newline. For group 5 the error address is kUnmapped plus 5 times
    // entrySize.
    host.resolve("VERIDADOR!xd_data", kUnmapped);
    EXPECT_EQ(run("xddata", "5"), "Error reading XD_DATA at " + hex(kUnmapped + 5 * entrySize) + "\n\n");
    // Without an argument every group reports its own entry and the loop goes on.
    const std::string all = run("xddata", "");
    EXPECT_TRUE(all.starts_with("Error reading XD_DATA at " + hex(kUnmapped) + "\nError reading XD_DATA at " +
                                hex(kUnmapped + entrySize) + "\n"));
    EXPECT_TRUE(all.ends_with("Error reading XD_DATA at " + hex(kUnmapped + 966ull * entrySize) + "\n"));
}

TEST_F(XdViews, XdtsPrintsEveryField)
{
    // Values wider than 32 bits check that full 64-bit fields print. A small_checkpoint of 0x100
    // checks that any nonzero value prints TRUE. State 11 and lun_type 0x100000 check the name
    // lookups.
    ts().set("req_id", 0xFFFFF80000ABC000ull)
        .set("halt_req_id", 0x10)
        .set("state", 11)
        .set("group", 4)
        .set("lun", 27)
        .set("lun_type", 0x100000)
        .set("raid_drv_vid", 3)
        .set("chkpt_buf", 0xFFFFF80000DEF000ull)
        .set("buffer_id", 0x123456789ull)
        .set("lock_ptr", 0x20)
        .set("delay_timeout_id", 0x30)
        .set("begin_stripe_time", 0x40)
        .set("block_count", 0x80)
        .set("write_block_count", 0x81)
        .set("total_request", 0x100000002ull)
        .set("total_sm_request", 5)
        .set("sub_request_count", 6)
        .set("sub_request_blocks", 0x700)
        .set("next_address", 0x200000000ull)
        .set("last_request", 1)
        .set("request_remaining", 0x300000001ull)
        .set("chkpt_wait_count", 2)
        .set("halt_expansion", 1)
        .set("full_stripe_optimization", 0)
        .set("small_checkpoint", 0x100)
        .set("degraded", 1)
        .set("invalidate_blocks", 0)
        .set("new_logical_exp_chkpt", 0xABCDEF012ull)
        .set("new_physical_exp_chkpt", 0x1);
    const std::string want = "Request ID         0xfffff80000abc000\n"
                             "Halt Req ID        0x10\n"
                             "State              0xb (XD_FINISHED)\n"
                             "Group              4\n"
                             "Lun                27\n"
                             "Lun type           0x100000 (LU_FAST_RAID3_ARRAY)\n"
                             "Raid drv vid       3\n"
                             "Chkpt buffer       0xfffff80000def000\n"
                             "BM memory id       0x123456789\n"
                             "Lock ptr           0x20\n"
                             "Delay timeout      0x30\n"
                             "Begin stripe time  0x40\n"
                             "Block count        0x80\n"
                             "Write block count  0x81\n"
                             "Total request      0x100000002\n"
                             "Total Sm Request   0x5\n"
                             "Sub Request Count  0x6\n"
                             "Sub Request Blocks 0x700\n"
                             "Next address       0x200000000\n"
                             "Last request       0x1\n"
                             "Request remaining  0x300000001\n"
                             "Chkpt wait count   0x2\n"
                             "Halt expansion     TRUE\n"
                             "Full Stripe opt    FALSE\n"
                             "Small checkpoint   TRUE\n"
                             "Degraded           TRUE\n"
                             "Invalidate blocks  FALSE\n"
                             "New log exp chkpt  0xabcdef012\n"
                             "New phys exp chkpt 0x1\n";
    EXPECT_EQ(run("xdts", hex(kTs)), want);
    // The backtick-separated address form is accepted and is expected to print the same text.
    EXPECT_EQ(run("xdts", "fffff800`20001000"), want);
}

TEST_F(XdViews, XdtsNamesStatesAndUnitTypes)
{
    // Codes without a name print UNKNOWN after their hex value. Named codes that are not
    // neighbours, such as 1 and 18, are both found.
    const struct {
        std::uint32_t state;
        std::uint32_t type;
        std::string stateLine;
        std::string typeLine;
    } cases[] = {
        {1, 0x1000, "State              0x1 (XD_STARTED)\n", "Lun type           0x1000 (LU_RAID5_DISK_ARRAY)\n"},
        {10, 0x20000, "State              0xa (UNKNOWN)\n", "Lun type           0x20000 (UNKNOWN)\n"},
        {12, 0x10000, "State              0xc (UNKNOWN)\n", "Lun type           0x10000 (LU_DISK_MIRROR)\n"},
        {18, 0x80000, "State              0x12 (XD_VERIFY_STARTED)\n",
         "Lun type           0x80000 (LU_RAID10_DISK_ARRAY)\n"},
        {19, 0x200000, "State              0x13 (UNKNOWN)\n", "Lun type           0x200000 (UNKNOWN)\n"},
    };
    for (const auto& c : cases) {
        ts().set("state", c.state).set("lun_type", c.type);
        const std::string got = run("xdts", hex(kTs));
        EXPECT_NE(got.find(c.stateLine), std::string::npos) << got;
        EXPECT_NE(got.find(c.typeLine), std::string::npos) << got;
    }
}

TEST_F(XdViews, XdtsRefusesAZeroOrUnreadableStructure)
{
    // A blank argument prints nothing. Zero and a non-address argument are refused as invalid
    // pointers. An unreadable address prints the read error with that address.
    const struct {
        std::string args;
        std::string want;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"0", "Invalid XDTS pointer.\n"},
        {"-i", "Invalid XDTS pointer.\n"},
        {hex(kUnmapped), "Error reading XD_TRACKING_STRUCTURE at " + hex(kUnmapped) + "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("xdts", c.args), c.want) << "xdts " << c.args;
}

}  // namespace
