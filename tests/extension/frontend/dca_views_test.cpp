// !ntfedcarequest, !ntfedca, !ntfedcapool, !ntfelu and !ntfestats: one DCA request, the completed
// requests of both FIFOs each read by the walk and by the view, the pool notice, units with and
// without notification IRPs, the counters and queue states, looping lists, breaks and failed reads.
#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "frontend_records.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dca_views_test {
namespace {

using testkit::printfText;
using testkit::RecordImage;

// Separate regions for each resolved table, so a failed read set in one does not reach another.
constexpr std::uint32_t kCompletedQueue = 0x80800000, kLuns = 0x80810000, kQueues = 0x80820000;
constexpr std::uint32_t kCounters = 0x80830000;
// Request records are 0x1000 apart, and list entries are 0x100 apart.
constexpr std::uint32_t kRequest = 0x81000000, kRequest2 = 0x81001000, kRequest3 = 0x81002000;
constexpr std::uint32_t kEntry = 0x85000000, kEntry2 = 0x85000100;
constexpr std::uint32_t kPool = 0x86000000, kPoolName = 0x86001000;

// Counter i resolves to the word kCounters + 4 * i. For example, ntfePsmMaxIopbTime is index 16,
// at kCounters + 64.
const char* const kCounterSymbols[] = {
    "VERIDADOR!ntfeSpPending",        "VERIDADOR!ntfeSpPendingHWM",     "VERIDADOR!ntfeSpTotalCount",
    "VERIDADOR!ntfeLuPending",        "VERIDADOR!ntfeLuPendingHWM",     "VERIDADOR!ntfeLuTotalCount",
    "VERIDADOR!ntfeLuDcaRequested",   "VERIDADOR!ntfeLuDcaIssued",      "VERIDADOR!ntfeLuDcaReturned",
    "VERIDADOR!ntfeLuDcaCompleted",   "VERIDADOR!ntfeLuDcaOutstanding", "VERIDADOR!ntfeLuDcaError",
    "VERIDADOR!ntfeLuDcaSuccess",     "VERIDADOR!ntfeMaxIopbTime",      "VERIDADOR!ntfeAverageIopbTime",
    "VERIDADOR!ntfeAverageIopbCount", "VERIDADOR!ntfePsmMaxIopbTime",   "VERIDADOR!ntfePsmAverageIopbTime",
    "VERIDADOR!ntfePsmAverageIopbCount",
};

const char* const kNotices =
    "Outstanding DCA Requests no longer directly maintained\n"
    "   The MCB/IOPB contains a count of outstanding dca recquests\n";
const char* const kCompletedHeading = "Completed DCA Requests, not yet serviced: \n";
// The pool notice text comes from the test kit.
const char* const kPoolNotice = testkit::kDcaPoolNotice;

class DcaTest : public testkit::ExtensionTest {
public:
    const brendl::DcaLayout& C = testkit::dcaLayouts();
    const brendl::FrontLuLayout& L = testkit::frontLuLayouts();
    const brendl::GenericPoolLayouts& G = testkit::drvObjLayouts().pools;

