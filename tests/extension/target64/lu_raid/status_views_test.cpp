// !spstat and !lustat of the 64-bit-target flavour over the array-database module: the whole
// status screen, the unit summary's options, damaged group chains and unit records, and the
// bounds of the drive map and the label texts.
#include "status_target.h"

#include "extapi/extapi.h"
#include "extension_kit.h"
#include "lu_raid/status_shared.h"
#include "target64/lu_raid/encl_table64.h"
#include "target64/lu_raid/lustat_helpers64.h"
#include "target64/lu_raid/slot_status64.h"
#include "typed_answers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace statustest;

constexpr std::uint32_t kRecordUnreadable = 30;

class StatusViews : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        answers = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        // A record that cannot be read cannot be bound either.
        host.typedReads = [this](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
            if (request == extapi::IG_DUMP_SYMBOL_INFO) {
                auto* param = static_cast<extapi::SymDumpParam*>(data);
                std::uint8_t byte = 0;
                if (param->nFields == 0 && param->addr != 0 && !host.memory.read(param->addr, &byte, 1))
                    return kRecordUnreadable;
            }
            return answers(request, data, size);
        };
        target->answerExpressions(host);
        status = std::make_unique<StatusTarget>(*target);
        status->build();
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "the status views never write the target";
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    std::string lustat(const std::string& args)
    {
        host.clearLogs();
        testkit::run("lustat", args);
        return host.output;
    }

    std::unique_ptr<testkit::TypedTarget> target;
    testkit::TypedAnswers answers;
    std::unique_ptr<StatusTarget> status;
};

TEST_F(StatusViews, SpstatShowsTheStatusTheProcessorEnclosureAndTheSlotMap)
{
    testkit::run("spstat", "");
    EXPECT_EQ(host.output, spstatText());
    EXPECT_EQ(brendl::admDataAddress, target->symbol("VERIDADOR!adm_data")) << "the address the other views read";
}

TEST_F(StatusViews, SpstatWithoutTheDriverSaysSoAndStops)
{
    host.moreExpressions = [](const std::string&) -> std::uint64_t { return 0; };
    testkit::run("spstat", "");
    EXPECT_EQ(host.output, "About to start transfering DRAVEL globals\n"
                           "Veridador driver not loaded or symbol files incorrect. Exiting..\n");
}

TEST_F(StatusViews, LustatWithoutTheDriverSaysSoAndStops)
{
    host.moreExpressions = [](const std::string&) -> std::uint64_t { return 0; };
    const std::string out = lustat("-c");
    // Nothing can be read at address 0: the short read is said first.
    EXPECT_EQ(out.rfind("Error:Failed to Read address from 0x", 0), 0u) << out;
    const std::string last = "for ADM_DATA\nVeridador driver not loaded or symbol files incorrect..Exiting..\n";
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), last.size())), last) << out;
}

TEST_F(StatusViews, SpstatOnSpBSwapsTheLocalLines)
{
    status->word("SimOddFlag", 1);
    testkit::run("spstat", "");
    const std::string& o = host.output;
    EXPECT_NE(o.find("SP B\n"), std::string::npos) << o;
    // The local SP's counts land in B, the peer's total in A; the local SPS text is SP B's line.
    EXPECT_NE(o.find("A: TOTAL 0900 \nB: DP 25% TOTAL 1000 DIRTY 0250\n"), std::string::npos) << o;
    EXPECT_NE(o.find("SPS A: FLT\nSPS B:  (1.2KW) OK\n\nxPE"), std::string::npos) << o;
}

// SP A alone, then with its peer, then alone again with the peer's table pointer cleared: a run
// without a configured peer neither reads that pointer nor forgets the table of the last run.
TEST_F(StatusViews, SpstatWithoutAConfiguredPeerKeepsThePeerTableOfTheLastRun)
{
    auto spstat = [this](std::uint32_t systemConfig) {
        target->global("VERIDADOR!adm_data", "ADM_DATA").set("sys_config.system_config", systemConfig);
        host.clearLogs();
        testkit::run("spstat", "");
        return host.output;
    };
    std::string o = spstat(1);
    EXPECT_EQ(o.find("Peer sp is configured\n"), std::string::npos) << o;
    EXPECT_NE(o.find("PEER SP: NONE\n"), std::string::npos) << o;
    EXPECT_NE(o.find("A: DP 25% TOTAL 1000 DIRTY 0250\nB: TOTAL 0000\n"), std::string::npos) << o;

    o = spstat(3);
    EXPECT_NE(o.find("Peer sp is configured\n"), std::string::npos) << o;
    EXPECT_NE(o.find("B: TOTAL 0900\n"), std::string::npos) << o;

    status->word("ca_peer_write_cache_table", 0, "DRIVER_POINTER");
    o = spstat(1);
    EXPECT_EQ(o.find("Peer sp is configured\n"), std::string::npos) << o;
    EXPECT_NE(o.find("A: DP 25% TOTAL 1000 DIRTY 0250\nB: TOTAL 0900\n"), std::string::npos) << o;
    const std::uint64_t peerPointer = target->symbol("VERIDADOR!ca_peer_write_cache_table");
    for (const auto& read : host.reads)
        EXPECT_NE(read.address, peerPointer);
}

