// The drt table sections over a module whose packed records lie at the layouts' fixed offsets,
// its symbol file answering the typed reads: the record sizes, the fields set by name read back
// at their offsets, the -l 12 -R road through all four caches, and the identity section.
#include "extension_kit.h"
#include "target64/adm_tables/drt_filters64.h"
#include "target64/adm_tables/drt_fru_sigs64.h"
#include "target64/adm_tables/drt_frus64.h"
#include "target64/adm_tables/drt_groups64.h"
#include "target64/adm_tables/drt_sp_info64.h"
#include "target64/adm_tables/drt_unit_record64.h"
#include "target64/adm_tables/drt_units64.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace brendl::t64;

// This is the base at which the module is loaded, so its symbols resolve relative to it.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
// These are the table addresses stored into ADM_DATA's fields during SetUp.
constexpr std::uint64_t kUnits = 0xFFFFF80010000000ull, kGroups = 0xFFFFF80011000000ull,
                        kFrus = 0xFFFFF80012000000ull, kSigs = 0xFFFFF80013000000ull;
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

class DrtModule : public testkit::ExtensionTest {
protected:
    // The order matters. Type sizes are asked of the module only after the typed target and its
    // answers exist. The tables are then mapped as 4101 units, 967 groups, 8 FRUs and 8 signature
    // entries of those sizes, ADM_DATA is reached through adm_data_ptr, and the caches and logs
    // are cleared last.
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        target->answerExpressions(host);
        const auto& module = target->module("veridador");
        unitSize = module.typeSize("LOGICAL_UNIT");
        groupSize = module.typeSize("RAID_GROUP");
        fruSize = module.typeSize("FRU");
        sigSize = module.typeSize("DBA_FRU_SIG_CACHE");
        host.memory.map(kUnits, 4101ull * unitSize);
        host.memory.map(kGroups, 967ull * groupSize);
        host.memory.map(kFrus, 8ull * fruSize);
        host.memory.map(kSigs, 8ull * sigSize);
        const std::uint64_t adm = target->symbol("VERIDADOR!adm_data");
        // adm_data_ptr holds the address of the adm_data global, which is what the sections read
        // first.
        host.memory.put64(target->symbol("VERIDADOR!adm_data_ptr"), adm);
        // Fields are set by name on the global, so their offsets come from the symbol file and not
        // from the layouts.
        target->global("VERIDADOR!adm_data", "ADM_DATA")
            .set("glut_tabl", kUnits).set("raid_group_tabl", kGroups).set("fru_tabl", kFrus)
            .set("fru_sig_cache", kSigs).set("sp_info.sp_id", 1);
        host.memory.put32(target->symbol("VERIDADOR!CoreConfigRuntime_Global") + 80, 8);
        drt_reset_caches();
        host.clearLogs();
    }
    // Every test also checks that no section wrote target memory. The target is forgotten before
    // the typed answers are cleared.
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "the drt sections never write the target";
        drt_forget_target();
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    std::unique_ptr<testkit::TypedTarget> target;
    std::uint32_t unitSize = 0, groupSize = 0, fruSize = 0, sigSize = 0;
};

// These sizes come from the symbol file and must equal the layouts' fixed sizes.
TEST_F(DrtModule, TheRecordsHaveTheLayoutsSizes)
{
    EXPECT_EQ(unitSize, kLogicalUnitSize);
    EXPECT_EQ(groupSize, kRaidGroupImageSize);
    EXPECT_EQ(fruSize, kFruImageSize);
    EXPECT_EQ(target->module("veridador").typeSize("FRU_SIGNATURE"), kFruSignatureImageSize);
}

TEST_F(DrtModule, FieldsSetByNameAreReadAtTheirOffsets)
{
    // Edge values are used: a group of all-ones, a 64-bit value with its high word set, and
    // fru_info[15], the last element checked.
    target->record("LOGICAL_UNIT", kUnits + 5ull * unitSize)
        .set("group_id", 0xFFFFFFFF).set("rg_next_lun", 4099).set("cm_element", 0xFFFFF80012345678ull)
        .set("timestamp", 0xffff).set("pre_exp_addr_offset", 0x100000002ull).set("fru_info[15].fru", 44)
        .set("fru_info[15].checkpoint", 0x700000001ull).set("state", 3);
    // The table view comes from ADM_DATA, and drt_read_unit copies unit 5 into the image.
    DrtTableView view;
    ASSERT_TRUE(drt_fetch_unit_table(view, drt_adm_data()));
    DrtUnitImage image;
    ASSERT_TRUE(drt_read_unit(view, 5, image));
    const brendl::View unit(image.data(), kLogicalUnitSize, 0);
    // The all-ones group_id reads as -1 through drt_signed.
    EXPECT_EQ(drt_signed(unit, lu64::group_id), -1);
    EXPECT_EQ(drt_signed(unit, lu64::rg_next_lun), 4099);
    EXPECT_EQ(unit.get(lu64::cm_element), 0xFFFFF80012345678ull);
    EXPECT_EQ(unit.get(lu64::timestamp), 0xffffu);
    EXPECT_EQ(unit.get(lu64::pre_exp_addr_offset), 0x100000002ull);
    EXPECT_EQ(unit.word(lu64::state), 3u);
    EXPECT_EQ(drt_signed(drt_unit_fru_info(unit, 15), lu64::fru_info_fru), 44);
    EXPECT_EQ(drt_unit_fru_info(unit, 15).get(lu64::fru_info_checkpoint), 0x700000001ull);
    EXPECT_EQ(host.output, "");
}

