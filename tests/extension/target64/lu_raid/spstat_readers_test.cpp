// The storage-processor status readers and !spsinfo of the 64-bit-target flavour over a
// hand-written type table: peer state, write-cache page counts, SPS texts and caching status.
#include "extension_kit.h"
#include "lu_raid/status_shared.h"
#include "target64/lu_raid/spstat_readers64.h"
#include "typed_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace brendl::t64;
using brendl::spstatCopies;

// Each fake target region gets its own base address, 1 MB apart, and SetUp maps every one of them.
// This keeps the regions from overlapping, since the largest is 0x200 bytes.
constexpr std::uint64_t kCmLocal = 0xFFFFF80001500000ull;
constexpr std::uint64_t kHardware = 0xFFFFF80001600000ull;
constexpr std::uint64_t kLocalTable = 0xFFFFF80001700000ull;
constexpr std::uint64_t kPeerTable = 0xFFFFF80001800000ull;
constexpr std::uint64_t kSpsInfo = 0xFFFFF80001900000ull;

// Field offsets must match the type table built in SetUp. The helpers below add them to the region
// bases, so changing an offset here also means changing the table entry.
constexpr std::uint32_t kPeerState = 0x8;
// kQueueLength is relative to CA_CACHE_LRU, so the dirty count of a table sits at kCacheLru +
// kQueueLength inside CA_WRITE_CACHE_TABLE.
constexpr std::uint32_t kTotalPages = 0x10, kUnassigned = 0x20, kCacheLru = 0x40, kQueueLength = 0x8;
// kPbuInfo is relative to SAFE_HW_STATUS, which sits at kSafeInfo inside HW_STATUS. peerSps reads
// the peer's word 4 bytes further on.
constexpr std::uint32_t kSafeInfo = 0x100, kPbuInfo = 0x10;
constexpr std::uint32_t kModel = 0x4;

class SpstatReaders : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        // Each entry gives a type's size and its fields as offset and width. The readers find
        // every field through this table rather than through fixed layouts.
        table.types = {
            {"CM_LOCAL", {0x40, {{"peer_state", {kPeerState, 4}}}}},
            {"CA_WRITE_CACHE_TABLE",
             {0x100,
              {{"total_number_of_pages", {kTotalPages, 4}},
               {"total_unassigned_pages", {kUnassigned, 4}},
               {"cache_lru", {kCacheLru, 0x20}}}}},
            {"CA_CACHE_LRU", {0x20, {{"queue_length", {kQueueLength, 4}}}}},
            {"HW_STATUS", {0x200, {{"safe_info", {kSafeInfo, 0x40}}}}},
            {"SAFE_HW_STATUS", {0x40, {{"pbu_info", {kPbuInfo, 4}}}}},
            {"ZOV_SPS_INFO", {0x20, {{"spsModelIdQueryResp", {kModel, 8}}}}},
        };
        // Edits to table.types after install still reach the readers: SpsTextAfterFailures erases
        // a type and the lookup then fails.
        table.install();
        // Each region is mapped at the size of its type in the table.
        host.memory.map(kCmLocal, 0x40);
        host.memory.map(kHardware, 0x200);
        host.memory.map(kLocalTable, 0x100);
        host.memory.map(kPeerTable, 0x100);
        host.memory.map(kSpsInfo, 0x20);
        // Only these three are found by symbol. The two write-cache tables are reached through the
        // globals set below.
        host.resolve("VERIDADOR!cm_local", kCmLocal);
        host.resolve("VERIDADOR!hardware_information", kHardware);
        host.resolve("VERIDADOR!ZOV_SpsInfo", kSpsInfo);
        // The readers keep state in these globals across calls, so every test starts from zero.
        // cm_local_address is left at 0 so that the first cm_peer_alive call has to resolve it.
        spstatCopies = {};
        brendl::sim_odd_flag_copy = 0;
        brendl::cm_local_address = 0;
        hardware_information_address = kHardware;
        write_cache_table_address = kLocalTable;
        peer_write_cache_table_address = kPeerTable;
        // Setup output is discarded, so each output check sees only what its own test printed.
        host.clearLogs();
    }
    void TearDown() override
    {
        // Every test in this suite also checks that the readers made no writes to target memory.
        EXPECT_TRUE(host.writes.empty()) << "the status readers never write the target";
        // Reset again so that later suites in the same binary do not inherit this suite's globals.
        spstatCopies = {};
        brendl::sim_odd_flag_copy = 0;
        brendl::cm_local_address = 0;
        hardware_information_address = write_cache_table_address = peer_write_cache_table_address = 0;
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }
    // model() writes no terminator. SpsTexts zeroes the 8-byte field first, so a shorter model
    // leaves no tail from the previous case.
    void model(const char* text) { host.memory.put(kSpsInfo + kModel, text, std::strlen(text)); }
    void localSps(std::uint32_t code) { host.memory.put32(kHardware + kSafeInfo + kPbuInfo, code); }
    void peerSps(std::uint32_t code) { host.memory.put32(kHardware + kSafeInfo + kPbuInfo + 4, code); }
    std::string spsText(int which)
    {
        // spstat_sps_text fills this buffer, and the returned string stops at its first NUL.
        char text[kSpsText64Room];
        spstat_sps_text(which, text);
        return text;
    }

    testkit::TypedTable table;
};

