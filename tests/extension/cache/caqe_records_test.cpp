// The CAQE model: array membership, links, SG pool ranges, in-use maps, tallies and the all-HIQE
// list.
#include "cache/caqe_names.h"
#include "cache/caqe_records.h"
#include "cache_fixture.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

namespace {

using namespace cachetest;

using CaqeRecordsTest = CacheTest;

// Each case probes one address against both array tests and the kind text. The table shows
// elements 328 bytes apart, with internal indices 0 to 543 and host indices 0 to 1039. An address
// one byte into an element belongs to neither array, and so does one a whole element past either
// end or one element below the host base.
TEST_F(CaqeRecordsTest, ArrayMembershipIsByWholeElement) {
    const struct {
        std::uint32_t address;
        bool internal, hostElement;
        const char* kind;
    } cases[] = {
        {CacheTarget::kInternalBase, true, false, "an \"Internal\""},
        {CacheTarget::kInternalBase + 328 * 543, true, false, "an \"Internal\""},
        {CacheTarget::kInternalBase + 1, false, false, "not a"},
        {CacheTarget::kInternalBase + 328 * 544, false, false, "not a"},
        {CacheTarget::kHostBase + 328 * 1039, false, true, "a \"Host Request\""},
        {CacheTarget::kHostBase + 328 * 1040, false, false, "not a"},
        {CacheTarget::kHostBase - 328, false, false, "not a"},
    };
    // SCOPED_TRACE tags any failure with its address, because one loop body checks all seven
    // cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(brendl::caqe_is_internal(c.address), c.internal);
        EXPECT_EQ(brendl::caqe_is_host(c.address), c.hostElement);
        EXPECT_STREQ(brendl::caqe_kind_text(c.address), c.kind);
    }
}

// Link lookup is by exact, case-sensitive name. A trailing space, upper case or an empty string
// all give index 0, and reading the field for index 0 is expected to give 0.
TEST_F(CaqeRecordsTest, LinkNamesAreExact) {
    const struct {
        const char* name;
        int index;
        std::uint32_t field;
    } cases[] = {
        {"next_caqe", 1, 268}, {"next_waiter", 2, 276}, {"next_request_caqe", 3, 260}, {"next_sync", 4, 280},
        {"prev_caqe", 5, 272}, {"next_caqe ", 0, 0},    {"NEXT_CAQE", 0, 0},           {"", 0, 0},
    };
    // Each link offset is seeded with 0xA0000000 plus its own offset, so a value read back shows
    // which field it came from. For example, next_caqe at 268 must read 0xA000010C.
    RecordImage image = testkit::caqeImage();
    for (std::uint32_t offset : {260u, 268u, 272u, 276u, 280u})
        image.set(brendl::u32(offset), 0xA0000000 + offset);
    // The image goes into host element 1 and is read back with ca_read_caqe, so caqe_link_field
    // works on a buffer filled by the same read the extension uses.
    target().put(target().hostCaqe(1), image);
    brendl::CaqeBuffer caqe = brendl::caqeBuffer();
    ASSERT_TRUE(brendl::ca_read_caqe(target().hostCaqe(1), caqe));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(brendl::caqe_link_index(c.name), c.index);
        // Unknown names carry field 0 in the table, so the expected value for index 0 is 0 and not
        // any seeded word.
        EXPECT_EQ(brendl::caqe_link_field(caqe, c.index), c.field ? 0xA0000000 + c.field : 0);
    }
}