// This is the -l 12 -R road. The unit section records unit 12's group, group 3 alone is printed,
// FRU 4 is found through its partition slot 1, and signature entry 4 is shown.
TEST_F(DrtModule, UnitTwelveThroughEverySection)
{
    target->record("LOGICAL_UNIT", kUnits + 12ull * unitSize)
        .set("unit_type", 0x1000).set("group_id", 3).set("fru_info[1].flags", 0x1).set("fru_info[1].checkpoint", 9);
    target->record("RAID_GROUP", kGroups + 3ull * groupSize).set("state_flags", 2).set("disk_set[0]", 4);
    target->record("RAID_GROUP", kGroups + 4ull * groupSize).set("state_flags", 2);
    // Slot 1 points at fru_info index 1 of unit 12, whose flags and checkpoint are printed as slot
    // 1's lines.
    target->record("FRU", kFrus + 4ull * fruSize)
        .set("state", 4).set("group_id[0]", 3).set("partition_table[0].lun", 0xFFFFFFFF)
        .set("partition_table[1].lun", 12).set("partition_table[1].lun_fru_info_index", 1);
    // The other FRUs get no group, so only FRU 4 belongs to group 3.
    for (std::uint32_t f = 0; f < 8; ++f)
        if (f != 4)
            target->record("FRU", kFrus + f * fruSize).set("group_id[0]", 0xFFFFFFFF);
    target->record("DBA_FRU_SIG_CACHE", kSigs + 4ull * sigSize).set("fru_sig.fru", 4);

    // drt -l 12 -R: the unit section records only unit 12 and prints nothing.
    drt_dump_glut(12, -1, -1, 0, 0);
    EXPECT_EQ(drt_lu_rg_map[12], 3);
    EXPECT_EQ(drt_lu_rg_map[11], -1);
    drt_dump_raid_groups(-1, 12, -1, 0);
    const std::string groups = host.output;
    EXPECT_EQ(groups.rfind("raid_group[3].state_flags: 0x2 RG_VALID\n", 0), 0u);
    // The 18 lines are one whole group, so group 4 is left out.
    EXPECT_EQ(std::count(groups.begin(), groups.end(), '\n'), 18) << "group 3 alone";
    host.clearLogs();
    drt_dump_fru_table(12, -1, -1, 0, 1);
    EXPECT_NE(host.output.find("fru_tbl[4].partition_table[1].lun = 12 (0xC)\n"
                               "fru_tbl[4].partition_table[1].flags = 0x1 NEEDS_REBUILD\n"
                               "fru_tbl[4].partition_table[1].checkpoint = 0x9\n"),
              std::string::npos);
    // FRU 4 is both marked and recorded, with unit 12 in slot 1. The signature section relies on
    // both.
    EXPECT_EQ(drt_fru_printed[4], 1);
    EXPECT_EQ(drt_fru_lun_list[4][1], 12);
    host.clearLogs();
    drt_dump_fru_sig_table(12, -1, -1, 0);
    EXPECT_EQ(host.output.rfind("cm_fru_sig_cache[4].fru_sig.fru: 4\n", 0), 0u);
    // The output must start at entry 4, and the line count fixes the section's whole output for
    // this setup.
    EXPECT_EQ(std::count(host.output.begin(), host.output.end(), '\n'), 821);
}

TEST_F(DrtModule, TheIdentitySection)
{
    const std::uint64_t peer = target->symbol("VERIDADOR!cmi_peer_sp_id");
    // The node bytes print in memory order as one hex number, 0x50 first. The engine and signature
    // words follow at +8 and +12.
    const std::uint8_t node[8] = {0x50, 0x06, 0, 0x01, 0x02, 0x03, 0x0a, 0xff};
    host.memory.put(peer, node, sizeof node);
    host.memory.put32(peer + 8, 2);
    host.memory.put32(peer + 12, 0xfeed);
    drt_print_sp_info();
    EXPECT_EQ(host.output, "sp_id: 0x1\n"
                           "cmi_peer_sp_id.node.bytes[]: 0x5006000102030aff\n"
                           "cmi_peer_sp_id.engine: 0x2\n"
                           "cmi_peer_sp_id.signature: 0xfeed\n")
        << "sp_id through its path in an sp_info of 196 bytes";
}

}  // namespace
