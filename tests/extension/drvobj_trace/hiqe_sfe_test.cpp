// The HIQE views (!hiqe, !freehiqe), the auto-assign views (!aep, !aepaa) and the SFE queue and
// LU views (!sfecmdq, !sfeexecq, !sfeluninfo, !brendl_b264).
#include "frontend_fixture.h"
#include "framework/abort.h"
#include "framework/profile.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

namespace hiqe_sfe_test {
namespace {

using namespace frontendtest;
using testkit::run;

// Checks the HIQE, AEP, SFE queue and SFE LU views against simulated target memory, comparing each
// command's whole text with the text built here. HiqeTest places HIQE record images at fixed
// 0x100-byte steps from kHiqe and writes the first address into a list head. shownHiqe and
// simpleText rebuild what print_hiqe prints for those images. SfeTest adds a clock word of 1000,
// HIQEs paired with IOPBs, and per-unit ITLQ entries. The tests add failing reads, breaks after a
// set number of polls, and links back to an earlier HIQE, and check where each view stops and
// whether its summary is still printed.
constexpr std::uint32_t kHiqe = 0x87000000;
constexpr std::uint32_t kIopb = 0x86000000;
constexpr std::uint32_t kIrp = 0x85000000, kIrp2 = 0x85001000;

// Addresses are 0x100 apart, so hiqeAt(2) is 0x87000200; every expected address in these tests
// comes from this spacing.
std::uint32_t hiqeAt(std::uint32_t i) { return kHiqe + 0x100 * i; }

class HiqeTest : public FrontEndTest {
protected:
    // A read HIQE of unit lun with the simple-tag flag.
    RecordImage simple(std::uint32_t lun, std::uint32_t statusIopb = 0, std::uint32_t flags = 0x2) {
        // Opcode 0x70000001 is printed as SFE_READ_OPCODE, and the default flags 0x2 as
        // SFE_SIMPLE_TAG. Passing 0x80000001 instead gives a HIQE that the in-use list skips.
        RecordImage image = testkit::hiqeImage();
        image.set(H.luNum, lun).set(H.sfeOpcode, 0x70000001).set(H.sfeFlags, flags).set(H.statusIopbPtr, statusIopb);
        return image;
    }
    // What print_hiqe shows of a HIQE whose other fields are 0: flagLine is the name line of its one
    // flag bit, if any.
    static std::string shownHiqe(std::uint32_t address, std::uint32_t iopb, std::uint32_t lun, const char* opcode,
                                 std::uint32_t flags, const char* flagLine, std::uint32_t lda, std::uint32_t count,
                                 std::uint32_t statusIopb) {
        // Fields the images leave at 0 appear here as fixed text. flagLine must carry its own
        // newline, or be empty when no flag bit is set.
        return f("HIQE 0x%x\n", address) + f("    IOPB Ptr:              0x%x\n", iopb) +
               f("    LUN:                   %d\n", lun) +
               "    SCSI Error Info:       0x0\n"
               "    Auto Status Sent:      FALSE\n"
               "    SFE Specific Information:\n" +
               f("        Opcode:            %s\n", opcode) + f("        Flags:             0x%08x\n", flags) + flagLine +
               f("        Starting LDA:      0x%x\n", lda) + "        Current LDA:       0x0\n" +
               f("        Transfer Count:    0x%x\n", count) +
               "        Block Remaining:   0x0\n"
               "        MIN LDA:           0x0\n"
               "        MAX LDA:           0x0\n"
               "    AEP Specific Information:\n"
               "        State:             0x0 (Unknown AEP state)\n"
               "        Add'l CC Info:     0x0\n"
               "        CC Byte offset:    0x0\n"
               "        Flags:             0x00000000\n" +
               f("    Status IOPB Ptr:       0x%x\n", statusIopb) + "\n";
    }
    // What print_hiqe shows of simple().
    static std::string simpleText(std::uint32_t address, std::uint32_t lun, std::uint32_t statusIopb = 0) {
        // IOPB pointer, starting LDA and transfer count are all 0 in simple(), so only the unit
        // and the status IOPB vary.
        return shownHiqe(address, 0, lun, "SFE_READ_OPCODE", 2, "            SFE_SIMPLE_TAG\n", 0, 0, statusIopb);
    }
    // The head word gets hiqeAt(0), or 0 for an empty list. Images are placed in order, so image i
    // is found at hiqeAt(i).
    void list(std::uint64_t head, brendl::Field link, std::vector<RecordImage> images) {
        std::vector<std::uint32_t> addresses;
        for (std::uint32_t i = 0; i < images.size(); ++i)
            addresses.push_back(hiqeAt(i));
        host.memory.put32(head, images.empty() ? 0 : hiqeAt(0));
        target().hiqes(addresses, link, images);
    }
};

// With an address argument, one HIQE is printed from every field. The starting LDA 0x100000040 is
// shown as 0x40, so only its low 32 bits appear. AEP state 26 (0x1a) has no name, and flags 0x2004
// give one unknown-flag line and one named line.
TEST_F(HiqeTest, DataMoveHiqeByAddress) {
    RecordImage image = testkit::hiqeImage();
    image.set(H.iopbPtr, kIopb).set(H.luNum, 3).set(H.dstLuNum, 9).set(H.scsiErrorInfo, 0x11);
    image.set(H.autoStatusSent, 1).set(H.sfeOpcode, 0xD0000080).set(H.sfeFlags, 0x80000001);
    image.set(H.sfeStartingLda, 0x100000040ull).set(H.sfeCurrentLda, 0x50).set(H.sfeTransferCount, 8);
    image.set(H.sfeBlocksRemaining, 4).set(H.sfeMinLda, 0x30).set(H.sfeMaxLda, 0x60).set(H.aepState, 26);
    image.set(H.aepAddlCcInfo, 1).set(H.aepCcByteOffset, 2).set(H.aepFlags, 0x2004).set(H.statusIopbPtr, 0x86000200);
    image.place(host.memory, kHiqe);
    EXPECT_EQ(run("hiqe", "87000000"),
              "HIQE 0x87000000\n"
              "    IOPB Ptr:              0x86000000\n"
              "    SRC LUN:                   3\n"
              "    DST LUN:                   9\n"
              "    SCSI Error Info:       0x11\n"
              "    Auto Status Sent:      TRUE\n"
              "    SFE Specific Information:\n"
              "        Opcode:            SFE_DATAMOVE_OPCODE\n"
              "        Flags:             0x80000001\n"
              "            SFE_HIQE_INVALID\n"
              "            SFE_UNTAGGED\n"
              "        Starting LDA:      0x40\n"
              "        Current LDA:       0x50\n"
              "        Transfer Count:    0x8\n"
              "        Block Remaining:   0x4\n"
              "        MIN LDA:           0x30\n"
              "        MAX LDA:           0x60\n"
              "    AEP Specific Information:\n"
              "        State:             0x1a (Unknown AEP state)\n"
              "        Add'l CC Info:     0x1\n"
              "        CC Byte offset:    0x2\n"
              "        Flags:             0x00002004\n"
              "            Unknown HIQE AEP Flag\n"
              "            AEP_FL_AUTO_TPASS_HIQE\n"
              "    Status IOPB Ptr:       0x86000200\n"
              "\n");
    // When the address given cannot be read, only the read failure named HIQE is printed.
    host.memory.failReads(kHiqe + 0x1000, 4);
    EXPECT_EQ(run("hiqe", "87001000"), readFailed("HIQE", kHiqe + 0x1000));
}

TEST_F(HiqeTest, InUseListSkipsInvalidHiqes) {
    // The middle HIQE carries 0x80000001 and is counted but not printed, which gives "3 checked, 2
    // printed".
    list(FrontEndTarget::kAllHiqes, H.allLink, {simple(1), simple(2, 0, 0x80000001), simple(3)});
    EXPECT_EQ(run("hiqe"), simpleText(hiqeAt(0), 1) + simpleText(hiqeAt(2), 3) +
                               "**** Searched for all ACTIVE HIQES 3 checked, 2 printed\n");
    // An unreadable list head gives only the failure, named "HIQUEs *", with no summary line.
    host.memory.failReads(FrontEndTarget::kAllHiqes, 4);
    EXPECT_EQ(run("hiqe"), readFailed("HIQUEs *", FrontEndTarget::kAllHiqes));
}

// A HIQE that cannot be read ends its list without its link, and the summary follows: !hiqe has
// not checked it, !freehiqe has found it before reading it.
TEST_F(HiqeTest, UnreadableHiqeEndsTheListAndTheSummaryFollows) {
    list(FrontEndTarget::kAllHiqes, H.allLink, {simple(1), simple(2), simple(3)});
    // !hiqe stops before counting the unreadable second HIQE (1 checked). !freehiqe counts it as
    // found before the read fails (2 found, 1 printed).
    host.memory.failReads(hiqeAt(1), 4);
    EXPECT_EQ(run("hiqe"), simpleText(hiqeAt(0), 1) + readFailed("HIQE", hiqeAt(1)) +
                               "**** Searched for all ACTIVE HIQES 1 checked, 1 printed\n");
    // All three are unit 5 and carry a nonzero status IOPB, so the unit filter "5" would print
    // each one it can read.
    list(FrontEndTarget::kFreeHiqes, H.sfeNextHiqe, {simple(5, kIopb), simple(5, kIopb), simple(5, kIopb)});
    EXPECT_EQ(run("freehiqe", "5"), "Iterate over all the FREELIST Hiqes for Target: 5 \n" +
                                        simpleText(hiqeAt(0), 5, kIopb) + readFailed("HIQE", hiqeAt(1)) +
                                        "**** Searched ALL HIQES ON FREELIST: 2 found, 1 printed\n");
}

// With the filter, a HIQE of the unit prints only if its status IOPB is nonzero. HIQE 8 is unit 5
// with status IOPB 0 and is left out, which leaves HIQEs 7 and 40.
TEST_F(HiqeTest, SixtyFreeHiqesWithTwoProgressLinesAndTheUnitFilter) {
    std::vector<RecordImage> images;
    for (std::uint32_t i = 0; i < 60; ++i)
        images.push_back(i == 7 || i == 40 ? simple(5, kIopb) : i == 8 ? simple(5) : simple(6, kIopb));
    list(FrontEndTarget::kFreeHiqes, H.sfeNextHiqe, images);
    // "@record: #N" follows every 30th HIQE taken from the list, whether or not that HIQE was
    // printed, so here it appears after HIQE 29 and HIQE 59.
    EXPECT_EQ(run("freehiqe", "5"), "Iterate over all the FREELIST Hiqes for Target: 5 \n" +
                                        simpleText(hiqeAt(7), 5, kIopb) + "@record: #30\n" +
                                        simpleText(hiqeAt(40), 5, kIopb) + "@record: #60\n" +
                                        "**** Searched ALL HIQES ON FREELIST: 60 found, 2 printed\n");
    // No argument and "-1" both mean no unit filter; the header shows Target -1 in both cases.
    for (const char* args : {"", "-1"}) {
        std::string all = run("freehiqe", args);
        // A position of 0 means the output starts with the header followed at once by HIQE 0.
        EXPECT_EQ(all.find("Iterate over all the FREELIST Hiqes for Target: -1 \n" + simpleText(hiqeAt(0), 6, kIopb)), 0u);
        EXPECT_NE(all.find(simpleText(hiqeAt(8), 5)), std::string::npos);
        EXPECT_NE(all.find(simpleText(hiqeAt(29), 6, kIopb) + "@record: #30\n" + simpleText(hiqeAt(30), 6, kIopb)),
                  std::string::npos);
        const std::string end = "@record: #60\n**** Searched ALL HIQES ON FREELIST: 60 found, 60 printed\n";
        // Without a filter all 60 are printed, and the output ends with the last progress line and
        // the summary.
        EXPECT_EQ(all.substr(all.size() - end.size()), end);
    }
}

// A break ends a list without its summary; a cycle ends it with the summary of the HIQEs taken.
TEST_F(HiqeTest, BreakAndCycleEndTheLists) {
    list(FrontEndTarget::kFreeHiqes, H.sfeNextHiqe, {simple(1), simple(2)});
    // A break after one poll leaves only the first HIQE, with no summary, and sets
    // brendl::stickyAbort to 1.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("freehiqe"), "Iterate over all the FREELIST Hiqes for Target: -1 \n" + simpleText(hiqeAt(0), 1));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    list(FrontEndTarget::kAllHiqes, H.allLink, {simple(1), simple(2)});
    // HIQE 1 now links back to HIQE 0. The walk reports the revisit in %08X form, and the summary
    // still counts the two HIQEs taken.
    host.memory.put32(hiqeAt(1) + H.allLink.offset, hiqeAt(0));
    EXPECT_EQ(run("hiqe"), simpleText(hiqeAt(0), 1) + simpleText(hiqeAt(1), 2) +
                               f("List walk stopped: 0x%08X was already visited.\n", hiqeAt(0)) +
                               "**** Searched for all ACTIVE HIQES 2 checked, 2 printed\n");
}

TEST_F(HiqeTest, BreakInTheInUseListAndCycleInTheFreeList) {
    list(FrontEndTarget::kAllHiqes, H.allLink, {simple(1), simple(2)});
    // A break in the in-use list also drops the summary and sets the sticky flag.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("hiqe"), simpleText(hiqeAt(0), 1));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    list(FrontEndTarget::kFreeHiqes, H.sfeNextHiqe, {simple(1), simple(2)});
    // This cycle has filter 7, which matches neither HIQE, so only the header, the stop line and
    // "2 found, 0 printed" appear.
    host.memory.put32(hiqeAt(1) + H.sfeNextHiqe.offset, hiqeAt(0));
    EXPECT_EQ(run("freehiqe", "7"), "Iterate over all the FREELIST Hiqes for Target: 7 \n" +
                                        f("List walk stopped: 0x%08X was already visited.\n", hiqeAt(0)) +
                                        "**** Searched ALL HIQES ON FREELIST: 2 found, 0 printed\n");
}

// Reuses HiqeTest's list() and images for the AEP target queue.
class AepTest : public HiqeTest {};

TEST_F(AepTest, TargetQueueWithUnknownStates) {
    // With the queue head still 0, only the title is printed.
    EXPECT_EQ(run("aep"), "AEP-Target:\n");
    RecordImage a = testkit::hiqeImage(), b = testkit::hiqeImage(), c = testkit::hiqeImage();
    a.set(H.aepState, 0);
    b.set(H.aepState, 26);
    c.set(H.aepState, 25);
    // The queue head is a field inside the AEP database at kAepDb, and its HIQEs are chained
    // through aepNext. State 25 has a name; states 0 and 26 do not.
    list(FrontEndTarget::kAepDb + D.aep.targetQueue.offset, H.aepNext, {a, b, c});
    EXPECT_EQ(run("aep"), "AEP-Target:\n"
                          "\tAEP-HIQE: 0x87000000 state 0x0 (Unknown AEP state)\n"
                          "\tAEP-HIQE: 0x87000100 state 0x1a (Unknown AEP state)\n"
                          "\tAEP-HIQE: 0x87000200 state 0x19 (AEP_ST_TRESPASS_STARTED)\n");
    // This view prints no summary, so a break after one poll leaves the title and one line.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("aep"), "AEP-Target:\n\tAEP-HIQE: 0x87000000 state 0x0 (Unknown AEP state)\n");
    host.memory.failReads(hiqeAt(1), 4);
    // The unreadable second HIQE is reported under the name HI_QUEUE_ELEMENT after the first line.
    EXPECT_EQ(run("aep"), "AEP-Target:\n\tAEP-HIQE: 0x87000000 state 0x0 (Unknown AEP state)\n" +
                              readFailed("HI_QUEUE_ELEMENT", hiqeAt(1)));
    // When the database cannot be read, not even the title is printed.
    host.memory.failReads(FrontEndTarget::kAepDb, 4);
    EXPECT_EQ(run("aep"), readFailed("AEP_DB_TYPE", FrontEndTarget::kAepDb));
}

TEST_F(AepTest, CyclicTargetQueueStopsWhereItComesBack) {
    RecordImage a = testkit::hiqeImage(), b = testkit::hiqeImage();
    a.set(H.aepState, 1);
    b.set(H.aepState, 2);
    list(FrontEndTarget::kAepDb + D.aep.targetQueue.offset, H.aepNext, {a, b});
    // The link from the second HIQE back to the first ends the walk after two lines, with the
    // usual stop message.
    host.memory.put32(hiqeAt(1) + H.aepNext.offset, hiqeAt(0));
    EXPECT_EQ(run("aep"), "AEP-Target:\n"
                          "\tAEP-HIQE: 0x87000000 state 0x1 (AEP_ST_INIT_ASSIGN)\n"
                          "\tAEP-HIQE: 0x87000100 state 0x2 (AEP_ST_AUTO_ASSIGN_STARTED)\n"
                          "List walk stopped: 0x87000000 was already visited.\n");
}

TEST_F(AepTest, OutstandingAutoAssignsUpToUnit2085) {
    EXPECT_EQ(run("aepaa"), "AEP Outstanding Auto-Assignments:\n");
    // kAepActive and kAepComplete are arrays of 4-byte entries indexed by unit, so unit 3 is at
    // offset 12. A nonzero active entry lists the unit; complete 1 prints YES and 0 prints NO.
    host.memory.put32(FrontEndTarget::kAepActive + 4 * 3, kHiqe);
    host.memory.put32(FrontEndTarget::kAepComplete + 4 * 3, 1);
    host.memory.put32(FrontEndTarget::kAepActive + 4 * 2085, kHiqe + 0x100);
    // The kit maps exactly 2086 entries: a read of a unit 2086 would fail.
    EXPECT_EQ(run("aepaa"), "AEP Outstanding Auto-Assignments:\n"
                            "    LU: 3, HIQE: 0x87000000, Complete: YES\n"
                            "    LU: 2085, HIQE: 0x87000100, Complete: NO\n");
    // Failing the read of unit 3's complete flag ends the listing before unit 3's line, and unit
    // 2085 is never reached.
    host.memory.failReads(FrontEndTarget::kAepComplete + 4 * 3, 4);
    EXPECT_EQ(run("aepaa"), "AEP Outstanding Auto-Assignments:\n" +
                                readFailed("BOOL", FrontEndTarget::kAepComplete + 4 * 3));
    // A break before the first poll leaves only the title and sets the sticky flag.
    host.breakAfterPolls(0);
    EXPECT_EQ(run("aepaa"), "AEP Outstanding Auto-Assignments:\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

class SfeTest : public HiqeTest {
protected:
    void SetUp() override {
        HiqeTest::SetUp();
        // A clock of 1000 is the reference for the queue-line ages; an IOPB allocated at 990 shows
        // as 1.0.
        host.memory.put32(FrontEndTarget::kClock, 1000);
    }
    // HIQE i with its IOPB (allocated at clock allocTime) carrying irp, chained to next.
    void queued(std::uint32_t i, std::uint32_t irp, std::uint32_t allocTime, std::uint32_t next) {
        // IOPB i sits 0x200 apart from kIopb. Opcode 0xB0000002 is printed as SFE_WRITE_OPCODE,
        // and the starting LDA 0x100000123+i as Lba 0x123+i, the low 32 bits.
        std::uint32_t iopb = kIopb + 0x200 * i;
        RecordImage h = testkit::hiqeImage();
        h.set(H.iopbPtr, iopb).set(H.sfeOpcode, 0xB0000002).set(H.sfeStartingLda, 0x100000123ull + i);
        h.set(H.sfeTransferCount, 8).set(H.sfeNextHiqe, next).place(host.memory, hiqeAt(i));
        testkit::iopbImage().set(D.iopb.irp, irp).set(D.iopb.allocTime, allocTime).place(host.memory, iopb);
    }
    void queueOf(std::uint32_t unit, brendl::Field head, std::uint32_t first) {
        // Only the chosen head field (cmdq or execq) is set; the other stays as the image leaves
        // it.
        RecordImage entry = testkit::sfeItlqImage();
        entry.set(head, first);
        target().itlq(unit, entry);
    }
    // An SFE_LUN_INFO at address with every field set, and what sfe_print_lun_info shows of it.
    std::string lunInfoWithValues(std::uint32_t address) {
        // Shutdown state 5 prints two flag names. The debug block appears only while Max Request
        // Count is nonzero, as the test with that field set to 0 shows.
        const brendl::SfeLunInfoLayout& L = D.lunInfo;
        RecordImage info = testkit::sfeLunInfoImage();
        info.set(L.shutdownState, 0x5).set(L.shutdownReqId, 0x11).set(L.reqCount, 0x22).set(L.maxReqCount, 0x33);
        info.set(L.arrivals, 1).set(L.departures, 2).set(L.hijackedCnt, 3).set(L.blackBox, 4);
        info.place(host.memory, address);
        return f("SFE_LUN_INFO 0x%x\n", address) +
               "    Shutdown State:                   0x00000005\n"
               "        SFE_SD_DRIVERS_DONE\n"
               "        SFE_SD_STARTED\n"
               "    Shutdown Request ID (from CM):    0x11\n"
               "    Host Request Count:               0x22\n"
               "    Debug Info (only valid if debug):\n"
               "        Max Request Count:            0x33\n"
               "        Arrivals:                     0x1\n"
               "        Departures:                   0x2\n"
               "        Departures w/error:           0x3\n"
               "        LastError:                    0x4\n"
               "\n";
    }
};

TEST_F(SfeTest, QueueLinesWithAgesAndCancelledIrp) {
    // The last argument marks kIrp as cancelled, which adds "Irp is Canceled" to its line; kIrp2
    // is not marked.
    target().irp(kIrp, 3, 0, 0, true);
    target().irp(kIrp2, 3, 0, 0, false);
    // Ages are (clock minus allocation time) in tenths: 1000-990=10 prints 1.0, 1000-1=999 prints
    // 99.9, 1000-1000 prints 0.0.
    queued(0, kIrp, 990, hiqeAt(1));
    queued(1, 0, 1, hiqeAt(2));
    queued(2, kIrp2, 1000, 0);
    queueOf(7, D.itlq.cmdqHead, hiqeAt(0));
    const std::string lines = "    0x87000000 (SFE_WRITE_OPCODE, 1.0) Lba: 0x123 Blks: 0x8 Irp: 0x85000000 Irp is Canceled\n"
                              "    0x87000100 (SFE_WRITE_OPCODE, 99.9) Lba: 0x124 Blks: 0x8 Irp: 0x0\n"
                              "    0x87000200 (SFE_WRITE_OPCODE, 0.0) Lba: 0x125 Blks: 0x8 Irp: 0x85001000\n"
                              "\n";
    // "3 7" selects unit 7. With an explicit unit, only the queue lines and one blank line are
    // printed, with no header.
    EXPECT_EQ(run("sfecmdq", "3 7"), lines);
    // The first token selects nothing: with one token the unit is 0, whose queue is empty.
    EXPECT_EQ(run("sfecmdq", "7"), "");
    queueOf(0, D.itlq.execqHead, hiqeAt(0));
    // With one token, sfeexecq also uses unit 0, now given the same chain as its execute queue.
    // The execute-queue view adds one more blank line than the command-queue view.
    EXPECT_EQ(run("sfeexecq", "7"), lines + "\n");
    // Unit 7's execute queue is empty, yet that extra blank line is still printed.
    EXPECT_EQ(run("sfeexecq", "0 7"), "\n");
}

TEST_F(SfeTest, EmptyRunDotsAndLineBreaks) {
    // With no arguments the whole table is scanned, with dots for empty units. The line of dots
    // breaks after the 59th dot.
    std::string dots = "Searching for non-empty SFE command queue.\n" + repeat(".", 58) + ".\n" + repeat(".", 42);
    EXPECT_EQ(run("sfecmdq"), dots + "\n");
    // Unit 2049 comes after 1025 empty entries (units 1024-2047 are not scanned).
    queued(0, 0, 990, 0);
    queueOf(2049, D.itlq.cmdqHead, hiqeAt(0));
    // After a non-empty queue, its header, its line and blank lines follow, and with no units left
    // the scan prints nothing more.
    EXPECT_EQ(run("sfecmdq"), dots + "\nHIQEs on SFE command queue for initiator 0 and LU 2049:\n" +
                                  "    0x87000000 (SFE_WRITE_OPCODE, 1.0) Lba: 0x123 Blks: 0x8 Irp: 0x0\n\n\n");
    queueOf(12, D.itlq.execqHead, hiqeAt(0));
    // A non-empty execute queue at unit 12 ends the first dot run early and starts a fresh
    // "Searching" run afterwards. That run has one dot fewer on its second line than the empty
    // scan.
    EXPECT_EQ(run("sfeexecq"), "Searching for non-empty SFE execute queue.\n\nHIQEs on SFE execute queue for initiator 0 and LU 12:\n"
                               "    0x87000000 (SFE_WRITE_OPCODE, 1.0) Lba: 0x123 Blks: 0x8 Irp: 0x0\n\n" +
                                   std::string("Searching for non-empty SFE execute queue.\n") + repeat(".", 58) + ".\n" +
                                   repeat(".", 41) + "\n");
}

TEST_F(SfeTest, FailuresAndBreaksEndTheScan) {
    // The symbol holds a pointer to the table; when that pointer cannot be read, the failure is
    // named after the symbol.
    host.memory.failReads(FrontEndTarget::kItlqSymbol, 4);
    EXPECT_EQ(run("sfecmdq"), readFailed("VERIDADOR!sfe_itlq_db", FrontEndTarget::kItlqSymbol));
    // A symbol that resolves to 0 gives the GetExpression failure message instead of a read.
    host.resolve("VERIDADOR!sfe_itlq_db", 0);
    EXPECT_EQ(run("sfeexecq"), "GetExpression(VERIDADOR!sfe_itlq_db) failed.\n");
    host.resolve("VERIDADOR!sfe_itlq_db", FrontEndTarget::kItlqSymbol + 0x100);
    // The symbol now resolves to a word that holds kItlqBase, so the table is found through it.
    host.memory.put32(FrontEndTarget::kItlqSymbol + 0x100, FrontEndTarget::kItlqBase);
    // An unreadable HIQE ends the whole scan; an unreadable IOPB only its queue.
    queued(0, 0, 990, 0);
    queued(1, 0, 990, 0);
    queueOf(2, D.itlq.cmdqHead, hiqeAt(0));
    queueOf(3, D.itlq.cmdqHead, hiqeAt(1));
    // The unreadable HIQE at unit 2 ends the whole scan, so unit 3's queue is never printed.
    host.memory.failReads(hiqeAt(0), 4);
    EXPECT_EQ(run("sfecmdq"), "HIQEs on SFE command queue for initiator 0 and LU 2:\n" +
                                  readFailed("HI_QUEUE_ELEMENT", hiqeAt(0)));
    // Unit 2 now starts at HIQE 1, whose IOPB cannot be read. The failure is printed after the
    // line indent, and the scan then goes on with a new "Searching" run.
    host.memory.failReads(kIopb + 0x200, 4);
    queueOf(2, D.itlq.cmdqHead, hiqeAt(1));
    queueOf(3, D.itlq.cmdqHead, 0);
    std::string out = run("sfecmdq");
    EXPECT_EQ(out.find("HIQEs on SFE command queue for initiator 0 and LU 2:\n    " + readFailed("FED_IOPB", kIopb + 0x200) +
                       "Searching for non-empty SFE command queue.\n"),
              0u);
    // A break after five polls ends the execute-queue scan before anything is printed and sets the
    // sticky flag.
    host.breakAfterPolls(5);
    EXPECT_EQ(run("sfeexecq"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(SfeTest, CyclicQueueStopsWhereItComesBack) {
    // The HIQE links to itself, so the walk sees a cycle at its second step.
    queued(0, 0, 990, hiqeAt(0));
    queueOf(5, D.itlq.cmdqHead, hiqeAt(0));
    const std::string line = "    0x87000000 (SFE_WRITE_OPCODE, 1.0) Lba: 0x123 Blks: 0x8 Irp: 0x0\n";
    // The queue ends at its cycle with its blank line; the scan goes on over the 1022 empty units
    // after unit 5 and closes.
    EXPECT_EQ(run("sfecmdq"), "HIQEs on SFE command queue for initiator 0 and LU 5:\n" + line +
                                  "List walk stopped: 0x87000000 was already visited.\n\n" +
                                  "Searching for non-empty SFE command queue.\n" + repeat(".", 58) + ".\n" +
                                  repeat(".", 42) + "\n");
}

TEST_F(SfeTest, LunInfoByUnitAndByAddress) {
    const brendl::SfeLunInfoLayout& L = D.lunInfo;
    // Records are L.size bytes apart from kLunInfo. A small number is taken as a unit and a large
    // one as an address, and both forms select the same record.
    std::uint32_t fifth = FrontEndTarget::kLunInfo + L.size * 5;
    const std::string full = lunInfoWithValues(fifth);
    EXPECT_EQ(run("sfeluninfo", "5"), full);
    EXPECT_EQ(run("sfeluninfo", f("0x%x", fifth)), full);
    // With Max Request Count cleared, the debug lines are left out and the blank line follows the
    // request count.
    host.memory.put32(fifth + L.maxReqCount.offset, 0);
    EXPECT_EQ(run("sfeluninfo", "5"), f("SFE_LUN_INFO 0x%x\n", fifth) +
                                          "    Shutdown State:                   0x00000005\n"
                                          "        SFE_SD_DRIVERS_DONE\n"
                                          "        SFE_SD_STARTED\n"
                                          "    Shutdown Request ID (from CM):    0x11\n"
                                          "    Host Request Count:               0x22\n"
                                          "\n");
    // 2052 is not a unit: it is the address of the record, and nothing is there.
    EXPECT_EQ(run("sfeluninfo", "2052"), readFailed("SFE_LUN_INFO", 2052));
}

TEST_F(SfeTest, LunInfoScanSkipsTheGapAndGoesOnPastAnUnreadableUnit) {
    // Records are assumed 32 bytes apart here, and each scan line is prefixed with the unit in a
    // 5-wide field.
    auto at = [](std::uint32_t unit) { return std::uint32_t(FrontEndTarget::kLunInfo + 32 * unit); };
    std::string want = f("LU %5d, ", 0) + lunInfoWithValues(at(0));
    // Unit 1's read failure is printed in its place, and the scan goes on with unit 2.
    host.memory.failReads(at(1), 4);
    want += f("LU %5d, ", 1) + readFailed("SFE_LUN_INFO", at(1));
    const std::string zero = "    Shutdown State:                   0x00000000\n"
                             "    Shutdown Request ID (from CM):    0x0\n"
                             "    Host Request Count:               0x0\n\n";
    // Units 1024-2047 are not visited.
    for (std::uint32_t unit = 2; unit < 2052; unit = unit == 1023 ? 2048 : unit + 1)
        want += f("LU %5d, SFE_LUN_INFO 0x%x\n", unit, at(unit)) + zero;
    // Both profiles must give exactly the same text for the scan.
    for (const brendl::Profile* p : {&brendl::flavours::n1, &brendl::flavours::o1})
        EXPECT_EQ(testkit::runUnder(*p, "sfeluninfo", ""), want) << p->name;
    // A break before unit 3 still ends the scan.
    host.breakAfterPolls(3);
    EXPECT_EQ(run("sfeluninfo"), want.substr(0, want.find(f("LU %5d, ", 3))));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(SfeTest, B264ListsAndFindsIrps) {
    // HIQE 0's IOPB carries kIrp2 and HIQE 1's carries kIrp, and both sit on unit 4's execute
    // queue.
    queued(0, kIrp2, 990, hiqeAt(1));
    queued(1, kIrp, 990, 0);
    queueOf(4, D.itlq.execqHead, hiqeAt(0));
    // What print_hiqe shows of queued(i).
    auto shown = [&](std::uint32_t i) {
        return shownHiqe(hiqeAt(i), kIopb + 0x200 * i, 0, "SFE_WRITE_OPCODE", 0, "", 0x123 + i, 8, 0);
    };
    // With no arguments every execute-queue HIQE is printed in full, then counted.
    EXPECT_EQ(run("brendl_b264"), "Begin brendl_b264 command.\n" + shown(0) + shown(1) +
                                      "  2 HI_QUEUE_ELEMENT active (execq) entries were found.\n"
                                      "End brendl_b264 command.\n");
    // Each argument is searched for separately. kIrp is matched through HIQE 1's IOPB, and
    // 0x85005000 matches no HIQE.
    EXPECT_EQ(run("brendl_b264", "85000000 85005000"),
              "Begin brendl_b264 command.\n"
              "  Looking for IRP 0x85000000 in Dravel.\n"
              "    Irp 0x85000000 is associated with the HIQE at 0x87000100:\n\n" +
                  shown(1) + "\n" +
                  "  Looking for IRP 0x85005000 in Dravel.\n"
                  "  Irp 0x85005000 not found in Dravel.\n"
                  "End brendl_b264 command.\n");
    // HIQE 0's IOPB cannot be read, and that ends the search for this IRP: HIQE 1, which holds
    // kIrp, is never checked, so the result is "not found".
    host.memory.failReads(kIopb, 4);
    EXPECT_EQ(run("brendl_b264", "85000000"), "Begin brendl_b264 command.\n"
                                              "  Looking for IRP 0x85000000 in Dravel.\n" +
                                                  readFailed("FED_IOPB", kIopb) +
                                                  "    failed to read FED_IOPB 0x86000000 from hiqe at 0x87000000\n"
                                                  "  Irp 0x85000000 not found in Dravel.\n"
                                                  "End brendl_b264 command.\n");
    // A break before the first poll skips every search but still prints the begin and end lines.
    host.breakAfterPolls(0);
    EXPECT_EQ(run("brendl_b264", "85000000 85005000"), "Begin brendl_b264 command.\nEnd brendl_b264 command.\n");
    // A break on the third poll stops during the first search with "command stopped."; the second
    // IRP is not searched.
    host.breakAfterPolls(3);
    EXPECT_EQ(run("brendl_b264", "85000000 85005000"), "Begin brendl_b264 command.\n"
                                                       "  Looking for IRP 0x85000000 in Dravel.\n"
                                                       "  command stopped.\n"
                                                       "End brendl_b264 command.\n");
}

}  // namespace
}  // namespace hiqe_sfe_test