    // Every table is mapped and zero, so any read the views make succeeds unless a test fails it.
    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.resolve("VERIDADOR!dcaCallbackFromHostQueue", kCompletedQueue);
        host.memory.map(kCompletedQueue, G.irpQueueSize);
        host.resolve("VERIDADOR!ntfeLuns", kLuns);
        // Room for 2052 unit records, units 0 to 2051.
        host.memory.map(kLuns, std::uint64_t{L.size} * 2052);
        host.resolve("VERIDADOR!ntfeRequestQueues", kQueues);
        // Three IRP queues; the tests place queue q at kQueues + 128 * q.
        host.memory.map(kQueues, std::uint64_t{G.irpQueueSize} * 3);
        // All 19 counters resolve and start at 0.
        for (std::uint32_t i = 0; i < 19; ++i) {
            host.resolve(kCounterSymbols[i], kCounters + 4 * i);
            host.memory.put32(kCounters + 4 * i, 0);
        }
    }
    // The views may only read target memory.
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // Only the next link and status vary. requestLines rebuilds the other fields from the same
    // constants.
    void placeRequest(std::uint32_t address, std::uint32_t next, std::uint32_t status) {
        testkit::dcaRequestImage(next)
            .set(C.status, status)
            .set(C.mcb, 0x87000000)
            .set(C.iopb, 0x87000400)
            .set(C.offset, 0x1200)
            .set(C.sgPhysicalOffset, 0x40)
            .set(C.callback, 0x90000000)
            .set(C.context1, 0x90000100)
            .set(C.sglType, 3)
            .place(host.memory, address);
    }
    // Counts only reads that start exactly at address, from host.reads.
    std::uint32_t readsAt(std::uint32_t address) const {
        std::uint32_t n = 0;
        for (const testkit::MemoryRead& r : host.reads)
            n += r.address == address;
        return n;
    }
};

std::string requestLines(std::uint32_t address, std::uint32_t status) {
    return testkit::dcaRequestLines(address, {0x87000000, 0x87000400, status, 0x1200, 0x40, 0x90000000, 0x90000100, 3});
}

TEST_F(DcaTest, OneRequestShowsItsListAt60) {
    placeRequest(kRequest, 0, 0x11);
    EXPECT_EQ(testkit::run("ntfedcarequest", "0x81000000"), requestLines(kRequest, 0x11));
}

// With both FIFO heads 0, !ntfedcarequest prints only the notices and heading. !ntfedca adds the
// pool notice.
TEST_F(DcaTest, CompletedQueueShowsBothFifosEachRequestReadByTheWalkAndTheView) {
    EXPECT_EQ(testkit::run("ntfedcarequest", ""), std::string(kNotices) + kCompletedHeading);
    EXPECT_EQ(testkit::run("ntfedca", ""), std::string(kNotices) + kCompletedHeading + kPoolNotice);

    placeRequest(kRequest, kRequest2, 1);
    placeRequest(kRequest2, 0, 2);
    placeRequest(kRequest3, 0, 3);
    // The consumer FIFO is kRequest then kRequest2. The shared FIFO holds kRequest3 alone, and it
    // is listed after the consumer FIFO.
    host.memory.put32(kCompletedQueue + G.consumerHead.offset, kRequest);
    host.memory.put32(kCompletedQueue + G.sharedHead.offset, kRequest3);
    const std::string listing = std::string(kNotices) + kCompletedHeading + requestLines(kRequest, 1) +
                                requestLines(kRequest2, 2) + requestLines(kRequest3, 3);
    // Drops earlier reads so readsAt counts only this run.
    host.clearLogs();
    EXPECT_EQ(testkit::run("ntfedca", ""), listing + kPoolNotice);
    // The walk reads each request for its link, and the view reads it again.
    for (std::uint32_t request : {kRequest, kRequest2, kRequest3})
        EXPECT_EQ(readsAt(request), 2u) << std::hex << request;
    // !ntfedcarequest prints the same listing without the pool notice.
    EXPECT_EQ(testkit::run("ntfedcarequest", ""), listing);
}

TEST_F(DcaTest, PoolViewAndNotice) {
    // An empty argument or 0 prints only the notice.
    EXPECT_EQ(testkit::run("ntfedcapool", ""), kPoolNotice);
    EXPECT_EQ(testkit::run("ntfedcapool", "0"), kPoolNotice);
    testkit::genericPoolImage().set(G.name, kPoolName).set(G.entries, 12).place(host.memory, kPool);
    host.memory.putText(kPoolName, "dca pool");
    std::string pool = testkit::run("ntfedcapool", "0x86000000");
    // The view begins with its address line and the pool's name read from the name pointer.
    EXPECT_EQ(pool.rfind("NTFE DCA Pool 0x86000000\nGENERIC POOL: dca pool\n", 0), 0u) << pool;
}

