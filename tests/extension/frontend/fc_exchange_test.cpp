// The exchange views: one exchange database with every queue filled (an AIB without TCBs among
// them) searched by device, pending freeze, OX_ID, error status and requesting exchange; queue
// walks that end at a failed read (a zero link's among them) or the walk bound; the single-frame queue scanned
// by source id and OX_ID with frames kept and skipped by byte 7; the inbound message queue
// scanned by exchange id. No view writes.
#include "extension_kit.h"
#include "fc_records.h"
#include "framework/walk.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fc_exchange_test {
namespace {

using brendl::u32;
using testkit::printfText;

constexpr std::uint32_t kExm = 0x82000000;
constexpr std::uint32_t kTcb1 = 0x82100000, kTcb2 = 0x82110000, kTcb3 = 0x82120000, kTcb4 = 0x82130000,
                        kTcb5 = 0x82140000;
constexpr std::uint32_t kAib1 = 0x82200000, kAib2 = 0x82210000, kAib3 = 0x82220000, kAib4 = 0x82230000;
constexpr std::uint32_t kFrozen = 0x80000000;

class FcExchangeTest : public testkit::ExtensionTest {
public:
    const brendl::FcLayouts& L = testkit::fcLayouts();

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        // The exchange-manager queue: TCBs 1 (device 7, pending freeze) and 2 (device 8); FCP
        // initiator: TCB 3; XLS initiator: TCB 4; target: TCB 5. Free AIBs 1 and 2; the second
        // AIB queue: AIB 3 with the exchange-manager TCBs, AIB 4 with none.
        testkit::exmGdbImage()
            .set(L.exmTcbs.first, kTcb1)
            .set(L.exmTcbs.count, 2)
            .set(L.fcpInitTcbs.first, kTcb3)
            .set(L.fcpInitTcbs.count, 1)
            .set(L.xlsInitTcbs.first, kTcb4)
            .set(L.xlsInitTcbs.count, 1)
            .set(L.targetTcbs.first, kTcb5)
            .set(L.targetTcbs.count, 1)
            .set(L.freeAibs.first, kAib1)
            .set(L.freeAibs.count, 2)
            .set(L.secondAibs.first, kAib3)
            .set(L.secondAibs.count, 2)
            .place(host.memory, kExm);
        testkit::tcbImage(kTcb2, 7, 0x0042, 0, kFrozen | 1).place(host.memory, kTcb1);
        testkit::tcbImage(0, 8, 0x1234, 5, 0x7FFFFFFF).place(host.memory, kTcb2);
        testkit::tcbImage(0, 7, 0x1234, 5, kFrozen).place(host.memory, kTcb3);
        testkit::tcbImage(0, 7, 0xFFFF, 6, 0).place(host.memory, kTcb4);
        testkit::tcbImage(0, 9, 0x1234, 5, 0).place(host.memory, kTcb5);
        testkit::aibImage(kAib2, kTcb3, 7, 0, 0).place(host.memory, kAib1);
        testkit::aibImage(0, kTcb5, 8, 0, 0).place(host.memory, kAib2);
        testkit::aibImage(kAib4, 0, 7, kTcb1, 2).place(host.memory, kAib3);
        testkit::aibImage(0, 0, 7, 0, 0).place(host.memory, kAib4);
    }
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }
    void setExm(brendl::Field field, std::uint32_t value) { host.memory.put32(kExm + field.offset, value); }
};

TEST_F(FcExchangeTest, TcbsForADeviceInEachQueue) {
    EXPECT_EQ(testkit::run("fctcbfordevice", "82000000 0x7"),
              "EXM QUEUE:\n"
              "TCB PTR 82100000\n"
              "FCP INIT QUEUE:\n"
              "TCB PTR 82120000\n"
              "XLS INIT QUEUE:\n"
              "TCB PTR 82130000\n"
              "TARGET QUEUE:\n");
    EXPECT_EQ(testkit::run("fctcbfordevice", "82000000 0x9"),
              "EXM QUEUE:\nFCP INIT QUEUE:\nXLS INIT QUEUE:\nTARGET QUEUE:\nTCB PTR 82140000\n");
}

