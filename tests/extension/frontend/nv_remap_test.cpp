// !nv_active, !nv_stats and !remap_database: the write-record lists with their byte-swapped
// fields, empty and looping lists, breaks and failed reads; the remap database's state history
// for every ring index and its request list.
#include "extension_kit.h"
#include "framework/walk.h"
#include "nv_remap_records.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testkit::RecordImage;

// Each table holds kLists 32-bit entries, one per list, so each needs 51 * 4 = 204 bytes. The
// 0x100 (256-byte) spacing keeps the three tables from overlapping.
constexpr std::uint32_t kHead = 0x80100000, kSize = 0x80100100, kTail = 0x80100200;
// Base of the image. Every write record is placed at kImage + slotOffset(list, slot).
constexpr std::uint32_t kImage = 0x80200000;
constexpr std::uint32_t kDatabase = 0x80400000;
// Matches NV_NUM_LISTS in kDefines. Both summary() and the per-list expectations loop over exactly
// this many lists.
constexpr std::uint32_t kLists = 51;
// These equal NV_HEADER_OFFSET and NV_LIST_BYTES in kDefines. 1140 is 95 slots of 12 bytes, which
// is why slotOffset advances j * 95 slots per list. For example, slotOffset(2, 3) = 11572 + (190 +
// 3) * 12 = 13888.
constexpr std::uint32_t kFirstList = 11572, kListBytes = 1140;

using testkit::printfText;

// Image offset of slot i of list j.
constexpr std::uint32_t slotOffset(std::uint32_t j, std::uint32_t i) { return kFirstList + (j * 95 + i) * 12; }

// Fixture for the NV commands. A test fills head, size and tail, calls placeTables, and then
// places records with record().
class NvTest : public testkit::ExtensionTest {
public:
    // Three vectors of 51 zeros; size and tail start as copies of head. Entries left at 0 give
    // empty lists, since a head of 0 walks no records.
    std::vector<std::uint32_t> head = std::vector<std::uint32_t>(kLists), size = head, tail = head;

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.resolve("VERIDADOR!List_head", kHead);
        host.resolve("VERIDADOR!List_size", kSize);
        host.resolve("VERIDADOR!List_tail", kTail);
        host.resolve("VERIDADOR!NVimage", kImage);
        // Maps the first word of the image. The commands read four bytes at kImage, and
        // FailedReadsNameTheirRecords fails that read to get its UINT_8E* line.
        host.memory.put32(kImage, 0);
    }
    void TearDown() override {
        // None of the views may write target memory. Every test in this fixture is checked for
        // that at teardown.
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // Copies all 51 entries of each table into target memory. Edits to the vectors made after this
    // call are not seen by the commands unless it is called again.
    void placeTables() {
        host.memory.put(kHead, head.data(), kLists * 4);
        host.memory.put(kSize, size.data(), kLists * 4);
        host.memory.put(kTail, tail.data(), kLists * 4);
    }
    // The one-byte next is the slot of the following record in the same list, and 0 ends the walk.
    // The record's fields are written byte-swapped by nvWriteRecordImage.
    void record(std::uint32_t list, std::uint32_t slot, std::uint32_t unit, std::uint32_t lba, std::uint16_t count,
                std::uint8_t next) {
        testkit::nvWriteRecordImage(unit, lba, count, next).place(host.memory, kImage + slotOffset(list, slot));
    }

    // The active form appends each list's byte offset, kFirstList + j * kListBytes. For example,
    // list 1 sits at 11572 + 1140 = 12712. The stats form prints the same fields without it.
    std::string summary(bool active) const {
        std::string text;
        for (std::uint32_t j = 0; j < kLists; ++j) {
            if (active)
                text += printfText("list:0x%x size:0x%x head:0x%x tail:0x%x ", j, size[j], head[j], tail[j]) +
                        printfText("offset: %d\n", kFirstList + j * kListBytes);
            else
                text += printfText("list:0x%x size:0x%x head:0x%x tail:0x%x\n", j, size[j], head[j], tail[j]);
        }
        return text;
    }
    // Each list's block in nv_active opens with this line and the two column rows, including lists
    // whose walk is empty.
    std::string heading(std::uint32_t j) const {
        return printfText("\nlist: 0x%x size:0x%x head:0x%x tail:0x%x\n", j, size[j], head[j], tail[j]) +
               "     unit        lba      count   next     offset\n"
               "-------------------------------------------------\n";
    }
};

