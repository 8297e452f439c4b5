// !ntfe_dmrq, !ntfe_dmarg and !ntfe_dmirp: a request with a two-block source chain in each switch
// form, both IRP forms, the ready and wait queues, looping lists and chains, breaks and failed
// reads.
#include "extension_kit.h"
#include "framework/walk.h"
#include "frontend_records.h"
#include "printf_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dm_views_test {
namespace {

using testkit::printfText;
using testkit::RecordImage;

constexpr std::uint32_t kActiveList = 0x80700000, kReadyQueue = 0x80700100, kWaitQueue = 0x80700200;
constexpr std::uint32_t kRequest = 0x81000000, kRequest2 = 0x81000100;
constexpr std::uint32_t kSrc1 = 0x82000000, kSrc2 = 0x82000100, kDst1 = 0x82000200;
constexpr std::uint32_t kIrp = 0x83000000, kIrp2 = 0x83000400, kOtherIrp = 0x83000800;
constexpr std::uint32_t kEntry = 0x85000000, kEntry2 = 0x85000100;

// The request placeRequest lays: a multi-part source with both chains.
testkit::DmRequestWords requestWords(std::uint32_t next) {
    return {next, 0x81000F00, kSrc1, kDst1, 1, 0x10, 0x20, 0x30, 0x86000000, 0x77};
}

class DmTest : public testkit::ExtensionTest {
public:
    const brendl::DataMoveLayout& D = testkit::dataMoveLayouts();
    const brendl::IrpLayout& I = testkit::drvObjLayouts().irp;
    const brendl::GenericPoolLayouts& G = testkit::drvObjLayouts().pools;

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.resolve("VERIDADOR!ntfe_lu_dmrq_active_list", kActiveList);
        host.resolve("VERIDADOR!ntfe_lu_dm_arg_ready_Q", kReadyQueue);
        host.resolve("VERIDADOR!ntfe_lu_dm_irp_wait_Q", kWaitQueue);
        host.memory.map(kActiveList, D.activeListSize);
        host.memory.map(kReadyQueue, D.readyQueueSize);
        host.memory.map(kWaitQueue, G.irpQueueSize);
        host.symbolAt(0x90000000, "VERIDADOR!DmHandshake");
        host.symbolAt(0x90001000, "VERIDADOR!DmCancel");
    }
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // A request with a source chain of two blocks (the first with an IRP) and a destination
    // chain of one.
    void placeRequest(std::uint32_t address, std::uint32_t next) {
        testkit::dmRequestImage(requestWords(next)).place(host.memory, address);
        testkit::dmArgImage(kSrc2, kIrp)
            .set(D.argTag, 0xFFFFFFFB)
            .set(D.driver, 2)
            .set(D.argFlags, 0x7)
            .set(D.handshakeCallback, 0x90000000)
            .place(host.memory, kSrc1);
        testkit::dmArgImage(0, 0).set(D.argTag, 6).set(D.driver, 3).place(host.memory, kSrc2);
        testkit::dmArgImage(0, 0).set(D.argTag, 8).set(D.argFlags, 0x2).set(D.driver, 4).place(host.memory, kDst1);
        placeIrp(kIrp, 21, 0x100000200);
    }
    // An IRP with its stack location right behind it.
    void placeIrp(std::uint32_t address, std::uint8_t minor, std::uint64_t byteOffset) {
        testkit::irpImage()
            .set(I.systemBuffer, 0x84000000)
            .set(I.status, 0xC0000001)
            .set(I.information, 0x1000)
            .set(I.cancel, 0)
            .set(I.cancelRoutine, 0x90001000)
            .set(I.currentStackLocation, address + I.size)
            .place(host.memory, address);
        testkit::ioStackImage()
            .set(I.minorFunction, minor)
            .set(I.readLength, 0x2000)
            .set(I.readByteOffset, byteOffset)
            .place(host.memory, address + I.size);
    }
};

std::string requestLines(std::uint32_t address, std::uint32_t next = 0) {
    return testkit::dmRequestLines(address, requestWords(next)) + "  *** MULTI-PART SOURCE *** \n\n";
}

