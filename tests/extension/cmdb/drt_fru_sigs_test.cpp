// The signature-cache section of the configuration dump: a signature's 437 lines, the tests against
// what the FRU-table section recorded, drives past the walk, failed reads and a break.
#include "drt_drives_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace cmdbtest {
namespace {

class FruSigTest : public DrivesTest {
public:
    void SetUp() override {
        DrivesTest::SetUp();
        const brendl::FruSigCacheLayout& S = L.fruSigCache;
        RecordImage sig = testkit::fruSigCacheImage(0);
        sig.set(S.zeroedMark, 0x100000002ull).set(S.zeroedStamp, 0x77).set(S.revNum, 0x3).set(S.wwnSeed, 0xabcdef);
        // These three fields are filled but absent from the expected output.
        sig.set(S.flags, 0x1).set(S.cmElement, 0x11).set(S.busyQueue, 0x22);  // not shown by the dump
        RecordImage slot = sig.element(S.partitions, 0);
        // Slot 0 of the partition table gets LUN 7, group 5 and a 32-bit value at the timestamp
        // offset.
        slot.set(S.lun, 7).set(S.groupId, 5).set(brendl::u32(S.timestamp.offset), 0x12345678);
        sig.place(host.memory, sigAddress(0));
        placeAdm();
    }

    // The FRU-table section records the run's selection, then the signature section runs.
    std::string dump(std::int32_t fru, std::int32_t lu, std::int32_t rg, std::int32_t all) {
        brendl::drt_reset_selection();
        brendl::drt_dump_fru_table(fru, lu, rg, all, 0);
        return printed([&] { brendl::drt_dump_fru_sig_table(fru, lu, rg, all); });
    }
};

// The LUN is printed both signed and as its unsigned hex, so -1 reads "-1 (0xFFFFFFFF)".
std::string slotLines(int n, int p, std::int32_t lun, std::uint32_t group, std::uint32_t stamp) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "cm_fru_sig_cache[%d].fru_sig.partition_table[%d].lun = %d (0x%X)\n"
                  "cm_fru_sig_cache[%d].fru_sig.partition_table[%d].group_id = 0x%X\n"
                  "cm_fru_sig_cache[%d].fru_sig.partition_table[%d].timestamp = 0x%X\n",
                  n, p, lun, static_cast<unsigned>(lun), n, p, group, n, p, stamp);
    return text;
}

TEST_F(FruSigTest, PrintsEverySlotOfASignature) {
    std::string want = "cm_fru_sig_cache[0].fru_sig.fru: 0\n"
                       "cm_fru_sig_cache[0].fru_sig.zeroed_mark: 0x100000002\n"
                       "cm_fru_sig_cache[0].fru_sig.zeroed_stamp: 0x77\n"
                       "cm_fru_sig_cache[0].fru_sig.rev_num: 0x3\n"
                       "cm_fru_sig_cache[0].fru_sig.wwn_seed: 0xabcdef\n";
    // The stamp is the 16-bit word; the two bytes after it are not part of it.
    want += slotLines(0, 0, 7, 5, 0x5678);
    // Slots 1 to 143 keep the image's LUN -1, group 0 and stamp 0. That gives 5 heading lines plus
    // 144 × 3 slot lines = 437.
    for (int p = 1; p < 144; ++p)
        want += slotLines(0, p, -1, 0, 0);
    std::string text = dump(0, -1, -1, 0);
    EXPECT_EQ(text, want);
    EXPECT_EQ(lineCount(text, "cm_fru_sig_cache[0]"), 437u);
}

// Only drives with a RAID group can show. -A adds drive 4, but never drive 3, which has no group.
// An explicit -f of a drive with a group ignores -l and -g. Drives 120 and 200 are past the walk
// and show nothing.
const DriveCase kCases[] = {
    {"no filter: selected drives with a group", -1, -1, -1, 0, {0, 1}},
    {"-A: every drive with a group", -1, -1, -1, 1, {0, 1, 4}},
    {"-g 5", -1, -1, 5, 0, {0, 1}},
    {"-g 6 -A", -1, -1, 6, 1, {4}},
    {"-l 8: the FRU entry's units", -1, 8, -1, 0, {1}},
    {"-f of a drive with a group, other filters off", 4, 7, 5, 0, {4}},
    {"-f of a groupless drive", 3, -1, -1, 1, {}},
    {"-f of an obituary-only drive", 2, -1, -1, 0, {}},
    {"-f beyond the walk", 200, -1, -1, 0, {}},
    {"-f 120", 120, -1, -1, 0, {}},
};