TEST_F(DcaTest, UnitLinesAndNotificationIrps) {
    // Units are 44 bytes apart in these tests, so unit 5 is at kLuns + 220.
    const std::uint32_t unit5 = kLuns + 5 * 44;
    testkit::frontLuImage()
        .set(L.flags, 1)
        .set(L.attachData, 2)
        .set(L.device, 0x88000000)
        .set(L.notificationIrps, kEntry)
        .set(L.pendingCapacityChange, 7)
        .place(host.memory, unit5);
    // Two notification entries, kEntry then kEntry2, ending at link 0. Each address is printed
    // followed by a space.
    testkit::listEntryImage(kEntry2, 0).place(host.memory, kEntry);
    testkit::listEntryImage(0, 0).place(host.memory, kEntry2);
    // Flags 1 shows Ready YES. Attach data 2 shows Allow NO and Delete YES, and 3 (unit 2 in the
    // failure test) shows both YES.
    EXPECT_EQ(testkit::run("ntfelu", "5"),
              "NTFE Logical Unit 5:\n"
              "    Device Object:                0x88000000\n"
              "    Data Flags:\n"
              "        Ready for I/O:            YES\n"
              "    Attach Data:\n"
              "        Allow Attaching:          NO\n"
              "        Delete on Last Attach:    YES\n"
              "    Pending Capacity Notify:      YES\n"
              "    Notification Irps: 0x85000000 0x85000100 \n");
    // 0n marks a decimal unit number, so 0n2051 selects the last unit, all zero.
    const std::string empty = testkit::zeroUnitLines(2051) + "\n";
    EXPECT_EQ(testkit::run("ntfelu", "0n2051"), empty);
    // Every unit, 0 to 2051, in order.
    std::string all = testkit::run("ntfelu", "");
    // The full listing starts at unit 0, keeps order, ends with unit 2051 and never reaches 2052.
    EXPECT_EQ(all.rfind("NTFE Logical Unit 0:\n", 0), 0u);
    EXPECT_NE(all.find("NTFE Logical Unit 4:\n"), std::string::npos);
    EXPECT_LT(all.find("NTFE Logical Unit 4:\n"), all.find("NTFE Logical Unit 5:\n"));
    EXPECT_EQ(all.substr(all.size() - empty.size()), empty);
    EXPECT_EQ(all.find("NTFE Logical Unit 2052:"), std::string::npos);
}

