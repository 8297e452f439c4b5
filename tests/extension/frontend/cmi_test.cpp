// The messaging interface's views: !cmipib's channels (a state or channel the tables do not name
// shown as its number), !cmistats, both queue walks of !cmiqueues (ending at the queue's count,
// at a failed read, at a break, at the bound of a loop), !cmirequests and the single-record views.
#include "cache_records.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "extension_kit.h"
#include "fed_cmi_records.h"
#include "framework/profile.h"
#include "framework/walk.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using testkit::printfText;
using testkit::RecordImage;

// Distinct regions for the three resolved symbols, so a failed read set at one record never
// touches another.
constexpr std::uint32_t kPib = 0x84000000, kStats = 0x84100000, kRequests = 0x84200000;

// Record addresses for slot n; blocks are 0x100 apart and the rest 0x40 apart. For example, cmb(3)
// is 0x85000300, ctl(1) is 0x85800040 and data(2) is 0x86800080.
constexpr std::uint32_t cmb(std::uint32_t n) { return 0x85000000 + 0x100 * n; }
constexpr std::uint32_t ctl(std::uint32_t n) { return 0x85800000 + 0x40 * n; }
constexpr std::uint32_t vector(std::uint32_t n) { return 0x86000000 + 0x40 * n; }
constexpr std::uint32_t data(std::uint32_t n) { return 0x86800000 + 0x40 * n; }
constexpr std::uint32_t request(std::uint32_t n) { return 0x87000000 + 0x100 * n; }

// Channel names by index 0 to 3. The views are expected to print channel c under kChannels[c], and
// a record holding 2 shows CM_RB_CHANNEL.
const char* const kChannels[] = {"CACHE_CHANNEL", "L2_CACHE_CHANNEL", "CM_RB_CHANNEL", "MAX_CMI_CHANNELS"};

class CmiTest : public testkit::ExtensionTest {
public:
    // Field offsets and tables used to place values into every CMI record image.
    const brendl::CmiLayout& L = testkit::cmiLayouts();
    // The PIB lives only in this image until place() copies it. A change made with set() reaches
    // target memory only after the next place().
    RecordImage pib = testkit::cmiPibImage();

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        // All three symbols resolve before any view runs. The tests that resolve one to 0 do it
        // after this, so they override it.
        host.resolve("VERIDADOR!CMI_pib", kPib);
        host.resolve("VERIDADOR!cmi_stats", kStats);
        host.resolve("VERIDADOR!cmi_all_rqes", kRequests);
        // An empty completion list points at itself.
        pib.set(brendl::u32(L.completionList.offset), kPib + L.completionList.offset);
    }
    // Every view here must only read target memory. Any write fails the test that caused it.
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // Copies the whole PIB image to kPib. Tests call it again after each change to pib, for
    // example before rerunning !cmiqueues with a new completion list.
    void place() { pib.place(host.memory, kPib); }

    // A memory vector at vector(n) whose data, when given, is four words at data(n).
    void memoryVector(std::uint32_t n, bool withData) {
        // Vector size and data-pointer offset come from the 32-bit target's bm layouts.
        const brendl::BmLayouts& B = brendl::target32().drvObj->bm;
        // A vector without data keeps its data pointer 0. The walk then prints no data line for
        // it, as channel 0's cache vector shows.
        RecordImage(B.vectorSize).set(B.memoryPtr, withData ? data(n) : 0).place(host.memory, vector(n));
        // Word k of vector n is 0xD0 + 16 * n + k. For n = 2 the words at data(2) are 0xF0, 0xF1,
        // 0xF2 and 0xF3.
        if (withData)
            for (std::uint32_t k = 0; k < 4; ++k)
                host.memory.put32(data(n) + 4 * k, 0xD0 + 16 * n + k);
    }
    // The data line of vector n: its "msg" or "csh" form, with or without "0x" before the words.
    static std::string dataLine(const char* kind, bool prefixed, std::uint32_t n) {
        // Rebuilds the same four words memoryVector writes, so the expected line matches what the
        // view reads.
        std::uint32_t w = 0xD0 + 16 * n;
        return prefixed ? printfText("\t\t\t\t%s 0x%x: 0x%8x 0x%8x 0x%8x 0x%8x\n", kind, data(n), w, w + 1, w + 2, w + 3)
                        : printfText("\t\t\t\t%s 0x%x: %8x %8x %8x %8x\n", kind, data(n), w, w + 1, w + 2, w + 3);
    }
    // Expected walk line for one block. The numbers are its request id, flags, bm number and its
    // two current list ids.
    static std::string cmbLine(std::uint32_t address, std::uint32_t req, std::uint32_t flags, std::uint32_t bm,
                               std::uint32_t msg, std::uint32_t cache) {
        return printfText("\t\t\tCMB: 0x%x req 0x%x, flags=0x%x, bm_num=%d, msg_sgl_id=0x%x, cache_sgl_id=0x%x\n",
                          address, req, flags, bm, msg, cache);
    }
    // count and max print with %d on both sides, so a count such as 0xFFFFFFFF is expected in
    // exactly the form the view's line uses.
    static std::string queueLine(const char* label, std::uint32_t count, std::uint32_t max, std::uint32_t head,
                                 std::uint32_t tail) {
        return printfText("%s: %d elements (max %d) head: 0x%x, tail: 0x%x\n", label, count, max, head, tail);
    }
};