// The source block with its IRP between "DM Tag" and "Next", for the two IRP forms.
std::string firstSource(const std::string& irp) {
    return "DM Request DRAVEL_DM_ARG 0x82000000:\n"
           "\tDM Tag: -5\n"
           "\tDriver: 2\n"
           "\tDM Flags: \n"
           "\t\tDM Cache Prefetching ENABLED\n"
           "\t\tDM Bad Block Handling ENABLED\n"
           "\tHandshake Callback: VERIDADOR!DmHandshake\n" +
           irp + "Next DRAVEL_DM_ARG: 0x82000100\n";
}
const char* const kSecondSource =
    "DM Request DRAVEL_DM_ARG 0x82000100:\n"
    "\tDM Tag: 6\n"
    "\tDriver: 3\n"
    "\tDM Flags: \n"
    "\tHandshake Callback: \n"
    "DM IRP: none assigned\n";
const char* const kDestination =
    "DM Request DRAVEL_DM_ARG 0x82000200:\n"
    "\tDM Tag: 8\n"
    "\tDriver: 4\n"
    "\tDM Flags: \n"
    "\t\tDM Bad Block Handling ENABLED\n"
    "\tHandshake Callback: \n"
    "DM IRP: none assigned\n";
const char* const kIrpBrief = "DM IRP: 0x83000000\n\tMinor Function: DRAVEL_DM_SOURCE\n";
// 0x100000200 bytes are block 0x800001: a zero high word shows as one 0 before eight digits.
const char* const kIrpLines =
    "DM Request IRP 0x83000000:\n"
    "\tMinor Function:\t\t\tDRAVEL_DM_SOURCE\n"
    "\tRequest size (blocks): \t0x10\n"
    "\tLBA Offset:\t\t\t\t0x000800001\n"
    "\tCancelled:\t\t\t\tFALSE\n"
    "\tCancel Routine:\t\t\tVERIDADOR!DmCancel\n"
    "\tDM Request (library):\t0x84000000\n"
    "\tStatus:\t\t\t\t\tc0000001\n"
    "\tBlocks Transferred:\t\t0x8\n";
const char* const kStars = "\n  *******************\n\n";

// The lines of a request, a block and an IRP none of whose bytes were read, after their failure
// lines. An IRP that cannot be read has its stack location read at 0.
std::string unreadRequest(std::uint32_t address) {
    return printfText("Read NTFE_LU_DM_REQUEST @ 0x%08x failed.\n", address) + testkit::dmRequestLines(address);
}
std::string unreadBlock(std::uint32_t address) {
    return printfText("Read DRAVEL_DM_ARG @ 0x%08x failed.\n", address) +
           printfText("DM Request DRAVEL_DM_ARG 0x%x:\n", address) +
           "\tDM Tag: 0\n"
           "\tDriver: 0\n"
           "\tDM Flags: \n"
           "\tHandshake Callback: \n"
           "DM IRP: none assigned\n";
}
std::string notDataMovement(std::uint32_t irp) {
    return printfText("IRP 0x%x:\n", irp) +
           "    \tMinor Function:\tUnknown MINOR opcode\n"
           "NOT A DATA MOVEMENT IRP REQUEST!\n";
}
std::string unreadIrp(std::uint32_t irp) {
    return printfText("Read IRP @ 0x%08x failed.\n", irp) + "Read IO_STACK_LOCATION @ 0x00000000 failed.\n";
}

std::string expanded(std::uint32_t address, const std::string& firstIrp, std::uint32_t next = 0) {
    return requestLines(address, next) + "  SRC DRAVEL_DM_ARG (1):\n" + firstSource(firstIrp) + kStars +
           "  SRC DRAVEL_DM_ARG (2):\n" + kSecondSource + kStars + "  DST DRAVEL_DM_ARG (1):\n" + kDestination + kStars;
}

TEST_F(DmTest, RequestInEachSwitchForm) {
    placeRequest(kRequest, 0);
    const std::string brief = requestLines(kRequest) + "  SRC DRAVEL_DM_ARG (1): 0x82000000\n"
                                                       "  DST DRAVEL_DM_ARG (1): 0x82000200\n";
    // The switches end at the first token that is none, so only a switch given first counts.
    EXPECT_EQ(testkit::run("ntfe_dmrq", "0x81000000"), brief);
    EXPECT_EQ(testkit::run("ntfe_dmrq", "0x81000000 -a"), brief);
    EXPECT_EQ(testkit::run("ntfe_dmrq", "0x81000000 -i"), brief);
    // "-a" reads as the address minus 0xA: that one request, expanded.
    const std::uint32_t wrapped = 0xFFFFFFF6;
    placeRequest(wrapped, 0);
    EXPECT_EQ(testkit::run("ntfe_dmrq", "-a"), expanded(wrapped, kIrpBrief));
    // "-i" reads as 0: the active list, expanded with each IRP in full.
    host.memory.put32(kActiveList, kRequest);
    const std::string deconstructed =
        expanded(kRequest, "*** START IRP 0x83000000 DECONSTRUCT ***\n" + std::string(kIrpLines) +
                               "*** END IRP 0x83000000 DECONSTRUCT ***\n");
    EXPECT_EQ(testkit::run("ntfe_dmrq", ""), brief);
    EXPECT_EQ(testkit::run("ntfe_dmrq", "0 -a"), brief);
    EXPECT_EQ(testkit::run("ntfe_dmrq", "-i"), deconstructed);
    EXPECT_EQ(testkit::run("ntfe_dmrq", "-i -a"), deconstructed);
    // A bare "-" ends the switches.
    EXPECT_EQ(testkit::run("ntfe_dmrq", "-i -"), deconstructed);
}

