// The RAID-group section of the 64-bit-target drt: a whole group at the record's unaligned
// offsets, the selection by -g, -l (through the recorded unit groups), -f and -A, entries past the
// table, and the failed lookups and reads.
#include "drt_target.h"

#include "framework/record_image.h"
#include "target64/adm_tables/drt_groups64.h"
#include "target64/adm_tables/drt_units64.h"

#include <algorithm>
#include <string>
#include <vector>

namespace drt_groups_test {
namespace {

using namespace drttest;
using namespace brendl::t64;
using brendl::RecordImage;
using brendl::u16;
using brendl::u32;
using brendl::u64;

// RAID_GROUP offsets of the 64-bit target.
constexpr std::uint32_t kStateFlags = 4, kNumDisks = 8, kDiskSet = 10, kStatusFlags = 78, kAddressOffset = 82,
                        kExpTimestamp = 98, kExpRate = 102, kExpLun = 106, kHotFruInfo = 114, kVpFlags = 242,
                        kVpLun = 246, kLogicalExpChkpt = 268, kPhysicalExpChkpt = 276, kTimestamp = 284,
                        kLunList = 796, kNumLuns = 1820;

class DrtGroups : public DrtTest {
protected:
    RecordImage& group(std::int32_t n, std::uint32_t stateFlags)
    {
        images.push_back({n, RecordImage(kRaidGroupImageSize)});
        images.back().second.set(u32(kStateFlags), stateFlags);
        return images.back().second;
    }
    std::string dump(std::int32_t rg, std::int32_t lun, std::int32_t fru, std::int32_t all)
    {
        for (const auto& [n, image] : images)
            image.place(host.memory, groupAddress(static_cast<std::uint32_t>(n)));
        host.clearLogs();
        // Arguments go to drt_dump_raid_groups in the order rg, lun, fru, all, so -g comes first
        // here.
        drt_dump_raid_groups(rg, lun, fru, all);
        return host.output;
    }
    std::vector<std::int32_t> printed() const { return printedEntries(host.output, "raid_group", ".state_flags: "); }

