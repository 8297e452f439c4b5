// The schedule databases and the freed buffer-manager vectors with their memory groups.
#include "framework/walk.h"
#include "printf_text.h"
#include "raid_fixture.h"

#include <string>

namespace raid_schedule_test {
namespace {

using namespace raidtest;
using brendl::u32;

constexpr std::uint64_t kScheduleGb = 0xA0000000, kDb1 = 0xA0000100, kDb2 = 0xA0000200;
// Group pointer slot i lives at kGroupPointers + 4 * i, in the order of kGroupSymbols.
constexpr std::uint64_t kGroupPointers = 0xA1000000;  // the eleven group-pointer symbols, 4 bytes apart
constexpr std::uint64_t kFrutsGroup = 0xA2000000, kSiotsGroup = 0xA2000100, kSg9Group = 0xA2000200,
                        kCtlGroup = 0xA2000300;
constexpr std::uint64_t kVectors = 0xA3000000, kMemory = 0xA4000000;

// The order sets the slot addresses. placeGroups fills slots 0, 1, 3 and 6, which the output
// labels FRU_TS, SUB_IOTS, BM_SG_9_ID and CTL BUFF.
const char* const kGroupSymbols[] = {
    "VERIDADOR!BM_FRUTS_ID",         "VERIDADOR!BM_SUBIOTS_ID",          "VERIDADOR!BM_SG_1_ID",
    "VERIDADOR!BM_SG_9_ID",          "VERIDADOR!BM_SG_33_ID",            "VERIDADOR!BM_SG_129_ID",
    "VERIDADOR!bm_16kb_group_ptr",   "VERIDADOR!bm_data_16kb_group_ptr", "VERIDADOR!bm_small_group_ptr",
    "VERIDADOR!bm_sector_group_ptr", "VERIDADOR!BM_VCTS_ID",
};

class RaidScheduleTest : public RaidTest {
protected:
    RecordImage gb = testkit::scheduleGbImage();
    // This builds a two-entry chain: the GB's first pointer goes to db1, db1's next to db2, and
    // db2's previous back to db1. The GB is then registered with setGbPointer so raid_schedule can
    // find it.
    void placeSchedule() {
        gb.set(R.schedule.first, kDb1).set(R.schedule.count, 2).set(R.schedule.wait, 1);
        gb.set(R.schedule.generating, 3).set(R.schedule.maxGenerated, 9);
        gb.place(host.memory, kScheduleGb);
        testkit::setGbPointer(host, R.gbPointers.scheduleGb, kScheduleGb);
        RecordImage db1 = testkit::scheduleDbImage();
        db1.set(R.schedule.next, kDb2).set(R.schedule.group, 2).set(R.schedule.maxdo, 8).set(R.schedule.actdo, 1);
        db1.set(R.schedule.avload, 5);
        db1.place(host.memory, kDb1);
        RecordImage db2 = testkit::scheduleDbImage();
        db2.set(R.schedule.previous, kDb1).set(R.schedule.group, 3);
        db2.place(host.memory, kDb2);
    }