TEST_F(DmTest, ActiveListWalksEveryRequestButAnAddressShowsOne) {
    placeRequest(kRequest, kRequest2);
    testkit::dmRequestImage().set(D.type, 2).place(host.memory, kRequest2);
    host.memory.put32(kActiveList, kRequest);
    const std::string second = testkit::dmRequestLines(kRequest2) + "  *** MULTI-PART DESTINATION *** \n\n";
    std::string first = testkit::run("ntfe_dmrq", "0x81000000");
    EXPECT_NE(first.find("  Next DMRQ: 0x81000100\n"), std::string::npos);
    EXPECT_EQ(first.find("0x81000100:"), std::string::npos);
    EXPECT_EQ(testkit::run("ntfe_dmrq", ""), first + second);
    host.memory.put32(kActiveList, 0);
    EXPECT_EQ(testkit::run("ntfe_dmrq", ""), "");
}

TEST_F(DmTest, BothIrpForms) {
    placeIrp(kIrp, 22, 0x30000000400);
    placeIrp(kIrp2, 16, 0);
    // 0x30000000400 bytes are block 0x180000002: the high word in as few digits as it needs.
    EXPECT_EQ(testkit::run("ntfe_dmirp", "0x83000000"),
              "DM Request IRP 0x83000000:\n"
              "\tMinor Function:\t\t\tDRAVEL_DM_DESTINATION\n"
              "\tRequest size (blocks): \t0x10\n"
              "\tLBA Offset:\t\t\t\t0x180000002\n"
              "\tCancelled:\t\t\t\tFALSE\n"
              "\tCancel Routine:\t\t\tVERIDADOR!DmCancel\n"
              "\tDM Request (library):\t0x84000000\n"
              "\tStatus:\t\t\t\t\tc0000001\n"
              "\tBlocks Transferred:\t\t0x8\n");
    EXPECT_EQ(testkit::run("ntfe_dmirp", "0x83000400"),
              "IRP 0x83000400:\n"
              "    \tMinor Function:\tDRAVEL_DCA_READ\n"
              "NOT A DATA MOVEMENT IRP REQUEST!\n");
    host.memory.put8(kIrp + I.cancel.offset, 1);
    EXPECT_NE(testkit::run("ntfe_dmirp", "0x83000000").find("\tCancelled:\t\t\t\tTRUE\n"), std::string::npos);
}

TEST_F(DmTest, WaitQueueCountsEveryEntry) {
    EXPECT_EQ(testkit::run("ntfe_dmirp", ""),
              "Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n"
              "\nTotal DM IRP(s) found: 0\n");
    placeRequest(kRequest, 0);
    host.memory.put32(kWaitQueue + G.consumerHead.offset, kEntry);
    testkit::listEntryImage(kEntry2, kIrp).place(host.memory, kEntry);
    testkit::listEntryImage(0, 0).place(host.memory, kEntry2);
    EXPECT_EQ(testkit::run("ntfe_dmirp", ""),
              std::string("Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n") + kIrpLines +
                  "\nTotal DM IRP(s) found: 2\n");
}