const char* const kDefines =
    "Nonvol defines:\n"
    "sizeof(NV_WRITE_RECORD): 12 sizeof(NV_STATUS_RECORD): 8\n"
    "NV_NORMAL_RECORDS: 4440 MAX_SIZE: 4740\n"
    "NV_REVISION_OFFSET: 0x10 (16)\n"
    "NV_ASSIGN_WORDS: 0xe4 (228)\n"
    "NV_NEXT_AVAILABLE_FREE_BYTE: 0x217c (8572)\n"
    "NV_HEADER_OFFSET: 0x2d34 (11572)\n"
    "NV_LIST_LENGTH: 0x5e (94)\n"
    "NV_LIST_BYTES: 0x474 (1140)\n"
    "NV_HASH_TABLE_SIZE: 0x33 (51)\n"
    "NV_NUM_LISTS: 0x33 (51)\n"
    "NV_NEXT_BYTE_AFTER_WRITE_RECORDS: 0x11050 (69712)\n";

// nv_active prints every summary line first, then a heading for each of the 51 lists, then the
// rows of any list that has records.
TEST_F(NvTest, ActiveShowsEverySummaryThenEachListWithSwappedFields) {
    // List 2 starts at slot 3. Tail 7 and size 2 are printed as given; the walk itself follows the
    // next bytes.
    head[2] = 3, size[2] = 2, tail[2] = 7;
    placeTables();
    // Bytes 00 00 01 00 and 00 08: lba 0x100, count 0x8.
    record(2, 3, 5, 0x100, 8, 7);
    // Next 0 makes this the last row of list 2.
    record(2, 7, 0x21, 0x12345678, 0x80, 0);
    std::string want = summary(true);
    for (std::uint32_t j = 0; j < kLists; ++j) {
        want += heading(j);
        if (j == 2) {
            // Rows are numbered from 1. The last column is the slot's image offset, slotOffset(2,
            // 3) = 13888.
            want += printfText("%3d) 0x%3x | 0x%8x | 0x%4x | 0x%2x | 0x%8x\n", 1, 5, 0x100, 8, 7, slotOffset(2, 3));
            want += printfText("%3d) 0x%3x | 0x%8x | 0x%4x | 0x%2x | 0x%8x\n", 2, 0x21, 0x12345678, 0x80, 0,
                           slotOffset(2, 7));
        }
    }
    EXPECT_EQ(testkit::run("nv_active"), want);
    // List 0's offset line is followed directly by list 1's summary, with no blank line between.
    EXPECT_NE(want.find("offset: 11572\nlist:0x1 "), std::string::npos);
    // List 50's offset is 11572 + 50 * 1140 = 68572. After it, a blank line opens the first
    // per-list heading.
    EXPECT_NE(want.find("offset: 68572\n\nlist: 0x0 "), std::string::npos);
}