TEST_F(StatusViews, LustatCountsEveryUnitItLists)
{
    EXPECT_EQ(lustat("-c"), lustatHeader(true) + "   1. " + kUnit0Line + "   2. " + kUnit1Line);
}

TEST_F(StatusViews, LustatOptions)
{
    const std::string invalid = "lustat: Invalid switch.\nlustat [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n";
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"", lustatHeader(false) + kUnit0Line + kUnit1Line},
        {"-sp a", lustatHeader(false) + kUnit0Line},
        {"-sp b", lustatHeader(false) + kUnit1Line},
        {"-sp", lustatHeader(false) + kUnit0Line + "\n" + kUnit1Line},
        {"-rg 0", lustatHeader(false) + kUnit0Line + kUnit1Line},
        {"-rg 0x", lustatHeader(false) + kUnit0Line + kUnit1Line},
        {"-rg 12", lustatHeader(false)},
        {"-rg 966", lustatHeader(false)},
        {"-rg 967", invalid},
        {"-x", invalid},
        {"12", invalid},
        {"-s", lustatHeader(false) + kUnit0Line + kUnit1Line},
        {"-f", lustatHeader(false)},
        {"-mb -sp a",
         lustatHeader(false) +
             unitLine(0, 0, "S ", 'A', " RAID-5 ", "   20480 MB  ", "RW-", "  ENA   ", " 0 1 2 3(REB:50%) 4")},
        {"-tb -sp a",
         lustatHeader(false) +
             unitLine(0, 0, "S ", 'A', " RAID-5 ", "     0.0 TB  ", "RW-", "  ENA   ", " 0 1 2 3(REB:50%) 4")},
    };
    // Groups 12 and 966 are empty.
    status->group(12).set("lun_list[0]", kNone);
    status->group(966).set("lun_list[0]", kNone);
    for (const auto& c : cases)
        EXPECT_EQ(lustat(c.args), c.want) << "lustat " << c.args;
}

TEST_F(StatusViews, LustatWithoutABoundUnitSaysSoBeforeLookingAtTheOptions)
{
    status->group(0).set("state_flags", 0);
    EXPECT_EQ(lustat("-x"), "lustat: There are no currently bound units\n");
}

TEST_F(StatusViews, LustatNamesTheInconsistentGroup)
{
    status->group(12).set("num_luns", 3).set("lun_list[0]", 7);
    EXPECT_EQ(lustat("-rg 12"), lustatHeader(false) +
                                    "***RG 12:  Inconsistent State!  State Flags=0x0,  num_luns=3., first_lun=7.\n\n");
}

TEST_F(StatusViews, LustatDamagedChains)
{
    // A cycle with a huge count stops where it comes back to a unit, named by its number.
    status->group(0).set("num_luns", 0x7FFFFFFF);
    status->unit(1).set("rg_next_lun", 0);
    EXPECT_EQ(lustat("-rg 0"),
              lustatHeader(false) + kUnit0Line + kUnit1Line + "List walk stopped: unit 0 was already visited.\n");

    // A unit number beyond the table is named, and the chain goes on through its successor.
    status->group(0).set("num_luns", 2).set("lun_list[0]", 5000);
    status->unit(1).set("rg_next_lun", kNone);
    EXPECT_EQ(lustat("-rg 0"), lustatHeader(false) + "ERROR: Illegal LU # (5000.) in RG 0.\n" + kUnit0Line);

    // The list ends early.
    status->group(0).set("num_luns", 3).set("lun_list[0]", 0);
    EXPECT_EQ(lustat("-rg 0"), lustatHeader(false) + kUnit0Line + kUnit1Line +
                                   "ERROR: End of LUN list reached (INVALID_UNIT) in RG 0. before num_luns (3.)\n");

    // An unbound unit in the list.
    status->unit(1).set("rg_next_lun", 2);
    status->unit(2).set("state", 0).set("rg_next_lun", kNone);
    EXPECT_EQ(lustat("-rg 0"), lustatHeader(false) + kUnit0Line + kUnit1Line +
                                   "ERROR: LUN 2. in RG list but not bound or binding!\n");
}

