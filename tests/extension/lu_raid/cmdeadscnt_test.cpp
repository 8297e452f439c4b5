// !cmdeadscnt: outstanding drive-death notifications per bus and per RAID-group member.
#include "lu_raid/status_shared.h"
#include "lu_raid_fixture.h"

#include <string>

namespace cmdeadscnt_test {
namespace {

using namespace luraidtest;

// Every run's output begins with this bus header; the bus lines, if any, follow it, then one blank
// line and the group header.
const std::string kBusHeader = "CM Deads Count: \n\nBus based deads Count:[Bus--md_deads_outstanding] \n";
const std::string kGroupHeader = "Group Based Deads Count[Group:::fru--fru_deads_in_progress] \n";

class DeadsTest : public LuRaidTest {
protected:
    // Marks group g with state flag 0x2 and writes the members into its disk set in the order
    // given. The disk count is `count` when that is nonzero and the list's length otherwise, so a
    // test can declare more disks than the set holds.
    void group(std::uint32_t g, std::initializer_list<std::uint32_t> members, std::uint32_t count = 0) {
        testkit::RecordImage r = adm.group(g);
        r.set(L.group.stateFlags, 0x2).set(L.group.numDisks, count ? count : members.size());
        std::uint32_t k = 0;
        for (std::uint32_t d : members)
            r.element(L.group.diskSet, k++).set(brendl::u32(0), d);
    }
    // Sets the outstanding death count of drive d. Drives whose count stays zero are left out of
    // the group lines.
    void deads(std::uint32_t d, std::uint32_t count) { adm.fru(d).set(L.fru.deadsInProgress, count); }
    // Writes every prepared image into host memory before the command runs, so changes made after
    // an earlier run take effect. The output stays the same with the "ignored" argument passed.
    std::string run() {
        placeAll();
        return testkit::run("cmdeadscnt", "ignored");
    }
};

TEST_F(DeadsTest, NothingOutstanding) {
    group(3, {1, 2});
    // With no counts anywhere, each section is just its header and a blank line. Group 3 prints
    // nothing because both of its members are zero.
    EXPECT_EQ(run(), kBusHeader + "\n" + kGroupHeader + "\n");
    EXPECT_EQ(brendl::admDataAddress, kAdm);
}

TEST_F(DeadsTest, CountsPerBusAndPerMember) {
    // Bus 0's counter of 3 gives the single bus entry "0--3, ".
    env.set(testkit::enclosureLayouts().environLocal.mdDeadsOutstanding, 3);
    group(4, {10, 11, 12});
    deads(10, 2);
    deads(12, 5);
    // Group 5 has no outstanding deaths, so it gets no line at all.
    group(5, {13});
    // Six members fill a line past 60 characters; the seventh goes on a line of its own.
    group(6, {100, 101, 102, 103, 104, 105, 106});
    for (std::uint32_t d = 100; d < 106; ++d)
        deads(d, 1000);
    deads(106, 7);
    // Member 11 of group 4 is zero and is skipped within the line, while its neighbours 10 and 12
    // are printed.
    EXPECT_EQ(run(), kBusHeader + "0--3, \n\n" + kGroupHeader +
                         "4:::10--2, 12--5, \n"
                         "6:::100--1000, 101--1000, 102--1000, 103--1000, 104--1000, 105--1000, \n"
                         "106--7, \n"
                         "\n");
}

TEST_F(DeadsTest, AMemberCountAboveTheSetWalksSixteenMembers) {
    // The record claims 40 disks but only 16 positions are walked. Member 35 sits at index 15, the
    // last position, and is still reached.
    group(8, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}, 40);
    deads(35, 9);
    EXPECT_EQ(run(), kBusHeader + "\n" + kGroupHeader + "8:::35--9, \n\n");
}

TEST_F(DeadsTest, FailuresEndTheCommand) {
    group(4, {10, 11});
    deads(10, 2);
    placeAll();
    host.resolve("VERIDADOR!cm_environ_local", 0);
    EXPECT_EQ(testkit::run("cmdeadscnt"), "GetExpression(VERIDADOR!cm_environ_local) failed.\n");

    placeAll();
    // The failing byte lies 24000 bytes into the environment record, but the message gives the
    // symbol and its base address.
    host.memory.failReads(kEnvironLocal + 24000, 1);
    EXPECT_EQ(testkit::run("cmdeadscnt"), "Read VERIDADOR!cm_environ_local @ 0x80010000 failed.\n");

    host.reset();
    placeAll();
    // The FRU table pointer at kAdm + 172 fails after the bus section is printed, so the output
    // ends before the group header.
    host.memory.failReads(kAdm + 172, 4);
    EXPECT_EQ(testkit::run("cmdeadscnt"), kBusHeader + "\n" + "Read FRU @ 0x810000ac failed.\n");

    host.reset();
    placeAll();
    // A read inside member 11's record fails. Group 4's line, which would have shown member 10
    // with count 2, is not printed at all, so a group's line appears only once all its members are
    // read.
    host.memory.failReads(adm.fruAddress(11) + 1300, 1);
    EXPECT_EQ(testkit::run("cmdeadscnt"), kBusHeader + "\n" + kGroupHeader + "Read FRU @ 0x8114d9e3 failed.\n");
}

}  // namespace
}  // namespace cmdeadscnt_test