// Counter i holds i + 1, except counter 0, which holds 0xFFFFFFFF and prints as -1.
TEST_F(DcaTest, CountersAndQueueStates) {
    const std::string counters =
        "SP: -1 pending, 2 HWM, 3 total\n"
        "LU: 4 pending, 5 HWM, 6 total\n"
        "DCA: 7 req, 8 issued, 9 ret, 10 comp, 11 out, 12 err, 13 success\n"
        "NTFE max, avg, in tenths, count\n"
        "NTFE   14,   15,         16\n"
        "PSM    17,   18,         19\n";
    const std::string firstGroups = "SP: -1 pending, 2 HWM, 3 total\nLU: 4 pending, 5 HWM, 6 total\n";
    struct Case {
        const char* what;
        std::function<void(testkit::FakeHost&)> arrange;
        std::string want;
    };
    // A failed counter read ends the command. ntfeLuDcaIssued stops before any DCA text, and
    // ntfePsmMaxIopbTime at +64 stops before the NTFE heading, so each group's values are read
    // before its lines print.
    const Case cases[] = {
        {"every value", [](testkit::FakeHost&) {}, counters + "Q[0] empty\nQ[1] draining\nQ[2] queued\n"},
        // The first failure ends the command; the groups before it stay printed.
        {"unresolved counter", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!ntfeLuDcaIssued", 0); },
         firstGroups + "GetExpression(VERIDADOR!ntfeLuDcaIssued) failed.\n"},
        {"unreadable counter", [](testkit::FakeHost& h) { h.memory.failReads(kCounters + 64, 4); },
         firstGroups + "DCA: 7 req, 8 issued, 9 ret, 10 comp, 11 out, 12 err, 13 success\n" +
             printfText("Read VERIDADOR!ntfePsmMaxIopbTime @ 0x%08x failed.\n", kCounters + 64)},
        {"unreadable queues", [](testkit::FakeHost& h) { h.memory.failReads(kQueues + 300, 4); },
         counters + printfText("Read VERIDADOR!ntfeRequestQueues @ 0x%08x failed.\n", kQueues)},
        {"unresolved queues", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!ntfeRequestQueues", 0); },
         counters + "GetExpression(VERIDADOR!ntfeRequestQueues) failed.\n"},
    };
    // Every case rebuilds counters and queues after its host reset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        SetUp();
        for (std::uint32_t i = 0; i < 19; ++i)
            host.memory.put32(kCounters + 4 * i, i + 1);
        host.memory.put32(kCounters, 0xFFFFFFFF);
        // Queue 0 empty, queue 1 draining, queue 2 queued.
        host.memory.put32(kQueues + 128 + G.sharedTail.offset, 0x89000000);
        host.memory.put32(kQueues + 256 + G.sharedTail.offset, 0x89000000);
        host.memory.put32(kQueues + 256 + G.sharedHead.offset, 0x89000100);
        // A failure at kQueues + 300 lies in queue 2, yet the message names kQueues, so all three
        // queues are read as one block.
        c.arrange(host);
        EXPECT_EQ(testkit::run("ntfestats", ""), c.want);
    }
}

// Each list that comes back to an element it showed stops there, once.
TEST_F(DcaTest, LoopingListsStopWhereTheyComeBack) {
    // The request links to itself; it is shown once, then the stop line follows.
    placeRequest(kRequest, kRequest, 1);
    host.memory.put32(kCompletedQueue + G.consumerHead.offset, kRequest);
    const std::string one = requestLines(kRequest, 1);
    EXPECT_EQ(testkit::run("ntfedcarequest", ""), kNotices + std::string(kCompletedHeading) + one +
                                                      "List walk stopped: 0x81000000 was already visited.\n");

    // Unit 0's notification list starts at an entry that links to itself.
    testkit::frontLuImage().set(L.notificationIrps, kEntry).place(host.memory, kLuns);
    testkit::listEntryImage(kEntry, 0).place(host.memory, kEntry);
    // The stop line ends the row of IRPs, and the unit's own closing line end is not printed again.
    std::string unit = testkit::run("ntfelu", "0");
    EXPECT_EQ(unit.substr(unit.find("    Notification Irps: ")),
              "    Notification Irps: 0x85000000 \nList walk stopped: 0x85000000 was already visited.\n");
}