// !cmipib

class PibTest : public CmiTest {
public:
    void SetUp() override {
        CmiTest::SetUp();
        // Single header fields get distinct values so a swapped field shows as a mismatch.
        pib.set(L.cmiPipeId, 0x1).set(L.cmPipeId, 0x2).set(L.flags, 0x30);
        pib.set(L.filterErrorLogging, 1).set(L.connectionStatus, 3).set(L.eventScheduled, 0);
        // States for channels 0 to 3. The expected text maps 0, 4 and 5 to table names, and 7,
        // outside the table, prints as the number 7.
        const std::uint32_t states[] = {0, 4, 5, 7};
        // Channel c gets values offset by c in every array, so reading the wrong element shows up.
        for (std::uint32_t c = 0; c < 4; ++c) {
            pib.element(L.sysVid, c).set(brendl::u32(0), 0x5000 + c);
            pib.element(L.state, c).set(brendl::u32(0), states[c]);
            pib.element(L.closeMsgReqId, c).set(brendl::u32(0), 0x900 + c);
            pib.element(L.initSeqCntr, c).set(brendl::u32(0), 10 + c);
            pib.element(L.tarSeqCntr, c).set(brendl::u32(0), 20 + c);
            pib.element(L.partialCmb, c).set(brendl::u32(0), 0x8500000 + c);
            pib.element(L.outstanding, c).set(brendl::u32(0), c);
            pib.element(L.maxOutstanding, c).set(brendl::u32(0), 8 + c);
            // Channel c's transmit queue has head cmb(c), tail cmb(c+1), count c+1 and max 9. For
            // c = 3 that is 4 elements, head 0x85000300 and tail 0x85000400, the line the
            // ack_waiting failure case expects last. !cmipib prints these queue lines only and
            // walks nothing.
            testkit::setCmiQueue(pib, L.txmitPending, c, cmb(c), cmb(c + 1), c + 1, 9);
            // Each ack queue has head = tail = ctl(c), count 1 and max 2.
            testkit::setCmiQueue(pib, L.ackWaiting, c, ctl(c), ctl(c), 1, 2);
        }
        // Placed last, after every field is set.
        place();
    }
    // The header names the address it reads, even when that is 0.
    static std::string header(std::uint32_t pib) {
        return printfText("Reading in CMI_pib @0x%x, be patient...\n", pib) + "CMI_PIB:\n";
    }
};

TEST_F(PibTest, ShowsEveryChannelAndAStateOutsideTheTableAsItsNumber) {
    // The expected state text for channels 0 to 3, following the states array in SetUp.
    const char* const states[] = {"CMI_PIB_OPEN", "CMI_PIB_CLOSED", "CMI_PIB_ILLEGAL_STATE", "7"};
    std::string want = header(kPib) +
                       "\tcmi_pipe_id: 0x1\n\tcm_pipe_id: 0x2\n\tflags: 0x30\n\tfilter_error_logging: 1\n"
                       "\tConnection_status: 3\n\tEvent scheduled: 0\n\tChannel Info:\n";
    for (std::uint32_t c = 0; c < 4; ++c) {
        want += printfText("\t\tChannel: %s\n", kChannels[c]);
        want += printfText("\t\t\tsys_id: 0x%x\n", 0x5000 + c);
        want += printfText("\t\t\tstate: %s\n", states[c]);
        want += printfText("\t\t\tclose_msg_req_id: 0x%x\n", 0x900 + c);
        want += printfText("\t\t\tinit_seq_cntr: %d\n", 10 + c);
        want += printfText("\t\t\ttar_seq_cntr: %d\n", 20 + c);
        want += printfText("\t\t\tpartial cmb: 0x%x\n", 0x8500000 + c);
        want += printfText("\t\t\toutstanding reqs: %d\n", c);
        want += printfText("\t\t\tmax outstanding reqs: %d\n", 8 + c);
        want += queueLine("\t\t\ttxmit_pending_queue", c + 1, 9, cmb(c), cmb(c + 1));
        want += queueLine("\t\t\tack_waiting_queue", 1, 2, ctl(c), ctl(c));
    }
    // No block or control record is placed, so a walk would fail; the exact match shows !cmipib
    // walks no queue.
    EXPECT_EQ(testkit::run("cmipib"), want);
}