// A group whose unit chain comes back to a unit ends there; the next groups still print.
TEST_F(StatusViews, LustatACyclicChainEndsItsGroupOnly)
{
    status->group(0).set("num_luns", 1000);
    status->unit(0).set("rg_next_lun", 0);
    status->unit(1).set("group_id", 3).set("rg_next_lun", kNone);
    status->group(3).set("state_flags", 2).set("num_luns", 1).set("lun_list[0]", 1);
    // Groups 1 and 2 of this target are zero: their inconsistent-state lines come between.
    const std::string out = lustat("-rg");
    const std::string stopped = lustatHeader(false) + kUnit0Line + "List walk stopped: unit 0 was already visited.\n";
    EXPECT_TRUE(out.starts_with(stopped)) << out;
    EXPECT_NE(out.find("***RG 2:  Inconsistent State!  State Flags=0x0,  num_luns=0., first_lun=0.\n\n" +
                       unitLine(1, 3, "S ", 'B', " RAID-5 ", "     512 MB  ", "---", "ENA:PEER", " 0 1 2 3(REB:0%) 4"),
                       stopped.size()),
              std::string::npos)
        << out;
}

TEST_F(StatusViews, LustatBoundsTheDiskPositionsAndTheDriveMap)
{
    // Seventeen positions show sixteen; drive 960 has no entry in the map and shows no note.
    status->unit(1).set("num_frus", 17).set("fru_info[4].fru", 960);
    std::string drives = " 0 1 2 3(REB:0%) 960";
    for (int p = 5; p < 16; ++p)
        drives += " 0";
    EXPECT_EQ(lustat("-sp b"),
              lustatHeader(false) + unitLine(1, 0, "S ", 'B', " RAID-5 ", "     512 MB  ", "---", "ENA:PEER", drives));
}

TEST_F(StatusViews, LustatUnitStatesAndExpansion)
{
    const struct {
        std::uint32_t state, flags, groupStateFlags, statusFlags, expLun;
        std::uint64_t logicalChkpt;
        const char* text;
    } cases[] = {
        {5, 0x40000, 2, 0, 0, kCapacity1 / 4, "EXP:25% *  "},
        {5, 0x40000, 2, 1, 0, 0, "EXP:HALTED*  "},
        {2, 0x40000, 2, 0, 0, 0, "EXP:BRK*  "},
        {3, 0, 6, 0, 2, 0, "EXP:HLTRDY"},
        {5, 0, 6, 0, 2, 0, "EXP:HALTED"},
        {3, 0, 2, 0, 0, 0, "  RDY*  "},
        {2, 0, 2, 0, 0, 0, "  BRK*  "},
        {1, 0x4000, 2, 0, 0, 0, "BIN:Q'D "},
        {1, 0, 2, 0, 0, 0, "BIN:00% "},
        {21, 0, 2, 0, 0, 0, "Unknown"},
    };
    // Unit 2, on no drive, alone in group 3.
    status->group(3).set("lun_list[0]", 2).set("num_luns", 1);
    status->unit(2).set("unit_type", 0x1000).set("capacity", kCapacity1).set("lu_attributes", 0x200000).set("group_id", 3)
        .set("rg_next_lun", kNone);
    for (const auto& c : cases) {
        status->unit(2).set("state", c.state).set("flags", c.flags);
        status->group(3).set("state_flags", c.groupStateFlags).set("status_flags", c.statusFlags).set("exp_lun", c.expLun)
            .set("logical_exp_chkpt", c.logicalChkpt);
        const std::string out = lustat("-rg 3");
        EXPECT_NE(out.find(std::string(" 512 MB  ---   ") + c.text + "\n"), std::string::npos) << c.text << "\n" << out;
    }
    // An expanding unit of no capacity shows 0 percent.
    status->unit(2).set("state", 5).set("flags", 0x40000).set("capacity", 0);
    status->group(3).set("state_flags", 2).set("status_flags", 0);
    EXPECT_NE(lustat("-rg 3").find("  ---   EXP: 0% *  \n"), std::string::npos);
}

