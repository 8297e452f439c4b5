// !fru and !frutbl: a drive's whole block, each field's forms, partitions whose unit cannot be
// shown, the walk of every drive with its break, and the messages of each failed step.
#include "cmdb/fru_views.h"
#include "framework/abort.h"
#include "fru_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace cmdbtest {
namespace {

using brendl::u32;
using brendl::u64;

class FruViewsTest : public FruFixture {
public:
    // Drive 0 with every field of the block set.
    void buildDrive0() {
        // D holds the drive's device fields and S the display fields; the drive's own state, flags
        // and partitions come from the fixture's R layouts.
        const brendl::DrtFruLayout& D = L.drtFru;
        const brendl::FruDisplayLayout& S = L.fruDisplay;
        RecordImage f = adm->fru(0);
        // The slot printed is the highest set bit of the mask, so 0x4000 shows as Slot 14.
        f.set(D.enclosure, 1).set(D.slotMask, 0x4000).set(D.bus, 2).set(D.deviceId, 3);
        // Type 3 is not a named hot-fru type, so the Real FRU line carries the catch-all; a
        // default drive prints no Real FRU line at all.
        f.set(R.fru.hotFru, 5).set(R.fru.hotFruType, 3);
        // State 7 has no name; flags 0x409 = 0x400 | 0x8 | 0x1 print from the highest bit down:
        // HOT_SPARE_FRU, the catch-all for 0x8, then FRU_INITIALIZED.
        f.set(R.fru.state, 7).set(R.fru.fruFlags, 0x409);
        // Capacity and zero mark are 64-bit and print in decimal, so 0x100000000 shows as
        // 4294967296 rather than wrapping to 0.
        f.set(R.fru.numLuns, 2).set(D.capacity, 0x100000000ull);
        f.set(R.fru.deadsInProgress, 1).set(S.zeroedMark, 0x100000000ull);
        f.set(D.revNum, 0x10).set(R.fru.cmElement, 0x81000000).set(R.fru.rebuildCmElement, 0x82000000);
        // A nonzero interval prints with "sec"; interval 0 prints N/A instead.
        f.set(S.keepDead, 1).set(S.numDeaths, 2).set(S.interval, 30).set(S.maxSpeed, 4);
        pd(0).set(S.pd.state, 6).set(S.pd.sniffCount, 9).set(S.pd.cmElement, 0x83000000).set(S.pd.flags, 0xA5);
        pd(0).set(S.pd.reason, 0x11223344);
        // Reason 17 has no name and shows as DRIVE_DEATH_UNKNOWN with its hex value; the serial
        // number fills all 20 bytes of its field.
        f.set(D.deathReason, 17).set(D.dhErrorCode, 0x2a).text(D.serialNum, "ABCDEFGHIJKLMNOPQRST");
        // Slot 3 points at unit 7's fru-info record 1 and slot 7 at unit 8's record 0; the block
        // prints each partition's checkpoint and flags from the record it points at.
        partition(0, 3, 7, 1);
        partition(0, 7, 8, 0);
        // Only unit 7's record 1 is filled, so partition 3 shows 0x123456789a and flags 0x401,
        // while partition 7 reads unit 8's default record and shows 0.
        adm->unit(7).element(R.unit.fruInfo, 1).set(R.fruInfo.flags, 0x401).set(R.fruInfo.checkpoint, 0x123456789Aull);
        // Element 0 prints as the user raid group and elements 1 to 7 as private ones, giving
        // group ids 1 through 8.
        for (std::uint32_t k = 0; k < 8; ++k)
            group(0, k, static_cast<std::int32_t>(k + 1));
    }