// Each case makes the field's first byte unreadable. The output must end with the line printed
// just before, plus a failure line naming the field and its own address rather than the PIB's.
TEST_F(PibTest, FailedReadEndsTheCommandWithTheFieldsName) {
    struct Case {
        const char* field;
        std::uint32_t offset;
        const char* lastLineBefore;  // the line printed just before the failure
    };
    // The offsets pick a channel: state + 8 hits channel 2 (sys_id 0x5002 is last), maxOutstanding
    // + 4 hits channel 1, and ackWaiting + 48 hits channel 3, after its four-element transmit
    // line. A failed partial_cmb read comes before channel 0's heading.
    const Case cases[] = {
        {"cmi_pipe_id", 0, "CMI_PIB:\n"},
        {"filter_error_logging", L.filterErrorLogging.offset, "\tflags: 0x30\n"},
        {"partial_cmb", L.partialCmb.offset, "\tChannel Info:\n"},
        {"state", L.state.offset + 8, "\t\t\tsys_id: 0x5002\n"},
        {"max_outstanding_requests", L.maxOutstanding.offset + 4, "\t\t\toutstanding reqs: 1\n"},
        {"ack_waiting_queue", L.ackWaiting.offset + 48,
         "\t\t\ttxmit_pending_queue: 4 elements (max 9) head: 0x85000300, tail: 0x85000400\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case starts again from the fixture state, with only its own failed read set.
        host.reset();
        SetUp();
        host.memory.failReads(kPib + c.offset, 1);
        std::string out = testkit::run("cmipib");
        std::string last = std::string(c.lastLineBefore) +
                           printfText("Read VERIDADOR!CMI_pib.%s @ 0x%08x failed.\n", c.field, kPib + c.offset);
        // Keeps substr in range when the command stopped earlier than expected.
        ASSERT_GE(out.size(), last.size());
        EXPECT_EQ(out.substr(out.size() - last.size()), last);
    }
}

TEST_F(PibTest, UnresolvedBlockIsNotRead) {
    // A block at 0 is reported as a failed read naming address 0 and is never fetched; host.reads
    // stays empty below.
    host.resolve("VERIDADOR!CMI_pib", 0);
    EXPECT_EQ(testkit::run("cmipib"), header(0) + "Read VERIDADOR!CMI_pib.cmi_pipe_id @ 0x00000000 failed.\n");
    // !cmiqueues names its first field read, channel 0's transmit queue at offset txmitPending
    // from address 0, and ends there.
    EXPECT_EQ(testkit::run("cmiqueues"),
              printfText("Reading in CMI_pib @0x%x, be patient...\n", 0) + "CMI Queue DATA:\n\tChannel: CACHE_CHANNEL\n" +
                  printfText("Read VERIDADOR!CMI_pib.txmit_pending_queue @ 0x%08x failed.\n", L.txmitPending.offset));
    EXPECT_TRUE(host.reads.empty());
}

// !cmistats

TEST_F(CmiTest, StatsShowEachChannelsCounters) {
    // Counter array a of channel c holds a * 100 + c. For example, received (a = 4) of channel 2
    // is 402.
    RecordImage stats = testkit::cmiStatsImage();
    // Counter array a of channel c holds a * 100 + c.
    const brendl::Table* arrays[] = {&L.sent,       &L.sendErrors,    &L.acked,   &L.ackErrors,
                                     &L.received,   &L.receivedCm,    &L.receivedCache, &L.dropped,
                                     &L.closes,     &L.closeAcks,     &L.contactLost,   &L.cmbAborts};
    for (std::uint32_t a = 0; a < 12; ++a)
        for (std::uint32_t c = 0; c < 4; ++c)
            stats.element(*arrays[a], c).set(brendl::u32(0), a * 100 + c);
    // The largest unsigned value in channel 3's send count checks that the count prints with %u as
    // 4294967295, not as -1.
    stats.element(L.sent, 3).set(brendl::u32(0), 0xFFFFFFFF);
    stats.place(host.memory, kStats);
    std::string want = "CMI statitics:\n";
    for (std::uint32_t c = 0; c < 4; ++c) {
        want += printfText("\tChannel: %s Stats:\n", kChannels[c]);
        // The printed order is not the array order: Ack is acked (200 + c), Err is send errors
        // (100 + c), AckErr is 300 + c and CMB aborts is 1100 + c.
        want += printfText("\t\tSend: Cnt: %u Ack: %u Err: %u AckErr: %u CMB aborts: %u\n", c == 3 ? 0xFFFFFFFF : c,
                           200 + c, 100 + c, 300 + c, 1100 + c);
        want += printfText("\t\tRcvd: Cnt: %u CM: %u Cache: %u Dropped: %u\n", 400 + c, 500 + c, 600 + c, 700 + c);
        want += printfText("\t\tClose: %u Ack: %u Contact Lost: %u\n", 800 + c, 900 + c, 1000 + c);
    }
    EXPECT_EQ(testkit::run("cmistats"), want);

    // One unreadable byte deep inside the record fails the whole stats read. The message names the
    // record's base kStats, and nothing else is printed.
    host.memory.failReads(kStats + 191, 1);
    EXPECT_EQ(testkit::run("cmistats"), printfText("Read VERIDADOR!cmi_stats @ 0x%08x failed.\n", kStats));
    // A symbol resolving to 0 is reported as a failed expression, not as a read at 0.
    host.resolve("VERIDADOR!cmi_stats", 0);
    EXPECT_EQ(testkit::run("cmistats"), "GetExpression(VERIDADOR!cmi_stats) failed.\n");
}

// !cmiqueues

class QueueTest : public CmiTest {
public:
    // The queue view prints the PIB read notice before its own heading.
    std::string header() const {
        return printfText("Reading in CMI_pib @0x%x, be patient...\n", kPib) + "CMI Queue DATA:\n";
    }
    // Channel c's queue lines with nothing walked.
    std::string emptyChannel(std::uint32_t c) const {
        // The fixture PIB is zero apart from its completion list, so every untouched channel
        // prints these two zero lines.
        return printfText("\tChannel: %s\n", kChannels[c]) + queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0) +
               queueLine("\t\tack_waiting_queue", 0, 0, 0, 0);
    }
};

