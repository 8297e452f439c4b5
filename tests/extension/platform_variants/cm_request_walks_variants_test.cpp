// How the request views of the older first-platform and older second-platform flavours go on after
// a request they could not print whole, beside the second-platform flavour that keeps the newest
// drivers' walks: the request ring and the database-operation chain, a queue's null link, a
// missing or unreadable clock, and the FRU scan of !cmrequests over each flavour's FRU table.
#include "cmdb_fixture.h"

#include "framework/profile.h"
#include "framework/walk.h"
#include "lu_raid/lu_layouts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cmdbtest {
namespace {

namespace flavours = brendl::flavours;
using testkit::runUnder;

// Each flavour's FRU table lies apart, so that a failing range of one stays out of the others.
std::uint32_t fruTableOf(const brendl::Profile& p) { return 0x98000000 + 0x01000000 * unsigned(p.flavour); }

const brendl::Profile* const kOlder[] = {&flavours::o1, &flavours::o2};

std::string readFailed(const char* name, std::uint32_t address) {
    char text[100];
    std::snprintf(text, sizeof text, "Read %s @ 0x%08x failed.\n", name, address);
    return text;
}

class CmRequestWalksTest : public CmdbTest {
protected:
    void TearDown() override {
        brendl::useProfile(nullptr);
        brendl::walkStepLimit = 100000;
        CmdbTest::TearDown();
    }

    std::uint32_t fruSize(const brendl::Profile& p) const { return p.target32.luRaid->fru.size; }
    std::uint32_t fruEntry(const brendl::Profile& p, std::uint32_t n) const { return fruTableOf(p) + fruSize(p) * n; }