TEST_F(FcExchangeTest, TcbsForADeviceGoOnAfterAFailedQueue) {
    host.memory.failReads(kTcb3, 1);
    EXPECT_EQ(testkit::run("fctcbfordevice", "82000000 0x7"),
              "EXM QUEUE:\n"
              "TCB PTR 82100000\n"
              "FCP INIT QUEUE:\n"
              "Read FC_TCB @ 0x82120000 failed.\n"
              "XLS INIT QUEUE:\n"
              "TCB PTR 82130000\n"
              "TARGET QUEUE:\n");
}

TEST_F(FcExchangeTest, PendingFreezeWalksTheQueueAndEachAibsOwnTcbs) {
    EXPECT_EQ(testkit::run("fctcbpendingfreeze", "82000000"),
              "TCB PTR 82100000\n"
              "AIB_PTR: 82220000"
              "TCB_PTR: 82100000"
              "TCB PENDING FREEZE!!!!82100000\n"
              "TCB_PTR: 82110000"
              "\n"
              "AIB_PTR: 82230000"
              "\n");
}

TEST_F(FcExchangeTest, PendingFreezeEndsAtAFailedRead) {
    host.memory.failReads(kTcb2 + 8, 1);
    EXPECT_EQ(testkit::run("fctcbpendingfreeze", "82000000"),
              "TCB PTR 82100000\nRead FC_TCB @ 0x82110000 failed.\n");
}