// Channel 0's transmit walk stops at its count of 2, so cmb(2) (request 0x72) is never shown
// though cmb(1) links to it.
TEST_F(QueueTest, WalksEndAtTheCountAtAFailedReadAndGoOn) {
    // Channel 0: two blocks sent though the links go on, one control record waiting.
    testkit::setCmiQueue(pib, L.txmitPending, 0, cmb(0), cmb(1), 2, 5);
    // The image's argument is the block's next link, here cmb(1). The view shows it as next in the
    // single-record test.
    testkit::cmiCmbImage(cmb(1))
        .set(L.cmbReqId, 0x70)
        .set(L.cmbFlags, 0x3)
        .set(L.bmNum, 2)
        .set(L.curMsgSglId, vector(0))
        .set(L.curCacheSglId, vector(1))
        .place(host.memory, cmb(0));
    testkit::cmiCmbImage(cmb(2)).set(L.cmbReqId, 0x71).place(host.memory, cmb(1));
    // Reachable only past the count, so its line must not appear.
    testkit::cmiCmbImage(0).set(L.cmbReqId, 0x72).place(host.memory, cmb(2));
    memoryVector(0, true);
    memoryVector(1, false);  // a vector without data shows no line
    // The control record's first argument is the link its walk follows and the second is the block
    // it names. The walk prints that block's line, cmb(3) with request 0x73, and no line for the
    // control record itself.
    testkit::setCmiQueue(pib, L.ackWaiting, 0, ctl(0), ctl(0), 1, 1);
    testkit::cmiCmbCtlImage(ctl(1), cmb(3)).place(host.memory, ctl(0));
    testkit::cmiCmbImage(0)
        .set(L.cmbReqId, 0x73)
        .set(L.bmNum, 1)
        .set(L.curMsgSglId, vector(2))
        .set(L.curCacheSglId, vector(3))
        .place(host.memory, cmb(3));
    // Both vectors of the ack-queue block carry data, so msg and csh lines follow its block line.
    // These are expected without the 0x prefix that the transmit queue's msg line has.
    memoryVector(2, true);
    memoryVector(3, true);
    // Channel 1: the second block's link is 0.
    testkit::setCmiQueue(pib, L.txmitPending, 1, cmb(4), cmb(4), 2, 2);
    testkit::cmiCmbImage(0).set(L.cmbReqId, 0x74).place(host.memory, cmb(4));
    place();

    std::string want = header() + "\tChannel: CACHE_CHANNEL\n" +
                       queueLine("\t\ttxmit_pending_queue", 2, 5, cmb(0), cmb(1)) +
                       cmbLine(cmb(0), 0x70, 0x3, 2, vector(0), vector(1)) +
                       dataLine("msg", true, 0) +
                       cmbLine(cmb(1), 0x71, 0, 0, 0, 0) + queueLine("\t\tack_waiting_queue", 1, 1, ctl(0), ctl(0)) +
                       cmbLine(cmb(3), 0x73, 0, 1, vector(2), vector(3)) +
                       dataLine("msg", false, 2) +
                       dataLine("csh", false, 3) + "\tChannel: L2_CACHE_CHANNEL\n" +
                       queueLine("\t\ttxmit_pending_queue", 2, 2, cmb(4), cmb(4)) +
                       cmbLine(cmb(4), 0x74, 0, 0, 0, 0) + "Read CMI_CMB @ 0x00000000 failed.\n" +
                       queueLine("\t\tack_waiting_queue", 0, 0, 0, 0) + emptyChannel(2) + emptyChannel(3);
    EXPECT_EQ(testkit::run("cmiqueues"), want);

    // A completion list that no longer points at itself adds the NOT EMPTY line after all four
    // channels.
    pib.set(brendl::u32(L.completionList.offset), 0x12345678);
    place();
    EXPECT_EQ(testkit::run("cmiqueues"), want + "\n\tcompletion_list NOT EMPTY!\n");
}

