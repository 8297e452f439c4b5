// The clean/dirty table views of a 64-bit target over a module of their records: a unit block by
// LU (the last one, one past it as an address), every allocated one and one that is no LU's; the
// table with and without its memory free list, lines of five and four entries, a cycle; the
// tracking structures in use after the free list, by number or address, an unreadable one, and a
// free list that leaves the array, loops or meets a break.
#include "bind_clean_target.h"

#include <string>

namespace {

constexpr std::uint64_t kBlocks = kRecords + 0x100000;  // CLDUB records, 0x1000 apart
constexpr std::uint64_t kFrus = kRecords + 0x200000;    // CLD_FRU records, 0x100 apart
constexpr std::uint64_t kMemory = kRecords + 0x300000;  // CLD_MEMORY_TS records, 0x100 apart
constexpr std::uint32_t kEntries = 4134;

class CldViews : public BindClean {
protected:
    void SetUp() override
    {
        BindClean::SetUp();
        table = target->symbol("VERIDADOR!cld_table");
        host.memory.put64(target->symbol("VERIDADOR!clean_dirty_table"), table);
        cldt().set("cm_vid", 0x44).set("CldMemoryTsFreeMemListCnt", 0).set("CldUbMemWaitCnt", 2);
        host.clearLogs();
    }
    testkit::RecordBuilder cldt() { return target->global("VERIDADOR!cld_table", "CLDT"); }
    static std::uint64_t blockAt(int i) { return kBlocks + 0x1000ull * i; }
    // A CLDUB with one drive record in slot 2.
    void block(int i, std::uint32_t unit)
    {
        const std::uint64_t fru = kFrus + 0x100ull * i;
        target->record("CLDUB", blockAt(i)).set("vid", 0x10 + i).set("open_count", 1).set("unit", unit)
            .set("head_ptr", 0xFFFFF80077000000ull).set("tail_ptr", 0xFFFFF80077000040ull).set("clean_timeout_id", 9)
            .set("memory_ts_p", kMemory).set("num_disks", 3).set("wait_count", 1).set("fru[2]", fru)
            .set("last_status", 0x55).set("fru_trans_timeout_id", 6).set("fru_trans_count", 7).set("stop_vid", 8)
            .set("stop_request_id", 0xFFFFF80066000000ull).set("flags", 0x12);
        target->record("CLD_FRU", fru).set("fru", 0x21).set("hstart_status", 1).set("status", 2).set("dh_code", 3);
    }
    std::string blockText(int i, std::uint32_t lu, std::uint32_t unit)
    {
        const std::uint64_t fru = kFrus + 0x100ull * i;
        return "CLDUB 0x" + hex(blockAt(i), true) + " (LU 0x" + hex(lu) + ")\n" +
               format("    VID:                          0x%x\n", 0x10 + i) +
               "    Open Count:                   0x1\n" + format("    LU:                           0x%x\n", unit) +
               "    CLDTS Pointers:\n"
               "        First Active:             0xFFFFF80077000000\n"
               "        Last Active:              0xFFFFF80077000040\n"
               "    Clean Timeout ID:             0x9\n"
               "    memory_ts_p:                  0x" + hex(kMemory, true) + "\n"
               "    Number FRUs to talk to:       0x3\n"
               "    FRU/Event wait count:         0x1\n"
               "    CLD FRU Information:\n"
               "        FRU[2]:\n"
               "            FRU:                  0x21\n"
               "            Last HSTART status:   0x1\n"
               "            Last VD_ACK status:   0x2\n"
               "            Last DH_CODE:         0x3\n"
               "            OBDS request pointer  0x" + hex(fru + offsetOf("CLD_FRU", "dd_ms_req"), true) + "\n"
               "    Last VD_ACK status:           0x55\n"
               "    Wendra kludge:\n"
               "        Timeout ID:               0x6\n"
               "        Trans Count:              0x7\n"
               "    Stop Requestor:\n"
               "        VID:                      0x8\n"
               "        Request ID:               0xFFFFF80066000000\n"
               "        Flags:                    0x00000012\n"
               "\n";
    }
    std::uint64_t cldtsAt(std::uint32_t i) const { return table + offsetOf("CLDT", "cldts") + sizeOf("CLDTS") * i; }
    // Entries first .. last - 1 free, each linked to the next, the last one to end.
    void freeList(std::uint32_t first, std::uint32_t last, std::uint64_t end = 0)
    {
        host.memory.put64(table + offsetOf("CLDT", "available_cldts_head"), first < last ? cldtsAt(first) : end);
        for (std::uint32_t i = first; i < last; ++i)
            host.memory.put64(cldtsAt(i) + offsetOf("CLDTS", "next"), i + 1 < last ? cldtsAt(i + 1) : end);
    }
    std::string cldtsText(std::uint64_t at, const std::string& flagLines, std::uint32_t flags, std::uint32_t vid,
                          std::uint64_t id, std::uint64_t busy)
    {
        return "CLDTS 0x" + hex(at) + "\n" + format("    Flags (from IORB):                    0x%04x\n", flags) +
               flagLines + format("    VID to respond to:                    0x%x\n", vid) +
               "    Sender's Request ID (from IORB):      0x" + hex(id) + "\n" +
               "    Request ID of first BUSY (from IORB): 0x" + hex(busy) + "\n\n";
    }