TEST_F(DmTest, ReadyQueueShowsOnlyBlocksWithAnIrp) {
    placeRequest(kRequest, 0);
    const char* const heading = "\nSearching for active DRAVEL_DM_ARG in ntfe_lu_dm_arg_ready_Q\n";
    host.memory.put32(kReadyQueue + D.readyHead.offset, kSrc2);
    EXPECT_EQ(testkit::run("ntfe_dmarg", ""), heading);
    host.memory.put32(kReadyQueue + D.readyHead.offset, kSrc1);
    EXPECT_EQ(testkit::run("ntfe_dmarg", ""), heading + firstSource(kIrpBrief));
    EXPECT_EQ(testkit::run("ntfe_dmarg", "-i"),
              heading + firstSource("*** START IRP 0x83000000 DECONSTRUCT ***\n" + std::string(kIrpLines) +
                                    "*** END IRP 0x83000000 DECONSTRUCT ***\n"));
    // An address shows its block whether or not it has an IRP, and never the next one.
    EXPECT_EQ(testkit::run("ntfe_dmarg", "0x82000100"), kSecondSource);
    EXPECT_EQ(testkit::run("ntfe_dmarg", "0x82000000"), firstSource(kIrpBrief));
}

// Each list that comes back to an element it showed stops there, once.
TEST_F(DmTest, LoopingListsStopWhereTheyComeBack) {
    auto stopped = [](std::uint32_t at) { return printfText("List walk stopped: 0x%08X was already visited.\n", at); };
    // A request that is its own successor, without chains.
    testkit::dmRequestImage().set(D.next, kRequest).place(host.memory, kRequest);
    host.memory.put32(kActiveList, kRequest);
    std::string one = testkit::run("ntfe_dmrq", "0x81000000");
    EXPECT_EQ(testkit::run("ntfe_dmrq", ""), one + stopped(kRequest));

    // A source chain that loops, expanded: its block once, then the destination chain.
    testkit::dmRequestImage().set(D.srcArg, kSrc1).set(D.dstArg, kDst1).place(host.memory, kRequest2);
    testkit::dmArgImage(kSrc1, 0).place(host.memory, kSrc1);
    testkit::dmArgImage(0, 0).place(host.memory, kDst1);
    host.memory.put32(kActiveList, kRequest2);
    std::string head = testkit::run("ntfe_dmrq", "0x81000100");
    head.resize(head.find("  SRC DRAVEL_DM_ARG"));
    std::string block = testkit::run("ntfe_dmarg", "0x82000000");
    std::string expanded = testkit::run("ntfe_dmrq", "-i");
    EXPECT_THAT(expanded, ::testing::StartsWith(head + "  SRC DRAVEL_DM_ARG (1):\n" + block + kStars + stopped(kSrc1) +
                                                "  DST DRAVEL_DM_ARG (1):\n"));
    EXPECT_EQ(expanded.find("List walk stopped"), expanded.rfind("List walk stopped")) << expanded;

    // The ready queue and the wait queue.
    placeIrp(kIrp, 21, 0);
    testkit::dmArgImage(kSrc1, kIrp).place(host.memory, kSrc1);
    host.memory.put32(kReadyQueue + D.readyHead.offset, kSrc1);
    std::string assigned = testkit::run("ntfe_dmarg", "0x82000000");
    EXPECT_EQ(testkit::run("ntfe_dmarg", ""),
              "\nSearching for active DRAVEL_DM_ARG in ntfe_lu_dm_arg_ready_Q\n" + assigned + stopped(kSrc1));
    testkit::listEntryImage(kEntry, kIrp).place(host.memory, kEntry);
    host.memory.put32(kWaitQueue + G.consumerHead.offset, kEntry);
    std::string irp = testkit::run("ntfe_dmirp", "0x83000000");
    // The wait queue's total follows: every entry it holds was visited.
    EXPECT_EQ(testkit::run("ntfe_dmirp", ""),
              "Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n" + irp + stopped(kEntry) + "\nTotal DM IRP(s) found: 1\n");
}

TEST_F(DmTest, BreakMidWalkEndsWithoutTheTotal) {
    placeRequest(kRequest, 0);
    host.memory.put32(kWaitQueue + G.consumerHead.offset, kEntry);
    testkit::listEntryImage(kEntry2, kIrp).place(host.memory, kEntry);
    testkit::listEntryImage(0, kIrp).place(host.memory, kEntry2);
    // The first entry's poll passes; the second's breaks.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("ntfe_dmirp", ""), std::string("Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n") + kIrpLines);
    // A break while the switches are read ends the command before any read.
    host.memory.put32(kActiveList, kRequest);
    host.breakAfterPolls(0);
    EXPECT_EQ(testkit::run("ntfe_dmrq", "-a"), "");
}