TEST_F(SpstatReaders, PeerAliveStates)
{
    // Of the states tried, only 1 and 7 count as alive. 0x101 counts as dead, so the whole word is
    // compared, not its low byte.
    const struct {
        std::uint32_t state;
        int alive;
    } cases[] = {{1, 1}, {7, 1}, {0, 0}, {2, 0}, {6, 0}, {8, 0}, {0x101, 0}};
    for (const auto& c : cases) {
        host.memory.put32(kCmLocal + kPeerState, c.state);
        EXPECT_EQ(cm_peer_alive(), c.alive) << c.state;
    }
    // The address is resolved on the first call and then reused.
    EXPECT_EQ(brendl::cm_local_address, kCmLocal) << "resolved by the first call";
    EXPECT_EQ(host.output, "");
}

TEST_F(SpstatReaders, PeerNotAliveWhereCmLocalCannotBeRead)
{
    // The symbol resolves to 0, which makes CM_LOCAL unreadable. The reader then logs the failure
    // and reports the peer as not alive.
    host.resolve("VERIDADOR!cm_local", 0);
    EXPECT_EQ(cm_peer_alive(), 0);
    EXPECT_EQ(host.output, "Initing failed at 0 for CM_LOCAL\n");
}

TEST_F(SpstatReaders, PageCountsOnEitherSp)
{
    spstatCopies.allow_caching = 1;
    host.memory.put32(kLocalTable + kTotalPages, 1000);
    host.memory.put32(kLocalTable + kCacheLru + kQueueLength, 250);
    host.memory.put32(kLocalTable + kUnassigned, 7);
    // A nonzero first 8 bytes is what makes the peer table usable.
    // PageCountsWithoutCachingOrPeerTable shows that a zero head yields zeros.
    host.memory.put64(kPeerTable, 0xFFFFF80001A00000ull);
    host.memory.put32(kPeerTable + kTotalPages, 900);
    for (std::uint32_t spb : {0u, 1u}) {
        // The flag chooses which side is local. On SP A (0) the local counts land in a, on SP B
        // (1) they land in b.
        brendl::sim_odd_flag_copy = spb;
        // The value 9 is a sentinel, so any field the reader leaves unwritten shows up as a
        // failure.
        spstat_page_counts a{9, 9, 9}, b{9, 9, 9}, u{9, 9, 9};
        spstat_cache_page_counts(&a, &b, &u);
        const spstat_page_counts& local = spb ? b : a;
        const spstat_page_counts& peer = spb ? a : b;
        EXPECT_EQ(local.total, 1000u);
        EXPECT_EQ(local.dirty, 250u);
        // Percent is dirty * 100 / total, so 250 * 100 / 1000 gives 25.
        EXPECT_EQ(local.percent, 25u);
        EXPECT_EQ(peer.total, 900u);
        // The peer's dirty count is 0 because nothing is written to its queue_length.
        EXPECT_EQ(peer.dirty, 0u);
        EXPECT_EQ(peer.percent, 0u);
        EXPECT_EQ(u.total, 7u);
        EXPECT_EQ(u.percent, 100u) << "the unassigned count relates to itself";
    }
}

