// !nv_active, !nv_stats and !remap_database over the storage driver's module: the write records'
// byte order, empty and chained lists, a chain that loops, a break, unreadable tables and records,
// a driver whose UINT_32 is not four bytes, and the remap database with and without its request
// list.
#include "nv_fed_target.h"

#include "framework/walk.h"

#include <string>

namespace {

using namespace nvfedtest;

// The module's NVimage symbol resolves here, so every record offset below is counted from this
// address.
constexpr std::uint64_t kImage = kRecords;
// One per list the driver reports: it matches NV_NUM_LISTS in the defines text, and every view
// goes through all of them.
constexpr std::uint32_t kLists = 51;
// List 2 holds records 5 and 7: image bytes 19748 + (95 x 2 + k) x 12.
constexpr std::uint32_t kFirstOffset = 22088, kSecondOffset = 22112;

class NvLists : public NvFedTest {
protected:
    void SetUp() override
    {
        NvFedTest::SetUp();
        host.resolve("VERIDADOR!NVimage", kImage);
        // Only list 2 is filled: it holds two records, head index 5 and tail index 7; every other
        // list's three table words stay 0, so that list reads as empty.
        table("VERIDADOR!List_head", 2, 5);
        table("VERIDADOR!List_size", 2, 2);
        table("VERIDADOR!List_tail", 2, 7);
        // lba and count lie most significant byte first.
        record(kFirstOffset).set("unit_id", 0x21).bytes("lba", {0, 1, 2, 3}).bytes("count", {0, 5}).set("next_index", 0x1207);
        record(kSecondOffset).set("unit_id", 0x22).bytes("lba", {0x0A, 0x0B, 0x0C, 0x0D}).bytes("count", {1, 0});
        host.clearLogs();
    }

    // Each table is an array of four-byte words indexed by list, so list 2's entry lies 8 bytes
    // past the symbol.
    void table(const char* symbol, std::uint32_t list, std::uint32_t value)
    {
        host.memory.put32(target->symbol(symbol) + 4 * list, value);
    }
    // Places an NV_WRITE_RECORD, 12 bytes by the defines text, at the given offset into the image.
    testkit::RecordBuilder record(std::uint32_t offset) { return target->record("NV_WRITE_RECORD", kImage + offset); }