// The ranges are loaded first so the pool tests have bounds. The cases check both inclusive ends
// of each pool and the first address past it, and they show the pools lie back to back from the
// base in this order: write, flush, read, prefetch.
TEST_F(CaqeRecordsTest, SgPoolRangesIncludeBothEndsAndLoadOnce) {
    brendl::ca_load_sg_pool_ranges();
    std::uint32_t b = CacheTarget::kSgPoolBase;
    const struct {
        std::uint32_t address;
        bool (*test)(std::uint32_t);
        bool in;
    } cases[] = {
        {b, brendl::ca_in_write_sg_pool, true},
        {b + 0x311FFF, brendl::ca_in_write_sg_pool, true},
        {b - 1, brendl::ca_in_write_sg_pool, false},
        {b + 0x312000, brendl::ca_in_write_sg_pool, false},
        {b + 0x312000, brendl::ca_in_flush_sg_pool, true},
        {b + 0x351FFF, brendl::ca_in_flush_sg_pool, true},
        {b + 0x352000, brendl::ca_in_read_sg_pool, true},
        {b + 0x457FFF, brendl::ca_in_read_sg_pool, true},
        {b + 0x458000, brendl::ca_in_read_sg_pool, false},
        {b + 0x458000, brendl::ca_in_prefetch_sg_pool, true},
        {b + 0x45C3FF, brendl::ca_in_prefetch_sg_pool, true},
        {b + 0x45C400, brendl::ca_in_prefetch_sg_pool, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(c.test(c.address), c.in);
    }
    // After the logs are cleared, a second load must issue no reads, because the ranges are kept
    // once they have loaded.
    host.clearLogs();
    brendl::ca_load_sg_pool_ranges();
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(CaqeRecordsTest, SgPoolBaseReadFailureLeavesRangesUnsetAndTriesAgain) {
    // Failing the 4-byte read at the pools symbol makes the base read fail, and that error message
    // is the only output.
    host.memory.failReads(CacheTarget::kPoolsSymbol, 4);
    brendl::ca_load_sg_pool_ranges();
    EXPECT_EQ(host.output, readFailed("UINT_32", CacheTarget::kPoolsSymbol));
    // The failed load leaves the ranges unset. Address 0 then counts as inside the write pool,
    // while the real pool base does not.
    EXPECT_TRUE(brendl::ca_in_write_sg_pool(0));
    EXPECT_FALSE(brendl::ca_in_write_sg_pool(CacheTarget::kSgPoolBase));
    host.clearLogs();
    // Nothing was kept after the failure, so the next load reads the target again.
    brendl::ca_load_sg_pool_ranges();
    EXPECT_FALSE(host.reads.empty());
}

// The shown pairs fit 64 + 32 * (n / 2) with integer division. For example, 16 gives 64 + 32 * 8 =
// 320, and 0 and 1 both give the 64-byte floor.
TEST(CaqeSgSize, AllocationSizes) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 64}, {1, 64}, {2, 96}, {3, 96}, {4, 128}, {16, 320}};
    for (auto [n, size] : cases)
        EXPECT_EQ(brendl::ca_sg_alloc_size(n), size) << n;
}

// With no free pool set up, nothing is marked free. Every element of both arrays is in use, so the
// counts equal the array sizes. Index 1040 lies past the host map and reads as not in use.
TEST_F(CaqeRecordsTest, EmptyPoolsLeaveEveryElementInUse) {
    // The call without an argument announces each array read. The false form used in the next
    // tests prints nothing.
    EXPECT_TRUE(brendl::ca_load_caqe_free_maps());
    EXPECT_EQ(host.output, "About to read in ca_internal_caqe_array.\nAbout to read in ca_internal_caqe_pool.\n");
    const brendl::CaqeInUseMaps& maps = brendl::caqe_in_use_maps();
    EXPECT_EQ(maps.internalCount, 544u);
    EXPECT_EQ(maps.hostCount, 1040u);
    EXPECT_TRUE(maps.inUse(false, 543));
    EXPECT_TRUE(maps.inUse(true, 1039));
    EXPECT_FALSE(maps.inUse(true, 1040));
}