TEST_F(FcExchangeTest, TcbsByOxIdAndErrorStatus) {
    struct Case {
        const char* command;
        const char* args;
        const char* want;
    };
    const Case cases[] = {
        {"fctcbforoxid", "82000000 0x1234", "INIT TCB PTR 82120000\nTARG TCB PTR 82140000\n"},
        // The 16-bit OX_ID never equals an argument above 0xFFFF.
        {"fctcbforoxid", "82000000 0x11234", ""},
        {"fctcbforoxid", "82000000 0x42", ""},
        {"fctcberrors", "82000000 0x5", "INIT TCB PTR 82120000\nTARG TCB PTR 82140000\n"},
        {"fctcberrors", "82000000 0x6", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testkit::run(c.command, c.args), c.want) << c.command << " " << c.args;
}

TEST_F(FcExchangeTest, FreeAibsByDeviceAndRequestingExchange) {
    EXPECT_EQ(testkit::run("fcaibfordevice", "82000000 0x7"), "AIB PTR 82200000\n");
    EXPECT_EQ(testkit::run("fcaibfordevice", "82000000 0x9"), "");
    EXPECT_EQ(testkit::run("fcaibreqexch", "82000000 82140000"), "AIB PTR 82210000\n");
    host.memory.failReads(kAib2, 1);
    EXPECT_EQ(testkit::run("fcaibreqexch", "82000000 82120000"),
              "AIB PTR 82200000\nRead FC_AIB @ 0x82210000 failed.\n");
    EXPECT_EQ(testkit::run("fcaibreqexch", "83000000 82120000"), "Read FC_EXM_GDB @ 0x83000000 failed.\n");
}

// A count beyond the chain reads its zero link like any other address, and that failed read ends
// the command; a chain that loops stops where it comes back, the AIBs' own TCB queues included.
TEST_F(FcExchangeTest, QueueWalksReadAZeroLinkOrStopWhereTheyComeBack) {
    setExm(L.targetTcbs.count, 9);
    EXPECT_EQ(testkit::run("fctcberrors", "82000000 0x5"),
              "INIT TCB PTR 82120000\nTARG TCB PTR 82140000\nRead FC_TCB @ 0x00000000 failed.\n");
    setExm(L.targetTcbs.count, 1);
    setExm(L.fcpInitTcbs.count, 2);
    EXPECT_EQ(testkit::run("fctcberrors", "82000000 0x5"), "INIT TCB PTR 82120000\nRead FC_TCB @ 0x00000000 failed.\n")
        << "the target queue is not walked";
    setExm(L.fcpInitTcbs.count, 1);

    testkit::tcbImage(kTcb5, 9, 0x1234, 5, 0).place(host.memory, kTcb5);
    setExm(L.targetTcbs.count, 0xFFFFFFFF);
    EXPECT_EQ(testkit::run("fctcbforoxid", "82000000 0x1234"),
              "INIT TCB PTR 82120000\nTARG TCB PTR 82140000\nList walk stopped: 0x82140000 was already visited.\n");

    testkit::aibImage(0, 0, 7, kTcb5, 0xFFFFFFFF).place(host.memory, kAib4);
    EXPECT_EQ(testkit::run("fctcbpendingfreeze", "82000000"),
              "TCB PTR 82100000\n"
              "AIB_PTR: 82220000TCB_PTR: 82100000TCB PENDING FREEZE!!!!82100000\nTCB_PTR: 82110000\n"
              "AIB_PTR: 82230000TCB_PTR: 82140000\n"
              "List walk stopped: 0x82140000 was already visited.\n")
        << "the stop line ends the AIB's row, whose own line end is not printed again";
}

// A first queue that comes back on itself ends there, and only there: what follows is printed as
// after that queue's end.
TEST_F(FcExchangeTest, AFirstQueueThatComesBackEndsOnlyItself) {
    struct Case {
        const char* command;
        const char* args;
        bool initiatorQueueFirst;  // else the exchange manager's queue
        const char* want;
    };
    const Case cases[] = {
        {"fctcbfordevice", "82000000 0x7", false,
         "EXM QUEUE:\n"
         "TCB PTR 82100000\n"
         "List walk stopped: 0x82100000 was already visited.\n"
         "FCP INIT QUEUE:\n"
         "TCB PTR 82120000\n"
         "XLS INIT QUEUE:\n"
         "TCB PTR 82130000\n"
         "TARGET QUEUE:\n"},
        {"fctcbpendingfreeze", "82000000", false,
         "TCB PTR 82100000\n"
         "List walk stopped: 0x82100000 was already visited.\n"
         "AIB_PTR: 82220000TCB_PTR: 82100000TCB PENDING FREEZE!!!!82100000\nTCB_PTR: 82110000\n"
         "AIB_PTR: 82230000\n"},
        {"fctcbforoxid", "82000000 0x1234", true,
         "INIT TCB PTR 82120000\n"
         "List walk stopped: 0x82120000 was already visited.\n"
         "TARG TCB PTR 82140000\n"},
        {"fctcberrors", "82000000 0x5", true,
         "INIT TCB PTR 82120000\n"
         "List walk stopped: 0x82120000 was already visited.\n"
         "TARG TCB PTR 82140000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host.reset();
        SetUp();
        if (c.initiatorQueueFirst) {
            testkit::tcbImage(kTcb3, 7, 0x1234, 5, kFrozen).place(host.memory, kTcb3);
            setExm(L.fcpInitTcbs.count, 3);
        } else {
            // The second TCB leads back to the first; the AIB that holds both counts two.
            testkit::tcbImage(kTcb1, 8, 0x1234, 5, 0x7FFFFFFF).place(host.memory, kTcb2);
            setExm(L.exmTcbs.count, 5);
        }
        EXPECT_EQ(testkit::run(c.command, c.args), c.want);
    }
}

// A spent walk budget ends the command right after its line: no later queue heading.
TEST_F(FcExchangeTest, TheSpentBudgetEndsTheCommand) {
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("fctcbfordevice", "82000000 0x7"),
              "EXM QUEUE:\nTCB PTR 82100000\nList walk stopped after 1 elements.\n");
}

class FcQueueScanTest : public FcExchangeTest {
public:
    static constexpr std::uint32_t kSfq = 0x84000000, kImq = 0x85000000;
    void SetUp() override {
        FcExchangeTest::SetUp();
        host.memory.map(kSfq, 4096 * 64);
        host.memory.map(kImq, 4096 * 32);
    }
    // The words of a frame image: 0x100 + index, with byte 7, the source id and the OX_ID.
    std::vector<std::uint32_t> frameWords(std::uint8_t kind, std::uint32_t sourceId, std::uint16_t oxId) {
        std::vector<std::uint32_t> w(16);
        for (std::uint32_t i = 0; i < 16; ++i)
            w[i] = 0x100 + i;
        w[1] = (w[1] & 0x00FFFFFF) | static_cast<std::uint32_t>(kind) << 24;
        w[3] = sourceId;
        w[6] = static_cast<std::uint32_t>(oxId) << 16;
        return w;
    }
};

TEST_F(FcQueueScanTest, FramesForIdKeepOnlyEntriesMarkedInByte7) {
    testkit::frameImage(0x10, 0xAB010203, 0x1234).place(host.memory, kSfq);
    testkit::frameImage(0x8F, 0x00010203, 0x1234).place(host.memory, kSfq + 5 * 64);  // none of 0x70
    testkit::frameImage(0x40, 0x00010203, 0x5678).place(host.memory, kSfq + 4095 * 64);
    std::string want;
    for (auto [index, kind, oxId] : {std::tuple{0, 0x10, 0x1234}, std::tuple{4095, 0x40, 0x5678}}) {
        want += printfText("Sfq index %d: ", index);
        for (std::uint32_t w : frameWords(kind, index == 0 ? 0xAB010203 : 0x00010203, oxId))
            want += printfText("%x,", w);
        want += "\n";
    }
    EXPECT_EQ(testkit::run("fcframesforid", "84000000 0x10203 0x5"), want);
    EXPECT_EQ(testkit::run("fcframesforid", "84000000 0xAB010203"), "");
}

TEST_F(FcQueueScanTest, FramesForOxIdCompareTheLowHalfOfTheArgument) {
    testkit::frameImage(0x20, 1, 0x1234).place(host.memory, kSfq + 64);
    testkit::frameImage(0x0F, 1, 0x1234).place(host.memory, kSfq + 2 * 64);
    testkit::frameImage(0x70, 1, 0x4321).place(host.memory, kSfq + 3 * 64);
    std::vector<std::uint32_t> w = frameWords(0x20, 1, 0x1234);
    std::string want = printfText("Sfq index %d: ", 1) +
                       printfText("%x, %x, %x, %x, %x, %x, %x, %x", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]) +
                       "\n";
    EXPECT_EQ(testkit::run("fcframesforoxid", "84000000 0xFFFF1234"), want);
    EXPECT_EQ(testkit::run("fcframesforoxid", "84000000 0x1234"), want);
}