// A break ends the completed-request lists and the unit listing without a further line. !ntfedca
// still closes with pool 0 where that is the notice; where pool 0 is the default pool (the older
// source level), the break ends the command. A spent walk budget ends it in every flavour.
TEST_F(DcaTest, BreaksEndTheirListsWithoutAFurtherLine) {
    // Only the consumer FIFO is used here.
    host.memory.put32(kCompletedQueue + G.consumerHead.offset, kRequest);
    const std::string firstRequest = kNotices + std::string(kCompletedHeading) + requestLines(kRequest, 1);
    // Runs once per 32-bit target flavour with the same records placed.
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        placeRequest(kRequest, kRequest2, 1);
        placeRequest(kRequest2, 0, 2);
        // The first request's poll and the pieces of its two reads (walk and view) pass; the second
        // request's poll breaks. A request's read polls before each of its full pieces.
        const std::uint32_t pieces = (testkit::dcaLayouts().requestSize - 1) / 1024;
        host.breakAfterPolls(1 + 2 * pieces);
        // In the o1 and o2 flavours the break also drops the closing pool notice.
        const bool defaultPool = p.flavour == brendl::Flavour::o1 || p.flavour == brendl::Flavour::o2;
        EXPECT_EQ(testkit::run("ntfedca", ""), firstRequest + (defaultPool ? "" : kPoolNotice)) << p.name;
        // The break is recorded as a sticky abort in every flavour.
        EXPECT_EQ(brendl::stickyAbort, 1u) << p.name;
        const std::uint32_t limit = brendl::walkStepLimit;
        brendl::walkStepLimit = 1;
        // With a budget of one, the walk stops after kRequest in every flavour. The command then
        // ends without the pool notice.
        EXPECT_EQ(testkit::run("ntfedca", ""), firstRequest + "List walk stopped after 1 elements.\n") << p.name;
        brendl::walkStepLimit = limit;
    });
    // Before unit 2 of the listing.
    host.breakAfterPolls(2);
    // Two polls pass, so units 0 and 1 print and unit 2 never starts.
    std::string units = testkit::run("ntfelu", "");
    EXPECT_NE(units.find("NTFE Logical Unit 1:\n"), std::string::npos);
    EXPECT_EQ(units.find("NTFE Logical Unit 2:\n"), std::string::npos);
}