// Each case breaks one read in channel 0's ack walk. The failure names the record's base address
// and type, ends that walk, and the remaining channels still print.
TEST_F(QueueTest, FailedReadsNameTheirRecords) {
    struct Case {
        const char* what;
        std::function<void(testkit::FakeHost&)> arrange;
        std::string line;
    };
    // Failing ctl(0) itself fails the link read (CMI_QUEUE_ELEMENT); ctl(0) + 20 fails the control
    // record. The failure bytes ctl(0) + 20, cmb(3) + 120 (within the 124-byte block), vector(2) +
    // 31 and data(2) + 15 each lie inside their record, yet each message names the record's start.
    const Case cases[] = {
        {"control record's link", [](testkit::FakeHost& h) { h.memory.failReads(ctl(0), 1); },
         printfText("Read CMI_QUEUE_ELEMENT @ 0x%08x failed.\n", ctl(0))},
        {"control record", [](testkit::FakeHost& h) { h.memory.failReads(ctl(0) + 20, 1); },
         printfText("Read CMI_CMB_CTL @ 0x%08x failed.\n", ctl(0))},
        {"its block", [](testkit::FakeHost& h) { h.memory.failReads(cmb(3) + 120, 1); },
         printfText("Read CMI_CMB @ 0x%08x failed.\n", cmb(3))},
        {"memory vector", [](testkit::FakeHost& h) { h.memory.failReads(vector(2) + 31, 1); },
         cmbLine(cmb(3), 0, 0, 0, vector(2), 0) + printfText("Read BM_MEMORY_VECTOR @ 0x%08x failed.\n", vector(2))},
        {"data words", [](testkit::FakeHost& h) { h.memory.failReads(data(2) + 15, 1); },
         cmbLine(cmb(3), 0, 0, 0, vector(2), 0) + printfText("Read ul4 @ 0x%08x failed.\n", data(2))},
    };
    // Each case resets the host and rebuilds the same queue before its own failure is set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        SetUp();
        // The count of 2 with a self-linking control record means a second pass would revisit
        // ctl(0). The expected output shows each failure ends the walk first.
        testkit::setCmiQueue(pib, L.ackWaiting, 0, ctl(0), ctl(0), 2, 2);
        testkit::cmiCmbCtlImage(ctl(0), cmb(3)).place(host.memory, ctl(0));
        // Only the msg vector is set, so a failed vector or data read comes right after the block
        // line with vector(2).
        testkit::cmiCmbImage(0).set(L.curMsgSglId, vector(2)).place(host.memory, cmb(3));
        memoryVector(2, true);
        place();
        c.arrange(host);
        std::string want = header() + "\tChannel: CACHE_CHANNEL\n" + queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0) +
                           queueLine("\t\tack_waiting_queue", 2, 2, ctl(0), ctl(0)) + c.line + emptyChannel(1) +
                           emptyChannel(2) + emptyChannel(3);
        std::string out = testkit::run("cmiqueues");
        EXPECT_EQ(out, want);
    }
}

// After the break, every queue still prints its summary line but no walk output. Channel 2's ack
// queue shows one element yet no block, and the completion check still runs.
TEST_F(QueueTest, BreakLeavesTheOtherQueuesTheirLinesOnly) {
    testkit::setCmiQueue(pib, L.txmitPending, 0, cmb(0), cmb(1), 2, 2);
    testkit::cmiCmbImage(cmb(1)).place(host.memory, cmb(0));
    testkit::cmiCmbImage(0).place(host.memory, cmb(1));
    testkit::setCmiQueue(pib, L.ackWaiting, 2, ctl(0), ctl(0), 1, 1);
    // Channel 2's control record names cmb(0); the break keeps its block from being shown.
    testkit::cmiCmbCtlImage(0, cmb(0)).place(host.memory, ctl(0));
    // A completion list of 0 does not point at itself, so the NOT EMPTY line shows the completion
    // check still ran after the break.
    pib.set(brendl::u32(L.completionList.offset), 0);
    place();
    // The first poll passes and cmb(0) is shown; the next poll breaks before cmb(1).
    host.breakAfterPolls(1);
    std::string want = header() + "\tChannel: CACHE_CHANNEL\n" + queueLine("\t\ttxmit_pending_queue", 2, 2, cmb(0), cmb(1)) +
                       cmbLine(cmb(0), 0, 0, 0, 0, 0) + queueLine("\t\tack_waiting_queue", 0, 0, 0, 0) +
                       emptyChannel(1) + "\tChannel: CM_RB_CHANNEL\n" + queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0) +
                       queueLine("\t\tack_waiting_queue", 1, 1, ctl(0), ctl(0)) + emptyChannel(3) +
                       "\n\tcompletion_list NOT EMPTY!\n";
    EXPECT_EQ(testkit::run("cmiqueues"), want);
}