// Elements off a boundary or outside the array are walked but mark nothing; an element met again
// ends the walk.
TEST_F(CaqeRecordsTest, FreePoolMarksOnlyWholeElementsAndEndsOnACircle) {
    // offBoundary is 4 bytes into host element 6, outside is one element past the host array, and
    // before is one element below its base. The last two are mapped so the walk can read through
    // them.
    std::uint32_t offBoundary = target().hostCaqe(6) + 4;
    std::uint32_t outside = target().hostCaqe(1040);
    std::uint32_t before = CacheTarget::kHostBase - 328;
    host.memory.map(outside, 328);
    host.memory.map(before, 328);
    // The host free list runs through element 0, the three non-members, and then element 5.
    target().freePool(true, {target().hostCaqe(0), offBoundary, outside, before, target().hostCaqe(5)});
    // Linking element 5 back to element 0 closes the list into a circle. The walk must stop when
    // it meets element 0 again.
    host.memory.put32(target().hostCaqe(5) + C.nextCaqe.offset, target().hostCaqe(0));  // back to the head
    target().freePool(false, {target().internal(543), target().internal(0)});
    EXPECT_TRUE(brendl::ca_load_caqe_free_maps(false));
    EXPECT_EQ(host.output, "");
    const brendl::CaqeInUseMaps& maps = brendl::caqe_in_use_maps();
    // Only whole elements mark anything, so the host count is 1040 - 2 = 1038 and the internal
    // count is 544 - 2 = 542. Element 6 stays in use even though an address inside it was on the
    // list.
    EXPECT_EQ(maps.hostCount, 1038u);
    EXPECT_EQ(maps.internalCount, 542u);
    EXPECT_FALSE(maps.inUse(true, 0));
    EXPECT_FALSE(maps.inUse(true, 5));
    EXPECT_TRUE(maps.inUse(true, 6));
    EXPECT_TRUE(maps.inUse(true, 7));
    EXPECT_FALSE(maps.inUse(false, 543));
    EXPECT_FALSE(maps.inUse(false, 0));
}

TEST_F(CaqeRecordsTest, FailedPoolElementReadEndsThatPool) {
    // hole is never mapped, so reading it as a queue element fails.
    std::uint32_t hole = 0x83000000;
    // The walk frees element 2, then fails at hole, reports it and stops. Element 3 after it stays
    // in use, which gives 1040 - 1 = 1039. The load still returns true.
    target().freePool(true, {target().hostCaqe(2), hole, target().hostCaqe(3)});
    EXPECT_TRUE(brendl::ca_load_caqe_free_maps(false));
    EXPECT_EQ(host.output, readFailed("CA_QUEUE_ELEMENT", hole));
    EXPECT_EQ(brendl::caqe_in_use_maps().hostCount, 1039u);
    EXPECT_TRUE(brendl::caqe_in_use_maps().inUse(true, 3));
}

// The internal pool is walked first. A break after one poll leaves element 1 marked and element 2
// in use, and the call returns false. The host map is then never built, so it stays empty instead
// of full.
TEST_F(CaqeRecordsTest, ABreakInTheInternalPoolLeavesTheHostMapAlone) {
    target().freePool(false, {target().internal(1), target().internal(2)});
    target().freePool(true, {target().hostCaqe(1)});
    host.breakAfterPolls(1);
    EXPECT_FALSE(brendl::ca_load_caqe_free_maps(false));
    EXPECT_FALSE(brendl::caqe_in_use_maps().inUse(false, 1));
    EXPECT_TRUE(brendl::caqe_in_use_maps().inUse(false, 2));
    EXPECT_TRUE(brendl::caqe_in_use_maps().hostInUse.empty());
}

// Each naming call also tallies. Minor states are counted as reads with 1 and as writes with 2; -1
// and unknown states 18 and 54 count nothing. For op 2, second argument 0 counts a flush and 1
// counts a host write. For op 1, arguments 0 and 5 count one host read and one prefetch between
// them.
TEST_F(CaqeRecordsTest, NamingCountsTheTallies) {
    brendl::CaqeTallies& t = brendl::caqe_tallies();
    EXPECT_STREQ(brendl::caqe_minor_state_name(18, 1), "Unknown CAQE minor state");
    EXPECT_STREQ(brendl::caqe_minor_state_name(54, 1), "Unknown CAQE minor state");
    EXPECT_STREQ(brendl::caqe_minor_state_name(0, 2), "=0=");
    EXPECT_STREQ(brendl::caqe_minor_state_name(53, 1), "CA_IMG_XFER_DATA");
    EXPECT_STREQ(brendl::caqe_minor_state_name(20, -1), "WAITING_FOR_SG");
    EXPECT_EQ(t.writeMinor[0], 1u);
    EXPECT_EQ(t.readMinor[53], 1u);
    EXPECT_EQ(t.readMinor[18], 0u);
    EXPECT_EQ(t.readMinor[20] + t.writeMinor[20], 0u);

    EXPECT_STREQ(brendl::caqe_op_name(1, 0), "IORB_OP_READ");
    EXPECT_STREQ(brendl::caqe_op_name(1, 5), "IORB_OP_READ");
    EXPECT_STREQ(brendl::caqe_op_name(2, 0), "IORB_OP_WRITE");
    EXPECT_STREQ(brendl::caqe_op_name(14, 0), "IORB_OP_DATAMOVE");
    EXPECT_EQ(t.prefetches, 1u);
    EXPECT_EQ(t.hostReads, 1u);
    EXPECT_EQ(t.flushes, 1u);
    EXPECT_EQ(t.hostWrites, 0u);
    EXPECT_EQ(t.dataMovements, 1u);

    // caqe_terse switches op names to short forms. An unknown op prints as OP and its hex value,
    // and the tally still counts.
    brendl::caqe_terse = true;
    EXPECT_STREQ(brendl::caqe_op_name(2, 1), "Write");
    EXPECT_STREQ(brendl::caqe_op_name(15, 0), "OP 0xf");
    EXPECT_EQ(t.hostWrites, 1u);
}