    // Each drive's block starts with its number and table address; the walk tests find blocks by
    // this same head.
    std::string head(int n) {
        char text[64];
        std::snprintf(text, sizeof text, "FRU %d (0x%x)\n", n, fruAddress(static_cast<std::uint32_t>(n)));
        return text;
    }
};

TEST_F(FruViewsTest, PrintsTheWholeBlockOfADrive) {
    buildDrive0();
    placeAdm();
    const std::string want = head(0) +
                             "    Enclosure 1, Slot 14, Bus 2, Device id: 3\n"
                             "    Real FRU 5 (0x5), type Unknow hot fru type\n"
                             "    State:              0x00000007\n"
                             "        Unknown FRU state\n"
                             "    Flags:              0x00000409\n"
                             "        HOT_SPARE_FRU\n"
                             "        Unknown FRU flag\n"
                             "        FRU_INITIALIZED\n"
                             "    Num Luns: 2, Capacity: 4294967296 sectors\n"
                             "    Dead in Progress: 1, Zero Marked: 4294967296\n"
                             "    Revision: 0x10, Powerup cm_request: 0x81000000\n"
                             "                    Rebuild cm_request: 0x82000000\n"
                             "    Stability: keep_dead 1, num_deaths 2, interval 30 sec\n"
                             "    Max. Speed :0x04\n"
                             "    Probational State: Unknown PD state: 6\n"
                             "    Probational Sniff Count: 9\n"
                             "    CM Element related to PD: 0x83000000\n"
                             "    Probational Flags: 0xa5\n"
                             "    Probational Reason: 0x11223344\n"
                             "    Disk Obituary: \n"
                             "          Death Reason: DRIVE_DEATH_UNKNOWN (0x00000011)\n"
                             "          dh error code: 0x2a\n"
                             "          disk serial number: ABCDEFGHIJKLMNOPQRST\n"
                             " Partition: 3\n"
                             "       Lun:           7 (0x7)\n"
                             "   FRU_Pos:           1 \n"
                             "   checkPoint:        0x123456789a \n"
                             "   Flags:         0x00000401\n"
                             "        FRU_SIGNATURE_OK\n"
                             "        NEEDS_REBUILD\n"
                             " Partition: 7\n"
                             "       Lun:           8 (0x8)\n"
                             "   FRU_Pos:           0 \n"
                             "   checkPoint:        0x0 \n"
                             "   Flags:         0x00000000\n"
                             "   Set of raid groups that use this fru:\n"
                             "      User raid group:      0x00000001\n"
                             "      Private raid group:   0x00000002\n"
                             "      Private raid group:   0x00000003\n"
                             "      Private raid group:   0x00000004\n"
                             "      Private raid group:   0x00000005\n"
                             "      Private raid group:   0x00000006\n"
                             "      Private raid group:   0x00000007\n"
                             "      Private raid group:   0x00000008\n"
                             "\n";
    EXPECT_EQ(run("fru", "0"), want);
    // With an argument naming one drive, frutbl prints exactly the block fru prints.
    EXPECT_EQ(run("frutbl", "0"), want);
}

// One field of drive 1 changed, and the lines it gives.
struct FieldCase {
    const char* name;
    void (*change)(FruViewsTest& t, RecordImage& f);
    const char* lines;
};

// Each case changes one field of an otherwise default drive 1; masks 0 and 1 both give Slot 0,
// since no bit above bit 0 is set.
const FieldCase kFields[] = {
    {"slot mask 0", [](FruViewsTest& t, RecordImage& f) { f.set(t.L.drtFru.slotMask, 0); },
     "    Enclosure 0, Slot 0, Bus 0, Device id: 0\n"},
    {"slot mask 1", [](FruViewsTest& t, RecordImage& f) { f.set(t.L.drtFru.slotMask, 1); },
     "    Enclosure 0, Slot 0, Bus 0, Device id: 0\n"},
    {"slot mask 0x6", [](FruViewsTest& t, RecordImage& f) { f.set(t.L.drtFru.slotMask, 0x6); },
     "    Enclosure 0, Slot 2, Bus 0, Device id: 0\n"},
    {"slot mask 0x4000", [](FruViewsTest& t, RecordImage& f) { f.set(t.L.drtFru.slotMask, 0x4000); },
     "    Enclosure 0, Slot 14, Bus 0, Device id: 0\n"},
    {"no spare: no Real FRU line", [](FruViewsTest&, RecordImage&) {},
     "    Enclosure 0, Slot 0, Bus 0, Device id: 0\n    State:              0x00000000\n        REMOVED\n"},
    {"state 4", [](FruViewsTest& t, RecordImage& f) { f.set(t.R.fru.state, 4); },
     "    State:              0x00000004\n        ENABLED\n    Flags:              0x00000000\n    Num Luns"},
    {"flag 0x8 alone", [](FruViewsTest& t, RecordImage& f) { f.set(t.R.fru.fruFlags, 0x8); },
     "    Flags:              0x00000008\n        Unknown FRU flag\n    Num Luns"},
    {"flag 0x40000", [](FruViewsTest& t, RecordImage& f) { f.set(t.R.fru.fruFlags, 0x40000); },
     "        FRU_NR_IN_PROGRESS\n"},
    {"interval 0", [](FruViewsTest&, RecordImage&) {},
     "    Stability: keep_dead 0, num_deaths 0, interval N/A\n    Max. Speed :0x00\n"},
    {"probational state -1",
     [](FruViewsTest& t, RecordImage&) { t.pd(1).set(t.L.fruDisplay.pd.state, 0xFFFFFFFF); },
     "    Probational State: Unknown PD state: -1\n"},
    {"probational state 2", [](FruViewsTest& t, RecordImage&) { t.pd(1).set(t.L.fruDisplay.pd.state, 2); },
     "    Probational State: PD_ACTIVE\n"},
    {"death reason -1", [](FruViewsTest& t, RecordImage& f) { f.set(t.L.drtFru.deathReason, 0xFFFFFFFF); },
     "          Death Reason: DRIVE_DEATH_UNKNOWN (0xffffffff)\n"},
    {"death reason 18", [](FruViewsTest& t, RecordImage& f) { f.set(t.L.drtFru.deathReason, 18); },
     "          Death Reason: DRIVE_USER_INITIATED_POWER_CYCLE_CMD (0x00000012)\n"},
    {"serial number cut at its NUL", [](FruViewsTest& t, RecordImage& f) { f.text(t.L.drtFru.serialNum, "SN1"); },
     "          disk serial number: SN1\n"},
    // 20 bytes without a terminator and text right behind them.
    {"serial number of 20 bytes",
     [](FruViewsTest& t, RecordImage& f) {
         f.text(t.L.drtFru.serialNum, "ABCDEFGHIJKLMNOPQRST");
         // The capacity bytes are filled with a nonzero pattern, so a serial number read past its
         // 20 bytes would show extra characters in the line.
         f.set(t.L.drtFru.capacity, 0x5A5A5A5A5A5A5A5Aull);
     },
     "          disk serial number: ABCDEFGHIJKLMNOPQRST\n"},
    {"groups -1, 5, -1, 7",
     [](FruViewsTest& t, RecordImage&) {
         // Group elements default to -1: element 0 at -1 prints no user line, and the private list
         // stops at element 2's -1, so 7 in element 3 never shows.
         t.group(1, 1, 5);
         t.group(1, 3, 7);
     },
     "   Set of raid groups that use this fru:\n      Private raid group:   0x00000005\n\n"},
    {"no group at all", [](FruViewsTest&, RecordImage&) {},
     "          disk serial number: \n   Set of raid groups that use this fru:\n\n"},
};

// Every case starts from a fresh image, so no change carries over to the next; drive 1 has no hot
// spare and no partition, which the last two checks hold.
TEST_F(FruViewsTest, EachFieldInItsForm) {
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        adm = std::make_unique<testkit::AdmDataImage>(kAdm);
        RecordImage f = adm->fru(1);
        c.change(*this, f);
        placeAdm();
        std::string text = run("fru", "1");
        EXPECT_EQ(text.rfind(head(1), 0), 0u) << text;
        // Some cases' lines run into the next field's start, such as "Num Luns", to pin the order
        // of the lines as well as their text.
        EXPECT_NE(text.find(c.lines), std::string::npos) << text;
        EXPECT_EQ(text.find("Real FRU"), std::string::npos) << text;
        EXPECT_EQ(text.find("Partition"), std::string::npos) << text;
    }
}

