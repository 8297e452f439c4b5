// Entry points, the table copy, the load-time caches and the sticky abort protocol.
#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/adm_tables32.h"
#include "framework/load_init.h"
#include "framework/profile.h"
#include "framework/state.h"
#include "framework/target.h"
#include "regex_text.h"

#include <gmock/gmock.h>

#include <string>

extern "C" {
void CheckVersion();
extapi::ExtApiVersion* ExtensionApiVersion();
}

namespace entry_test {
namespace {

using testkit::ExtensionTest;

constexpr std::uint32_t kTickSymbol = 0x80550000;
constexpr std::uint32_t kIncrementSymbol = 0x80550100;
constexpr std::uint32_t kAdmPointerSymbol = 0xF1000000;
constexpr std::uint32_t kAdmData = 0xF2000000;
const char* const kBanner = R"(brendl \(free\) [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\n)";

class LoadTest : public ExtensionTest {
protected:
    // A target where every load-time symbol resolves and every word is readable.
    void fullTarget() {
        host.resolve("nt!KeTickCount", kTickSymbol);
        host.memory.put64(kTickSymbol, 0x1122334455667788ull);
        host.resolve("nt!KeMaximumIncrement", kIncrementSymbol);
        host.memory.put64(kIncrementSymbol, 156250);
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointerSymbol);
        host.memory.put32(kAdmPointerSymbol, kAdmData);
        host.memory.map(kAdmData, 4096);
        host.memory.put32(kAdmData + 176, 0xA0000000);
        host.memory.put32(kAdmData + 168, 0xB0000000);
        host.memory.put32(kAdmData + 172, 0xC0000000);
    }
};

TEST_F(LoadTest, BannerThenCachesFromAFullTarget) {
    fullTarget();
    std::string printed = reload();
    EXPECT_TRUE(testkit::regexMatch(printed, kBanner)) << printed;
    EXPECT_EQ(brendl::cachedTickCount, 0x1122334455667788ull);
    EXPECT_EQ(brendl::cachedMaxIncrement, 156250u);
    EXPECT_EQ(brendl::cachedRaidGroupTable, 0xA0000000u);
    EXPECT_EQ(brendl::cachedLogicalUnitTable, 0xB0000000u);
    EXPECT_EQ(brendl::cachedFruTable, 0xC0000000u);
    // The table words are read in this order, each with one read call.
    ASSERT_GE(host.reads.size(), 4u);
    auto last = host.reads.end() - 3;
    EXPECT_EQ(last[0].address, kAdmData + 176);
    EXPECT_EQ(last[1].address, kAdmData + 168);
    EXPECT_EQ(last[2].address, kAdmData + 172);
}

struct LoadFailure {
    const char* what;
    void (*breakTarget)(testkit::FakeHost&);
    const char* message;  // printed after the banner
    std::uint32_t raidGroupTable, logicalUnitTable, fruTable;
    std::uint64_t tickCount;
};

// After a fresh load: a table word read before the failure is cached, the others stay 0.
TEST_F(LoadTest, FailuresAreReportedAndTheLoadCompletes) {
    const LoadFailure cases[] = {
        {"no array driver", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!adm_data_ptr", 0); },
         "GetExpression(VERIDADOR!adm_data_ptr) failed.\n", 0, 0, 0, 0x1122334455667788ull},
        {"pointer unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kAdmPointerSymbol, 4); },
         "Read VERIDADOR!adm_data_ptr @ 0xf1000000 failed.\n", 0, 0, 0, 0x1122334455667788ull},
        {"RAID-group word unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kAdmData + 176, 4); },
         "Read RAID_GROUP @ 0xf20000b0 failed.\n", 0, 0, 0, 0x1122334455667788ull},
        {"unit word unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kAdmData + 168, 4); },
         "Read LOGICAL_UNIT* @ 0xf20000a8 failed.\n", 0xA0000000, 0, 0, 0x1122334455667788ull},
        {"FRU word unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kAdmData + 172, 4); },
         "Read FRU @ 0xf20000ac failed.\n", 0xA0000000, 0xB0000000, 0, 0x1122334455667788ull},
        {"kernel symbols missing",
         [](testkit::FakeHost& h) {
             h.resolve("nt!KeTickCount", 0);
             h.resolve("nt!KeMaximumIncrement", 0);
         },
         "", 0xA0000000, 0xB0000000, 0xC0000000, 0},
        {"tick count unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kTickSymbol, 8); },
         "Read nt!KeTickCount @ 0x80550000 failed.\n", 0xA0000000, 0xB0000000, 0xC0000000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::resetAll();
        fullTarget();
        c.breakTarget(host);
        std::string printed = testkit::load();
        testkit::RegexMatch banner;
        ASSERT_TRUE(testkit::regexSearch(printed, kBanner, &banner));
        EXPECT_EQ(banner.position, 0u);
        EXPECT_EQ(banner.suffix, c.message);
        EXPECT_EQ(brendl::cachedRaidGroupTable, c.raidGroupTable);
        EXPECT_EQ(brendl::cachedLogicalUnitTable, c.logicalUnitTable);
        EXPECT_EQ(brendl::cachedFruTable, c.fruTable);
        EXPECT_EQ(brendl::cachedTickCount, c.tickCount);
    }
}

// A second load over new table words: the words read before the first failure take their new
// values, the others keep those of the earlier load; an unresolved pointer symbol changes none.
TEST_F(LoadTest, AFailedRenewalKeepsThePreviousValuesOfTheWordsNotRead) {
    const struct {
        const char* what;
        void (*breakTarget)(testkit::FakeHost&);
        const char* message;
        std::uint32_t raidGroupTable, logicalUnitTable, fruTable;
    } cases[] = {
        {"no array driver", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!adm_data_ptr", 0); },
         "GetExpression(VERIDADOR!adm_data_ptr) failed.\n", 0xA0000000, 0xB0000000, 0xC0000000},
        {"pointer unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kAdmPointerSymbol, 4); },
         "Read VERIDADOR!adm_data_ptr @ 0xf1000000 failed.\n", 0xA0000000, 0xB0000000, 0xC0000000},
        {"RAID-group word unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kAdmData + 176, 4); },
         "Read RAID_GROUP @ 0xf20000b0 failed.\n", 0xA0000000, 0xB0000000, 0xC0000000},
        {"unit word unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kAdmData + 168, 4); },
         "Read LOGICAL_UNIT* @ 0xf20000a8 failed.\n", 0xA1000000, 0xB0000000, 0xC0000000},
        {"FRU word unreadable", [](testkit::FakeHost& h) { h.memory.failReads(kAdmData + 172, 4); },
         "Read FRU @ 0xf20000ac failed.\n", 0xA1000000, 0xB1000000, 0xC0000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::resetAll();
        fullTarget();
        testkit::load();
        host.memory.put32(kAdmData + 176, 0xA1000000);
        host.memory.put32(kAdmData + 168, 0xB1000000);
        host.memory.put32(kAdmData + 172, 0xC1000000);
        c.breakTarget(host);
        std::string printed = testkit::load();
        testkit::RegexMatch banner;
        ASSERT_TRUE(testkit::regexSearch(printed, kBanner, &banner));
        EXPECT_EQ(banner.suffix, c.message);
        EXPECT_EQ(brendl::cachedRaidGroupTable, c.raidGroupTable);
        EXPECT_EQ(brendl::cachedLogicalUnitTable, c.logicalUnitTable);
        EXPECT_EQ(brendl::cachedFruTable, c.fruTable);
    }
}

TEST_F(LoadTest, SecondInitKeepsTicksAndRereadsTables) {
    fullTarget();
    reload();
    host.memory.put64(kTickSymbol, 42);
    host.memory.put32(kAdmData + 176, 0xA1000000);
    testkit::load();
    EXPECT_EQ(brendl::cachedTickCount, 0x1122334455667788ull);
    EXPECT_EQ(brendl::cachedRaidGroupTable, 0xA1000000u);
}

TEST_F(LoadTest, MaxIncrementAloneKeepsTheTickCacheClosed) {
    fullTarget();
    brendl::cachedMaxIncrement = 0xFFFFFFFF00000001ull;
    brendl::cacheKernelTickValues();
    EXPECT_EQ(brendl::cachedTickCount, 0u);
    brendl::cachedMaxIncrement = 0xFFFFFFFF00000000ull;  // low half 0: read again
    brendl::cacheKernelTickValues();
    EXPECT_EQ(brendl::cachedTickCount, 0x1122334455667788ull);
}

struct FlavourOffsets {
    const brendl::Profile* profile;
    std::uint32_t raidGroup, logicalUnit, fru;
};

TEST_F(LoadTest, EachFlavourReadsItsOwnTableOffsets) {
    const FlavourOffsets cases[] = {
        {&brendl::flavours::n1, 176, 168, 172},
        {&brendl::flavours::o1, 176, 168, 172},
        {&brendl::flavours::n2, 160, 152, 156},
        {&brendl::flavours::o2, 0x9C, 0x94, 0x98},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile->name);
        testkit::resetAll();
        fullTarget();
        for (std::uint32_t offset = 0; offset < 200; offset += 4)
            host.memory.put32(kAdmData + offset, 0xD0000000 + offset);
        brendl::useProfile(c.profile);
        testkit::load();
        EXPECT_EQ(brendl::cachedRaidGroupTable, 0xD0000000 + c.raidGroup);
        EXPECT_EQ(brendl::cachedLogicalUnitTable, 0xD0000000 + c.logicalUnit);
        EXPECT_EQ(brendl::cachedFruTable, 0xD0000000 + c.fru);
    }
}

TEST_F(ExtensionTest, WholeTableCopiedWhateverItsSizeSlotSays) {
    extapi::Apis32 table = host.table32();
    table.size = 7;
    brendl::resetExtensionState();
    testkit::loadWith(table);  // the kit frees its copy of the table right after the call
    host.clearLogs();
    host.physical.put32(0x1000, 0xCAFEF00D);
    // Output and the last slot the extension uses (Ioctl) both answer.
    EXPECT_EQ(testkit::run("dphysical", "0x1000 4 4"), "\n0x00001000: 0xCAFEF00D  ");
}

TEST_F(ExtensionTest, CheckVersionOnlyClearsTheAbortFlag) {
    brendl::stickyAbort = 1;
    CheckVersion();
    CheckVersion();
    EXPECT_EQ(brendl::stickyAbort, 0u);
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(host.polls, 0u);
}

TEST_F(ExtensionTest, VersionRecordIsTheSameOnEveryCall) {
    extapi::ExtApiVersion* first = ExtensionApiVersion();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, ExtensionApiVersion());
    EXPECT_EQ(first->MajorVersion, 3);
    EXPECT_EQ(first->MinorVersion, 5);
    EXPECT_EQ(first->Revision, 5);
    EXPECT_EQ(first->Reserved, 0);
}

// A walk of two nested loops and two block reads (2048 bytes: one test; 3000 bytes: two tests),
// recording what ran: O/I a passed outer/inner test, B/b a block read that succeeded/failed.
std::string events;
void walk(const brendl::Call&) {
    static unsigned char buffer[3000];
    for (int i = 0; i < 2; ++i) {
        if (brendl::abortRequested())
            break;
        events += 'O';
        for (int j = 0; j < 2; ++j) {
            if (brendl::abortRequested())
                break;
            events += 'I';
        }
    }
    events += brendl::readTargetBlock(0x10000, "FIRST_BLOCK", buffer, 2048) ? 'B' : 'b';
    events += brendl::readTargetBlock(0x20000, "SECOND_BLOCK", buffer, 3000) ? 'B' : 'b';
}

struct BreakCase {
    unsigned pollsBeforeBreak;
    const char* events;
    unsigned polls;
    std::size_t reads;
};

TEST_F(ExtensionTest, OneBreakStopsEveryLaterLoopAndBlockReadOfTheCommand) {
    const BreakCase cases[] = {
        {0, "bb", 3, 0},        // outer test breaks; each block read stops at its first test
        {1, "Obb", 5, 0},       // inner test breaks; the outer loop stops at its next test
        {6, "OIIOIIbb", 8, 0},  // first block read's test breaks
        {7, "OIIOIIBb", 8, 2},  // second block read stops at its first test
        {8, "OIIOIIBb", 9, 3},  // second block read stops before its second piece
        {100, "OIIOIIBB", 9, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pollsBeforeBreak);
        host.clearLogs();
        host.memory.map(0x10000, 2048);
        host.memory.map(0x20000, 3000);
        host.polls = 0;
        host.breakAfterPolls(c.pollsBeforeBreak);
        events.clear();
        brendl::stickyAbort = 0;
        brendl::runCommand("walk", walk, {nullptr, nullptr, 0, 0, ""});
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(host.polls, c.polls);
        EXPECT_EQ(host.reads.size(), c.reads);
        EXPECT_EQ(host.output, "") << "a break prints no read failure";
    }
}

TEST_F(ExtensionTest, FlagStaysSetUntilCheckVersion) {
    host.breakAfterPolls(0);
    EXPECT_EQ(testkit::run("help"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // A host that skips CheckVersion: the flag still stops the walk, though no break is pending.
    EXPECT_EQ(testkit::run("help", "", false), "");
    // The next command with CheckVersion runs normally.
    EXPECT_THAT(testkit::run("help", "help"), testing::StartsWith("!help [COMMAND[*]]\n"));
}

}  // namespace
}  // namespace entry_test
