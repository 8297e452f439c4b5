// The memory-manager views of the 64-bit-target flavour (!cmm, !cmm_pool, !cmm_client,
// !cmm_find_addr) over the records of a separate CMM module, read by type and field name.
#include "target64/cmm/cmm64.h"

#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "typed_answers.h"
#include "cmm_records64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing::EndsWith;

using namespace cmmtest;

// Formats into a 512-byte buffer with vsnprintf, so any result longer than 511 characters is cut
// short rather than overflowing. The format attribute lets the compiler check each call's
// arguments against its format string.
[[gnu::format(printf, 1, 2)]] std::string fmt(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The summary prints this after each pool's client table, so every expected summary ends each pool
// block with it.
const std::string kSeparator = "\n-----------------------------------------------------------------------------\n\n";

// Each test starts from a typed target loaded with the cmm.sys fixture at kCmmBase, plus a
// CmmRecords helper that lays records out in that target. The small helpers below forward to that
// helper, so a test can rewrite one record and leave the rest of the standard layout in place.
class CmmViews : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        const std::string path = FIXTURE_DIR "/x64/cmm.sys";
        // The target is built over host.memory, so the records written through it are the bytes
        // the commands read back.
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{path, kCmmBase}}, host.memory);
        // Typed reads are answered from the same module file the target was built from, so field
        // offsets match the records written through the target.
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{path});
        target->answerExpressions(host);
        records = std::make_unique<CmmRecords>(CmmRecords{*target});
        // Logs are cleared once setup is done, so the checks that follow start from the commands'
        // own activity.
        host.clearLogs();
    }
    void TearDown() override
    {
        // Any write logged while a test runs fails it, because every view checked here must only
        // read.
        EXPECT_TRUE(host.writes.empty()) << "the memory-manager views never write the target";
        // The hooks installed during SetUp are cleared before the base teardown runs.
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    testkit::RecordBuilder rec(const char* type, unsigned long long address) { return target->record(type, address); }
    // Writes a circular list of the given link type starting at head; each pair gives a link
    // field's address and the record that link belongs to, in list order.
    void ring(const char* type, unsigned long long head, const std::vector<std::pair<unsigned long long, unsigned long long>>& links)
    {
        records->ring(type, head, links);
    }
    // Writes a pool common descriptor at `at` from a type value, a total unit count and a free
    // unit count.
    void common(unsigned long long at, std::uint32_t type, unsigned long long units, std::uint32_t freeUnits)
    {
        records->common(at, type, units, freeUnits);
    }
    // Writes a pool descriptor that refers to its common descriptor, with a term value, the user
    // flag and the clients listed in order.
    void pool(unsigned long long at, unsigned long long commonAt, std::uint32_t term, bool user,
              const std::vector<unsigned long long>& clients)
    {
        records->pool(at, commonAt, term, user, clients);
    }
    // Sets the pool queue that the summary and the address search walk, in the given order.
    void pools(const std::vector<unsigned long long>& list) { records->pools(list); }
    // Lays out the records most tests start from. The summary test below pins them down: pool 1
    // (DATA, SHORT, USER) lists alpha and beta, and pool 2 (CONTROL, LONG, SYSTEM) lists only
    // beta.
    void standard() { records->standard(); }

    std::unique_ptr<testkit::TypedTarget> target;
    std::unique_ptr<CmmRecords> records;
};

// The pool id is printed in hex with no width, so the five padded columns start right after
// however many digits it has.
std::string poolLine(unsigned long long id, const char* type, const char* term, const char* user, unsigned long long total,
                     unsigned long long freeBytes)
{
    return fmt("%15s%10s%10s%15s%15s%15s\n", "Pool ID", "Type", "Term", "User/Sys", "Total Size", "Free") +
           fmt("%15s%10s%10s%15s%15s%15s\n", "-------", "----", "----", "--------", "----------", "----") +
           fmt("0x%llx%10s%10s%15s%15llu%15llu\n", id, type, term, user, total, freeBytes);
}
// Shared by every pool block; it is printed even when a pool has no clients.
const std::string kClientHeader = fmt("%10s%25s%20s    %s\n", "Client ID", "Memory Alloc'd", "(Normal/Small)", "Client Name") +
                                  fmt("%10s%25s%20s    %s\n", "---------", "--------------", "--------------", "-----------");