// A used partition whose unit cannot be shown, after partition 3's sound unit 7: its checkpoint
// and flags lines still follow, with 0.
struct PartitionCase {
    const char* name;
    std::int32_t lun;
    std::uint32_t position;
    bool unitUnreadable;  // unit 8
};

// Unreadable-unit cases come last because a failed range set by one case would also spoil any
// readable case that followed it.
const PartitionCase kPartitions[] = {
    {"position 16: beyond the unit's records", 7, 16, false},
    {"position 99: beyond the unit", 7, 99, false},
    {"unit 9999", 9999, 1, false},
    {"unit past the table", 2086, 1, false},
    {"unit -2", -2, 1, false},
    // The last cases: the failing range stays.
    {"unit that cannot be read", 8, 1, true},
    {"position 16 of a unit that cannot be read", 8, 16, true},
};

TEST_F(FruViewsTest, PartitionsWhoseUnitCannotBeShown) {
    for (const PartitionCase& c : kPartitions) {
        SCOPED_TRACE(c.name);
        adm = std::make_unique<testkit::AdmDataImage>(kAdm);
        buildDrive0();
        // Drive 0's slot 7 is rebound, replacing the unit 8, position 0 binding that buildDrive0
        // made.
        partition(0, 7, static_cast<std::uint32_t>(c.lun), c.position);
        // Unit 7's bytes where a position 16 would lie.
        const std::uint32_t past = R.unit.fruInfo.offset + 16 * R.unit.fruInfo.stride;
        // A pattern sits where position 16's flags and checkpoint would be, so reading past the
        // unit's records would show nonzero values instead of the expected 0.
        adm->unit(7).set(u32(past + R.fruInfo.flags.offset), 0x5A5A5A5A);
        adm->unit(7).set(u64(past + R.fruInfo.checkpoint.offset), 0x5A5A5A5A5A5Aull);
        placeAdm();
        if (c.unitUnreadable)
            host.memory.failReads(unitAddress(8), 1);
        std::string text = run("fru", "0");
        // The read-failure line, when there is one, sits between FRU_Pos and checkPoint, and the
        // zero checkpoint and flags lines still follow it.
        char message[80] = "";
        if (c.unitUnreadable)
            std::snprintf(message, sizeof message, "Read LOGICAL_UNIT @ 0x%08x failed.\n", unitAddress(8));
        char lines[300];
        // The lun prints both signed and as hex, so -2 gives "-2 (0xfffffffe)".
        std::snprintf(lines, sizeof lines,
                      " Partition: 7\n"
                      "       Lun:           %d (0x%x)\n"
                      "   FRU_Pos:           %d \n"
                      "%s"
                      "   checkPoint:        0x0 \n"
                      "   Flags:         0x00000000\n"
                      "   Set of raid groups that use this fru:\n",
                      static_cast<int>(c.lun), static_cast<unsigned>(c.lun), static_cast<int>(c.position), message);
        const std::string want = std::string(" Partition: 3\n"
                                             "       Lun:           7 (0x7)\n"
                                             "   FRU_Pos:           1 \n"
                                             "   checkPoint:        0x123456789a \n"
                                             "   Flags:         0x00000401\n"
                                             "        FRU_SIGNATURE_OK\n"
                                             "        NEEDS_REBUILD\n") +
                                 lines;
        // Comparison starts at partition 3, and only the length of want is compared, which ends at
        // the group list's header line.
        const std::size_t at = text.find(" Partition: 3\n");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.substr(at, want.size()), want);
    }
}