TEST_F(StatusViews, EnclosureLabelsStayInsideTheirRoom)
{
    status->environ(0).set("encl[1].state", 1).set("encl[1].position", 1).set("encl[1].address", 4000000000u);
    testkit::run("spstat", "");
    const brendl::t64::spstat_encl_row& row = brendl::t64::encl_table[1];
    ASSERT_EQ(row.present, 1u);
    EXPECT_STREQ(row.label, "VDX-2949672") << "VDX and a ten-digit address cut to eleven characters";
    EXPECT_STREQ(brendl::t64::encl_table[0].label, "DPE");
    EXPECT_NE(host.output.find("Unknown Encl type 1 (Bus 0, Pos 1) - EnclState: OK - NO FLT\n"), std::string::npos)
        << host.output;
}

TEST_F(StatusViews, SlotStatusOfADriveBeyondTheMapIsLeftAlone)
{
    brendl::t64::SlotStatusRecord record{};
    record.drive = 960;
    record.code = 0x1234;
    EXPECT_EQ(brendl::t64::spstat_slot_status(&record), 0u);
    EXPECT_EQ(record.code, 0x1234u);
    EXPECT_EQ(record.filled, 0u);
    EXPECT_EQ(brendl::t64::cm_local_fru_valid(960), 0u);
    EXPECT_EQ(host.output, "");
}

// The slot records the map is built from, straight from the reader.
class SlotStatus : public StatusViews {
protected:
    void SetUp() override
    {
        StatusViews::SetUp();
        brendl::admDataAddress = target->symbol("VERIDADOR!adm_data");
        brendl::cm_local_address = target->symbol("VERIDADOR!cm_local");
        for (std::uint32_t d = 0; d < kSlots; ++d)
            brendl::phy_to_log_fru_copy[d] = brendl::log_to_phy_fru_copy[d] = d;
    }
    brendl::t64::SlotStatusRecord slot(std::uint32_t d)
    {
        brendl::t64::SlotStatusRecord record{};
        record.drive = d;
        EXPECT_EQ(brendl::t64::spstat_slot_status(&record), 1u) << d;
        return record;
    }
};

TEST_F(SlotStatus, HotSparesSwapsAndExpansion)
{
    // Drive 7 enabled in group 1 with a hot-spare unit on its first partition.
    status->unit(3).set("unit_type", 0x20000).set("state", 5).set("lu_attributes", 0x200000);
    status->group(1).set("state_flags", 2);
    status->fru(7).set("state", 4).set("num_luns", 1).set("group_id[0]", 1).set("partition_table[0].lun", 3);
    // Drive 8 in group 0 with drive 9 standing in: drive 9's partitions show.
    status->fru(8).set("state", 4).set("group_id[0]", 0).set("hot_fru", 9);
    status->fru(9).set("group_id[0]", 0).set("partition_table[0].lun", 1).set("partition_table[5].lun", 0);
    // Drive 10 unbound, an expansion drive of the expanding group 4.
    status->group(4).set("state_flags", 4);
    status->fru(10).set("state", 4).set("fru_flags", 0x10).set("group_id[0]", 4);

    const brendl::t64::SlotStatusRecord spare = slot(7);
    EXPECT_EQ(spare.code, 0x4000u);
    EXPECT_EQ(spare.unit_type, 0x20000u);
    const brendl::t64::SlotStatusRecord swapped = slot(8);
    EXPECT_EQ(swapped.luns[0], 1);
    EXPECT_EQ(swapped.luns[5], 0);
    EXPECT_EQ(swapped.luns[1], -1);
    EXPECT_EQ(swapped.enclosure, 0u);
    EXPECT_EQ(swapped.slot, 8u);
    EXPECT_EQ(slot(10).code, 0x2000u);
    // A spare whose group's first unit is itself a hot spare does not stand in.
    status->unit(0).set("unit_type", 0x20000);
    EXPECT_EQ(slot(8).luns[0], -1);
    EXPECT_EQ(host.output, "");
}

TEST_F(SlotStatus, TheFlagOfAValidUnboundDrive)
{
    testkit::RecordBuilder local = target->global("VERIDADOR!cm_local", "CM_LOCAL");
    local.set("peer_state", 1).set("valid_frus[5]", 1).set("valid_frus[6]", 1).set("valid_frus[7]", 2);
    EXPECT_EQ(slot(5).flag, 1u) << "unbound and valid";
    EXPECT_EQ(slot(6).flag, 0u) << "removed, without a parity unit";
    status->fru(7).set("state", 4);
    EXPECT_EQ(slot(7).flag, 0u) << "a validity byte of 2";
    EXPECT_EQ(brendl::t64::cm_local_fru_valid(7), 2u);
}