    // The first block of !nv_active: one line per list, whose last column is 19748 + 1140 x i, the
    // header offset plus the list bytes from the defines text; for list 2 that is 22028.
    static std::string summary()
    {
        std::string text;
        for (std::uint32_t i = 0; i < kLists; ++i)
            text += testkit::printfText("list:0x%x size:0x%x head:0x%x tail:0x%x offset: %d\n", i, i == 2 ? 2 : 0, i == 2 ? 5 : 0,
                           i == 2 ? 7 : 0, 19748 + 1140 * i);
        return text;
    }
    // Every list, empty or not, gets this header with its column heads; list 2's records follow
    // its own header.
    static std::string listHeader(std::uint32_t j)
    {
        return testkit::printfText("\nlist: 0x%x size:0x%x head:0x%x tail:0x%x\n", j, j == 2 ? 2 : 0, j == 2 ? 5 : 0, j == 2 ? 7 : 0) +
               "     unit        lba      count   next     offset\n"
               "-------------------------------------------------\n";
    }
    // Fixed text that !nv_stats prints first; even when a table cannot be read, this block is
    // still in the output.
    static std::string defines()
    {
        return "Nonvol defines:\n"
               "sizeof(NV_WRITE_RECORD): 12 sizeof(NV_STATUS_RECORD): 8\n"
               "NV_NORMAL_RECORDS: 4440 MAX_SIZE: 4740\n"
               "NV_REVISION_OFFSET: 0x10 (16)\n"
               "NV_ASSIGN_WORDS: 0xd4 (212)\n"
               "NV_NEXT_AVAILABLE_FREE_BYTE: 0x416c (16748)\n"
               "NV_HEADER_OFFSET: 0x4d24 (19748)\n"
               "NV_LIST_LENGTH: 0x5e (94)\n"
               "NV_LIST_BYTES: 0x474 (1140)\n"
               "NV_HASH_TABLE_SIZE: 0x33 (51)\n"
               "NV_NUM_LISTS: 0x33 (51)\n"
               "NV_NEXT_BYTE_AFTER_WRITE_RECORDS: 0x13040 (77888)\n";
    }
    // The list count line and one table line per list, as !nv_stats prints them after the defines.
    static std::string statsLists()
    {
        std::string text = "There are 51 (0x33) lists\n";
        for (std::uint32_t i = 0; i < kLists; ++i)
            text += testkit::printfText("list:0x%x size:0x%x head:0x%x tail:0x%x\n", i, i == 2 ? 2 : 0, i == 2 ? 5 : 0, i == 2 ? 7 : 0);
        return text;
    }
};

// Record 5: lba bytes 0,1,2,3 read most significant first give 0x10203, count bytes 0,5 give 5,
// and the last column 0x5648 is kFirstOffset, 22088.
const char* const kFirstRow = "  1) 0x 21 | 0x   10203 | 0x   5 | 0x 7 | 0x    5648\n";
// Record 7: count bytes 1,0 give 0x100, its next index is 0 because it is never set here, and
// 0x5660 is kSecondOffset, 22112.
const char* const kSecondRow = "  2) 0x 22 | 0x a0b0c0d | 0x 100 | 0x 0 | 0x    5660\n";

TEST_F(NvLists, ActiveListsShowRecordsWithTheirBytesReversed)
{
    std::string expected = summary();
    for (std::uint32_t j = 0; j < kLists; ++j) {
        expected += listHeader(j);
        if (j == 2)
            expected += std::string(kFirstRow) + kSecondRow;
    }
    EXPECT_EQ(run("nv_active", ""), expected);
}

TEST_F(NvLists, StatsCountEachListFromZero)
{
    // Each empty list still gets a count line reporting 0 records, so there is one line for each
    // of the 51 lists.
    std::string expected = defines() + statsLists();
    for (std::uint32_t j = 0; j < kLists; ++j)
        expected += j == 2 ? "List 2 (0x2) has 2 (0x2) records\n" : testkit::printfText("List %d (0x%x) has 0 (0x0) records\n", j, j);
    EXPECT_EQ(run("nv_stats", ""), expected);
}

// A chain that comes back to an index it took stops there, naming the index, and the count and
// the next lists follow as after the list's end; the budget's line is for the budget only.
TEST_F(NvLists, AChainThatComesBackNamesTheIndexAndTheNextListFollows)
{
    record(kSecondOffset).set("next_index", 5);  // 7 leads back to 5
    // The stop line takes the place of walking back into record 5: in !nv_stats it comes right
    // before list 2's count, in !nv_active right after the second row, whose next column now reads
    // 0x5.
    const std::string stop = "List walk stopped: index 5 was already visited.\n";
    std::string stats = defines() + statsLists();
    std::string active = summary();
    for (std::uint32_t j = 0; j < kLists; ++j) {
        stats += j == 2 ? stop + "List 2 (0x2) has 2 (0x2) records\n"
                        : testkit::printfText("List %d (0x%x) has 0 (0x0) records\n", j, j);
        active += listHeader(j);
        if (j == 2)
            active += std::string(kFirstRow) + "  2) 0x 22 | 0x a0b0c0d | 0x 100 | 0x 5 | 0x    5660\n" + stop;
    }
    EXPECT_EQ(run("nv_stats", ""), stats);
    EXPECT_EQ(run("nv_active", ""), active);
}

// The spent walk budget ends the command right after its line: no later list is shown.
TEST_F(NvLists, TheSpentBudgetEndsTheCommand)
{
    // One step lets record 5 through; the limit's line then ends the command, so lists 3 to 50 get
    // no header.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("nv_active", ""), summary() + listHeader(0) + listHeader(1) + listHeader(2) + kFirstRow +
                                        "List walk stopped after 1 elements.\n");
}

TEST_F(NvLists, ABreakEndsTheCommand)
{
    // With no poll allowed, the break comes before the summary's first line, so nothing is
    // printed.
    host.breakAfterPolls(0);
    EXPECT_EQ(run("nv_active", ""), "");
    // 51 summary lines and lists 0-2 pass their tests, and the first record; the second does not.
    host.breakAfterPolls(kLists + 3 + 1);
    EXPECT_EQ(run("nv_active", ""), summary() + listHeader(0) + listHeader(1) + listHeader(2) + kFirstRow);
    // The record counts test only before each record: the empty lists 0 and 1 are counted.
    host.breakAfterPolls(kLists);
    EXPECT_EQ(run("nv_stats", ""), defines() + statsLists() +
                                       "List 0 (0x0) has 0 (0x0) records\nList 1 (0x1) has 0 (0x0) records\n");
}

TEST_F(NvLists, AnUnreadableTableEndsTheCommandSilently)
{
    // Failing only the last tail word, list 50's, leaves !nv_active with no output at all, so
    // every table is read before its summary; !nv_stats gets no further than its defines.
    host.memory.failReads(target->symbol("VERIDADOR!List_tail") + 4 * 50, 4);
    EXPECT_EQ(run("nv_active", ""), "");
    EXPECT_EQ(run("nv_stats", ""), defines());
}