// The short minor-state table has gaps, at 21 and 49 for example, and ends at 53. The long table
// does name 21. An unknown op falls back to hex.
TEST(CaqeNames, ShortAndLongTables) {
    EXPECT_STREQ(brendl::caqe_minor_state_abbrev(21), "Unknown");
    EXPECT_STREQ(brendl::caqe_minor_state_abbrev(49), "Unknown");
    EXPECT_STREQ(brendl::caqe_minor_state_abbrev(17), "WR_PAGES");
    EXPECT_STREQ(brendl::caqe_minor_state_abbrev(53), "XF_DATA");
    EXPECT_STREQ(brendl::caqe_minor_state_abbrev(54), "Unknown");
    EXPECT_STREQ(brendl::caqe_minor_state_long(21), "WAITING_FOR_READ_SG");
    EXPECT_STREQ(brendl::ca_iorb_op_name(7), "IORB_OP_CORRUPT_CRC");
    EXPECT_STREQ(brendl::ca_iorb_op_name(0x123), "OP 0x123");
    // kCaqeFlagsAbbrevRoom sizes a buffer for every flag set. All 32 bits give sixteen
    // abbreviations, each followed by a colon, and zero gives an empty string.
    char text[brendl::kCaqeFlagsAbbrevRoom];
    brendl::caqe_flags_abbrev(0, text);
    EXPECT_STREQ(text, "");
    brendl::caqe_flags_abbrev(0xFFFFFFFF, text);
    EXPECT_STREQ(text, "AD:PD:WC:BPg:BkReq:PtPg:DtTx:CHit:SqAcs:CsumBkfill:IntAbrt:HTTx:BufWrt:Synz:FL:ReqCmp:");
    char id[brendl::kCaqeRequestIdRoom];
    // Known request ids print a short name and 0 prints None. Any other value prints as eight hex
    // digits with no prefix.
    const std::pair<std::uint32_t, const char*> ids[] = {{0, "None"}, {2, "IDLE_TMR"}, {5, "ASSIGN_CLD"},
                                                         {21, "CLD_CLEAN"}, {22, "SHTDWN_CLD"}, {0x81000148, "81000148"}};
    for (auto [value, want] : ids) {
        brendl::caqe_request_id_name(value, id);
        EXPECT_STREQ(id, want);
    }
}

TEST_F(CaqeRecordsTest, LongFlagTextsBitZeroFirst) {
    // Four bits give three lines, so not every set bit has a long text. The lines come out in
    // ascending bit order, whatever order the mask was written in.
    brendl::ca_print_caqe_flags((1u << 29) | (1u << 14) | 1u | (1u << 20));
    EXPECT_EQ(host.output, "        Additional CAQE\n        Flush CAQE\n        DM OP MOVE\n");
}