    // Every group symbol resolves; FRU_TS, SUB_IOTS, BM_SG_9_ID and CTL BUFF have groups, the
    // others point at nothing.
    void placeGroups() {
        // All eleven slots are zeroed first, so the seven symbols without a group read as null
        // rather than as leftover memory.
        for (std::uint32_t i = 0; i < 11; ++i) {
            host.resolve(kGroupSymbols[i], kGroupPointers + 4 * i);
            host.memory.put32(kGroupPointers + 4 * i, 0);
        }
        host.memory.put32(kGroupPointers + 0, kFrutsGroup);
        host.memory.put32(kGroupPointers + 4, kSiotsGroup);
        host.memory.put32(kGroupPointers + 12, kSg9Group);
        host.memory.put32(kGroupPointers + 24, kCtlGroup);
    }
    // Vector n of a chain, in group at memory.
    void vector(std::uint32_t n, std::uint64_t group, std::uint64_t memory, bool last) {
        RecordImage v = testkit::bmVectorImage();
        // Vectors sit 0x100 apart from kVectors, and each links to the next one. last ends the
        // chain with a null next pointer.
        v.set(R.bm.vectorNext, last ? 0 : kVectors + 0x100 * (n + 1));
        v.set(R.bm.vectorGroup, group).set(R.bm.vectorMemory, memory);
        v.place(host.memory, kVectors + 0x100 * n);
    }
    // This is the one-time dump of nine group-pointer lines printed by the first freed-list use in
    // a test. slot 3 (0xa2000200) and slot 6 (0xa2000300) appear as the 9 and CTL lines.
    const std::string groupLines = "1: 0x0\n9: 0xa2000200\n33: 0x0\n129: 0x0\nCTL: 0xa2000300\nDAT: 0x0\nDAT: 0x0\n"
                                   "DAT: 0x0\nDAT: 0x0\n";
};

TEST_F(RaidScheduleTest, ScheduleOfAllGroups) {
    placeSchedule();
    // Mode 0 prints each DB's pointer, group and load figures. Mode "1" adds the next and previous
    // pointers, the GB's generating and maximum counts, and semicolons in the GB line.
    EXPECT_EQ(run("raid_schedule"), "SCHEDULE_GB: \tptr: 0xA0000000 \tcount: 2 \twait: 1\n"
                                    "\tSCHEDULE_DB: \t\tptr: 0xA0000100 \t\tgroup: 2 \t\tactdo: 1 \t\tmaxdo: 8 \t\tavload: 5\n"
                                    "\tSCHEDULE_DB: \t\tptr: 0xA0000200 \t\tgroup: 3 \t\tactdo: 0 \t\tmaxdo: 0 \t\tavload: 0\n");
    EXPECT_EQ(run("raid_schedule", "1"),
              "SCHEDULE_GB: \tptr: 0xA0000000; \tcount: 2; \twait: 1; \tgenerating count: 3; \tmax generated siots: 9;\n"
              "\tSCHEDULE_DB: \t\tptr: 0xA0000100 \t\tnext ptr: 0xA0000200 \t\tprev ptr: 0x0 \t\tgroup: 2 \t\tactdo: 1 "
              "\t\tmaxdo: 8 \t\tavload: 5\n"
              "\tSCHEDULE_DB: \t\tptr: 0xA0000200 \t\tnext ptr: 0x0 \t\tprev ptr: 0xA0000100 \t\tgroup: 3 \t\tactdo: 0 "
              "\t\tmaxdo: 0 \t\tavload: 0\n");
    EXPECT_EQ(run("raid_print_schedule_gb"), "!raid_print_schedule_gb <schedule gb pointer> <mode>\n");
    EXPECT_EQ(run("raid_print_schedule_db"), "!raid_print_schedule_db <schedule db pointer> <mode>\n");
    EXPECT_EQ(run("raid_print_schedule_db", "0xA0000200 0"),
              "\tSCHEDULE_DB: \t\tptr: 0xA0000200 \t\tgroup: 3 \t\tactdo: 0 \t\tmaxdo: 0 \t\tavload: 0\n");
    // A chain that comes back on itself stops there, once.
    RecordImage db2 = testkit::scheduleDbImage();
    db2.set(R.schedule.next, kDb1).set(R.schedule.group, 3);
    db2.place(host.memory, kDb2);
    std::string text = run("raid_schedule");
    const std::string stop = "List walk stopped: 0xA0000100 was already visited.\n";
    // The size check comes first, because substr would throw if the text were shorter than the
    // stop line.
    ASSERT_GE(text.size(), stop.size());
    EXPECT_EQ(text.substr(text.size() - stop.size()), stop);
}

TEST_F(RaidScheduleTest, FreedListNamesEachVectorsGroup) {
    placeGroups();
    // Vector 0: a FRUTS; vector 1: an SG list of the 9-element group; vector 2: a control buffer.
    testkit::frutsImage().place(host.memory, kMemory);
    vector(0, kFrutsGroup, kMemory, false);
    // The SG list has nine 16-byte elements, and element 8, with length 0, is the terminator. "SG
    // Length is: 8" counts the elements before it. Element 7 sits at 0xa4001070 = 0xa4001000 + 7 *
    // 16.
    for (std::uint32_t k = 0; k <= 8; ++k)
        testkit::sgElementImage(k == 8 ? 0 : 0x200, 0xB0000000 + k).place(host.memory, kMemory + 0x1000 + 16 * k);
    vector(1, kSg9Group, kMemory + 0x1000, false);
    vector(2, kCtlGroup, kMemory + 0x2000, false);
    // 0xDEAD0000 matches no group slot, so the vector prints INVALID. Its zero memory pointer
    // prints space-padded as "0x       0".
    vector(3, 0xDEAD0000, 0, true);
    RecordImage siots = testkit::siotsImage();
    siots.set(R.siots.freedVector, kVectors);
    siots.place(host.memory, 0xA5000000);
    const std::string freed =
        "[pointer]  [BM group ptr]  [memory ptr] [group type]\n"
        "0xA3000000   0xA2000000   0xA4000000     FRU_TS\n"
        "    FRUTS: 0xa4000000 state:  pos:0x0 lba:0x0 blks:0x0 op:0x0 xfer_count:0x0 dh_code:0x0\n"
        "           fl:0x0 st:0x0 retried: NO sgid: 0x0 \n"
        "0xA3000100   0xA2000200   0xA4001000     BM_SG_9_ID\n"
        "   SG Length is: 8 first:0x200,0xb0000000 [a4001070][7]last:0x200,0xb0000007 "
        "[a4001080][8]Terminator:0x0,0xb0000008\n"
        "0xA3000200   0xA2000300   0xA4002000     CTL BUFF\n"
        "0xA3000300   0xDEAD0000   0x       0     INVALID\n";
    // The first use after loading prints the group pointers.
    EXPECT_EQ(run("raid_freed_list", "0xA5000000"), groupLines + freed);
    // The second run omits groupLines because the group table was filled by the first run and is
    // not printed again.
    EXPECT_EQ(run("raid_freed_list", "0xA5000000"), freed);
    EXPECT_EQ(run("raid_freed_list"), "!raid_freed_list <siots pointer>\n");
}

// The first failed group-pointer read ends the command; the table then counts as filled: a group
// it did not read names no vector and is not read again.
TEST_F(RaidScheduleTest, AFailedGroupPointerReadEndsTheWalkAndIsNotTriedAgain) {
    placeGroups();
    // Reads of slot 3 (0xa100000c) fail. Slot 2 has already printed "1: 0x0" when the failure line
    // ends the command, before any vector is listed.
    host.memory.failReads(kGroupPointers + 12, 4);
    RecordImage fruts = testkit::frutsImage();
    fruts.set(R.fruts.blocks, 8);
    fruts.place(host.memory, kMemory + 0x1000);
    vector(0, kSg9Group, kMemory, false);
    vector(1, kFrutsGroup, kMemory + 0x1000, true);
    RecordImage siots = testkit::siotsImage();
    siots.set(R.siots.freedVector, kVectors);
    siots.place(host.memory, 0xA5000000);
    EXPECT_EQ(run("raid_freed_list", "0xA5000000"), "1: 0x0\nRead BM_MEMORY_GROUP * @ 0xa100000c failed.\n");
    // Fresh memory removes the injected failure, so any difference in the second run comes from
    // the group table the extension kept. The SG_9 group, never read, leaves vector 0 INVALID.
    host.memory = testkit::SparseMemory();
    testkit::placeRaidDriver(host);
    placeGroups();
    fruts.place(host.memory, kMemory + 0x1000);
    vector(0, kSg9Group, kMemory, false);
    vector(1, kFrutsGroup, kMemory + 0x1000, true);
    siots.place(host.memory, 0xA5000000);
    // The read log is cleared, so the loop below checks only the second run. It must have read
    // none of the eleven group-pointer addresses.
    host.clearLogs();
    EXPECT_EQ(run("raid_freed_list", "0xA5000000"),
              "[pointer]  [BM group ptr]  [memory ptr] [group type]\n"
              "0xA3000000   0xA2000200   0xA4000000     INVALID\n"
              "0xA3000100   0xA2000000   0xA4001000     FRU_TS\n"
              "    FRUTS: 0xa4001000 state:  pos:0x0 lba:0x0 blks:0x8 op:0x0 xfer_count:0x0 dh_code:0x0\n"
              "           fl:0x0 st:0x0 retried: NO sgid: 0x0 \n");
    for (std::uint32_t i = 0; i < 11; ++i)
        for (const auto& r : host.reads)
            EXPECT_NE(r.address, kGroupPointers + 4 * i);
}

// After a sound request, a FRUTS or SIOTS that cannot be read ends the freed-list walk with its
// failure line.
TEST_F(RaidScheduleTest, AnUnreadableRequestEndsTheFreedListWalk) {
    const struct {
        const char* what;
        std::uint64_t group;
        RecordImage request;
        std::string sound, failure;
    } cases[] = {
        {"FRUTS", kFrutsGroup, testkit::frutsImage(),
         "    FRUTS: 0xa4000000 state:  pos:0x0 lba:0x0 blks:0x8 op:0x0 xfer_count:0x0 dh_code:0x0\n"
         "           fl:0x0 st:0x0 retried: NO sgid: 0x0 \n",
         "Read RAID FRUTS @ 0xa4001000 failed.\n"},
        {"SIOTS", kSiotsGroup, testkit::siotsImage(), "  SIOTS: 0xa4000000 state:  lba:0x0 blks:0x8 fl:",
         "Read RAID SIOTS @ 0xa4001000 failed.\n"},
    };
    // Two identical requests are placed, at kMemory and kMemory + 0x1000, and only the second is
    // made unreadable. The first prints fully, the second's vector line still appears, then the
    // failure line ends the output, so the control-buffer vector at 0xA3000200 never prints.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.memory = testkit::SparseMemory();
        testkit::placeRaidDriver(host);
        placeGroups();
        RecordImage request = c.request;
        // The block count is written through the field of the request's own type, FRUTS or SIOTS,
        // so the sound request shows blks:0x8.
        request.set(c.group == kFrutsGroup ? R.fruts.blocks : R.siots.blocks, 8);
        request.place(host.memory, kMemory);
        request.place(host.memory, kMemory + 0x1000);
        host.memory.failReads(kMemory + 0x1000, 4);
        vector(0, c.group, kMemory, false);
        vector(1, c.group, kMemory + 0x1000, false);
        vector(2, kCtlGroup, kMemory + 0x2000, true);
        RecordImage siots = testkit::siotsImage();
        siots.set(R.siots.freedVector, kVectors);
        siots.place(host.memory, 0xA5000000);
        std::string text = run("raid_freed_list", "0xA5000000");
        EXPECT_NE(text.find(c.sound), std::string::npos) << text;
        const std::string second =
            testkit::printfText("0xA3000100   0x%8X   0xA4001000     ", static_cast<unsigned>(c.group));
        ASSERT_NE(text.find(second), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - c.failure.size()), c.failure);
        EXPECT_EQ(text.find("0xA3000200"), std::string::npos);
    }
}