TEST_F(NvLists, AnUnreadableRecordEndsTheCommand)
{
    // Twelve bytes is one whole record: the first row prints, then the error text, with no newline
    // after it, ends both commands.
    host.memory.failReads(kImage + kSecondOffset, 12);
    EXPECT_EQ(run("nv_active", ""),
              summary() + listHeader(0) + listHeader(1) + listHeader(2) + kFirstRow + "\n Error in reading NV_WRITE_RECORD");
    // In !nv_stats the failure comes while counting list 2, after lists 0 and 1 were counted as
    // empty.
    std::string stats = defines() + statsLists() + "List 0 (0x0) has 0 (0x0) records\nList 1 (0x1) has 0 (0x0) records\n" +
                        "\n Error in reading NV_WRITE_RECORD";
    EXPECT_EQ(run("nv_stats", ""), stats);
}

class WideWords : public NvFedTest {
protected:
    // The driver's build whose UINT_32 type is 8 bytes rather than 4.
    std::string image() const override { return kWideVeridador; }
};

TEST_F(WideWords, AUint32OfAnotherSizeEndsTheCommand)
{
    EXPECT_EQ(run("nv_active", ""), "Unexpected size 8 of UINT_32\n");
    // !nv_stats prints its defines, ending with the 77888 line, before it checks the type size,
    // whereas !nv_active checks it before any output.
    EXPECT_TRUE(run("nv_stats", "").ends_with("(77888)\nUnexpected size 8 of UINT_32\n"));
}

constexpr std::uint64_t kActive = 0xFFFFF80020001000ull;
// The two REMAP_TS records of the request list, A linking to B.
constexpr std::uint64_t kTsA = kRecords + 0x100, kTsB = kRecords + 0x200;

class RemapDatabase : public NvFedTest {
protected:
    void SetUp() override
    {
        NvFedTest::SetUp();
        // bMaster and bPeerInitted at 1 print TRUE, bPeerSyncing at 0 prints FALSE, and the list
        // head points at request A.
        database()
            .set("ListCount", 3)
            .set("bMaster", 1)
            .set("bPeerSyncing", 0)
            .set("bPeerInitted", 1)
            .set("ListFullCount", 4)
            .set("WaitListFullCount", 5)
            .set("SleepTimeTenths", 10)
            .set("pActiveRemapTs", kActive)
            .set("RemapRequestList.head", kTsA);
        // Type 2 shows the union as a Fru; addresses print in hex without 0x, and pLink
        // 0xFFFFF80020000200 prints by its low 32 bits as 0x20000200.
        target->record("REMAP_TS", kTsA)
            .set("RemapRequest.Type", 2)
            .set("RemapRequest.RemapObjectUnion", 7)
            .set("RemapRequest.Address", 0x123456789Aull)
            .set("RemapRequest.Blocks", 0x80)
            .set("BlocksRemaining", 0x40)
            .set("NextAddress", 0x1000000000ull)
            .set("bAborted", 1)
            .set("CurrentAddress", 0xABCDEF0123ull)
            .set("CurrentBlocks", 0x10)
            .set("RetryCount", 2)
            .set("ProgressCheckpoint", 0x55)
            .set("pLink", kTsB);
        // Type 1 shows the union as a Lun; fields left unset read as 0, and a pLink of 0 ends the
        // list.
        tsB().set("RemapRequest.Type", 1).set("RemapRequest.RemapObjectUnion", 12).set("RemapRequest.Address", 0x800)
            .set("RemapRequest.Blocks", 8);
        host.clearLogs();
    }
    testkit::RecordBuilder database() { return target->global("VERIDADOR!RemapDatabase", "REMAP_DATABASE"); }
    testkit::RecordBuilder tsB() { return target->record("REMAP_TS", kTsB); }
};

const std::string kHeader = "REMAP_DATABASE\n"
                            " ListCount: 3\n"
                            " bMaster: TRUE bPeerSyncing: FALSE  bPeerInitted: TRUE \n"
                            "  ListFullCount: 4  WaitListFullCount: 5  SleepTimeTenths: 10 \n"
                            " pActiveRemapTs 0xFFFFF80020001000\n \n\n\n";
const std::string kTsAText = "  REMAP_TS 0xFFFFF80020000100\n"
                             "    RemapRequest: Fru:7 Addr:123456789A Bl:0x80\n"
                             "    BlksRem: 0x40 NxtAddr:1000000000 bAborted:1 bReqModified:0\n"
                             "    CurrAddr: ABCDEF0123 CurrBlks:0x10 RetryCnt:2\n"
                             "    pLink:0x20000200 ProgressCheckpoint:55\n";