// Each case fails one read. These views print the failure line and go on: a request or unit still
// prints its lines.
TEST_F(DcaTest, FailedReadsNameTheirRecordsAndTheRequestAndUnitViewsGoOn) {
    struct Case {
        const char* what;
        std::function<void(testkit::FakeHost&)> arrange;
        const char* command;
        const char* args;
        std::string want;
    };
    // Unit 3 is at kLuns + 132.
    const std::uint32_t unit3 = kLuns + 3 * 44;
    // Unit 2 with every line set and a notification IRP, unit 3 unreadable: the listing.
    auto soundUnit2 = [unit3, this](testkit::FakeHost& h) {
        // Attach data 3 shows both attach lines as YES.
        testkit::frontLuImage()
            .set(L.flags, 1)
            .set(L.attachData, 3)
            .set(L.device, 0x88000000)
            .set(L.notificationIrps, kEntry)
            .set(L.pendingCapacityChange, 1)
            .place(h.memory, kLuns + 2 * 44);
        testkit::listEntryImage(0, 0).place(h.memory, kEntry);
        // Unit 3's failure line comes before its zero lines. The listing then goes on through unit
        // 2051.
        h.memory.failReads(unit3, 4);
    };
    std::string listing;
    // The full expected listing: unit 2 set, unit 3 failed, and every other unit zero.
    for (std::uint32_t unit = 0; unit < 2052; ++unit) {
        if (unit == 2)
            listing +=
                "NTFE Logical Unit 2:\n"
                "    Device Object:                0x88000000\n"
                "    Data Flags:\n"
                "        Ready for I/O:            YES\n"
                "    Attach Data:\n"
                "        Allow Attaching:          YES\n"
                "        Delete on Last Attach:    YES\n"
                "    Pending Capacity Notify:      YES\n"
                "    Notification Irps: 0x85000000 \n";
        else
            listing += (unit == 3 ? printfText("Read NTFE_LU_DATA_TYPE @ 0x%08x failed.\n", unit3) : "") +
                       testkit::zeroUnitLines(unit) + "\n";
    }
    const Case cases[] = {
        // The request's lines follow its failure line, from the pieces that were read.
        {"request", [](testkit::FakeHost& h) { h.memory.failReads(kRequest + 3000, 4); }, "ntfedcarequest",
         "0x81000000", "Read NTFE LU DCA REQUEST @ 0x81000000 failed.\n" + requestLines(kRequest, 1)},
        // The walk's read and the view's read each fail and say so; the view's lines follow. Its
        // FIFO ends there (its link was not read); the other FIFO is still listed.
        {"queued request",
         [](testkit::FakeHost& h) {
             // These two head words hold kRequest and kRequest2. The FIFO holding kRequest is
             // listed first and ends after it, since its unread link is not followed.
             h.memory.put32(kCompletedQueue + 120, kRequest);
             h.memory.put32(kCompletedQueue + 56, kRequest2);
             // The walk's read and the view's read each fail here, so the failure line appears
             // twice.
             h.memory.failReads(kRequest, 4);
         },
         "ntfedcarequest", "",
         kNotices + std::string(kCompletedHeading) + "Read NTFE LU DCA REQUEST @ 0x81000000 failed.\n" +
             "Read NTFE LU DCA REQUEST @ 0x81000000 failed.\n" + testkit::dcaRequestLines(kRequest) +
             requestLines(kRequest2, 2)},
        {"completed queue", [](testkit::FakeHost& h) { h.memory.failReads(kCompletedQueue, 4); }, "ntfedca", "",
         kNotices + printfText("Read DCA Completed Request Queue @ 0x%08x failed.\n", kCompletedQueue) + kPoolNotice},
        // The unit's lines follow with 0, without notification IRPs, and its closing line.
        {"unit", [unit3](testkit::FakeHost& h) { h.memory.failReads(unit3, 4); }, "ntfelu", "3",
         printfText("Read NTFE_LU_DATA_TYPE @ 0x%08x failed.\n", unit3) + testkit::zeroUnitLines(3) + "\n"},
        {"unit after a sound one", soundUnit2, "ntfelu", "", listing},
        {"notification entry",
         [unit3](testkit::FakeHost& h) {
             // The word the test uses as unit 3's notification list points at an unreadable entry.
             // The IRP failure ends the row with no closing line.
             h.memory.put32(unit3 + 32, kEntry);
             h.memory.failReads(kEntry, 4);
         },
         "ntfelu", "3",
         testkit::zeroUnitLines(3) + "    Notification Irps: 0x85000000 Read IRP @ 0x85000000 failed.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        SetUp();
        // Every case starts with both requests placed, linked to nothing.
        placeRequest(kRequest, 0, 1);
        placeRequest(kRequest2, 0, 2);
        c.arrange(host);
        EXPECT_EQ(testkit::run(c.command, c.args), c.want);
    }
}

TEST_F(DcaTest, UnresolvedTablesAreNotReadAtZero) {
    // Address 0 is readable here, so an empty read log shows the views never try it.
    host.memory.map(0, 0x10000);
    host.resolve("VERIDADOR!dcaCallbackFromHostQueue", 0);
    host.resolve("VERIDADOR!ntfeLuns", 0);
    host.clearLogs();
    EXPECT_EQ(testkit::run("ntfedcarequest", ""),
              std::string(kNotices) + "Read DCA Completed Request Queue @ 0x00000000 failed.\n");
    // With the unit table at 0, unit 2's address is 2 * 44 = 88, which is 0x58. It is reported as
    // failed without a read, and the zero lines follow.
    EXPECT_EQ(testkit::run("ntfelu", "2"),
              "Read NTFE_LU_DATA_TYPE @ 0x00000058 failed.\n" + testkit::zeroUnitLines(2) + "\n");
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(DcaTest, OlderSourceLevelHelpListsInUseRequestsFirst) {
    // The o2 flavour's help lists the no-argument form first. The n2 flavour's help has only the
    // pointer form.
    EXPECT_EQ(testkit::runUnder(brendl::flavours::o2, "help", "ntfedcarequest"),
              "!ntfedcarequest\n   Display information on all *IN USE* NTFE DCA request structures\n"
              "!ntfedcarequest <DCA request pointer>\n   Display information on the specified NTFE DCA request "
              "structure\n\n");
    EXPECT_EQ(testkit::runUnder(brendl::flavours::n2, "help", "ntfedcarequest"),
              "!ntfedcarequest <DCA request pointer>\n   Display information on the specified NTFE DCA request "
              "structure\n\n");
}

}  // namespace
}  // namespace dca_views_test