TEST_F(FruSigTest, RecordedGroupsAndFiltersChooseTheDrives) {
    for (const DriveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string text = dump(c.fru, c.lu, c.rg, c.all);
        EXPECT_EQ(shown(text, "cm_fru_sig_cache", ".fru_sig.fru: "), c.printed);
        EXPECT_EQ(text.find("failed"), std::string::npos) << text;
    }
}

TEST_F(FruSigTest, DrivesBeyondTheWalkReadNoSignature) {
    host.reads.clear();
    // -f 200 prints nothing and reads nothing inside the signature table. The check covers every
    // entry from sigAddress(0) up to sigAddress(120).
    EXPECT_EQ(dump(200, -1, -1, 0), "");
    for (const testkit::MemoryRead& read : host.reads)
        EXPECT_TRUE(read.address < kSigTable || read.address >= sigAddress(kFixtureDrives)) << read.address;
    // The FRU-table run recorded nothing for drive 200.
    EXPECT_TRUE(selectionIsReset());
}

TEST_F(FruSigTest, ReadFailures) {
    // A drive the tests would drop still reports its entry.
    host.memory.failReads(sigAddress(3), 1);
    // Both failing reads are reported, drive 1 first (0xa00006f0, one 1776-byte entry in) and then
    // drive 3 (0xa00014d0, three entries in). Only drive 0 is printed.
    host.memory.failReads(sigAddress(1), 1);
    std::string text = dump(-1, -1, -1, 0);
    EXPECT_EQ(shown(text, "cm_fru_sig_cache", ".fru_sig.fru: "), std::vector<int>{0});
    EXPECT_NE(text.find("Read DBA_FRU_SIG_CACHE @ 0xa00006f0 failed.\n"
                        "Read DBA_FRU_SIG_CACHE @ 0xa00014d0 failed.\n"),
              std::string::npos)
        << text;

    // The table pointer: once for every drive.
    host.memory.failReads(kAdm + 180, 4);
    std::string all;
    for (int n = 0; n < 120; ++n)
        all += "Read fste_p @ 0x900000b4 failed.\n";
    EXPECT_EQ(dump(-1, -1, -1, 1), all);

    // A failed read of adm_data_ptr stops the section after its single failure line.
    host.memory.failReads(kAdmPointer, 4);
    EXPECT_EQ(printed([] { brendl::drt_dump_fru_sig_table(-1, -1, -1, 0); }),
              "Read VERIDADOR!adm_data_ptr @ 0x80500000 failed.\n");
    // Resolving the symbol to 0 gives the lookup error instead of a read error.
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(printed([] { brendl::drt_dump_fru_sig_table(-1, -1, -1, 0); }),
              "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

TEST_F(FruSigTest, BreakSilencesTheRestOfTheWalk) {
    brendl::drt_dump_fru_table(-1, -1, -1, 0, 0);
    // The walk polls before each drive. The first poll passes and drive 0 is printed; the break at
    // drive 1 silences every drive after it.
    host.breakAfterPolls(1);  // at drive 1's entry
    std::string text = printed([] { brendl::drt_dump_fru_sig_table(-1, -1, -1, 0); });
    EXPECT_EQ(shown(text, "cm_fru_sig_cache", ".fru_sig.fru: "), std::vector<int>{0});
    // An empty prefix counts every line: exactly drive 0's 437.
    EXPECT_EQ(lineCount(text, ""), 437u);
    // A flag already set by an earlier section: nothing at all.
    EXPECT_EQ(printed([] { brendl::drt_dump_fru_sig_table(-1, -1, -1, 1); }), "");
}

}  // namespace
}  // namespace cmdbtest