TEST_F(FruViewsTest, ArgumentsChooseTheDrive) {
    placeAdm();
    // With no argument, both commands print drive 0 only.
    EXPECT_EQ(blocks(run("fru")), (std::vector<std::pair<int, std::uint32_t>>{{0, fruAddress(0)}}));
    EXPECT_EQ(blocks(run("frutbl")), (std::vector<std::pair<int, std::uint32_t>>{{0, fruAddress(0)}}));
    EXPECT_EQ(blocks(run("frutbl", "0x10")), (std::vector<std::pair<int, std::uint32_t>>{{16, fruAddress(16)}}));
    // -1 only computes an address for fru: the bytes just before the table.
    EXPECT_EQ(blocks(run("fru", "-1")), (std::vector<std::pair<int, std::uint32_t>>{{-1, fruAddress(0) - 1333}}));
}

TEST_F(FruViewsTest, WalkPrintsEveryDriveOfTheTable) {
    placeAdm();
    // -1 and 0xffffffff are the same 32-bit value, and either one walks every drive of the table:
    // 120 under the default flavour.
    for (const char* args : {"-1", "0xffffffff"}) {
        SCOPED_TRACE(args);
        std::string text = run("frutbl", args);
        auto found = blocks(text);
        // ASSERT stops the case before found[i] could index past a shorter result.
        ASSERT_EQ(found.size(), 120u);
        for (std::uint32_t i = 0; i < 120; ++i)
            EXPECT_EQ(found[i], std::make_pair(static_cast<int>(i), fruAddress(i)));
        // Each block ends in its empty line.
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    }
}