TEST_F(SpstatReaders, PageCountsWithoutCachingOrPeerTable)
{
    host.memory.put32(kLocalTable + kTotalPages, 1000);
    host.memory.put32(kPeerTable + kTotalPages, 900);  // beyond a zero head
    spstat_page_counts a{9, 9, 9}, b{9, 9, 9}, u{9, 9, 9};
    spstat_cache_page_counts(&a, &b, &u);
    // With allow_caching at 0, all eight outputs are zeroed, even though both totals hold data.
    EXPECT_EQ(a.total + a.dirty + a.percent + b.total + b.dirty + b.percent + u.total + u.percent, 0u);

    spstatCopies.allow_caching = 1;
    spstat_cache_page_counts(&a, &b, &u);
    EXPECT_EQ(b.total, 0u) << "no peer table without its first 8 bytes";
    EXPECT_EQ(u.percent, 0u);
    // spstat_peer_total_pages applies the same zero-head rule.
    EXPECT_EQ(spstat_peer_total_pages(), 0u);
}

TEST_F(SpstatReaders, SpsTexts)
{
    // The model text decides the wattage part; for example, "1200" gives " (1.2KW)" and "0000"
    // gives " (2.2KW)". The testing bits add a suffix, and the short-test flag takes precedence
    // over the ignore flag.
    const struct {
        std::uint32_t status, testing, shortTest, ignore;
        const char* model;
        const char* text;
    } cases[] = {
        {0x200, 0, 0, 0, "1200", " (1.2KW) OK"},
        {0x200, 0, 1, 0, "1200", " (1.2KW) OK  SPS SHORT TEST ENABLED"},
        {0x200, 0, 1, 1, "1200", " (1.2KW) OK  SPS SHORT TEST ENABLED"},
        {0x200, 0, 0, 1, "0000", " (2.2KW) OK  DEBUG - IGNORE REAL SPS STATUS"},
        {0x2, 1u << 28, 0, 0, "", " (1.0KW) OK  SPS Type Not Supported"},
        {0x2, 3u << 16, 0, 0, "", " (1.0KW) OK  Invalid Multiple Cables"},
        {0x2, 8u << 16, 0, 0, "", " (1.0KW) OK  Unknown Config"},
        {0x81, 0, 0, 0, "", " (?.?KW) TE"},
        {0x20000, 0, 1, 0, "1200", "--  SPS SHORT TEST ENABLED"},
        {4, 0, 0, 0, "", " (?.?KW) FLT"},
        {1, 0, 0, 0, "", " (?.?KW) NR"},
    };
    for (const auto& c : cases) {
        // Clear all 8 bytes of the model so that an empty case really reads as empty.
        host.memory.put64(kSpsInfo + kModel, 0);
        model(c.model);
        localSps(c.status);
        spstatCopies.sps_testing_info = c.testing;
        spstatCopies.zov_short_sps_test = c.shortTest;
        spstatCopies.ignore_sps_state = c.ignore;
        // A failing case reports its status word in hex.
        EXPECT_EQ(spsText(0), c.text) << std::hex << c.status;
    }
}