TEST_F(SlotStatus, DiskProgressOfEqualizingAndExpandingUnits)
{
    using namespace brendl::t64;
    ASSERT_TRUE(lustat_cache_tables());
    EXPECT_EQ(lustat_fru_progress(0, 3), 50u);
    // Expanding with no logical checkpoint: the three disks before the expansion, two of data.
    status->unit(0).set("flags", 0x40000).set("pre_exp_num_frus", 3);
    EXPECT_EQ(lustat_fru_progress(0, 3), 25u);
    // With a logical checkpoint and the disk's at or below the physical one: the current width.
    status->group(0).set("logical_exp_chkpt", 1).set("physical_exp_chkpt", kCapacity0);
    EXPECT_EQ(lustat_fru_progress(0, 3), 50u);
    // Drive 2 equalizing to spare 9: the checkpoint of the spare's first partition.
    status->fru(2).set("hot_fru", 9).set("hot_fru_type", 1);
    status->fru(9).set("rebuild_cm_element", 1).set("partition_table[0].lun", 0).set("partition_table[0].lun_fru_info_index", 2);
    status->unit(0).set("fru_info[2].checkpoint", kCapacity0 / 16);
    brendl::log_to_phy_fru_copy[2] = 9;
    EXPECT_EQ(lustat_fru_progress(0, 2), 25u);
    // A free partition has no checkpoint; drive 960 has no place in the map.
    EXPECT_EQ(fru_partition_checkpoint(brendl::admDataAddress, 9, 1), 0u);
    status->unit(1).set("fru_info[0].fru", 960);
    EXPECT_EQ(lustat_fru_progress(1, 0), 0u);
}

TEST(RgFlagsTest, GroupsInsideTheCopyOnly)
{
    // The group entries start at byte 1024 of the copy; group 1's flags word is 4 bytes in.
    std::vector<std::uint8_t> copy(1024 + 2 * brendl::t64::kAdmImageGroupSize);
    const std::uint64_t table = 1024;
    std::memcpy(copy.data() + brendl::t64::kAdmImageGroupTable, &table, sizeof table);
    const std::uint32_t flags = 0x8;
    std::memcpy(copy.data() + 1024 + brendl::t64::kAdmImageGroupSize + 4, &flags, sizeof flags);
    using brendl::t64::rg_flags_test;
    EXPECT_EQ(rg_flags_test(copy.data(), copy.size(), 0, 0), 1) << "a flags word of 0 with mask 0";
    EXPECT_EQ(rg_flags_test(copy.data(), copy.size(), 0, 8), 0);
    EXPECT_EQ(rg_flags_test(copy.data(), copy.size(), 1, 8), 1);
    EXPECT_EQ(rg_flags_test(copy.data(), copy.size(), 1, 4), 0);
    EXPECT_EQ(rg_flags_test(copy.data(), copy.size(), 2, 0), 0) << "an entry past the copy";
    EXPECT_EQ(rg_flags_test(copy.data(), copy.size(), 967, 0), 0) << "beyond the last group";
}

TEST(RgFlagsTest, GivenTableOffsetLeavesTheSlotAlone)
{
    // The cache view finds the group table by field name and passes its offset; whatever the
    // copy holds at the fixed slot is not used.
    std::vector<std::uint8_t> copy(2048 + 2 * brendl::t64::kAdmImageGroupSize);
    const std::uint64_t slot = 1024;  // a stale word at the fixed slot, pointing elsewhere
    std::memcpy(copy.data() + brendl::t64::kAdmImageGroupTable, &slot, sizeof slot);
    const std::uint32_t flags = 0x8;
    std::memcpy(copy.data() + 2048 + 4, &flags, sizeof flags);
    using brendl::t64::rg_flags_test_at;
    EXPECT_EQ(rg_flags_test_at(copy.data(), copy.size(), 2048, 0, 8), 1);
    EXPECT_EQ(rg_flags_test_at(copy.data(), copy.size(), 1024, 0, 8), 0);
    EXPECT_EQ(rg_flags_test_at(copy.data(), copy.size(), ~std::uint64_t{0}, 0, 0), 0) << "no table found";
}

}  // namespace
