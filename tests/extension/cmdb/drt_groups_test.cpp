// The RAID-group section of the configuration dump: a group's 19 raid_group lines, the filters
// (-l through the groups the unit section recorded), -g beyond the table, a break in the walk and
// each read failure.
#include "cmdb/drt_groups.h"
#include "drt_tables_fixture.h"
#include "framework/abort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace cmdbtest {
namespace {

using brendl::drt_dump_raid_groups;
using brendl::drt_selection;

class DrtGroupsTest : public DrtTablesTest {
public:
    // D supplies the group fields that are read through L.drtGroup rather than R.group: timestamp,
    // lunList and expRate.
    const brendl::DrtGroupLayout& D = L.drtGroup;

    // A group with state word 2 (RG_VALID) on these disks.
    void group(std::uint32_t n, std::initializer_list<std::uint32_t> disks) {
        brendl::RecordImage g = adm.group(n);
        g.set(R.group.stateFlags, 2).set(R.group.numDisks, disks.size());
        // The disks fill diskSet from slot 0 in list order, and num_disks is set to the list's
        // size.
        std::uint32_t k = 0;
        for (std::uint32_t d : disks)
            g.element(R.group.diskSet, k++).set(brendl::u32(0), d);
    }
    // The argument order is lu, rg, fru, all, which differs from the FRU fixture's order.
    std::string dump(std::int32_t lu, std::int32_t rg, std::int32_t fru, std::int32_t all) {
        return printed([&] { drt_dump_raid_groups(lu, rg, fru, all); });
    }
    // This returns the indices of the groups whose state_flags line was printed.
    std::set<std::int32_t> shown(const std::string& text) { return printedEntries(text, "raid_group", "state_flags"); }
};

// The values sit at edges. num_disks 0xFFFF prints 65535, rev_num 0xFFFFFFFE prints -2 and
// exp_rate 0xFFFFFFFF prints -1. Timestamp words stay unsigned, and status 0x200 has no name.
TEST_F(DrtGroupsTest, AGroupPrintsItsNineteenLines) {
    brendl::RecordImage g = adm.group(5);
    g.set(R.group.stateFlags, 0x22).set(R.group.rgAttributes, 0x5).set(R.group.numDisks, 0xFFFF);
    const std::int32_t disks[3] = {0, 1, -1};
    for (std::uint32_t k = 0; k < 3; ++k)
        g.element(R.group.diskSet, k).set(brendl::u32(0), static_cast<std::uint32_t>(disks[k]));
    g.element(R.group.hotFruInfo, 1).set(R.hotFruInfo.drive, 9).set(R.hotFruInfo.type, 2);
    g.element(D.timestamp, 0).set(brendl::u16(0), 0xffff);
    g.element(D.timestamp, 127).set(brendl::u16(0), 0x1a);
    g.set(R.group.numLuns, 2);
    g.element(D.lunList, 0).set(brendl::u32(0), 7);
    g.element(D.lunList, 1).set(brendl::u32(0), 0xFFFFFFFF);
    g.set(R.group.addressOffset, 0x1234567890ULL).set(R.group.revNum, 0xFFFFFFFE);
    g.set(R.group.logicalExpChkpt, 0x100000000ULL).set(R.group.physicalExpChkpt, 0xffffffff00000001ULL);
    g.set(R.group.expTimestamp, 0xabc).set(D.expRate, 0xFFFFFFFF).set(R.group.expLun, 12);
    g.set(R.group.vpFlags, 0x211).set(R.group.vpLun, 3).set(R.group.statusFlags, 0x200);
    placeAdm();

    std::string expected =
        "raid_group[5].state_flags: 0x22 RG_VALID RG_BUSY\n"
        "raid_group[5].rg_attributes: 0x5 RG_SYSTEM RG_SATA\n"
        "raid_group[5].num_disks: 65535\n"
        "raid_group[5].disk_set[]: 0 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
        "raid_group[5].hot_fru_info[].fru: -1 9 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
        "raid_group[5].hot_fru_info[].type: 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
        "raid_group[5].timestamp[]: 0xffff" + repeated(" 0x0", 126) + " 0x1a\n"
        "raid_group[5].num_luns: 2\n"
        "raid_group[5].lun_list[]: 7 -1" + repeated(" 0", 126) + "\n"
        "raid_group[5].address_offset: 0x1234567890\n"
        "raid_group[5].rev_num: -2\n"
        "raid_group[5].logical_exp_chkpt: 0x100000000\n"
        "raid_group[5].physical_exp_chkpt: 0xffffffff00000001\n"
        "raid_group[5].exp_timestamp: 0xabc\n"
        "raid_group[5].exp_rate: -1\n"
        "raid_group[5].exp_lun: 12\n"
        "raid_group[5].vp_flags: 0x211 RG_BACKGROUND_VERIFY RG_BACKGROUND_VERIFY_HALTED RG_VERIFY_QUEUED\n"
        "raid_group[5].vp_lun: 3\n"
        "raid_group[5].status_flags: 0x200\n";
    // -g 5 and no filter give the same text, so the unfiltered walk prints no other group of this
    // image.
    EXPECT_EQ(dump(-1, 5, -1, 0), expected);
    EXPECT_EQ(dump(-1, -1, -1, 0), expected);
}

TEST_F(DrtGroupsTest, AnEmptyGroupUnderAllShowsInvalidAndEmptyWords) {
    placeAdm();
    // -g 7 prints a group whose words are all zero. State 0 decodes to RG_INVALID and vp_flags 0
    // to RG_NOT_VERIFYING.
    std::string text = dump(-1, 7, -1, 0);
    EXPECT_EQ(text.substr(0, text.find("raid_group[7].num_disks")),
              "raid_group[7].state_flags: 0x0 RG_INVALID\nraid_group[7].rg_attributes: 0x0\n");
    EXPECT_NE(text.find("raid_group[7].vp_flags: 0x0 RG_NOT_VERIFYING\n"), std::string::npos);
    // The last 32 characters are the status_flags line, which shows it ends the group.
    EXPECT_EQ(text.substr(text.size() - 32), "raid_group[7].status_flags: 0x0\n");
}

struct GroupFilterCase {
    const char* what;
    std::int32_t lu, rg, fru, all;
    std::set<std::int32_t> shown;
};

TEST_F(DrtGroupsTest, FiltersChooseTheGroups) {
    group(3, {4, 5});
    // Drive 9 appears only in hot_fru_info, and the case for -f 9 expects no group, so spares do
    // not match the drive filter.
    adm.group(3).element(R.group.hotFruInfo, 0).set(R.hotFruInfo.drive, 9);  // a spare only
    group(6, {8});
    // Disk 17 sits in slot 15, past num_disks 1, and -f 17 still selects group 6.
    adm.group(6).element(R.group.diskSet, 15).set(brendl::u32(0), 17);  // beyond num_disks
    placeAdm();
    // -l finds a unit's group through luRaidGroup, which is filled here by hand. Units left unset
    // match no group.
    drt_selection.luRaidGroup[12] = 3;
    drt_selection.luRaidGroup[2051] = 6;
    const GroupFilterCase cases[] = {
        {"no filter", -1, -1, -1, 0, {3, 6}},
        {"a unit the unit section recorded", 12, -1, -1, 0, {3}},
        {"the last unit of the table", 2051, -1, -1, 0, {6}},
        {"a unit it did not record", 13, -1, -1, 0, {}},
        {"a unit beyond the selection table", 3000, -1, -1, 0, {}},
        {"a disk beyond num_disks", -1, -1, 17, 0, {6}},
        {"a drive that is only a hot spare", -1, -1, 9, 0, {}},
        {"unit and drive", 12, -1, 4, 0, {3}},
        {"unit and another group's drive", 12, -1, 17, 0, {}},
        {"-g shows an empty group whatever the other filters say", 12, 7, 17, 0, {7}},
        {"-g beyond the table", -1, 600, -1, 0, {600}},
        {"a negative -g walks every group", -1, -5, -1, 0, {3, 6}},
    };
    for (const GroupFilterCase& c : cases)
        EXPECT_EQ(shown(dump(c.lu, c.rg, c.fru, c.all)), c.shown) << c.what;
}

TEST_F(DrtGroupsTest, ABreakSilencesTheGroupBeingReadAndAllLaterOnes) {
    group(3, {4});
    group(6, {5});
    placeAdm();
    // One test per group (one full piece of 1024 bytes); the sixth poll is group 5's.
    host.breakAfterPolls(5);
    std::string text = dump(-1, -1, -1, 0);
    // The break falls on group 5's poll, so group 3 prints and group 6 never does.
    EXPECT_EQ(shown(text), std::set<std::int32_t>{3});
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // The flag alone stops a later walk before its first read.
    EXPECT_EQ(dump(-1, -1, -1, 1), "");
}

TEST_F(DrtGroupsTest, ReadFailuresEndTheGroupOrTheSection) {
    group(11, {4});
    placeAdm();
    // The failing byte lies in the group's last piece, but the message names the group's start
    // address.
    host.memory.failReads(adm.groupAddress(10) + 1040, 1);  // in the last piece
    char line[80];
    std::snprintf(line, sizeof line, "Read RAID_GROUP @ 0x%08x failed.\n", static_cast<unsigned>(adm.groupAddress(10)));
    // Reported also when the filters would drop the group; the walk goes on.
    std::string text = dump(-1, -1, 99, 0);
    // With -f 99 no group matches, so the message is the whole text.
    EXPECT_EQ(text, line);
    text = dump(-1, -1, -1, 0);
    EXPECT_EQ(text.substr(0, std::strlen(line)), line);
    EXPECT_EQ(shown(text), std::set<std::int32_t>{11});

    host.memory.failReads(kAdm + 176, 4);
    // The rgroup_p pointer at kAdm+176 is read for every group, which gives 487 messages.
    EXPECT_EQ(dump(-1, -1, -1, 0), repeated("Read rgroup_p @ 0x900000b0 failed.\n", 487));
    host.memory.failReads(kAdmPointer, 4);
    // -g 3 does not avoid the adm_data_ptr read, which fails before any group is read.
    EXPECT_EQ(dump(-1, 3, -1, 0), "Read VERIDADOR!adm_data_ptr @ 0x80500000 failed.\n");
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(dump(-1, -1, -1, 0), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

}  // namespace
}  // namespace cmdbtest