    std::vector<std::pair<std::int32_t, RecordImage>> images;
};

// The fields sit at unaligned offsets such as 78 and 82. Wide words show only their low 32 bits:
// address_offset 0x700000010 prints as 0x10. Words read as signed show all-ones as -1, while the
// 16-bit num_disks 0xFFFF prints as 65535.
TEST_F(DrtGroups, AWholeGroup)
{
    RecordImage& g = group(12, 0x2);
    g.set(u32(0), 0xFFFFFFFF).set(u16(kNumDisks), 0xFFFF).set(u32(kStatusFlags), 0x1)
        .set(u64(kAddressOffset), 0x700000010ull).set(u32(kExpTimestamp), 0x99).set(u32(kExpRate), 3)
        .set(u32(kExpLun), 0xFFFFFFFF).set(u32(kVpFlags), 0).set(u32(kVpLun), 8)
        .set(u64(kLogicalExpChkpt), 0x100000020ull).set(u64(kPhysicalExpChkpt), 0x30).set(u32(kNumLuns), 2);
    std::string disks, hotFrus, hotTypes, stamps, luns;
    // All 16 disk_set slots and all 16 hot_fru_info pairs are printed. A pair is 8 bytes, with the
    // fru at +0 and the type at +4.
    for (std::uint32_t i = 0; i < 16; ++i) {
        g.set(u32(kDiskSet + 4 * i), 100 + i).set(u32(kHotFruInfo + 8 * i), 200 + i)
            .set(u32(kHotFruInfo + 8 * i + 4), i);
        disks += " " + std::to_string(100 + i);
        hotFrus += " " + std::to_string(200 + i);
        hotTypes += " " + std::to_string(i);
    }
    // There are 256 16-bit timestamps and 256 lun_list words. The list prints every slot whatever
    // num_luns says: 0 and 1 here, then -1 for the rest. The i % 256 yields stamps 0xFF00 through
    // 0xFFFF.
    for (std::uint32_t i = 0; i < 256; ++i) {
        g.set(u16(kTimestamp + 2 * i), 0xFF00 + i % 256).set(u32(kLunList + 4 * i), i < 2 ? i : 0xFFFFFFFF);
        stamps += " 0x" + hex(0xFF00 + i % 256);
        luns += i < 2 ? " " + std::to_string(i) : std::string(" -1");
    }
    // The expected text is the group's 18 lines, in the section's own order rather than record
    // order.
    EXPECT_EQ(dump(12, -1, -1, 0),
              "raid_group[12].state_flags: 0x2 RG_VALID\n"
              "raid_group[12].num_disks: 65535\n"
              "raid_group[12].disk_set[]:" + disks + "\n"
              "raid_group[12].hot_fru_info[].fru:" + hotFrus + "\n"
              "raid_group[12].hot_fru_info[].type:" + hotTypes + "\n"
              "raid_group[12].timestamp[]:" + stamps + "\n"
              "raid_group[12].num_luns: 2\n"
              "raid_group[12].lun_list[]:" + luns + "\n"
              "raid_group[12].address_offset: 0x10\n"
              "raid_group[12].rev_num: -1\n"
              "raid_group[12].logical_exp_chkpt: 0x20\n"
              "raid_group[12].physical_exp_chkpt: 0x30\n"
              "raid_group[12].exp_timestamp: 0x99\n"
              "raid_group[12].exp_rate: 3\n"
              "raid_group[12].exp_lun: -1\n"
              "raid_group[12].vp_flags: 0x0 RG_NOT_VERIFYING\n"
              "raid_group[12].vp_lun: 8\n"
              "raid_group[12].status_flags: 0x1 RG_EXPANSION_HALTED\n");
}

// Group 0 has state 0 and is shown only when -g names it. Disk 44 sits in slot 15 of group 3,
// beyond its num_disks of 0, and in slot 0 of group 5. The recorded units map 7 to group 3, 8 to
// group 5 and 9 to no group.
TEST_F(DrtGroups, Selection)
{
    group(0, 0);
    group(3, 0x2).set(u32(kDiskSet + 4 * 15), 44);  // a disk beyond num_disks
    group(5, 0x2).set(u32(kDiskSet), 44);
    group(6, 0x2);
    drt_record_lu(7, 3);
    drt_record_lu(8, 5);
    drt_record_lu(9, -1);
    const struct {
        const char* name;
        std::int32_t rg, lun, fru, all;
        std::vector<std::int32_t> shown;
    } cases[] = {
        {"all groups", -1, -1, -1, 0, {3, 5, 6}},
        {"-l through the unit's group", -1, 7, -1, 0, {3}},
        {"-l of a unit without a group", -1, 9, -1, 1, {}},
        {"-l of an unread unit", -1, 10, -1, 1, {}},
        {"-l 4100", -1, 4100, -1, 1, {}},
        {"-f in any slot", -1, -1, 44, 0, {3, 5}},
        {"-l and -f", -1, 8, 44, 0, {5}},
        {"-A shows the empty ones", -1, 7, -1, 1, {3}},
        {"-g shows its group whatever -l, -f and -A say", 0, 7, 44, 0, {0}},
        {"-g past the table", 967, -1, -1, 0, {967}},
    };
    // The caches are not reset between cases, so the units recorded above serve every -l case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dump(c.rg, c.lun, c.fru, c.all);
        EXPECT_EQ(printed(), c.shown);
    }
    // With no filter and -A, the section prints all 967 entries, empty ones included.
    dump(-1, -1, -1, 1);
    EXPECT_EQ(printed().size(), 967u) << "-A shows every group of the table";
}

// Only the unit walk records anything here, and with print 0 it writes no output.
TEST_F(DrtGroups, UnitTwelveSelectsItsGroup)
{
    // drt -l 12 -R: the unit walk records unit 12 alone and prints nothing, then only its group
    // is printed.
    RecordImage u(kLogicalUnitSize);
    u.set(lu64::unit_type, 0x1000).set(lu64::group_id, 3);
    u.place(host.memory, unitAddress(12));
    group(2, 0x2);
    group(3, 0x2);
    // After the reset every cached group is -1, so the -1 for unit 11 shows the walk read no other
    // unit.
    drt_reset_caches();
    drt_dump_glut(12, -1, -1, 0, 0);
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(drt_lu_rg_map[12], 3);
    EXPECT_EQ(drt_lu_rg_map[11], -1);
    // Unit 12's recorded group 3 selects group 3, not group 2. Its 18 lines match one whole group.
    dump(-1, 12, -1, 0);
    EXPECT_EQ(printed(), std::vector<std::int32_t>{3});
    EXPECT_EQ(std::count(host.output.begin(), host.output.end(), '\n'), 18) << "18 raid_group lines";
}

// The entry stride is the target's RAID_GROUP size, not the layout's. With size 1900, entry 4 is
// read at kGroups + 7600. Each read is min(size, image size) bytes, so a size of 1000 reads only
// 1000 bytes.
TEST_F(DrtGroups, EntriesAtTheTargetsStride)
{
    for (std::uint32_t size : {1900u, 1832u, 1000u}) {
        SCOPED_TRACE(size);
        drt_reset_caches();
        useGroupSize(size);
        // Clearing the reads makes reads.back() the read of entry 4 alone.
        host.reads.clear();
        group(4, 0x2);
        dump(4, -1, -1, 0);
        ASSERT_FALSE(host.reads.empty());
        EXPECT_EQ(host.reads.back().address, kGroups + 4ull * size);
        EXPECT_EQ(host.reads.back().size, std::min(size, kRaidGroupImageSize));
        EXPECT_EQ(printed(), std::vector<std::int32_t>{4});
    }
}

// The symbol and a group size of 0 end the section; a table address not found ends only the
// entry that asked for it, and the next entry asks again; an entry that cannot be read is left out.
// An ADM_DATA pointer that cannot be read is told once by each entry that reads it.
TEST_F(DrtGroups, FailuresOfTheSection)
{
    // This is the line each entry writes when the raid_group_tabl field cannot be found in
    // ADM_DATA.
    const std::string field = "Err reading ADM_DATA field:raid_group_tabl at " + hex(kAdm) + "\n";
    // Each case gives a name, a change to the host or type table, the failure lines expected, and
    // the entries expected to print (none where not given).
    const FailureCase cases[] = {
        {"symbol", [](testkit::FakeHost& h, testkit::TypedTable&) { h.resolve("VERIDADOR!adm_data_ptr", 0); },
         "GetExpression(VERIDADOR!adm_data_ptr) failed.\n"},
        {"table address, by every entry",
         [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["ADM_DATA"].fields.erase("raid_group_tabl"); },
         repeated(field, kGroupCount)},
        {"table address, found by entry 3",
         [](testkit::FakeHost& h, testkit::TypedTable& t) { findFieldAfter(h, t, "ADM_DATA", "raid_group_tabl", 3); },
         field + field + field, {3}},
        {"type size 0", [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["RAID_GROUP"].size = 0; },
         "Size of type RAID_GROUP is 0.\n"},
        {"an entry", [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kGroups + 2 * 1832 + 5, 1); },
         "Read RAID_GROUP @ 0x" + hex(kGroups + 2 * 1832) + " failed.\n", {1, 3}},
        {"ADM_DATA pointer, nothing read",
         [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kAdmPointer + 4, 4); },
         repeated("Error:Failed to Read address from 0x" + hex(kAdmPointer) + " for ADM_DATA\n" +
                      "Err reading ADM_DATA field:raid_group_tabl at 0\n",
                  kGroupCount)},
    };
    // The fixture is rebuilt for each case, so no failure hook or image carries over to the next
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        images.clear();
        // Groups 1 and 2 carry num_luns 4 and 5, while group 3 keeps 0. A printed 0 for group 3
        // shows that no values were left over from an earlier entry's read.
        group(1, 0x2).set(u32(kNumLuns), 4);
        group(2, 0x2).set(u32(kNumLuns), 5);
        group(3, 0x2);
        c.spoil(host, table);
        const std::string output = dump(-1, -1, -1, 0);
        // Only the failure lines are compared: linesWithout drops every raid_group line.
        EXPECT_EQ(linesWithout(output, "raid_group["), c.expected);
        EXPECT_EQ(printed(), c.shown);
        if (!c.shown.empty()) {
            EXPECT_NE(output.find("raid_group[3].num_luns: 0\n"), std::string::npos) << "no earlier entry's values";
        }
    }
}

}  // namespace
}  // namespace drt_groups_test