const std::string kTsBText = "  REMAP_TS 0xFFFFF80020000200\n"
                             "    RemapRequest: Lun:12 Addr:800 Bl:0x8\n"
                             "    BlksRem: 0x0 NxtAddr:0 bAborted:0 bReqModified:0\n"
                             "    CurrAddr: 0 CurrBlks:0x0 RetryCnt:0\n"
                             "    pLink:0x0 ProgressCheckpoint:0\n";

TEST_F(RemapDatabase, OnlyAnArgumentBeginningWithDashCapitalVShowsTheRequests)
{
    struct Case {
        const char* args;
        bool requests;
    };
    // Lowercase -v and a leading blank do not show the requests; -Vx does, so the argument only
    // has to begin with -V.
    const Case cases[] = {{"", false}, {"-v", false}, {" -V", false}, {"-V", true}, {"-Vx", true}};
    for (const Case& c : cases)
        EXPECT_EQ(run("remap_database", c.args), c.requests ? kHeader + kTsAText + kTsBText : kHeader) << c.args;
}

TEST_F(RemapDatabase, OnlyType1IsAUnitRequest)
{
    struct Case {
        std::uint64_t type;
        const char* line;
    };
    // Type 1 prints Lun while 0 and 2 print Fru, each with the same number, address and block
    // count.
    const Case cases[] = {{0, "    RemapRequest: Fru:12 Addr:800 Bl:0x8\n"},
                          {1, "    RemapRequest: Lun:12 Addr:800 Bl:0x8\n"},
                          {2, "    RemapRequest: Fru:12 Addr:800 Bl:0x8\n"}};
    for (const Case& c : cases) {
        tsB().set("RemapRequest.Type", c.type);
        EXPECT_NE(run("remap_database", "-V").find(std::string("  REMAP_TS 0xFFFFF80020000200\n") + c.line), std::string::npos)
            << c.type;
    }
}

TEST_F(RemapDatabase, AnEmptyListShowsNothingAfterTheHeader)
{
    // A null head: the -V output stops at the header, with no request lines.
    database().set("RemapRequestList.head", 0);
    EXPECT_EQ(run("remap_database", "-V"), kHeader);
}

TEST_F(RemapDatabase, ALoopingListStopsWhereItComesBackOrAtTheWalkBound)
{
    // B now links back to A, so the walk reaches A a second time.
    tsB().set("pLink", kTsA);
    const std::string linked = "    pLink:0x20000100 ProgressCheckpoint:0\n";
    // B's text with its pLink line replaced by one showing A's low half, 0x20000100.
    const std::string b = kTsBText.substr(0, kTsBText.size() - std::string("    pLink:0x0 ProgressCheckpoint:0\n").size()) + linked;
    EXPECT_EQ(run("remap_database", "-V"),
              kHeader + kTsAText + b +
                  testkit::printfText("List walk stopped: 0x%llx was already visited.\n", static_cast<unsigned long long>(kTsA)));
    // With a one-step budget only A prints before the limit's line.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("remap_database", "-V"), kHeader + kTsAText + "List walk stopped after 1 elements.\n");
}

TEST_F(RemapDatabase, ABreakEndsTheWalk)
{
    // One poll is allowed: A prints, and the break comes before B.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("remap_database", "-V"), kHeader + kTsAText);
}

TEST_F(RemapDatabase, AnUnreadableLinkEndsTheWalk)
{
    // B's link points where nothing is mapped: B prints in full with its link's low half,
    // 0x30000000, then comes the header of the record at that address, then the read error with no
    // newline after it.
    tsB().set("pLink", kUnmapped);
    EXPECT_EQ(run("remap_database", "-V"),
              kHeader + kTsAText + kTsBText.substr(0, kTsBText.find("    pLink")) +
                  "    pLink:0x30000000 ProgressCheckpoint:0\n  REMAP_TS 0xFFFFF80030000000\n\n Error in reading RemapThreadRequest");
}

TEST_F(RemapDatabase, AMissingOrUnreadableDatabase)
{
    // Resolving to 0 reads as a missing symbol; resolving to an unmapped address prints the header
    // and then the read error.
    host.resolve("VERIDADOR!RemapDatabase", 0);
    EXPECT_EQ(run("remap_database", "-V"), "Unable to find Symbol RemapDatabase.  Are symbols loaded?? \n");
    host.resolve("VERIDADOR!RemapDatabase", kUnmapped);
    EXPECT_EQ(run("remap_database", "-V"), "REMAP_DATABASE\n\n Error in reading REMAP_DATABASE");
}

}  // namespace