// The state word is looked up as a symbol. The module part up to the '!' is dropped, and a
// 150-character name is cut to 99 characters to fit kCaqeStateTextRoom.
TEST_F(CaqeRecordsTest, StateTextDropsTheModuleAndIsCut) {
    RecordImage image = testkit::caqeImage();
    image.set(C.state, 0x80500000);
    target().put(target().hostCaqe(0), image);
    image.set(C.state, 0x80600000);
    target().put(target().hostCaqe(1), image);
    host.symbolAt(0x80500000, "VERIDADOR!ca_state_wait");
    host.symbolAt(0x80600000, std::string(150, 'x'));
    brendl::CaqeBuffer caqe = brendl::caqeBuffer();
    char text[brendl::kCaqeStateTextRoom];
    ASSERT_TRUE(brendl::ca_read_caqe(target().hostCaqe(0), caqe));
    brendl::caqe_state_text(caqe, text);
    EXPECT_STREQ(text, "ca_state_wait");
    ASSERT_TRUE(brendl::ca_read_caqe(target().hostCaqe(1), caqe));
    brendl::caqe_state_text(caqe, text);
    EXPECT_EQ(std::string(text), std::string(99, 'x'));
}

class AllHiqesTest : public CaqeRecordsTest {
protected:
    // The helper places a HIQE image at address, with its all-HIQE link set to next. Next is 0 to
    // end the list.
    void hiqe(std::uint32_t address, std::uint32_t next) {
        RecordImage image = testkit::hiqeImage();
        image.set(L.hiqe.allLink, next);
        image.place(host.memory, address);
    }
};

// The first lookup reads the list from the head. Later lookups, hits and misses alike, read
// nothing. 0 ends the list, so it is never reported as a member.
TEST_F(AllHiqesTest, ListIsReadOnceAndZeroIsNeverFound) {
    host.memory.put32(CacheTarget::kAllHiqesSymbol, 0x84000000);
    hiqe(0x84000000, 0x84000100);
    hiqe(0x84000100, 0);
    EXPECT_TRUE(brendl::hiqe_in_all_pool(0x84000100));
    host.clearLogs();
    EXPECT_TRUE(brendl::hiqe_in_all_pool(0x84000000));
    EXPECT_FALSE(brendl::hiqe_in_all_pool(0x84000200));
    EXPECT_FALSE(brendl::hiqe_in_all_pool(0));
    EXPECT_TRUE(host.reads.empty());
}

// 1100 entries are chained, but only the first 1040 are kept. Index 1039 is found and index 1040
// is not.
TEST_F(AllHiqesTest, TableHoldsAtMostItsSizeOfACircularList) {
    host.memory.put32(CacheTarget::kAllHiqesSymbol, 0x84000000);
    for (std::uint32_t i = 0; i < 1100; ++i)
        hiqe(0x84000000 + 0x100 * i, 0x84000000 + 0x100 * (i + 1));
    EXPECT_TRUE(brendl::hiqe_in_all_pool(0x84000000 + 0x100 * 1039));
    EXPECT_FALSE(brendl::hiqe_in_all_pool(0x84000000 + 0x100 * 1040));
}

// The head is read once while the library stays loaded: a failed read is told once and leaves
// the list empty, also after the head has become readable.
TEST_F(AllHiqesTest, AFailedHeadReadIsToldOnceAndLeavesTheListEmpty) {
    host.memory.put32(CacheTarget::kAllHiqesSymbol, 0x84000000);
    hiqe(0x84000000, 0);
    // The head pointer is seeded first and only its read is failed, so the failure alone causes
    // the empty list.
    host.memory.failReads(CacheTarget::kAllHiqesSymbol, 4);
    EXPECT_FALSE(brendl::hiqe_in_all_pool(0x84000000));
    EXPECT_EQ(host.output, readFailed("All HIQUEs Pool", CacheTarget::kAllHiqesSymbol));
    // The fresh memory has a readable head and list, yet the list stays empty. There is no new
    // message and no read.
    host.memory = testkit::SparseMemory();
    host.memory.put32(CacheTarget::kAllHiqesSymbol, 0x84000000);
    hiqe(0x84000000, 0);
    host.clearLogs();
    EXPECT_FALSE(brendl::hiqe_in_all_pool(0x84000000));
    EXPECT_EQ(host.output, "");
    EXPECT_TRUE(host.reads.empty());
}

}  // namespace