// A queue that comes back to an element it showed stops there, once; the next queue follows.
TEST_F(QueueTest, LoopsStopWhereTheyComeBack) {
    // A transmit-pending block that links to itself, then (alone) a control record that does.
    testkit::cmiCmbImage(cmb(5)).set(L.cmbReqId, 5).place(host.memory, cmb(5));
    // This control record links to itself and names the self-linking block cmb(5).
    testkit::cmiCmbCtlImage(ctl(5), cmb(5)).place(host.memory, ctl(5));
    // The block is shown once, then the stop line names the revisited address with %08X.
    std::string shown = cmbLine(cmb(5), 5, 0, 0, 0, 0);
    std::string loop = shown + printfText("List walk stopped: 0x%08X was already visited.\n", cmb(5));

    // A count of 0xFFFFFFFF keeps the count from ending the walk, so only the revisit check stops
    // it. Channel 1's ack queue and channel 2 still follow.
    testkit::setCmiQueue(pib, L.txmitPending, 1, cmb(5), cmb(5), 0xFFFFFFFF, 0);
    place();
    std::string out = testkit::run("cmiqueues");
    // Only this slice is checked, since channel 0 and the completion line surround it.
    EXPECT_NE(out.find(queueLine("\t\ttxmit_pending_queue", 0xFFFFFFFF, 0, cmb(5), cmb(5)) + loop +
                       queueLine("\t\tack_waiting_queue", 0, 0, 0, 0) + emptyChannel(2)),
              std::string::npos);

    testkit::setCmiQueue(pib, L.txmitPending, 1, 0, 0, 0, 0);
    // With count 0x80000000 the ack walk shows cmb(5) once and stops on ctl(5). The revisited
    // address reported is the control record, not its block.
    testkit::setCmiQueue(pib, L.ackWaiting, 3, ctl(5), ctl(5), 0x80000000, 0);
    place();
    out = testkit::run("cmiqueues");
    std::string tail = queueLine("\t\tack_waiting_queue", 0x80000000, 0, ctl(5), ctl(5)) + shown +
                       printfText("List walk stopped: 0x%08X was already visited.\n", ctl(5));
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);

    // A spent walk budget ends the command after its line: no later queue, no completion test.
    brendl::walkStepLimit = 1;
    testkit::setCmiQueue(pib, L.ackWaiting, 3, 0, 0, 0, 0);
    // Count 2 needs a second element, so the budget ends the whole command. The tail check proves
    // nothing follows, not even the completion test.
    testkit::setCmiQueue(pib, L.txmitPending, 0, cmb(5), cmb(5), 2, 0);
    place();
    out = testkit::run("cmiqueues");
    tail = queueLine("\t\ttxmit_pending_queue", 2, 0, cmb(5), cmb(5)) + shown + "List walk stopped after 1 elements.\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// !cmirequests

class RequestTest : public CmiTest {
public:
    void SetUp() override {
        CmiTest::SetUp();
        // The symbol holds the chain's head pointer. The chain is request(0), then request(1),
        // then request(2), and ends at link 0.
        host.memory.put32(kRequests, request(0));
        // The arguments are the next link, outstanding, the data pointer and a type. In the
        // expected lines, 2 shows CMI_RB and 1 shows CMI_CMB_CTL.
        testkit::cmiRequestImage(request(1), true, 0x600, 2).place(host.memory, request(0));
        testkit::cmiRequestImage(request(2), false, 0x650, 2).place(host.memory, request(1));
        testkit::cmiRequestImage(0, true, 0x700, 1).place(host.memory, request(2));
    }
};

TEST_F(RequestTest, CountsAndWithTheFlagShowsTheOutstandingOnes) {
    // Requests 0 and 2 are outstanding and request 1 is not.
    const char* summary = "There are 2 outstanding requests out of 3 total\n";
    EXPECT_EQ(testkit::run("cmirequests"), summary);
    // An argument of "0" behaves like no argument: only the summary is printed.
    EXPECT_EQ(testkit::run("cmirequests", "0"), summary);
    // With "1", only outstanding requests get Request and Data P lines, in chain order, before the
    // summary.
    std::string live = printfText("Request: 0x%08x\n", request(0)) + "\tData P: 0x00000600 (CMI_RB)\n" +
                       printfText("Request: 0x%08x\n", request(2)) + "\tData P: 0x00000700 (CMI_CMB_CTL)\n" + summary;
    EXPECT_EQ(testkit::run("cmirequests", "1"), live);
    // A byte other than 1 is not outstanding.
    testkit::cmiRequestImage(request(1), true, 0x600, 2).set(L.isOutstanding, 2).place(host.memory, request(0));
    // Request 0 now holds 2 in its outstanding byte, leaving only request 2 counted.
    EXPECT_EQ(testkit::run("cmirequests"), "There are 1 outstanding requests out of 3 total\n");
}