    std::uint64_t table = 0;
};

TEST_F(CldViews, UnitBlocksByLuAndAddress)
{
    block(0, 3);
    block(1, 4133);
    block(2, 77);
    cldt().set("cldub_ptr[3]", blockAt(0)).set("cldub_ptr[4133]", blockAt(1));
    EXPECT_EQ(run("cldub", "0n4133"), blockText(1, 4133, 4133)) << "the last entry";
    EXPECT_EQ(run("cldub", "3"), blockText(0, 3, 3));
    EXPECT_EQ(run("cldub"), blockText(0, 3, 3) + blockText(1, 4133, 4133));
    EXPECT_EQ(run("cldub", hex(blockAt(2))), blockText(2, 0xFFFFFFFF, 77)) << "no LU's block";
    EXPECT_EQ(run("cldub", "7"), "");
    EXPECT_EQ(run("cldub", "0n4134"), "Error reading CLDUB at 1026\n") << "one past the table is an address";
}

// The unit-block table is read in pieces of 1024 bytes. A piece that cannot be read is reported;
// the entries of the pieces read before it keep their values and the rest read 0, and the view
// goes on. A block given by address is shown even when no piece was read, as no LU's. The rows
// run in order: the sound table first, then its last piece fails, then its first as well.
TEST_F(CldViews, UnreadableTablePiecesReadAsZero)
{
    block(0, 3);
    block(1, 4133);
    cldt().set("cldub_ptr[3]", blockAt(0)).set("cldub_ptr[4133]", blockAt(1));
    const std::uint64_t entries = table + offsetOf("CLDT", "cldub_ptr");
    const std::string failed = "Read CLDT @ 0x" + hex(entries, true) + " failed.\n";
    struct Case {
        const char* what;
        std::uint64_t failEntry;  // the entry whose bytes cannot be read from this row on; 0: none more
        std::string args, want;
    };
    const Case cases[] = {
        {"sound", 0, "", blockText(0, 3, 3) + blockText(1, 4133, 4133)},
        {"last piece: every block", 4133, "", failed + blockText(0, 3, 3)},
        {"last piece: its LU", 0, "0n4133", failed},
        {"last piece: a block by address", 0, hex(blockAt(1)), failed + blockText(1, 0xFFFFFFFF, 4133)},
        {"last piece: an LU before it", 0, "3", failed + blockText(0, 3, 3)},
        {"first piece: an LU", 3, "3", failed},
        {"first piece: a block by address", 0, hex(blockAt(0)), failed + blockText(0, 0xFFFFFFFF, 3)},
    };
    for (const Case& c : cases) {
        if (c.failEntry != 0)
            host.memory.failReads(entries + 8 * c.failEntry, 8);
        EXPECT_EQ(run("cldub", c.args), c.want) << c.what;
    }
}

TEST_F(CldViews, TableWithItsMemoryList)
{
    const std::uint64_t list = table + offsetOf("CLDT", "CldMemoryTsFreeMemList");
    for (int i = 0; i < 9; ++i)
        target->record("CLD_MEMORY_TS", kMemory + 0x100 * i).set("next_p", i < 8 ? kMemory + 0x100 * (i + 1) : 0);
    target->record("ListOfCldMemoryTs", list).set("head", kMemory).set("tail", kMemory + 0x800);
    auto head = [&](std::uint32_t count) {
        return "CLD Table 0x" + hex(table) + "\n" + "    CM VID:                      0x44\n" +
               format("    CldMemoryTsFreeMemListCnt:   0x%x\n", count) + "    CldUbMemWaitCnt:             0x2\n" +
               "    CldMemoryTsFreeMemList.head:             0x" + hex(kMemory) + "\n" +
               "    CldMemoryTsFreeMemList.tail:             0x" + hex(kMemory + 0x800) + "\n";
    };
    auto entry = [&](int i) { return format(" %d) 0x", i) + hex(kMemory + 0x100 * i); };
    EXPECT_EQ(run("cldtable", "-v"), head(0) + "\n") << "count 0";
    cldt().set("CldMemoryTsFreeMemListCnt", 9);
    std::string nine;
    for (int i = 0; i < 9; ++i)
        nine += entry(i) + (i == 4 || i == 8 ? "\n" : "");
    EXPECT_EQ(run("cldtable", "-v"), head(9) + nine + "\n");
    EXPECT_EQ(run("cldtable"), head(9) + "\n");
    EXPECT_EQ(run("cldtable", "-x -v"), head(9) + "\n") << "another option first";
    EXPECT_EQ(run("cldtable", "-v"), head(9) + nine + "\n") << "no parser position left over";
    // The list loops back on itself and the count never runs out.
    target->record("CLD_MEMORY_TS", kMemory + 0x800).set("next_p", kMemory);
    cldt().set("CldMemoryTsFreeMemListCnt", 0xFFFFFFFF);
    EXPECT_EQ(run("cldtable", "-v"),
              head(0xFFFFFFFF) + nine + "List walk stopped: 0x" + hex(kMemory) + " was already visited.\n\n");
    brendl::walkStepLimit = 6;
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += entry(i) + (i == 4 ? "\n" : "");
    // The stop line starts a line of its own, and the spent budget ends the command there.
    EXPECT_EQ(run("cldtable", "-v"), head(0xFFFFFFFF) + six + "\nList walk stopped after 6 elements.\n");
    brendl::walkStepLimit = 100000;
    host.clearLogs();
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("cldtable", "-v"), head(0xFFFFFFFF) + entry(0) + entry(1)) << "a break ends the command";
}