// This view starts from the FRUTS group's freed chain and follows each FRUTS to its parent SIOTS
// and then to that SIOTS's parent IOTS. A FRUTS is kept when its IOTS's unit or group matches the
// request, and the view prints no column header.
TEST_F(RaidScheduleTest, FreedFrutsFilteredByTheUnitOrGroupOfTheirIots) {
    placeGroups();
    RecordImage group = testkit::bmGroupImage();
    group.set(R.bm.freedChain, kVectors);
    group.place(host.memory, kFrutsGroup);
    // FRUTS 0 belongs to unit 9 of group 2, FRUTS 1 to unit 4 of group 0.
    const struct {
        std::uint32_t unit, group;
    } owners[] = {{9, 2}, {4, 0}};
    for (std::uint32_t k = 0; k < 2; ++k) {
        // Each FRUTS gets its own 0x10000 block, with its SIOTS at +0x1000 and its IOTS at
        // +0x2000.
        std::uint64_t fruts = kMemory + 0x10000 * k, siots = fruts + 0x1000, iots = fruts + 0x2000;
        RecordImage f = testkit::frutsImage();
        f.set(R.common.parent, siots);
        f.place(host.memory, fruts);
        RecordImage s = testkit::siotsImage();
        s.set(R.common.parent, iots);
        s.place(host.memory, siots);
        RecordImage i = testkit::iotsImage();
        i.set(R.iots.unit, owners[k].unit).set(R.iots.group, owners[k].group);
        i.place(host.memory, iots);
        vector(k, kFrutsGroup, fruts, k == 1);
    }
    const std::string first = "    FRUTS: 0xa4000000 ";
    const std::string second = "    FRUTS: 0xa4010000 ";
    std::string all = run("raid_print_freed_fruts");
    EXPECT_NE(all.find(first), std::string::npos);
    EXPECT_NE(all.find(second), std::string::npos);
    EXPECT_EQ(all.find("[pointer]"), std::string::npos);
    // Under "9 0xFFFF", FRUTS 0 matches by unit 9. FRUTS 1 has unit 4 and group 0, which matches
    // neither, so it is dropped.
    std::string unit9 = run("raid_print_freed_fruts", "9 0xFFFF");
    EXPECT_NE(unit9.find(first), std::string::npos);
    EXPECT_EQ(unit9.find(second), std::string::npos);
    // With only a unit, the missing group reads as 0 and matches group 0 too.
    std::string unit9group0 = run("raid_print_freed_fruts", "9");
    EXPECT_NE(unit9group0.find(first), std::string::npos);
    EXPECT_NE(unit9group0.find(second), std::string::npos);
    // A parent that cannot be read ends the walk.
    host.memory.failReads(kMemory + 0x1000, 4);
    EXPECT_EQ(run("raid_print_freed_fruts", "9 0xFFFF"), "Read RAID_SUB_IOTS @ 0xa4001000 failed.\n");
}

TEST_F(RaidScheduleTest, AVectorThatCannotBeReadEndsTheChain) {
    placeGroups();
    // Only vector 0 is placed, and its next pointer goes to an empty 0xA3000100. It prints as CTL
    // BUFF, then reading the next vector fails. groupLines appears because this is the test's
    // first freed-list run.
    vector(0, kCtlGroup, kMemory, false);
    RecordImage siots = testkit::siotsImage();
    siots.set(R.siots.freedVector, kVectors);
    siots.place(host.memory, 0xA5000000);
    EXPECT_EQ(run("raid_freed_list", "0xA5000000"), groupLines +
                                                        "[pointer]  [BM group ptr]  [memory ptr] [group type]\n"
                                                        "0xA3000000   0xA2000300   0xA4000000     CTL BUFF\n"
                                                        "Read BM_MEMORY_VECTOR @ 0xa3000100 failed.\n");
}

}  // namespace
}  // namespace raid_schedule_test