// A chain that comes back to the first request counts each request once.
TEST_F(RequestTest, LoopIsCountedUpToWhereItComesBack) {
    // request(1) now links back to request(0). The walk counts requests 0 and 1, prints the stop
    // line first, and still prints the summary.
    testkit::cmiRequestImage(request(0), false, 0x650, 2).place(host.memory, request(1));
    EXPECT_EQ(testkit::run("cmirequests"),
              printfText("List walk stopped: 0x%08X was already visited.\n", request(0)) +
                  "There are 1 outstanding requests out of 2 total\n");
    // The spent walk budget ends the command: the rest of the chain was not read, so no total.
    brendl::walkStepLimit = 1;
    // Unlike a revisit, the spent budget leaves the chain unread, so no summary is printed.
    EXPECT_EQ(testkit::run("cmirequests"), "List walk stopped after 1 elements.\n");
}

TEST_F(RequestTest, BreakOrFailedReadEndsWithoutTheSummary) {
    // Only request(0) is listed before the break, and the summary is not printed.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("cmirequests", "1"), printfText("Request: 0x%08x\n", request(0)) +
                                                    "\tData P: 0x00000600 (CMI_RB)\n");
    // A failed byte inside request(2) names the request's base and ends the command without a
    // summary.
    host.memory.failReads(request(2) + 107, 1);
    EXPECT_EQ(testkit::run("cmirequests"),
              printfText("Read CMI_OUTSTANDING_REQUEST_ELEMENT @ 0x%08x failed.\n", request(2)));
    // The head pointer itself is unreadable, so the message names the symbol.
    host.memory.failReads(kRequests, 4);
    EXPECT_EQ(testkit::run("cmirequests"), printfText("Read VERIDADOR!cmi_all_rqes @ 0x%08x failed.\n", kRequests));
    // Resolving to 0 reports the expression failure instead of reading.
    host.resolve("VERIDADOR!cmi_all_rqes", 0);
    EXPECT_EQ(testkit::run("cmirequests"), "GetExpression(VERIDADOR!cmi_all_rqes) failed.\n");
}

// The single-record views.

constexpr std::uint32_t kRecord = 0x88000000;