// Counts come from walking the next bytes. List 50 runs slot 9, then slot 4, then next 0, so it
// has 2 records.
TEST_F(NvTest, StatsCountsTheRecordsOfEachList) {
    head[0] = 1, size[0] = 1, tail[0] = 1;
    head[50] = 9, size[50] = 2, tail[50] = 4;
    placeTables();
    record(0, 1, 1, 1, 1, 0);
    record(50, 9, 1, 1, 1, 4);
    record(50, 4, 1, 1, 1, 0);
    // nv_stats needs no reads for the defines block. It then prints the list count and the
    // offset-free summary.
    std::string want = std::string(kDefines) + "There are 51 (0x33) lists\n" + summary(false);
    for (std::uint32_t j = 0; j < kLists; ++j) {
        // Every list other than 0 and 50 has a head of 0 and so counts 0 records.
        std::uint32_t count = j == 0 ? 1 : j == 50 ? 2 : 0;
        want += printfText("List %d (0x%x) has %d (0x%x) records\n", j, j, count, count);
    }
    EXPECT_EQ(testkit::run("nv_stats"), want);
}

// A list that comes back to an index it took stops there, once, naming the index, and the next
// list follows.
TEST_F(NvTest, LoopingListStopsWhereItComesBack) {
    // size[0] stays 0, yet the walk follows the head. This shows the count does not depend on the
    // size table.
    head[0] = 1;
    placeTables();
    record(0, 1, 1, 1, 1, 2);
    record(0, 2, 1, 1, 1, 1);
    // The walk visits slots 1 and 2, then comes back to 1. The message names that index.
    std::string stop = "List walk stopped: index 1 was already visited.\n";
    std::string out = testkit::run("nv_stats");
    // The stop line precedes list 0's count, which still counts both records. List 1 is then
    // counted as usual.
    EXPECT_NE(out.find(stop + "List 0 (0x0) has 2 (0x2) records\nList 1 (0x1) has 0 (0x0) records\n"),
              std::string::npos)
        << out;
    std::string active = testkit::run("nv_active");
    // In nv_active the stop line falls after row 2, the record at slot 2, and before list 1's
    // heading.
    std::string last = printfText("%3d) 0x%3x | 0x%8x | 0x%4x | 0x%2x | 0x%8x\n", 2, 1, 1, 1, 1, slotOffset(0, 2));
    EXPECT_NE(active.find(last + stop + heading(1)), std::string::npos) << active;
}

// A chain of indices that never repeat runs on past the list's length (a one-byte index keeps it
// short) until an index comes back; the budget's line is not the one that stops it.
TEST_F(NvTest, ALongChainRunsUntilAnIndexComesBack) {
    // Slots 1..95 form one ring, 1→2→…→95→1, which is one record more than NV_LIST_LENGTH (94).
    // slotOffset(0, 95) = 11572 + 95 * 12 = 12712, the same address as list 1's slot 0.
    head[0] = 1;
    placeTables();
    for (std::uint32_t slot = 1; slot <= 95; ++slot)
        record(0, slot, 1, 1, 1, static_cast<std::uint8_t>(slot < 95 ? slot + 1 : 1));
    std::string out = testkit::run("nv_stats");
    EXPECT_NE(out.find("List walk stopped: index 1 was already visited.\nList 0 (0x0) has 95 (0x5f) records\n"
                       "List 1 (0x1) has 0 (0x0) records\n"),
              std::string::npos)
        << out;
    // No line containing "elements" may appear, so only the revisit ends this walk.
    EXPECT_EQ(out.find("elements"), std::string::npos) << out;
}

TEST_F(NvTest, BreakMidWalkEndsWithoutTheCountLine) {
    head[0] = 1;
    placeTables();
    record(0, 1, 1, 1, 1, 2);
    record(0, 2, 1, 1, 1, 0);
    // 51 summary polls and the first record's; the second record's poll breaks.
    host.breakAfterPolls(52);
    // The break leaves the output at the summary. Not even list 0's count line is printed.
    EXPECT_EQ(testkit::run("nv_stats"), std::string(kDefines) + "There are 51 (0x33) lists\n" + summary(false));
}