    // p's FRU table of its walk's entries, ADM_DATA's pointer to it where p keeps it, empty queues.
    RecordImage fruTable(const brendl::Profile& p) {
        placeQueue(kRequestQueue, 0, 0);
        placeQueue(kBusyQueue, 0, 0);
        place(testkit::cmDbOpImage(0, 0, 0, 0, 0, 0), kDbOp);
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        host.memory.put32(kAdm + p.target32.admTables->fruTable, fruTableOf(p));
        return RecordImage(fruSize(p) * p.target32.cmdb->fruWalk);
    }
    // Drive n of p's table holds request and rebuild request (0: none).
    void holdRequests(const brendl::Profile& p, RecordImage& table, std::uint32_t n, std::uint32_t request,
                      std::uint32_t rebuild) {
        const brendl::FruLayout& F = p.target32.luRaid->fru;
        table.part(fruSize(p) * n).set(F.cmElement, request).set(F.rebuildCmElement, rebuild);
    }
};

TEST_F(CmRequestWalksTest, FruTablesOfTheFlavours) {
    const struct {
        const brendl::Profile* profile;
        std::uint32_t fruSize, cmElement, rebuildCmElement, entries;
    } cases[] = {
        {&flavours::o1, 1305, 92, 96, 120},
        {&flavours::n2, 1329, 116, 120, 480},
        {&flavours::o2, 1301, 92, 96, 480},
    };
    for (const auto& c : cases) {
        const brendl::FruLayout& F = c.profile->target32.luRaid->fru;
        EXPECT_EQ(F.size, c.fruSize) << c.profile->name;
        EXPECT_EQ(F.cmElement.offset, c.cmElement) << c.profile->name;
        EXPECT_EQ(F.rebuildCmElement.offset, c.rebuildCmElement) << c.profile->name;
        EXPECT_EQ(c.profile->target32.cmdb->fruWalk, c.entries) << c.profile->name;
    }
}

// The ring's second request has no request block: the older drivers print the third one as well.
TEST_F(CmRequestWalksTest, RequestRingGoesOnPastARequestWithoutBlock) {
    place(requestImage(0, request(1)), request(0));
    place(requestImage(1, request(2), false), request(1));
    place(requestImage(2, kRequestQueue), request(2));
    placeQueue(kRequestQueue, request(0), 3);
    for (const brendl::Profile* p : {&flavours::o1, &flavours::n2, &flavours::o2}) {
        std::string first = runUnder(*p, "cmrequest", "81000000");
        std::string second = runUnder(*p, "cmrequest", "81001000");
        std::string third = runUnder(*p, "cmrequest", "81002000");
        ASSERT_TRUE(second.ends_with("        Request Block: 0x0\n")) << second;
        ASSERT_TRUE(third.starts_with("CM REQUEST 0x81002000:")) << third;
        bool older = p != &flavours::n2;
        EXPECT_EQ(runUnder(*p, "cmrbq"), first + second + (older ? third : "")) << p->name;
    }
}

// Two requests that link to each other away from the queue's head: the walk stops where it comes
// back to the first, once.
TEST_F(CmRequestWalksTest, CyclicRequestRingStopsWhereItComesBack) {
    place(requestImage(0, request(1), false), request(0));
    place(requestImage(1, request(0), false), request(1));
    placeQueue(kRequestQueue, request(0), 2);
    for (const brendl::Profile* p : kOlder) {
        std::string first = runUnder(*p, "cmrequest", "81000000");
        std::string second = runUnder(*p, "cmrequest", "81001000");
        EXPECT_EQ(runUnder(*p, "cmrbq"), first + second + "List walk stopped: 0x81000000 was already visited.\n")
            << p->name;
    }
}

// The active chain's first request has no request block: the older drivers print the second too.
TEST_F(CmRequestWalksTest, DatabaseOperationChainGoesOnPastARequestWithoutBlock) {
    place(requestImage(0, request(1), false), request(0));
    place(requestImage(1, 0), request(1));
    place(testkit::cmDbOpImage(request(0), 2, 0, 0, 0, 0), kDbOp);
    for (const brendl::Profile* p : {&flavours::o1, &flavours::n2, &flavours::o2}) {
        std::string text = runUnder(*p, "cmdbop");
        bool older = p != &flavours::n2;
        EXPECT_NE(text.find("        Request Block: 0x0\n"), std::string::npos) << p->name;
        EXPECT_EQ(text.find("CM REQUEST 0x81001000:") != std::string::npos, older) << p->name << "\n" << text;
    }
}

// A null link is read like any element in the older drivers: its read fails and ends the walk.
TEST_F(CmRequestWalksTest, QueueWalkReadsANullLink) {
    const std::string columns = kColumns;
    placeChain(0, 1);
    for (const brendl::Profile* p : {&flavours::o1, &flavours::n2, &flavours::o2}) {
        bool older = p != &flavours::n2;
        std::string nullRead = older ? readFailed("QUEUE_ELEMENT", 0) : "";
        placeQueue(kRequestQueue, 0, 2);
        EXPECT_EQ(runUnder(*p, "cmrq"), "Count: 2\n" + columns + nullRead) << p->name;
        placeQueue(kRequestQueue, request(0), 3);
        EXPECT_EQ(runUnder(*p, "cmrq"), "Count: 3\n" + columns + row(0, 0) + nullRead) << p->name;
    }
}

// A link of 0 inside a queue's count, in every 32-bit flavour: each walk reads it as it reads any
// request and ends at that failed read, and in the report and in !cmdbop the next queue or section
// follows. Only the newest drivers' queue lister stops quietly at a null link.
TEST_F(CmRequestWalksTest, ZeroLinkWithinTheCount) {
    const std::string columns = kColumns;
    const std::string dbBanner = "\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n";
    for (const brendl::Profile* p : testkit::kTarget32Profiles) {
        SCOPED_TRACE(p->name);
        const bool older = p == &flavours::o1 || p == &flavours::o2;
        fruTable(*p).place(host.memory, fruTableOf(*p));
        placeChain(0, 1);
        placeChain(1, 1);
        const std::string request0 = runUnder(*p, "cmrequest", "81000000");
        const std::string request1 = runUnder(*p, "cmrequest", "81001000");
        ASSERT_TRUE(request0.starts_with("CM REQUEST 0x81000000:")) << request0;

        placeQueue(kRequestQueue, request(0), 1);
        EXPECT_EQ(runUnder(*p, "cmrbq"), request0 + readFailed("CM_REQUEST", 0));

        placeQueue(kRequestQueue, request(0), 2);
        placeQueue(kBusyQueue, request(1), 1);
        const std::string listed = "Count: 2\n" + columns + row(0, 0) + (older ? readFailed("QUEUE_ELEMENT", 0) : "");
        EXPECT_EQ(runUnder(*p, "cmrq"), listed);
        EXPECT_EQ(runUnder(*p, "cmrequests"), "\nCM REQUEST QUEUE\n" + listed + "\nCM RAID GROUP BUSY QUEUE\nCount: 1\n" +
                                                  columns + row(1, 0));

        placeQueue(kRequestQueue, 0, 0);
        placeQueue(kBusyQueue, 0, 0);
        place(testkit::cmDbOpImage(request(0), 2, request(1), 1, 0, 0), kDbOp);
        EXPECT_EQ(runUnder(*p, "cmrequests", "-cmdbop"),
                  dbBanner + "****************ACTIVE QUEUE***************************\nCount: 2\n" + columns + row(0, 0) +
                      readFailed("QUEUE_ELEMENT", 0) + "****************BUSY QUEUE ***************************\nCount: 1\n" +
                      row(1, 0));
        const std::string operations = "DB Operations:\n\tCommand:0 (DB_DD_MS_ENABLE)\n";
        const std::string ops = runUnder(*p, "cmdbop");
        const std::string activeThenBusy = readFailed("CM_REQUEST DB", 0) +
                                           "****************BUSY QUEUE ***************************\n"
                                           "CM_DB_OP Busy Queue: 0x81001000\n"
                                           "There are 1 elements in the Busy Queue\n" + request1;
        EXPECT_TRUE(ops.starts_with("****************ACTIVE QUEUE ***************************\n"
                                    "CM_DB_OP Active Queue: 0x81000000\n"
                                    "There are 2 elements in the Active Queue\n" + request0 + operations))
            << ops;
        EXPECT_NE(ops.find(activeThenBusy), std::string::npos) << ops;
        EXPECT_TRUE(ops.ends_with("There are no elements in the reservation queue\n")) << ops;
        place(testkit::cmDbOpImage(0, 0, 0, 0, 0, 0), kDbOp);
    }
}

// The older drivers' row needs the clock: without it the row is left out and the walk ends.
TEST_F(CmRequestWalksTest, QueueRowWithoutTheClock) {
    const std::string head = "Count: 2\n" + std::string(kColumns);
    placeChain(0, 2);
    placeQueue(kRequestQueue, request(0), 2);
    host.memory.failReads(kClock, 4);
    for (const brendl::Profile* p : kOlder)
        EXPECT_EQ(runUnder(*p, "cmrq"), head + readFailed("VERIDADOR!the_clock", kClock)) << p->name;
    std::string ageZero = row(0, 0);
    ageZero.replace(ageZero.find("200.0"), 5, "  0.0");
    EXPECT_EQ(runUnder(flavours::n2, "cmrq"), head + readFailed("the_clock", kClock) + ageZero +
                                                  readFailed("the_clock", kClock) +
                                                  row(1, 1).replace(row(1, 1).find("200.0"), 5, "  0.0"));
    host.resolve("VERIDADOR!the_clock", 0);
    for (const brendl::Profile* p : kOlder)
        EXPECT_EQ(runUnder(*p, "cmrq"), head + "GetExpression(VERIDADOR!the_clock) failed.\n") << p->name;
}

// The scan tries every row: each says the clock is missing, and the count follows.
TEST_F(CmRequestWalksTest, FruScanWithoutTheClockTriesEveryRow) {
    for (const brendl::Profile* p : kOlder) {
        RecordImage table = fruTable(*p);
        placeChain(0, 2);
        holdRequests(*p, table, 3, request(0), request(1));
        holdRequests(*p, table, 9, request(1), 0);
        table.place(host.memory, fruTableOf(*p));
        host.resolve("VERIDADOR!the_clock", 0);
        const std::string missing = "GetExpression(VERIDADOR!the_clock) failed.\n";
        EXPECT_EQ(runUnder(*p, "cmrequests", "-cmfru"),
                  "\nFRU TABLE\n" + std::string(kColumns) + missing + missing + missing + "Count: 2\n")
            << p->name;
        host.resolve("VERIDADOR!the_clock", kClock);
    }
}

// Drive 3's request cannot be read: the older drivers still show its rebuild request and drive 9.
TEST_F(CmRequestWalksTest, FruScanGoesOnPastARowThatFails) {
    const std::string heading = "\nFRU TABLE\n" + std::string(kColumns);
    const std::string failed = readFailed("QUEUE_ELEMENT", request(5));
    for (const brendl::Profile* p : {&flavours::o1, &flavours::n2, &flavours::o2}) {
        RecordImage table = fruTable(*p);
        placeChain(0, 2);
        holdRequests(*p, table, 3, request(5), request(0));
        holdRequests(*p, table, 9, 0, request(1));
        table.place(host.memory, fruTableOf(*p));
        bool older = p != &flavours::n2;
        EXPECT_EQ(runUnder(*p, "cmrequests", "-cmfru"),
                  heading + failed + (older ? row(0, 0) + row(1, 1) + "Count: 2\n" : "Count: 1\n"))
            << p->name;
        EXPECT_EQ(runUnder(*p, "cmrequests", "-cmfru 3"), heading + failed + (older ? row(0, 0) : ""))
            << p->name;
    }
}

// Entry 40 cannot be read: the older drivers end the command there without the count line.
TEST_F(CmRequestWalksTest, FruScanEndsAtAnUnreadableEntry) {
    const std::string heading = "\nFRU TABLE\n" + std::string(kColumns);
    for (const brendl::Profile* p : {&flavours::o1, &flavours::n2, &flavours::o2}) {
        RecordImage table = fruTable(*p);
        placeChain(0, 2);
        holdRequests(*p, table, 3, request(0), 0);
        holdRequests(*p, table, 41, request(1), 0);
        table.place(host.memory, fruTableOf(*p));
        host.memory.failReads(fruEntry(*p, 40), 4);
        bool older = p != &flavours::n2;
        EXPECT_EQ(runUnder(*p, "cmrequests", "-cmfru"),
                  heading + row(0, 0) + readFailed("FRU", fruEntry(*p, 40)) + (older ? "" : "Count: 1\n"))
            << p->name;
    }
}

// The second platform's last drive.
TEST_F(CmRequestWalksTest, FruScanReachesDrive479) {
    const std::string heading = "\nFRU TABLE\n" + std::string(kColumns);
    for (const brendl::Profile* p : {&flavours::n2, &flavours::o2}) {
        RecordImage table = fruTable(*p);
        placeChain(0, 2);
        holdRequests(*p, table, 479, request(0), request(1));
        table.place(host.memory, fruTableOf(*p));
        EXPECT_EQ(runUnder(*p, "cmrequests", "-cmfru 479"), heading + row(0, 0) + row(1, 1)) << p->name;
        EXPECT_EQ(runUnder(*p, "cmrequests", "-cmfru"), heading + row(0, 0) + row(1, 1) + "Count: 1\n")
            << p->name;
    }
}

}  // namespace
}  // namespace cmdbtest
