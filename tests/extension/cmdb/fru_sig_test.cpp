// !frusig: a signature-cache entry's readable block, the argument forms, a break and the messages of
// each failed step; the command keeps its ADM_DATA address to itself.
#include "cmdb/fru_views.h"
#include "framework/abort.h"
#include "fru_fixture.h"
#include "lu_raid/status_shared.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cmdbtest {
namespace {

// Every signature-cache entry is placed at a fixed stride from this address, which SetUp stores
// into the ADM_DATA record.
constexpr std::uint32_t kSigTable = 0xA0000000;

class FrusigTest : public FruFixture {
public:
    const brendl::FruSigCacheLayout& S = L.fruSigCache;

    void SetUp() override {
        FruFixture::SetUp();
        // The command follows adm_data_ptr to kAdm and reads the table address at S.admOffset
        // there, so it must be set before the record is placed.
        adm->record().set(brendl::u32(S.admOffset), kSigTable);
        placeAdm();
        // Entries -1 through 39 get a default image, so any drive the argument tests pick reads
        // whole; entry 120 is not placed and its read is expected to fail.
        for (std::int32_t n = -1; n < 40; ++n)
            testkit::fruSigCacheImage(n).place(host.memory, entryAddress(n));
    }

    // Entries are 1776 bytes apart: entry 10 lies at 0xA0000000 + 17760 = 0xA0004560, and -1 wraps
    // to the 1776 bytes just below the table.
    static std::uint32_t entryAddress(std::int32_t n) { return kSigTable + static_cast<std::uint32_t>(n) * 1776; }

    static std::string head(std::int32_t n) {
        char text[64];
        std::snprintf(text, sizeof text, "FRU_Sig_Cache %d (0x%x)\n", n, entryAddress(n));
        return text;
    }
};

TEST_F(FrusigTest, PrintsTheStateAndTheSlotsInUse) {
    RecordImage entry = testkit::fruSigCacheImage(10);
    // Flags 0x101 print one line per set bit from the highest down, so the catch-all for 0x100
    // comes before FRU_SIG_CACHE_DIRTY for 0x1.
    entry.set(S.flags, 0x101).set(S.cmElement, 0x11).set(S.busyQueue, 0x22);
    entry.set(S.revNum, 0x3).set(S.wwnSeed, 0xabcdef).set(S.zeroedMark, 0x1234).set(S.zeroedStamp, 0x77);
    // The stamp is the 16-bit word: the two bytes after it are not part of it.
    entry.element(S.partitions, 2).set(S.lun, 7).set(brendl::u32(S.timestamp.offset), 0x12345678).set(S.groupId, 5);
    // A group id of 0xFFFFFFFF prints signed as -1; slots left at their default image, as in the
    // empty entry, print no Partition block.
    entry.element(S.partitions, 143).set(S.lun, 0x10).set(S.groupId, 0xFFFFFFFF);
    entry.place(host.memory, entryAddress(10));
    // Only the low 16 bits of the timestamp word show: 0x12345678 prints as 0x00005678.
    EXPECT_EQ(run("frusig", "10"), head(10) +
                                       "    Flags:              0x00000101\n"
                                       "        Unknown FRU Signature Cache flag\n"
                                       "        FRU_SIG_CACHE_DIRTY\n"
                                       "    cm_element: 0x11, busy_queue: 0x22\n"
                                       "FRU Signature\n"
                                       "    rev_num: 0x3, wwn_seed: 0xabcdef, fru: 10\n"
                                       "    zeroed mark: 0x000001234, zeroed_stamp: 0x77\n"
                                       " Partition: 2\n"
                                       "   Lun:           7 (0x7)\n"
                                       "   TimeStamp:     0x00005678\n"
                                       "   group_id:      5\n"
                                       " Partition: 143\n"
                                       "   Lun:           16 (0x10)\n"
                                       "   TimeStamp:     0x00000000\n"
                                       "   group_id:      -1\n"
                                       "\n");
}

TEST_F(FrusigTest, EmptyEntryEndsWithTheZeroingLine) {
    RecordImage entry = testkit::fruSigCacheImage(3);
    entry.set(S.zeroedMark, 0x100000002ull);
    entry.place(host.memory, entryAddress(3));
    EXPECT_EQ(run("frusig", "3"), head(3) +
                                      "    Flags:              0x00000000\n"
                                      "    cm_element: 0x0, busy_queue: 0x0\n"
                                      "FRU Signature\n"
                                      "    rev_num: 0x0, wwn_seed: 0x0, fru: 3\n"
                                      "    zeroed mark: 0x100000002, zeroed_stamp: 0x0\n"
                                      "\n");
}

struct ArgumentCase {
    const char* args;
    std::int32_t drive;
};

// "10" reads as decimal 10, but "1f" as 31 and "0x10" as 16; the empty and unparseable "xyz" give
// drive 0, and of "7 9" only the first number counts.
const ArgumentCase kArguments[] = {
    {"", 0}, {"10", 10}, {"0x10", 16}, {"1f", 31}, {"xyz", 0}, {"-1", -1}, {"7 9", 7},
};

TEST_F(FrusigTest, ArgumentFormsChooseTheEntry) {
    for (const ArgumentCase& c : kArguments) {
        SCOPED_TRACE(c.args);
        std::string text = run("frusig", c.args);
        EXPECT_EQ(text.rfind(head(c.drive), 0), 0u) << text;
    }
}

TEST_F(FrusigTest, KeepsItsOwnAdmDataAddress) {
    // frusig must not write the shared brendl::admDataAddress; the marker set first shows that it
    // is left alone.
    brendl::admDataAddress = 0x1234;
    run("frusig", "1");
    EXPECT_EQ(brendl::admDataAddress, 0x1234u);
}

TEST_F(FrusigTest, BreakBeforeTheEntryEndsSilently) {
    // With no poll allowed, the command stops before reading the entry, prints nothing and leaves
    // stickyAbort at 1.
    host.breakAfterPolls(0);
    EXPECT_EQ(run("frusig", "1"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(FrusigTest, EachFailedStepPrintsItsMessage) {
    char text[80];
    // A single failing byte 1024 bytes into entry 5 fails the whole entry, and the message names
    // the entry's start, not that byte.
    host.memory.failReads(entryAddress(5) + 1024, 1);
    std::snprintf(text, sizeof text, "Read FRU Sig Cache @ 0x%08x failed.\n", entryAddress(5));
    EXPECT_EQ(run("frusig", "5"), text);
    // Beyond what the target has.
    std::snprintf(text, sizeof text, "Read FRU Sig Cache @ 0x%08x failed.\n", entryAddress(120));
    EXPECT_EQ(run("frusig", "120"), text);

    // Steps are failed from the last back to the first, so each new failure lies earlier in the
    // command's reads than any set before it.
    host.memory.failReads(kAdm + 180, 4);
    std::snprintf(text, sizeof text, "Read FRU Sig Cache @ 0x%08x failed.\n", kAdm + 180);
    EXPECT_EQ(run("frusig", "5"), text);

    host.memory.failReads(kAdmPointer, 4);
    std::snprintf(text, sizeof text, "Read VERIDADOR!adm_data_ptr @ 0x%08x failed.\n", kAdmPointer);
    EXPECT_EQ(run("frusig", "5"), text);

    // After host.reset() the symbol cannot be resolved, and the command stops at that first step.
    host.reset();
    EXPECT_EQ(run("frusig", "5"), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

}  // namespace
}  // namespace cmdbtest