TEST_F(FcQueueScanTest, ScanEndsAtAFailedRead) {
    testkit::frameImage(0x10, 1, 0x1234).place(host.memory, kSfq);
    host.memory.failReads(kSfq + 2 * 64 + 40, 1);
    EXPECT_EQ(testkit::run("fcframesforid", "84000000 0x1"),
              printfText("Sfq index %d: ", 0) + "100,10000101,102,1,104,105,12340000,107,108,109,10a,10b,10c,10d,10e,10f,\n" +
                  "Read FC_HEADER @ 0x84000080 failed.\n");
    // The short form reads the first 32 bytes only: the failing byte lies beyond them.
    EXPECT_EQ(testkit::run("fcframesforoxid", "84000000 0x1234"),
              "Sfq index 0: 100, 10000101, 102, 1, 104, 105, 12340000, 107\n");
}

TEST_F(FcQueueScanTest, CompletionMessagesForAnExchangeId) {
    testkit::completionImage(0, 0xABCD0042).place(host.memory, kImq + 32);
    testkit::completionImage(1, 0x00000042).place(host.memory, kImq + 2 * 32);
    testkit::completionImage(0, 0x00010042).place(host.memory, kImq + 4095 * 32);
    std::string want;
    for (std::uint32_t index : {1u, 4095u})
        want += printfText("Imq index %d: ", index) +
                printfText("%x, %x, %x, %x\n", 0x200, 0x201, index == 1 ? 0xABCD0042 : 0x00010042, 0x203) + "\n";
    EXPECT_EQ(testkit::run("fcocmforxid", "85000000 0x42"), want);
    // A 16-bit exchange id never equals an argument above 0xFFFF.
    EXPECT_EQ(testkit::run("fcocmforxid", "85000000 0x10042"), "");
    host.memory.failReads(kImq + 3 * 32, 1);
    EXPECT_EQ(testkit::run("fcocmforxid", "85000000 0x42"),
              printfText("Imq index %d: ", 1) + printfText("%x, %x, %x, %x\n", 0x200, 0x201, 0xABCD0042, 0x203) +
                  "\nRead FC_TL_GENERIC_COMP_MSG @ 0x85000060 failed.\n");
}

}  // namespace
}  // namespace fc_exchange_test