// Each record view prints every field once, in layout order. Here every field holds a distinct
// value so a misread or misordered field shows.
TEST_F(CmiTest, SingleRecordViews) {
    struct Case {
        const char* command;
        RecordImage record;
        std::string want;
    };
    RecordImage mdb = testkit::cmiMdbImage();
    // The channel field uses kChannels: 2 shows CM_RB_CHANNEL for the MDB, and 1 shows
    // L2_CACHE_CHANNEL for the block below.
    mdb.set(L.mdbPrev, 0x10).set(L.mdbNext, 0x14).set(L.mdbReqId, 0x18).set(L.seqNo, 7).set(L.mbSeqNum, 8);
    mdb.set(L.mdbFlags, 0x20).set(L.bytes, 512).set(L.mdbStatus, 0x30).set(L.mdbChannel, 2).set(L.cmiContext, 0x40);
    mdb.element(L.mdbSg, 0).set(L.sgAddress, 0x9000).set(L.sgCount, 3);
    mdb.element(L.mdbSg, 1).set(L.sgAddress, 0x9100).set(L.sgCount, 4);
    // The argument is the block's next link, printed as next: 0x00000024.
    RecordImage cmbRecord = testkit::cmiCmbImage(0x24);
    cmbRecord.set(L.cmbPrev, 0x20).set(L.cmbReqId, 0x28).set(L.cmbFlags, 0x2C).set(L.cmType, 5).set(L.bmNum, 6);
    cmbRecord.set(L.msgSgl, 0x50).set(L.cacheSgl, 0x54).set(L.curMsgSglId, 0x58).set(L.curCacheSglId, 0x5C);
    cmbRecord.set(L.cmbError, 9).set(L.cmbChannel, 1);
    RecordImage rb = testkit::cmiRbImage();
    rb.set(L.rbNext, 0x60).set(L.opcode, 0x61).set(L.xferCnt, 0x62).set(L.sgPtr, 0x63).set(L.buffId, 0x64);
    rb.set(L.cmReqId, 0x65);
    // The two arguments appear as prev (0x70) and cmb (0x78) in the view.
    RecordImage control = testkit::cmiCmbCtlImage(0x70, 0x78);
    control.set(L.ctlNext, 0x74).set(L.ctlMsgSglId, 0x7C).set(L.ctlCacheSglId, 0x80).set(L.cmbSeqno, 11);
    // The views are given the address as 0x followed by 8 hex digits, and echo it in the same
    // form.
    const std::string addr = printfText("0x%08x", kRecord);
    // The cases follow the order of names and sizes below.
    const Case cases[] = {
        {"cmimdb", mdb,
         "CMI MDB INFO:\n\tAddress: " + addr +
             "\n\tprev: 0x00000010\n\tnext: 0x00000014\n\treqID 0x00000018\n\tseqNo: 7\n\tmb_seq_num: 8\n"
             "\tflags: 0x00000020\n\tbytes: 512\n\t\taddr: 0x00009000 cnt: 3\n\t\taddr: 0x00009100 cnt: 4\n"
             "\tstatus 0x00000030\n\tchannel CM_RB_CHANNEL\n\tcmi_context 0x00000040\n"},
        {"cmicmb", cmbRecord,
         "CMI CMB INFO:\n\tAddr: " + addr +
             "\n\tprev: 0x00000020\n\tnext: 0x00000024\n\treqID: 0x00000028\n\tflags: 0x0000002c\n\tcm_type: 5\n"
             "\tbm_num: 6\n\tmsg_sgl: 0x00000050\n\tcache_sgl: 0x00000054\n\tcur_msg_sgl_id 0x00000058\n"
             "\tcur_cache_sgl_id: 0x0000005c\n\terror: 9\n\tchannel: L2_CACHE_CHANNEL\n"},
        {"cmirb", rb,
         "CMI RB INFO:\n\tAddr: " + addr +
             "\n\tnext: 0x00000060\n\topcode: 0x00000061\n\txfer cnt: 0x00000062\n\tsg_ptr: 0x00000063\n"
             "\tbuff_id 0x00000064\n\tcm_req_id: 0x00000065\n"},
        {"cmicmbctl", control,
         "CMI CMB CTL INFO:\n\tAddr: " + addr +
             "\n\tprev: 0x00000070\n\tnext: 0x00000074\n\tcmb: 0x00000078\n\tmsg_sgl_id: 0x0000007c\n"
             "\tcache_sgl_id: 0x00000080\n\tcmb seqno: 11\n"},
    };
    // Failing the last byte, at size - 1, of each 88-, 124- or 24-byte record shows the view reads
    // the whole record at once. The message names the record type at its base.
    const char* const names[] = {"CMI_MDB", "CMI_CMB", "CMI_RB", "CMI_CMB_CTL"};
    const std::uint32_t sizes[] = {88, 124, 24, 24};
    for (std::size_t k = 0; k < 4; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.command);
        host.reset();
        // Each view starts from the fixture state with only its own record placed.
        SetUp();
        c.record.place(host.memory, kRecord);
        EXPECT_EQ(testkit::run(c.command, addr), c.want);
        // No address, or 0, prints a notice and reads nothing. Only !cmimdb words it in capitals
        // with an exclamation mark.
        EXPECT_EQ(testkit::run(c.command), k == 0 ? "NO address supplied!\n" : "No address supplied\n");
        EXPECT_EQ(testkit::run(c.command, "0"), k == 0 ? "NO address supplied!\n" : "No address supplied\n");
        host.memory.failReads(kRecord + sizes[k] - 1, 1);
        EXPECT_EQ(testkit::run(c.command, addr), printfText("Read %s @ 0x%08x failed.\n", names[k], kRecord));
    }
}

// A channel value past the table prints as an unsigned number: 9, 0xFF as 255, and 0xFFFFFFFF as
// 4294967295.
TEST_F(CmiTest, ChannelOutsideTheTableShowsItsNumber) {
    testkit::cmiMdbImage().set(L.mdbChannel, 9).place(host.memory, kRecord);
    std::string out = testkit::run("cmimdb", printfText("0x%x", kRecord));
    EXPECT_NE(out.find("\tstatus 0x00000000\n\tchannel 9\n\tcmi_context 0x00000000\n"), std::string::npos);
    testkit::cmiCmbImage(0).set(L.cmbChannel, 0xFF).place(host.memory, kRecord);
    out = testkit::run("cmicmb", printfText("0x%x", kRecord));
    EXPECT_NE(out.find("\terror: 0\n\tchannel: 255\n"), std::string::npos);
    testkit::cmiMdbImage().set(L.mdbChannel, 0xFFFFFFFF).place(host.memory, kRecord);
    out = testkit::run("cmimdb", printfText("0x%x", kRecord));
    EXPECT_NE(out.find("\tchannel 4294967295\n"), std::string::npos);
}

}  // namespace