// The total column is normal plus small. Alpha's 3*kUnit and 100 give a total of 3*kUnit+100, with
// "(3*kUnit/100)" in the split column.
std::string clientLine(unsigned long long id, unsigned long long normal, std::uint32_t small, const char* name)
{
    std::string split = fmt("(%llu/%u)", normal, small);
    return fmt("0x%llx%20llu%20s    %s\n", id, normal + small, split.c_str(), name);
}

TEST_F(CmmViews, SummaryListsEveryPoolWithItsClients)
{
    standard();
    // Pool 1 shows 2147483648 free out of 4294967296. Beta is listed under both pools, and each
    // pool block ends with the separator.
    std::string want = poolLine(kPool1, "DATA", "SHORT", "USER", 4294967296ull, 2147483648ull) + "\n" + kClientHeader +
                       clientLine(kClient1, 3 * kUnit, 100, "alpha") + clientLine(kClient2, 0, 0, "beta") + kSeparator +
                       poolLine(kPool2, "CONTROL", "LONG", "SYSTEM", 65536, 65536) + "\n" + kClientHeader +
                       clientLine(kClient2, 0, 0, "beta") + kSeparator;
    EXPECT_EQ(testkit::run("cmm", ""), want);
}

TEST_F(CmmViews, EmptyPoolQueuePrintsNothingAndAPoolWithoutClientsKeepsItsHeader)
{
    // With an empty pool queue the summary prints nothing at all, not even the headings.
    pools({});
    EXPECT_EQ(testkit::run("cmm", ""), "");
    // A 16-unit common with no free units gives a 65536-byte total and 0 free in the row below.
    common(kCommon2, 0, 16, 0);
    pool(kPool2, kCommon2, 7, false, {});
    pools({kPool2});
    // The client header is still printed when the client list is empty, and is followed directly
    // by the separator.
    EXPECT_EQ(testkit::run("cmm", ""), poolLine(kPool2, "CONTROL", "LONG", "SYSTEM", 65536, 0) + "\n" + kClientHeader + kSeparator);
}