// A record that cannot be read shows its lines with 0 after its failure line, never the values of
// the sound record before it, and ends the list, chain or queue it was on.
TEST_F(DmTest, FailedReadsNameTheirRecordsAndTheViewsGoOnWithZero) {
    const char* const searching = "Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n";
    const char* const ready = "\nSearching for active DRAVEL_DM_ARG in ntfe_lu_dm_arg_ready_Q\n";
    const std::string deconstructed = "*** START IRP 0x83000000 DECONSTRUCT ***\n" + std::string(kIrpLines) +
                                      "*** END IRP 0x83000000 DECONSTRUCT ***\n";
    // The wait queue: an entry with the sound IRP, then one whose IRP is kOtherIrp.
    auto waitQueue = [](testkit::FakeHost& h) {
        h.memory.put32(kWaitQueue + 120, kEntry);
        testkit::listEntryImage(kEntry2, kIrp).place(h.memory, kEntry);
        testkit::listEntryImage(0, kOtherIrp).place(h.memory, kEntry2);
    };
    struct Case {
        const char* what;
        std::function<void(testkit::FakeHost&)> arrange;
        const char* command;
        const char* args;
        std::string want;
    };
    const Case cases[] = {
        {"request", [](testkit::FakeHost& h) { h.memory.failReads(kRequest, 4); }, "ntfe_dmrq", "0x81000000",
         unreadRequest(kRequest)},
        // No chain of the unread request is walked, and the list ends at it.
        {"request after a sound one",
         [](testkit::FakeHost& h) {
             h.memory.put32(kActiveList, kRequest);
             h.memory.put32(kRequest, kRequest2);
             h.memory.failReads(kRequest2, 4);
         },
         "ntfe_dmrq", "",
         requestLines(kRequest, kRequest2) + "  SRC DRAVEL_DM_ARG (1): 0x82000000\n" +
             "  DST DRAVEL_DM_ARG (1): 0x82000200\n" +
             unreadRequest(kRequest2)},
        {"expanded request after a sound one",
         [](testkit::FakeHost& h) {
             h.memory.put32(kActiveList, kRequest);
             h.memory.put32(kRequest, kRequest2);
             h.memory.failReads(kRequest2, 4);
         },
         "ntfe_dmrq", "-i", expanded(kRequest, deconstructed, kRequest2) + unreadRequest(kRequest2)},
        {"block", [](testkit::FakeHost& h) { h.memory.failReads(kSrc1, 4); }, "ntfe_dmarg", "0x82000000",
         unreadBlock(kSrc1)},
        // The source chain ends at the unread block; the destination chain follows.
        {"chained block after a sound one",
         [](testkit::FakeHost& h) {
             h.memory.put32(kActiveList, kRequest);
             h.memory.failReads(kSrc2, 4);
         },
         "ntfe_dmrq", "-i",
         requestLines(kRequest) + "  SRC DRAVEL_DM_ARG (1):\n" + firstSource(deconstructed) + kStars +
             "  SRC DRAVEL_DM_ARG (2):\n" + unreadBlock(kSrc2) + kStars + "  DST DRAVEL_DM_ARG (1):\n" + kDestination +
             kStars},
        // In the ready queue an unread block has no IRP: only its failure line, and the queue ends.
        {"queued block after a sound one",
         [](testkit::FakeHost& h) {
             h.memory.put32(kReadyQueue + 120, kSrc1);
             h.memory.failReads(kSrc2, 4);
         },
         "ntfe_dmarg", "", ready + firstSource(kIrpBrief) + "Read DRAVEL_DM_ARG @ 0x82000100 failed.\n"},
        {"IRP", [](testkit::FakeHost& h) { h.memory.failReads(kIrp, 4); }, "ntfe_dmirp", "0x83000000",
         unreadIrp(kIrp) + notDataMovement(kIrp)},
        {"stack location", [](testkit::FakeHost& h) { h.memory.failReads(kIrp + 112, 4); }, "ntfe_dmirp",
         "0x83000000", "Read IO_STACK_LOCATION @ 0x83000070 failed.\n" + notDataMovement(kIrp)},
        {"queued IRP after a sound one",
         [waitQueue](testkit::FakeHost& h) {
             waitQueue(h);
             h.memory.failReads(kOtherIrp, 4);
         },
         "ntfe_dmirp", "",
         searching + std::string(kIrpLines) + unreadIrp(kOtherIrp) + notDataMovement(kOtherIrp) +
             "\nTotal DM IRP(s) found: 2\n"},
        {"queued IRP's stack location after a sound one",
         [this, waitQueue](testkit::FakeHost& h) {
             waitQueue(h);
             placeIrp(kOtherIrp, 22, 0x400);
             h.memory.failReads(kOtherIrp + 112, 4);
         },
         "ntfe_dmirp", "",
         searching + std::string(kIrpLines) + "Read IO_STACK_LOCATION @ 0x83000870 failed.\n" +
             notDataMovement(kOtherIrp) + "\nTotal DM IRP(s) found: 2\n"},
        {"block's IRP", [](testkit::FakeHost& h) { h.memory.failReads(kIrp, 4); }, "ntfe_dmarg", "0x82000000",
         firstSource(unreadIrp(kIrp) + "DM IRP: 0x83000000\n\tMinor Function: Unknown MINOR opcode\n")},
        {"queued block's IRP after a sound one",
         [this](testkit::FakeHost& h) {
             h.memory.put32(kReadyQueue + 120, kSrc1);
             testkit::dmArgImage(0, kOtherIrp).set(D.argTag, 6).set(D.driver, 3).place(h.memory, kSrc2);
             h.memory.failReads(kOtherIrp, 4);
         },
         "ntfe_dmarg", "",
         ready + firstSource(kIrpBrief) +
             "DM Request DRAVEL_DM_ARG 0x82000100:\n"
             "\tDM Tag: 6\n"
             "\tDriver: 3\n"
             "\tDM Flags: \n"
             "\tHandshake Callback: \n" +
             unreadIrp(kOtherIrp) + "DM IRP: 0x83000800\n\tMinor Function: Unknown MINOR opcode\n"},
        // The unread entry is counted; it holds no IRP and ends the queue, and the total follows.
        {"wait-queue entry after a sound one",
         [waitQueue](testkit::FakeHost& h) {
             waitQueue(h);
             h.memory.failReads(kEntry2, 4);
         },
         "ntfe_dmirp", "",
         searching + std::string(kIrpLines) + "Read LIST_ENTRY @ 0x85000100 failed.\n" +
             "\nTotal DM IRP(s) found: 2\n"},
        {"active list", [](testkit::FakeHost& h) { h.memory.failReads(kActiveList, 4); }, "ntfe_dmrq", "",
         "Read NTFE_LU_DM_REQUEST active list @ 0x80700000 failed.\n"},
        {"ready queue", [](testkit::FakeHost& h) { h.memory.failReads(kReadyQueue, 4); }, "ntfe_dmarg", "",
         "Read DRAVEL_DM_ARG ready queue @ 0x80700100 failed.\n"},
        {"wait queue", [](testkit::FakeHost& h) { h.memory.failReads(kWaitQueue, 4); }, "ntfe_dmirp", "",
         "Read DM IRP wait queue @ 0x80700200 failed.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        SetUp();
        placeRequest(kRequest, 0);
        c.arrange(host);
        EXPECT_EQ(testkit::run(c.command, c.args), c.want);
    }
}

TEST_F(DmTest, UnresolvedListSymbolsAreNotReadAtZero) {
    struct Case {
        const char* symbol;
        const char* command;
        const char* want;
    };
    const Case cases[] = {
        {"VERIDADOR!ntfe_lu_dmrq_active_list", "ntfe_dmrq", "Read NTFE_LU_DM_REQUEST active list @ 0x00000000 failed.\n"},
        {"VERIDADOR!ntfe_lu_dm_arg_ready_Q", "ntfe_dmarg", "Read DRAVEL_DM_ARG ready queue @ 0x00000000 failed.\n"},
        {"VERIDADOR!ntfe_lu_dm_irp_wait_Q", "ntfe_dmirp", "Read DM IRP wait queue @ 0x00000000 failed.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        host.resolve(c.symbol, 0);
        host.memory.map(0, 0x1000);
        host.clearLogs();
        EXPECT_EQ(testkit::run(c.command, ""), c.want);
        EXPECT_TRUE(host.reads.empty());
    }
}

TEST_F(DmTest, HelpRecordsOfTheNewerSourceLevel) {
    EXPECT_EQ(testkit::runUnder(brendl::flavours::n2, "help", "ntfe_dmirp"),
              "!ntfe_dmirp [address]\n   Display information on the DM IRP. Running command with no\n"
              "   address input will prompt the function to list all IRPs in\n   ntfe_lu_dm_irp_wait_Q.\n\n");
    for (const char* command : {"ntfe_dmrq", "ntfe_dmarg", "ntfe_dmirp"})
        EXPECT_EQ(testkit::runUnder(brendl::flavours::o1, "help", command),
                  testkit::runUnder(brendl::flavours::o1, "help", "nosuchcommand"));
}

}  // namespace
}  // namespace dm_views_test