TEST_F(SpstatReaders, PeerSpsTextUsesThePeerWordAndBits)
{
    localSps(0x200);
    peerSps(0x4);
    EXPECT_EQ(spsText(1), "FLT");
    peerSps(0x2);
    spstatCopies.sps_testing_info = (1u << 20) | (1u << 29);
    spstatCopies.zov_short_sps_test = 1;
    // The peer's testing bits sit at different positions from the local ones. Here no model prefix
    // and no short-test suffix appear, even though zov_short_sps_test is set.
    EXPECT_EQ(spsText(1), "OK  SPS Type Not Supported") << "no model and no suffix for the peer";
    spstatCopies.sps_testing_info = 2u << 20;
    EXPECT_EQ(spsText(1), "OK  Invalid Power Cable2");
    // Index 2 is outside both SPs and gives "--".
    EXPECT_EQ(spsText(2), "--");
}

TEST_F(SpstatReaders, SpsTextAfterFailures)
{
    localSps(0x200);
    // If the model cannot be read, the text falls back to " (?.?KW)" and the error is logged,
    // while the status part is still produced.
    host.memory.failReads(kSpsInfo, 0x20);
    EXPECT_EQ(spsText(0), " (?.?KW) OK");
    EXPECT_EQ(host.output, "Err reading ZOV_SPS_INFO field:spsModelIdQueryResp at fffff80001900000\n");

    host.clearLogs();
    table.types.erase("SAFE_HW_STATUS");
    // Without SAFE_HW_STATUS the pbu_info offset is unknown, so the status reads as 0 and a
    // message is logged.
    EXPECT_EQ(spstat_sps_status(), 0u);
    EXPECT_EQ(host.output, "Error in reading pbu_info offset of SAFE_HW_STATUS \n");
}

// --- !spsinfo

TEST_F(SpstatReaders, SpsinfoBeforeAnyStatusCommand)
{
    // With the address cleared, !spsinfo resolves hardware_information itself, as the check below
    // confirms.
    hardware_information_address = 0;
    localSps(0x200);
    model("1200");
    EXPECT_EQ(testkit::run("spsinfo"), "Information on SPS for SPA\n"
                                       "  State/Configuration  :  (1.2KW) OK\n"
                                       "ZOV Caching Status - \tNo Problems\n");
    EXPECT_EQ(hardware_information_address, kHardware);
}

TEST_F(SpstatReaders, SpsinfoCachingStatusLines)
{
    // Status 0x20000 yields "--", so the state line carries no leading space.
    localSps(0x20000);
    const struct {
        std::uint32_t status;
        const char* lines;
    } cases[] = {
        {0x7F,
         "\tCannot support Write Caching\n\tCMI Faulted\n\tSPS Not Available\n\txPE Fan Faulted\n"
         "\txPE Power Supply Faulted\n\tVDX0 Fan Faulted\n\tVDX0 Power Supply Faulted\n\tVault LUN Faulted\n"},
        {0x80, "\tCannot support Write Caching\n"},
        {0x14, "\tCannot support Write Caching\n\tSPS Not Available\n\txPE Power Supply Faulted\n"},
    };
    // Any caching status listed here prints the "Cannot support Write Caching" line. 0x80 adds no
    // further line, and a zero status prints "No Problems" instead.
    for (const auto& c : cases) {
        spstatCopies.zov_caching_status = c.status;
        EXPECT_EQ(testkit::run("spsinfo"), std::string("Information on SPS for SPA\n"
                                                       "  State/Configuration  : --\n"
                                                       "ZOV Caching Status - ") +
                                               c.lines);
    }
}

TEST_F(SpstatReaders, SpsinfoOnSpBShowsTheLocalText)
{
    // On SP B the heading names SPB. The state is still taken from the local word (0x2 with the
    // short-test suffix), and the peer's FLT word does not appear.
    brendl::sim_odd_flag_copy = 1;
    spstatCopies.zov_short_sps_test = 1;
    localSps(0x2);
    peerSps(0x4);
    EXPECT_EQ(testkit::run("spsinfo"), "Information on SPS for SPB\n"
                                       "  State/Configuration  :  (1.0KW) OK  SPS SHORT TEST ENABLED\n"
                                       "ZOV Caching Status - \tNo Problems\n");
}

}  // namespace