TEST_F(CmmViews, ACyclicPoolChainStopsWithTheWalkMessageAndABreakEndsIt)
{
    standard();
    // Pool 2's link leads back to pool 1's instead of the head.
    rec("CMM_POOL_DESCRIPTOR_LINKS", kPool2).set("nextPtr", kPool1);
    // Pool 2's link now leads back to pool 1, so the walk would never reach the head again. A
    // limit of 3 stops it after pool 1, pool 2 and pool 1's second visit, and the message follows
    // the last separator printed.
    brendl::walkStepLimit = 3;
    std::string shown = testkit::run("cmm", "");
    EXPECT_THAT(shown, EndsWith(kSeparator + "List walk stopped after 3 elements.\n"));

    // The limit is raised again so that, in the second run, only the break can end the walk.
    brendl::walkStepLimit = 100000;
    // The host reports a break at its first poll. stickyAbort stays at 1 afterwards, and the
    // output stops right after pool 1's client header.
    host.breakAfterPolls(1);
    shown = testkit::run("cmm", "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_EQ(shown, poolLine(kPool1, "DATA", "SHORT", "USER", 4294967296ull, 2147483648ull) + "\n" + kClientHeader)
        << "the break comes before the first client";
}

// A client ring that comes back to a client it took ends there, and the next pool follows whole.
TEST_F(CmmViews, AClientRingThatComesBackEndsOnlyItself)
{
    standard();
    // Pool 1 is rewritten to list only alpha, and alpha's link then points back to alpha.
    pool(kPool1, kCommon1, 1, true, {kClient1});
    rec("CMM_CLIENT_DESCRIPTOR_LINKS", kClient1).set("nextPtr", kClient1);
    // The visited message ends only alpha's ring; pool 2 is still printed in full afterwards.
    EXPECT_EQ(testkit::run("cmm", ""), poolLine(kPool1, "DATA", "SHORT", "USER", 4294967296ull, 2147483648ull) + "\n" +
                                           kClientHeader + clientLine(kClient1, 3 * kUnit, 100, "alpha") +
                                           fmt("List walk stopped: 0x%016llx was already visited.\n", kClient1) +
                                           kSeparator + poolLine(kPool2, "CONTROL", "LONG", "SYSTEM", 65536, 65536) +
                                           "\n" + kClientHeader + clientLine(kClient2, 0, 0, "beta") + kSeparator);
}

TEST_F(CmmViews, VerboseSwitchIsTheFirstLetterOfTheSecondWord)
{
    // Blanks and tabs both end the first word. "-v" does not count because its first letter is
    // '-'. " v" counts because the leading blank ends an empty first word, which makes "v" the
    // second word.
    const std::pair<const char*, bool> cases[] = {
        {"1000 v", true},  {"1000 V", true}, {"1000 verbose", true}, {"1000\t Verbose", true},
        {"1000 -v", false}, {"1000 x", false}, {"1000", false},      {" v", true},
        {"", false},
    };
    for (const auto& [args, want] : cases)
        EXPECT_EQ(brendl::t64::cmm::cmm_verbose_requested(args), want) << args;
}

TEST_F(CmmViews, PoolViewWithoutIdAsksForIt)
{
    // "0" is taken as a missing id by both views, just like an empty argument.
    for (const char* args : {"", "0"})
        EXPECT_EQ(testkit::run("cmm_pool", args), "Please provide pool ID\n") << args;
    for (const char* args : {"", "0"})
        EXPECT_EQ(testkit::run("cmm_client", args), "Please provide client ID\n") << args;
}

// The megabyte count is bytes shifted right by 20, so it rounds down: 65536 bytes shows as "(0
// MB)".
std::string bytesLine(const char* label, unsigned long long bytes)
{
    return fmt("%-25s%llu (%llu MB)\n", label, bytes, bytes >> 20);
}

TEST_F(CmmViews, PoolViewListsSegmentsFromPoolMemoryAndFragmentation)
{
    standard();
    // Pool 1 now has 400 units, 300 of them free. Its largest free stretch is descriptor kDesc3,
    // which shows as 4 units, and its free queue holds 3 entries, which gives the 0.01
    // fragmentation figure.
    rec("CMM_POOL_COMMON_DESCRIPTOR", kCommon1)
        .set("totalAllocationUnits", 400)
        .set("freeAllocationUnits", 300)
        .set("maxContiguousFreeMemoryPtr", kDesc3)
        .set("freeMemoryQueue.numberOfEntries", 3);
    // Only the first 16 MiB segment is listed, with no ", " after it: that segment already reaches
    // the 400-unit total, so the listing stops there.
    std::string want = fmt("%-25s%s\n", "Term of use: ", "SHORT TERM") + fmt("%-25s%s\n", "Pool Type: ", "DATA") +
                       fmt("%-25s%s\n", "User/System: ", "USER POOL") + fmt("%-25s", "Address Range(s): ") +
                       "0x10000000-0x10FFFFFF\n" + bytesLine("Total Pool Memory: ", 400 * kUnit) +
                       bytesLine("Free Pool Memory: ", 300 * kUnit) + fmt("%-25s%llu\n", "Allocation Unit Size: ", kUnit) +
                       bytesLine("Max Contiguous Free Mem: ", 4 * kUnit) + fmt("%-25s0.01%%%%\n", "Percent Fragmentation: ");
    EXPECT_EQ(testkit::run("cmm_pool", fmt("%llx", kPool1).c_str()), want);
}

TEST_F(CmmViews, PoolViewOfTwoSegmentsZeroUnitsAndTheVerboseListing)
{
    standard();
    // 4 GiB: both segments listed, each followed by ", " while the sum is below the pool size, then a
    // zero-length one ends the table and its line.
    rec("CMM_POOL_COMMON_DESCRIPTOR", kCommon1).set("freeMemoryQueue.numberOfEntries", 1);
    std::string shown = testkit::run("cmm_pool", fmt("%llx", kPool1).c_str());
    EXPECT_NE(shown.find(fmt("%-25s", "Address Range(s): ") + "0x10000000-0x10FFFFFF, 0x30000000-0x30FFFFFF, \n" +
                         bytesLine("Total Pool Memory: ", 4294967296ull)),
              std::string::npos)
        << shown;
    // The total is checked on its own as well, apart from the address-range line it follows.
    EXPECT_NE(shown.find(bytesLine("Total Pool Memory: ", 4294967296ull)), std::string::npos);
    // Without the verbose switch, the fragmentation line is the last line of the view.
    EXPECT_THAT(shown, EndsWith(fmt("%-25s0.00%%%%\n", "Percent Fragmentation: ")));

    // A pool of 0 units lists no segment, keeps the line open and shows n/a.
    rec("CMM_POOL_COMMON_DESCRIPTOR", kCommon2).set("totalAllocationUnits", 0);
    // The trailing "v" turns on the verbose switch, which adds the Memory Allocation table after
    // the summary lines.
    shown = testkit::run("cmm_pool", fmt("%llx v", kPool2).c_str());
    EXPECT_NE(shown.find(fmt("%-25s", "Address Range(s): ") + "Total Pool Memory: "), std::string::npos) << shown;
    const std::string header = fmt("%25s%15s%20s%22s        %s\n", "Address Range", "Size", "Virtual Addr", "Client ID", "Client Name") +
                               fmt("%25s%15s%20s%22s        %s\n", "-------------", "----", "------------", "---------", "-----------");
    // The range end is inclusive (start + size - 1), and the virtual address is the physical start
    // added to 0xFFFFFA8000000000. A descriptor at 0x10000000 shows as 0xfffffa8010000000.
    auto line = [](unsigned long long start, unsigned long long size, unsigned long long owner, const char* name) {
        std::string range = fmt("0x%llX-0x%llX", start, start + size - 1);
        return fmt("%25s%15llu%5s0x%016llx%5s0x%016llx    %s\n", range.c_str(), size, " ",
                   0xFFFFFA8000000000ull + start, " ", owner, name);
    };
    // The table lists alpha's two descriptors, then beta's, each row carrying its owner's id and
    // name.
    EXPECT_THAT(shown, EndsWith(fmt("%-25s%s\n", "Percent Fragmentation: ", "n/a") + "\nMemory Allocation:\n" + header +
                                line(0x10000000, 2 * kUnit, kClient1, "alpha") + line(0x30000000, kUnit, kClient1, "alpha") +
                                line(0x50000000, 4 * kUnit, kClient2, "beta")));
}

TEST_F(CmmViews, ClientViewVerboseWithUnlimitedMemoryAndDeferredRequests)
{
    standard();
    // A maximum memory of all ones is shown by the name CMM_MAXIMUM_MEMORY instead of a byte
    // count. The minimum pool's units feed the Min Pool lines.
    rec("CMM_CLIENT_DESCRIPTOR", kClient1)
        .set("maximumMemory", ~0ull)
        .set("minimumPoolCommon.totalAllocationUnits", 8)
        .set("minimumPoolCommon.freeAllocationUnits", 2)
        .set("minimumPoolCommon.allocationUnitSize", 0x10);
    // This is the address of alpha's deferred-request list head; the two requests are linked into
    // that list below.
    const unsigned long long requests = rec("CMM_CLIENT_DESCRIPTOR", kClient1).at("deferredRequests.links");
    rec("CMM_REQUEST", kRequest1).set("callbackSGL", 0x123456789ull).set("numberOfBytes", 512).set("clientPrivate", 7);
    rec("CMM_REQUEST", kRequest2).set("callbackSGL", 0x1000).set("numberOfBytes", 0).set("clientPrivate", 0xABCDEF0123ull);
    // The requests are linked through their clientLinks fields, and the view prints them in ring
    // order: kRequest1, then kRequest2.
    ring("CMM_REQUEST_LINKS", requests,
         {{rec("CMM_REQUEST", kRequest1).at("clientLinks"), kRequest1}, {rec("CMM_REQUEST", kRequest2).at("clientLinks"), kRequest2}});
    // Same range and virtual-address rules as the pool view's table, but the last column is the
    // descriptor's location instead of its owner.
    auto descLine = [](unsigned long long start, unsigned long long size, const char* where) {
        std::string range = fmt("0x%llX-0x%llX", start, start + size - 1);
        return fmt("%25s%15llu%5s0x%016llx%20s\n", range.c_str(), size, " ", 0xFFFFFA8000000000ull + start, where);
    };
    // Callback and client-private values are printed with %08llX, so short values are padded to 8
    // digits and longer ones such as 0x123456789 or 0xABCDEF0123 are printed in full. A size of 0
    // is printed as is.
    std::string want = fmt("%-25s%s\n", "Name: ", "alpha") + fmt("%-25s0x%016llx\n", "Backing Pool ID: ", kPool2) +
                       bytesLine("Memory Alloc'd: ", 3 * kUnit) + fmt("%-25s%u\n", "Small Memory Alloc'd: ", 100u) +
                       fmt("%-25s%s\n", "Maximum Memory: ", "CMM_MAXIMUM_MEMORY") + bytesLine("Min Pool Size: ", 8 * kUnit) +
                       bytesLine("Min Pool Free Memory: ", 2 * kUnit) + "\nAllocated Memory:\n" +
                       fmt("%25s%15s%20s%20s\n", "Address Range", "Size", "Virtual Addr", "Location") +
                       fmt("%25s%15s%20s%20s\n", "-------------", "----", "------------", "--------") +
                       descLine(0x10000000, 2 * kUnit, "Backing Pool") + descLine(0x30000000, kUnit, "Backing Pool") +
                       "\nDeferred Requests:\n" + fmt("%10s%15s%20s\n", "Callback", "Size", "Client Private") +
                       fmt("%10s%15s%20s\n", "--------", "----", "--------------") +
                       fmt("0x%08llX%15u%10s0x%08llX\n", 0x123456789ull, 512u, " ", 7ull) +
                       fmt("0x%08llX%15u%10s0x%08llX\n", 0x1000ull, 0u, " ", 0xABCDEF0123ull);
    EXPECT_EQ(testkit::run("cmm_client", fmt("%llx verbose", kClient1).c_str()), want);
}

// Every hit expected here reports kPool2 as its pool, with the virtual address built from the same
// base as the pool view.
std::string found(unsigned long long desc, unsigned long long address, unsigned long long size, unsigned long long client)
{
    return fmt("\nMemory Descriptor: 0x%llX\nVirtual Address:   0x%llX\nAllocation Size:   %llu"
               "\nClient ID:         0x%llX\nPool ID:           0x%llX\n",
               desc, 0xFFFFFA8000000000ull + address, size, client, kPool2);
}
// Printed when no descriptor in any pool holds the address.
const std::string kNotFound =
    "\nA memory descriptor could not be found in any CMM pool for\nthe specified physical address.\n";

TEST_F(CmmViews, AddressSearchTable)
{
    standard();
    struct Case {
        const char* args;
        std::string want;
    } cases[] = {
        // Pass 1: a user pool's first segment, then its second.
        {"0x10001000", "\nSearching....\nClient Name:alpha" + found(kDesc1, 0x10000000, 2 * kUnit, kClient1)},
        {"30000000", "\nSearching.....\nClient Name:alpha" + found(kDesc2, 0x30000000, kUnit, kClient1)},
        // The upper end of a descriptor is exclusive: alpha's and beta's searches of pool 2 miss.
        {"0x10002000", "\nSearching......\n...\n" + kNotFound},
        // Pass 2: only the system pool holds the address.
        {"0x50003fff", "\nSearching......\nClient Name:beta" + found(kDesc3, 0x50000000, 4 * kUnit, kClient2)},
        {"", "Invalid number of args provided to cmm_find_addr command\n"},
        {"zz", "Invalid number of args provided to cmm_find_addr command\n"},
    };
    // The number of dots after "Searching" differs with how far each search gets before it ends,
    // so the expected text pins it exactly.
    for (const Case& c : cases)
        EXPECT_EQ(testkit::run("cmm_find_addr", c.args), c.want) << c.args;
}

// The owner of the descriptor found is read in two steps, each with its own text and the address of
// the record it reads.
TEST_F(CmmViews, AFailedReadInsideTheDescriptorSearchEndsTheSearch)
{
    // Each case names a field whose last byte is made unreadable, the size of that field, and the
    // text the search ends with.
    const struct {
        const char* record;
        unsigned long long address;
        const char* field;
        std::uint32_t bytes;
        std::string want;
    } cases[] = {
        // The name's last byte: the whole 65 bytes are read.
        {"CMM_CLIENT_DESCRIPTOR", kClient1, "clientName", 65,
         fmt("\nSearching....Err reading CMM_CLIENT_DESCRIPTOR field at %016llx\n", kClient1)},
        {"CMM_MEMORY_DESCRIPTOR", kDesc1, "clientPtr", 8,
         fmt("\nSearching....Err reading CMM_MEMORY_DESCRIPTOR field at %016llx\n", kDesc1)},
    };
    standard();
    // The failures add up: the descriptor's own read fails before its client's.
    for (const auto& c : cases) {
        // Only the field's last byte fails, so a read that covers the whole field fails. The first
        // case's failure stays in place while the second runs.
        host.memory.failReads(rec(c.record, c.address).at(c.field) + c.bytes - 1, 1);
        EXPECT_EQ(testkit::run("cmm_find_addr", "0x10000000"), c.want) << c.field;
    }
}

// --- Failed reads of the pool view and the summary's client lines

// One failure, in a fresh target with the standard records: the bytes at an address that cannot
// be read, or the clientName offset missing from the type information. The command runs first over
// a sound record (before), then over the damaged one.
using Placed = std::function<unsigned long long(testkit::TypedTarget&)>;
// One parameterized case for CmmFailedReads: the command, its two argument strings, where reads
// are made to fail, and the expected text built from the test's own target.
struct CmmFailure {
    const char* name;
    const char* command;
    std::string before, args;
    Placed unreadable;  // 8 bytes from there fail; null: none
    // When set, clientName is dropped from the type information, so its offset cannot be found.
    bool noNameOffset;
    // Built from the target because some expected texts carry record addresses that only the typed
    // layout provides.
    std::function<std::string(testkit::TypedTarget&)> want;
};

// Lets gtest show the case name instead of raw bytes in failure messages.
void PrintTo(const CmmFailure& c, std::ostream* os) { *os << c.name; }

class CmmFailedReads : public CmmViews, public ::testing::WithParamInterface<CmmFailure> {};

TEST_P(CmmFailedReads, APoolOrSummaryGoesOnPastAnUnreadableRecord)
{
    const CmmFailure& c = GetParam();
    standard();
    // The command runs once over the sound records, and its output is not checked.
    testkit::run(c.command, c.before);
    if (c.unreadable)
        host.memory.failReads(c.unreadable(*target), 8);
    if (c.noNameOffset)
        host.typedReads = testkit::withoutField(host.typedReads, "clientName");
    EXPECT_EQ(testkit::run(c.command, c.args), c.want(*target));
}

// Returns a function instead of an address, because the field's address can only be computed from
// the test's target, which SetUp creates.
Placed fieldAt(const char* type, unsigned long long record, const char* path)
{
    return [=](testkit::TypedTarget& t) { return t.record(type, record).at(path); };
}
// The first four lines of the pool view, ending with the still-open address-range label.
std::string poolHead(const char* term, const char* type, const char* user)
{
    return fmt("%-25s%s\n", "Term of use: ", term) + fmt("%-25s%s\n", "Pool Type: ", type) +
           fmt("%-25s%s\n", "User/System: ", user) + fmt("%-25s", "Address Range(s): ");
}
// The summary of the standard records with the clients' names and the texts before their lines.
std::string summaryWithNames(const char* alpha, const char* beta, const std::string& alphaText, const std::string& betaText)
{
    // Beta's text appears twice because beta is listed under both pools.
    return poolLine(kPool1, "DATA", "SHORT", "USER", 4294967296ull, 2147483648ull) + "\n" + kClientHeader + alphaText +
           clientLine(kClient1, 3 * kUnit, 100, alpha) + betaText + clientLine(kClient2, 0, 0, beta) + kSeparator +
           poolLine(kPool2, "CONTROL", "LONG", "SYSTEM", 65536, 65536) + "\n" + kClientHeader + betaText +
           clientLine(kClient2, 0, 0, beta) + kSeparator;
}
// The text printed before a client's line when its name cannot be read; it carries that client's
// address.
const std::string kAlphaName = fmt("Err reading currentPoolPtr field at %016llx\n", kClient1);
const std::string kBetaName = fmt("Err reading currentPoolPtr field at %016llx\n", kClient2);

const CmmFailure kCmmFailures[] = {
    // The three memory lines come before the largest free stretch is read.
    {"LargestFreeStretch", "cmm_pool", fmt("%llx", kPool1), fmt("%llx", kPool2),
     fieldAt("CMM_POOL_COMMON_DESCRIPTOR", kCommon2, "maxContiguousFreeMemoryPtr"), false,
     [](testkit::TypedTarget&) {
         // Total, free and unit size are printed before the read of maxContiguousFreeMemoryPtr
         // fails. The error names kCommon2, the record being read.
         return poolHead("LONG TERM", "CONTROL", "SYSTEM POOL") + "0x50000000-0x5000FFFF\n" +
                bytesLine("Total Pool Memory: ", 65536) + bytesLine("Free Pool Memory: ", 65536) +
                fmt("%-25s%llu\n", "Allocation Unit Size: ", kUnit) +
                fmt("Err reading CMM_POOL_COMMON_DESCRIPTOR field:maxContiguousFreeMemoryPtr at %016llx\n", kCommon2);
     }},
    // A range's separator goes out before the next segment is read.
    {"SecondSegment", "cmm_pool", fmt("%llx", kPool2), fmt("%llx", kPool1),
     fieldAt("CMM_POOL_COMMON_DESCRIPTOR", kCommon1, "poolMemory[1].MemSegLength"), false,
     [](testkit::TypedTarget& t) {
         // Pool 1's first range and its ", " are printed before the second segment's read fails.
         // The error carries the address of poolMemory[1].
         return poolHead("SHORT TERM", "DATA", "USER POOL") + "0x10000000-0x10FFFFFF, " +
                fmt("Err reading CMM_SGL field:MemSegLength at %016llx\n",
                    static_cast<unsigned long long>(fieldAt("CMM_POOL_COMMON_DESCRIPTOR", kCommon1, "poolMemory[1]")(t)));
     }},
    // A name that cannot be read: the client's text, then its line with an empty name, after alpha's.
    {"ClientName", "cmm", "", "", fieldAt("CMM_CLIENT_DESCRIPTOR", kClient2, "clientName"), false,
     [](testkit::TypedTarget&) { return summaryWithNames("alpha", "", "", kBetaName); }},
    // No clientName offset: every client's text, then its line.
    {"ClientNameOffset", "cmm", "", "", nullptr, true,
     [](testkit::TypedTarget&) { return summaryWithNames("", "", kAlphaName, kBetaName); }},
};

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, CmmFailedReads, ::testing::ValuesIn(kCmmFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