TEST_F(CldViews, TrackingStructuresInUse)
{
    cldt().set("cldts[2].request_info", 0x00030021).set("cldts[2].request_id", 0xFFFFF80012345678ull)
        .set("cldts[2].busy_request_id", 0x99);
    const std::string two = cldtsText(cldtsAt(2), "        IORB_CHECKSUM_ERROR_RECONSTRUCT\n        IORB_HOST_XFER\n",
                                      3, 0x21, 0xFFFFF80012345678ull, 0x99);
    const std::string last = cldtsText(cldtsAt(kEntries - 1), "", 0, 0, 0, 0);
    EXPECT_EQ(run("cldts", "2"), two);
    EXPECT_EQ(run("cldts", hex(cldtsAt(2))), two);
    EXPECT_EQ(run("cldts", hex(kUnmapped)), "CLDTS 0x" + hex(kUnmapped) + "\nError reading CLDTS at " + hex(kUnmapped) + "\n");
    // Entries 0, 1, 3 .. 4132 free, from the head: 2 and the last one in use.
    freeList(3, kEntries - 1);
    host.memory.put64(table + offsetOf("CLDT", "available_cldts_head"), cldtsAt(0));
    host.memory.put64(cldtsAt(0) + offsetOf("CLDTS", "next"), cldtsAt(1));
    host.memory.put64(cldtsAt(1) + offsetOf("CLDTS", "next"), cldtsAt(3));
    EXPECT_EQ(run("cldts"), two + last);
    freeList(0, kEntries);
    EXPECT_EQ(run("cldts"), "") << "every entry free";
}

TEST_F(CldViews, FreeListThatLeavesTheArrayLoopsOrBreaks)
{
    const std::string before = cldtsText(cldtsAt(kEntries - 2), "", 0, 0, 0, 0);
    const std::string last = cldtsText(cldtsAt(kEntries - 1), "", 0, 0, 0, 0);
    struct Case {
        const char* what;
        std::uint64_t end;
    };
    const Case cases[] = {
        {"off a boundary", cldtsAt(5) + 1},
        {"past the array", cldtsAt(kEntries)},
        {"before the array", cldtsAt(0) - sizeOf("CLDTS")},
    };
    for (const Case& c : cases) {
        freeList(0, kEntries - 2, c.end);
        EXPECT_EQ(run("cldts"), "Free CLDTS 0x" + hex(c.end) + " is not an entry of the table.\n" + before + last)
            << c.what;
    }
    freeList(0, kEntries - 2);
    host.clearLogs();
    host.breakAfterPolls(3);
    EXPECT_EQ(testkit::run("cldts"), "") << "a break ends the command";
    freeList(0, kEntries, cldtsAt(kEntries - 2));
    EXPECT_EQ(run("cldts"), "List walk stopped: 0x" + hex(cldtsAt(kEntries - 2)) + " was already visited.\n")
        << "a cycle";
}

TEST_F(CldViews, NoTableNoOutput)
{
    host.memory.put64(target->symbol("VERIDADOR!clean_dirty_table"), 0);
    for (const char* command : {"cldub", "cldtable", "cldts"})
        EXPECT_EQ(run(command), "") << command;
    host.memory.failReads(target->symbol("VERIDADOR!clean_dirty_table"), 8);
    EXPECT_EQ(run("cldts"), "Read VERIDADOR!clean_dirty_table @ 0x" + hex(target->symbol("VERIDADOR!clean_dirty_table")) +
                                " failed.\n");
}

}  // namespace