TEST_F(FruViewsTest, BreakEndsTheWalkSilentlyAndTheNextWalkRuns) {
    placeAdm();
    // Two polls a drive: the walk's, then the entry read's. The eleventh is the walk's at drive 5.
    host.breakAfterPolls(10);
    std::string text = run("frutbl", "-1");
    auto found = blocks(text);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found.back().first, 4);
    // A break is not reported as a failed read.
    EXPECT_EQ(text.find("failed"), std::string::npos) << text;
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // frutbl clears the flag itself, without the host's CheckVersion.
    EXPECT_EQ(blocks(testkit::run("frutbl", "-1", false)).size(), 120u);
}

TEST_F(FruViewsTest, FlagSetBeforeTheEntryReadEndsIt) {
    placeAdm();
    // fru does not clear the flag before its entry read, so a flag left set stops it with no
    // output.
    brendl::stickyAbort = 1;
    EXPECT_EQ(testkit::run("fru", "3", false), "");
}

TEST_F(FruViewsTest, EachFailedStepPrintsItsMessage) {
    placeAdm();
    char text[80];
    // The entry's second piece.
    host.memory.failReads(fruAddress(2) + 1024, 1);
    // The message names the entry's start, not the failing byte.
    std::snprintf(text, sizeof text, "Read FRU @ 0x%08x failed.\n", fruAddress(2));
    EXPECT_EQ(run("fru", "2"), text);
    // A failed drive does not end the walk.
    std::string walk = run("frutbl", "-1");
    // Drive 2's message takes the place of its block, and the walk goes on to print the other 119.
    EXPECT_EQ(blocks(walk).size(), 119u);
    EXPECT_NE(walk.find(text), std::string::npos);

    // A read failing at kAdm + 172 ends fru 0 with a FRU message carrying that address, before any
    // entry is read.
    host.memory.failReads(kAdm + 172, 4);
    std::snprintf(text, sizeof text, "Read FRU @ 0x%08x failed.\n", kAdm + 172);
    EXPECT_EQ(run("fru", "0"), text);

    host.memory.failReads(kAdmPointer, 4);
    std::snprintf(text, sizeof text, "Read VERIDADOR!adm_data_ptr @ 0x%08x failed.\n", kAdmPointer);
    // frutbl with one drive reports the pointer's failed read just as fru would.
    EXPECT_EQ(run("frutbl", "5"), text);
}

TEST_F(FruViewsTest, MissingSymbolIsReportedForEveryDriveOfTheWalk) {
    host.reset();
    std::string once = "GetExpression(VERIDADOR!adm_data_ptr) failed.\n";
    EXPECT_EQ(run("fru", "1"), once);
    std::string all;
    for (int i = 0; i < 120; ++i)
        all += once;
    // The symbol lookup is made again for each drive, and its failure does not end the walk, so
    // the message appears 120 times.
    EXPECT_EQ(run("frutbl", "-1"), all);
}

TEST_F(FruViewsTest, EveryFlavourWalksItsOwnDrives) {
    std::vector<std::uint32_t> walks;
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        // Each flavour starts from cleared memory with a default ADM_DATA image, so nothing placed
        // under one flavour is seen by the next.
        host.memory.clear();
        host.memory.put32(kAdmPointer, kAdm);
        testkit::AdmDataImage image(kAdm);
        image.place(host.memory);
        const std::uint32_t walk = testkit::cmdbLayouts().fruWalk;
        auto found = blocks(run("frutbl", "-1"));
        ASSERT_EQ(found.size(), walk);
        for (std::uint32_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i].second, static_cast<std::uint32_t>(image.fruAddress(i)));
        // With the address checks above, this shows that the blocks are numbered from 0 without
        // gaps up to the flavour's walk length.
        EXPECT_EQ(found.back().first, static_cast<int>(found.size()) - 1);
        walks.push_back(walk);
    });
    // The walk lengths are compared in the order forEachTarget32Flavour visits the flavours: two
    // of them walk 120 drives and two walk 480.
    EXPECT_EQ(walks, (std::vector<std::uint32_t>{120, 120, 480, 480}));
}

}  // namespace
}  // namespace cmdbtest