TEST_F(NvTest, FailedReadsNameTheirRecords) {
    // Each case names what fails, the change that makes it fail, and the one failure line both
    // commands must end with.
    struct Case {
        const char* what;
        std::function<void(testkit::FakeHost&)> arrange;
        std::string last;
    };
    const Case cases[] = {
        {"unresolved list heads", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!List_head", 0); },
         "Read UINT_32[4] @ 0x00000000 failed.\n"},
        {"unreadable tails", [](testkit::FakeHost& h) { h.memory.failReads(kTail, 4); },
         printfText("Read UINT_32[4] @ 0x%08x failed.\n", kTail)},
        {"unreadable image", [](testkit::FakeHost& h) { h.memory.failReads(kImage, 4); },
         printfText("Read UINT_8E* @ 0x%08x failed.\n", kImage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset host with SetUp's symbols and the tables placed again.
        // This keeps one case's failing read or symbol out of the next case.
        host.reset();
        SetUp();
        placeTables();
        c.arrange(host);
        // nv_active prints nothing before its first failed read.
        EXPECT_EQ(testkit::run("nv_active"), c.last);
        // nv_stats prints kDefines before any read, so its output is the defines followed by the
        // same failure line.
        EXPECT_EQ(testkit::run("nv_stats"), kDefines + c.last);
    }
}

// List 1 starts at slot 4, and nothing is placed there. Only the first image word is mapped.
TEST_F(NvTest, FailedRecordReadEndsTheCommand) {
    head[1] = 4;
    placeTables();
    // List 0 has head 0 and prints just its heading. The failed read of list 1's first record ends
    // the whole command, so lists 2..50 get no heading.
    std::string want = summary(true) + heading(0) + heading(1) +
                       printfText("Read NV_WRITE_RECORD @ 0x%08x failed.\n", kImage + slotOffset(1, 4));
    EXPECT_EQ(testkit::run("nv_active"), want);
}

// The remap database.

constexpr std::uint32_t request(std::uint32_t n) { return 0x81000000 + 0x100 * n; }

// Fixture for !remap_database. SetUp fills the database image, but each test places it itself
// after setting the fields it varies.
class RemapTest : public testkit::ExtensionTest {
public:
    // Field layouts used to set the database and request images.
    const brendl::RemapLayout& L = testkit::remapLayouts();
    // Kept as a member so a test can set one more field and call place() again.
    RecordImage db = testkit::remapDatabaseImage();

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.resolve("VERIDADOR!RemapDatabase", kDatabase);
        // State 0x90000000 is named RemapIdle in the header. Master 1 and peerInitted 7 both print
        // TRUE. listFullCount 0xFFFFFFFF prints as -1.
        db.set(L.state, 0x90000000).set(L.listCount, 2).set(L.master, 1).set(L.peerInitted, 7);
        db.set(L.listFullCount, 0xFFFFFFFF).set(L.waitListFullCount, 3).set(L.sleepTimeTenths, 50);
        db.set(L.activeRemapTs, request(1));
        host.symbolAt(0x90000000, "VERIDADOR!RemapIdle");
        // History slot n holds 0x90000100 + n, named StateN. That lets each history line show
        // which ring slot it came from.
        for (std::uint32_t slot = 0; slot < 6; ++slot) {
            db.element(L.stateHistory, slot).set(brendl::u32(0), 0x90000100 + slot);
            host.symbolAt(0x90000100 + slot, printfText("VERIDADOR!State%u", slot));
        }
    }
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // The header ends with a newline and a blank. The history entries follow on that same line.
    std::string head() const {
        return "REMAP_DATABASE\n"
               "  State: 0x90000000 (VERIDADOR!RemapIdle)  ListCount: 2\n"
               " bMaster: TRUE bPeerSyncing: FALSE  bPeerInitted: TRUE \n"
               "  ListFullCount: -1  WaitListFullCount: 3  SleepTimeTenths: 50 \n" +
               printfText(" pActiveRemapTs 0x%x\n ", request(1));
    }
    // The history lines for slots in the order given.
    static std::string history(const std::vector<std::uint32_t>& slots) {
        std::string text;
        // k is the printed position and slots[k] the ring slot. A newline after every odd k puts
        // two entries on each line, so six slots make three lines.
        for (std::uint32_t k = 0; k < slots.size(); ++k) {
            text += printfText(" [%d] 0x%x (VERIDADOR!State%u)", k, 0x90000100 + slots[k], slots[k]);
            if (k % 2 == 1)
                text += "\n";
        }
        return text;
    }
};

// The history starts at the slot before prevStateIndex, wrapping from 0 to 5, and runs backwards
// over all six. For example, index 3 gives 2, 1, 0, 5, 4, 3.
TEST_F(RemapTest, HistoryRunsNewestFirstFromEveryRingIndex) {
    struct Case {
        std::uint32_t index;
        std::vector<std::uint32_t> slots;
    };
    const Case cases[] = {
        {0, {5, 4, 3, 2, 1, 0}},
        {3, {2, 1, 0, 5, 4, 3}},
        {5, {4, 3, 2, 1, 0, 5}},
        // Outside the ring: from its last slot, never past it.
        {6, {5, 4, 3, 2, 1, 0}},
        {0x7FFFFFFF, {5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The same image is placed again with only prevStateIndex changed for each case.
        db.set(L.prevStateIndex, c.index).place(host.memory, kDatabase);
        EXPECT_EQ(testkit::run("remap_database"), head() + history(c.slots));
    }
}

// Only an argument that begins with "-V" prints the request list. A leading blank, a lowercase v,
// a missing dash or another letter all leave the brief output.
TEST_F(RemapTest, OnlyALeadingUpperCaseVShowsTheRequests) {
    // One request with a null link is placed, so there is something to show when the list is
    // printed.
    db.set(L.requestList, request(1)).place(host.memory, kDatabase);
    testkit::remapRequestImage(0).place(host.memory, request(1));
    std::string brief = head() + history({5, 4, 3, 2, 1, 0});
    for (const char* args : {"", "-v", " -V", "V", "-x"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testkit::run("remap_database", args), brief);
    }
    for (const char* args : {"-V", "-Vanything"}) {
        SCOPED_TRACE(args);
        // These only need to differ from the brief form. RequestsNameAUnitOrAFru checks the full
        // text.
        EXPECT_NE(testkit::run("remap_database", args), brief);
    }
}

// Type 1 prints the object as Lun, and type 2 prints it as Fru. 64-bit addresses print in hex
// without 0x. requestModified 0xFFFFFFFF prints as -1.
TEST_F(RemapTest, RequestsNameAUnitOrAFru) {
    db.set(L.requestList, request(1)).place(host.memory, kDatabase);
    // The first request links to request(2). That request's null link ends the walk after two
    // entries.
    testkit::remapRequestImage(request(2))
        .set(L.type, 1)
        .set(L.object, 7)
        .set(L.address, 0x123456789ABCull)
        .set(L.blocks, 0x80)
        .set(L.blocksRemaining, 0x40)
        .set(L.nextAddress, 0xABCDEF0123ull)
        .set(L.aborted, 1)
        .set(L.requestModified, 0xFFFFFFFF)
        .set(L.currentAddress, 0x10)
        .set(L.currentBlocks, 0x20)
        .set(L.retryCount, 3)
        .set(L.progressCheckpoint, 0xFEDCBA9876543210ull)
        .place(host.memory, request(1));
    testkit::remapRequestImage(0).set(L.type, 2).set(L.object, 12).place(host.memory, request(2));
    std::string want = head() + history({5, 4, 3, 2, 1, 0}) +
                       printfText("  REMAP_TS 0x%x\n", request(1)) +
                       "    RemapRequest: Lun:7 Addr:123456789ABC Bl:0x80\n"
                       "    BlksRem: 0x40 NxtAddr:ABCDEF0123 bAborted:1 bReqModified:-1\n"
                       "    CurrAddr: 10 CurrBlks:0x20 RetryCnt:3\n" +
                       printfText("    pLink:0x%x ProgressCheckpoint:FEDCBA9876543210\n", request(2)) +
                       printfText("  REMAP_TS 0x%x\n", request(2)) +
                       "    RemapRequest: Fru:12 Addr:0 Bl:0x0\n"
                       "    BlksRem: 0x0 NxtAddr:0 bAborted:0 bReqModified:0\n"
                       "    CurrAddr: 0 CurrBlks:0x0 RetryCnt:0\n"
                       "    pLink:0x0 ProgressCheckpoint:0\n";
    EXPECT_EQ(testkit::run("remap_database", "-V"), want);
}

// Three endings of the request walk: an unreadable request, a request that links to itself, and a
// break.
TEST_F(RemapTest, RequestWalkEndsAtAFailedReadAtTheBoundAndAtABreak) {
    db.set(L.requestList, request(1)).place(host.memory, kDatabase);
    std::string brief = head() + history({5, 4, 3, 2, 1, 0});
    // Nothing is placed at request(1) yet, so the first request read fails after the brief part.
    EXPECT_EQ(testkit::run("remap_database", "-V"), brief + printfText("Read REMAP_TS @ 0x%08x failed.\n", request(1)));

    // A request linked to itself.
    testkit::remapRequestImage(request(1)).place(host.memory, request(1));
    std::string one = printfText("  REMAP_TS 0x%x\n", request(1)) +
                      "    RemapRequest: Fru:0 Addr:0 Bl:0x0\n"
                      "    BlksRem: 0x0 NxtAddr:0 bAborted:0 bReqModified:0\n"
                      "    CurrAddr: 0 CurrBlks:0x0 RetryCnt:0\n" +
                      printfText("    pLink:0x%x ProgressCheckpoint:0\n", request(1));
    // The self-linked request is printed once. The revisit line then gives its address as %08X, in
    // upper case.
    EXPECT_EQ(testkit::run("remap_database", "-V"),
              brief + one + printfText("List walk stopped: 0x%08X was already visited.\n", request(1)));

    // The first poll passes and the second breaks. The one request prints, but the stop line does
    // not.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("remap_database", "-V"), brief + one);
}

TEST_F(RemapTest, MissingSymbolAndUnreadableDatabase) {
    host.resolve("VERIDADOR!RemapDatabase", 0);
    // With the symbol at 0 no read is tried; the missing-symbol message is the whole output.
    EXPECT_EQ(testkit::run("remap_database"), "Unable to find Symbol RemapDatabase.  Are symbols loaded?? \n");
    host.resolve("VERIDADOR!RemapDatabase", kDatabase);
    // This test never places the database, so the read at its address fails.
    EXPECT_EQ(testkit::run("remap_database"), printfText("Read REMAP_DATABASE @ 0x%08x failed.\n", kDatabase));
}

}  // namespace

namespace {

// The second platform's 43 lists are tested with the other flavours' records.
TEST_F(NvTest, EveryFirstPlatformFlavourHasTheLists) {
    // All tables are zero, so each list has head 0 and counts no records under every flavour.
    placeTables();
    std::string want = std::string(kDefines) + "There are 51 (0x33) lists\n" + summary(false);
    for (std::uint32_t j = 0; j < kLists; ++j)
        want += printfText("List %d (0x%x) has %d (0x%x) records\n", j, j, 0, 0);
    for (const brendl::Profile* profile : {&brendl::flavours::n1, &brendl::flavours::o1}) {
        SCOPED_TRACE(profile->name);
        // ASSERT ends the test if a flavour has no target32 frontend, before runUnder is called
        // with it.
        ASSERT_NE(profile->target32.frontend, nullptr);
        EXPECT_EQ(testkit::runUnder(*profile, "nv_stats"), want);
    }
}

}  // namespace
