// The SG heap, wait-queue and pool views.
#include "cache_fixture.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace cachetest;
using testkit::run;
using ::testing::HasSubstr;

// Symbol addresses for the four SG pool heaps, 0x10 apart. SetUp resolves the write, read, flush
// and prefetch pool symbols to these addresses, and ca_heaps prints them as each pool's CA HEAP
// address.
constexpr std::uint32_t kWriteHeap = 0x80400000, kReadHeap = 0x80400010, kFlushHeap = 0x80400020,
                        kPrefetchHeap = 0x80400030;
// Addresses of the three SGL wait queues, 0x100 apart. SetUp resolves the write, read and flush
// waiting symbols to them, which is the order ca_waitsgls is expected to print them in.
constexpr std::uint32_t kWaitWrite = 0x80410000, kWaitRead = 0x80410100, kWaitFlush = 0x80410200;

// Adds heap, CAQE and free-pool builders on top of CacheTest. Each test first calls inUse to pick
// its in-use CAQEs, then writes their records with caqe, and adds heap blocks with block or chain.
class HeapViewsTest : public CacheTest {
protected:
    // Every pool and queue symbol is resolved and given an empty head before any test body runs. A
    // test then only writes the records it cares about, and the pools it leaves alone still print
    // in a known form.
    void SetUp() override {
        CacheTest::SetUp();
        host.resolve("VERIDADOR!ca_write_sg_pool", kWriteHeap);
        host.resolve("VERIDADOR!ca_read_sg_pool", kReadHeap);
        host.resolve("VERIDADOR!ca_flush_sg_pool", kFlushHeap);
        host.resolve("VERIDADOR!ca_prefetch_sg_pool", kPrefetchHeap);
        host.resolve("VERIDADOR!ca_waiting_for_sgl_queue", kWaitWrite);
        host.resolve("VERIDADOR!ca_waiting_read_sgl_queue", kWaitRead);
        host.resolve("VERIDADOR!ca_waiting_for_flush_sgl_queue", kWaitFlush);
        // Each heap starts as a single block with next 0 and size 0. Untouched pools therefore
        // print one "0x...:     0" row and zero free totals in ca_heaps.
        for (std::uint32_t heap : {kWriteHeap, kReadHeap, kFlushHeap, kPrefetchHeap})
            block(heap, 0, 0);
        // Each queue starts with head 0 and count 0. This gives the empty form "Total CAQE count:
        // 0" with "Min Wait Size: -1, Max Wait Size: 0".
        for (std::uint32_t queue : {kWaitWrite, kWaitRead, kWaitFlush})
            target().queue(queue, 0, 0);
    }
    // Places one heap block record at `at`. A `next` of 0 ends the chain. A `next` pointing at an
    // address where nothing was placed makes the walk's read fail there, as
    // FailedBlockReadEndsTheChainWithTotals relies on.
    void block(std::uint32_t at, std::uint32_t next, std::uint32_t size) {
        testkit::caHeapImage().set(L.sg.heapNext, next).set(L.sg.heapFreeSize, size).place(host.memory, at);
    }
    // Lays n blocks 0x10 apart, each linking to the next, with the last linking to 0. Block i gets
    // size 0x100*(i+1). For n = 4 the sizes are 256, 512, 768 and 1024, giving a total of 2560 and
    // a max of 1024.
    void chain(std::uint32_t first, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i)
            block(first + 0x10 * i, i + 1 < n ? first + 0x10 * (i + 1) : 0, 0x100 * (i + 1));
    }
    // Writes a queue element at `address` with its flags, SG length, data and cache SG ids, and
    // its wait-queue link. The default nextWaiter of 0 ends a wait chain.
    void caqe(std::uint32_t address, std::uint32_t flags, std::uint32_t sgLen, std::uint32_t data, std::uint32_t cache,
              std::uint32_t nextWaiter = 0) {
        RecordImage image = testkit::caqeImage();
        image.set(C.flags, flags).set(C.sgLen, sgLen).set(C.dataSgId, data).set(C.cacheSgId, cache);
        image.set(C.nextWaiter, nextWaiter);
        target().put(address, image);
    }
    // Every element free but those given.
    void inUse(const std::vector<std::uint32_t>& internal, const std::vector<std::uint32_t>& hostElements) {
        // Two passes: the internal array first, then the host array. Every index not in that
        // pass's keep list goes onto that array's free pool, so only the listed elements count as
        // in use.
        for (bool hostArray : {false, true}) {
            const std::vector<std::uint32_t>& keep = hostArray ? hostElements : internal;
            std::vector<std::uint32_t> free;
            // The host array has 1040 elements and the internal array has 544. The break test's
            // poll count is built from these same sizes.
            for (std::uint32_t i = 0; i < (hostArray ? 1040u : 544u); ++i)
                if (std::find(keep.begin(), keep.end(), i) == keep.end())
                    free.push_back(hostArray ? target().hostCaqe(i) : target().internal(i));
            target().freePool(hostArray, free);
        }
    }
    // SG pool base. The tests choose a CAQE's pool by the offset of its SG id from this base: b is
    // shown as WRITE, b+0x312000 as FLUSH, b+0x352000 as READ and b+0x458000 as PREFETCH.
    // 0x70000000 is shown as Unknown.
    static constexpr std::uint32_t b = CacheTarget::kSgPoolBase;
};

// With no argument the heap address is 0, so only the header and zero totals are printed.
TEST_F(HeapViewsTest, HeapWithoutArgument) {
    EXPECT_EQ(run("ca_heap"), "CA HEAP: 0x0\nTotal Free Size: 0, Max Free Size: 0\n");
}

// Rows hold four entries. With exactly four blocks the row ends without a separator. With five,
// the full row ends in ", " and the fifth block starts a new row. The totals become
// 256+512+768+1024+1280 = 3840 with a max of 1280.
TEST_F(HeapViewsTest, HeapLinesOfFourAndFive) {
    chain(0x80500000, 4);
    EXPECT_EQ(run("ca_heap", "80500000"),
              "CA HEAP: 0x80500000\n"
              "0x80500000:   256, 0x80500010:   512, 0x80500020:   768, 0x80500030:  1024\n"
              "Total Free Size: 2560, Max Free Size: 1024\n");
    chain(0x80500000, 5);
    EXPECT_EQ(run("ca_heap", "80500000"),
              "CA HEAP: 0x80500000\n"
              "0x80500000:   256, 0x80500010:   512, 0x80500020:   768, 0x80500030:  1024, \n"
              "0x80500040:  1280\n"
              "Total Free Size: 3840, Max Free Size: 1280\n");
}

// The block links to 0x80600000, where nothing was placed. The read-failure text takes the next
// entry's place on the open row, and the totals still count the 32 that was read.
TEST_F(HeapViewsTest, FailedBlockReadEndsTheChainWithTotals) {
    block(0x80500000, 0x80600000, 0x20);
    EXPECT_EQ(run("ca_heap", "80500000"), "CA HEAP: 0x80500000\n0x80500000:    32, " +
                                              readFailed("CA_HEAP", 0x80600000) + "\n" +
                                              "Total Free Size: 32, Max Free Size: 32\n");
}

// The block links to itself, so the walk stops on its second visit to 0x80500000 after counting
// the block once.
TEST_F(HeapViewsTest, ACircularChainStopsWhereItComesBack) {
    block(0x80500000, 0x80500000, 0x20);
    // The open row is closed before the stop line, and only once.
    EXPECT_EQ(run("ca_heap", "80500000"), "CA HEAP: 0x80500000\n0x80500000:    32, \n"
                                          "List walk stopped: 0x80500000 was already visited.\n"
                                          "Total Free Size: 32, Max Free Size: 32\n");
}

// The maps are built by ca_heaps itself; each pool's total adds the SG memory of the CAQEs to its
// heap's free size.
TEST_F(HeapViewsTest, HeapsAddCaqeMemoryToEachPool) {
    // Internal elements 1 and 4 and host element 2 are the only ones in use. Every other CAQE is
    // on a free pool and adds nothing to the pool totals.
    inUse({1, 4}, {2});
    caqe(target().internal(1), 0x1, 4, b + 0x312000, 0);           // additional: FLUSH 128
    caqe(target().internal(4), 0x4001, 2, b + 0x10, b + 0x458000);  // both passes: WRITE 96, PREFETCH 96, twice
    caqe(target().hostCaqe(2), 0, 0, b + 0x352000, 0x70000000);     // READ 64, UNKNOWN 64
    // Only the write heap gets a free size. Its total is 1000 plus two times 96 from internal
    // element 4, which is 1192. Read gets 64, flush 128, prefetch 2×96 = 192, and the out-of-pool
    // cache SG of host element 2 gives UNKNOWN 64.
    block(kWriteHeap, 0, 1000);
    EXPECT_EQ(run("ca_heaps"),
              "Write SG Pool: CA HEAP: 0x80400000\n0x80400000:  1000\nTotal Free Size: 1000, Max Free Size: 1000\n"
              "Total Write Size: 1192 out of 3219456\n\n"
              "Read SG Pool: CA HEAP: 0x80400010\n0x80400010:     0\nTotal Free Size: 0, Max Free Size: 0\n"
              "Total Read Size: 64 out of 1073152\n\n"
              "Flush SG Pool: CA HEAP: 0x80400020\n0x80400020:     0\nTotal Free Size: 0, Max Free Size: 0\n"
              "Total Flush Size: 128 out of 262144\n\n"
              "Prefetch SG Pool: CA HEAP: 0x80400030\n0x80400030:     0\nTotal Free Size: 0, Max Free Size: 0\n"
              "Total Prefecth Size: 192 out of 17408\n\n"
              "Total UNKNOWN Size: 64\n\n");
    // The caheaps alias must print exactly what ca_heaps prints.
    EXPECT_EQ(run("caheaps"), run("ca_heaps"));
}

TEST_F(HeapViewsTest, WaitQueues) {
    // No CAQE is in use, so the queues are walked only through their own links.
    inUse({}, {});
    // Host CAQE 3 has SG length 4 and links to host CAQE 5, which has SG length 1 and ends the
    // chain. The expected wait sizes for them are 128 and 64.
    caqe(target().hostCaqe(3), 0, 4, 0, 0, target().hostCaqe(5));
    caqe(target().hostCaqe(5), 0, 1, 0, 0, 0);
    // Only the read queue has entries: a head of host CAQE 3 and a count of 2. The write and flush
    // queues keep their empty SetUp heads.
    target().queue(kWaitRead, target().hostCaqe(3), 2);
    // The form printed for an empty queue, with Min Wait Size left at -1.
    std::string empty = "Total CAQE count: 0\nMin Wait Size: -1, Max Wait Size: 0\n";
    std::string want = "Waiting for WRITE SGL queue: CA SGL Wait Queue: 0x80410000\n" + empty + "\n" +
                       "Waiting for READ SGL queue: CA SGL Wait Queue: 0x80410100\n" +
                       f("0x%08x: %5d, 0x%08x: %5d\n", target().hostCaqe(3), 128, target().hostCaqe(5), 64) +
                       "Total CAQE count: 2\nMin Wait Size: 64, Max Wait Size: 128\n\n" +
                       "Waiting for FLUSH SGL queue: CA SGL Wait Queue: 0x80410200\n" + empty + "\n";
    EXPECT_EQ(run("ca_waitsgls"), want);
    EXPECT_EQ(run("cawaitsgls"), want);
    // The single-queue command prints one queue without the "Waiting for" title.
    EXPECT_EQ(run("ca_waitsgl", "80410000"), "CA SGL Wait Queue: 0x80410000\n" + empty);
    // Nothing was placed at 0x80420000, so the read-failure line follows the header in place of
    // any totals.
    EXPECT_EQ(run("ca_waitsgl", "80420000"), "CA SGL Wait Queue: 0x80420000\n" +
                                                 readFailed("CA_QUEUE_ELEMENT", 0x80420000));
}

// The first wait queue closes into a cycle of three CAQEs: its count is the three taken, its open
// row is closed before the stop line, and the other two queues follow as on sound data.
TEST_F(HeapViewsTest, ACyclicWaitQueueCountsWhatItTookAndTheOthersFollow) {
    inUse({}, {});
    const std::uint32_t a = target().hostCaqe(1), c2 = target().hostCaqe(2), c3 = target().hostCaqe(3);
    // These three CAQEs link a → c2 → c3 → a, with SG lengths 0, 2 and 4. They are expected to
    // show as 64, 96 and 128.
    caqe(a, 0, 0, 0, 0, c2);
    caqe(c2, 0, 2, 0, 0, c3);
    caqe(c3, 0, 4, 0, 0, a);
    caqe(target().hostCaqe(5), 0, 1, 0, 0, 0);
    // The write queue claims 3 entries, so the walk takes all three before it meets a again. The
    // flush queue holds the one sound CAQE.
    target().queue(kWaitWrite, a, 3);
    target().queue(kWaitFlush, target().hostCaqe(5), 1);
    std::string cyclic = f("0x%08x: %5d, 0x%08x: %5d, 0x%08x: %5d, \n", a, 64, c2, 96, c3, 128) +
                         f("List walk stopped: 0x%x was already visited.\n", a) +
                         "Total CAQE count: 3\nMin Wait Size: 64, Max Wait Size: 128\n";
    EXPECT_EQ(run("ca_waitsgl", "80410000"), "CA SGL Wait Queue: 0x80410000\n" + cyclic);
    EXPECT_EQ(run("ca_waitsgls"),
              "Waiting for WRITE SGL queue: CA SGL Wait Queue: 0x80410000\n" + cyclic + "\n" +
                  "Waiting for READ SGL queue: CA SGL Wait Queue: 0x80410100\n"
                  "Total CAQE count: 0\nMin Wait Size: -1, Max Wait Size: 0\n\n"
                  "Waiting for FLUSH SGL queue: CA SGL Wait Queue: 0x80410200\n" +
                  f("0x%08x: %5d\n", target().hostCaqe(5), 64) +
                  "Total CAQE count: 1\nMin Wait Size: 64, Max Wait Size: 64\n\n");
}

// A heap chain of four closing into a cycle at the end of a full row: the row is already closed,
// so no empty line comes before the stop line; the other pools' heaps and totals follow.
TEST_F(HeapViewsTest, ACyclicHeapEndsOnlyItsChain) {
    inUse({}, {});
    // The write heap links through three more blocks, and the last one links back to the heap
    // head. Four entries fill a row, so the stop line follows that row directly.
    block(kWriteHeap, 0x80480000, 0x100);
    block(0x80480000, 0x80480010, 0x200);
    block(0x80480010, 0x80480020, 0x300);
    block(0x80480020, kWriteHeap, 0x400);
    // No CAQE is in use, so Total Write Size equals the heap's own free total of 256+512+768+1024
    // = 2560.
    std::string out = run("ca_heaps");
    EXPECT_THAT(out, ::testing::StartsWith(
                         "Write SG Pool: CA HEAP: 0x80400000\n"
                         "0x80400000:   256, 0x80480000:   512, 0x80480010:   768, 0x80480020:  1024, \n"
                         "List walk stopped: 0x80400000 was already visited.\n"
                         "Total Free Size: 2560, Max Free Size: 1024\n"
                         "Total Write Size: 2560 out of 3219456\n\n"
                         "Read SG Pool: CA HEAP: 0x80400010\n"));
    // The output must still reach the final UNKNOWN total, so the cycle in one heap does not end
    // the command.
    EXPECT_THAT(out, ::testing::EndsWith("Total UNKNOWN Size: 0\n\n"));
}

TEST_F(HeapViewsTest, SglsNamePoolsOfTheCaqesInUse) {
    // Five CAQEs are in use. Flag 0x1 puts a CAQE under "Additional", flag 0x4000 puts it under
    // "Flush", and host-array elements are listed under "Host Request".
    inUse({1, 4, 6}, {2, 8});
    caqe(target().internal(1), 0x1, 4, b + 0x312000, 0);
    caqe(target().internal(4), 0x4000, 2, 0, b + 0x458000);
    caqe(target().internal(6), 0x1, 2, 0, 0);                      // no SG: not shown
    caqe(target().hostCaqe(2), 0, 0, b + 0x352000, 0x70000000);
    // A data SG id equal to the base b itself is expected to be named WRITE.
    caqe(target().hostCaqe(8), 0, 5, b, 0);
    EXPECT_EQ(run("ca_sgls"),
              "\"Additional\" CAQEs:\n" +
                  f("CAQE: 0x%08x\n", target().internal(1)) + f("        Data  SG: 0x%08x (FLUSH)\n", b + 0x312000) +
                  "        Cache SG: 0x00000000 \n        Length:   128 (0x80)\n"
                  "\"Flush\" CAQEs:\n" +
                  f("CAQE: 0x%08x\n", target().internal(4)) + "        Data  SG: 0x00000000 \n" +
                  f("        Cache SG: 0x%08x (PREFETCH)\n", b + 0x458000) + "        Length:   96 (0x60)\n" +
                  "\"Host Request\" CAQEs:\n" + f("CAQE: 0x%08x\n", target().hostCaqe(2)) +
                  f("        Data  SG: 0x%08x (READ)\n", b + 0x352000) + "        Cache SG: 0x70000000 (Unknown)\n" +
                  "        Length:   64 (0x40)\n" + f("CAQE: 0x%08x\n", target().hostCaqe(8)) +
                  f("        Data  SG: 0x%08x (WRITE)\n", b) + "        Cache SG: 0x00000000 \n" +
                  "        Length:   128 (0x80)\n");
}

TEST_F(HeapViewsTest, SglsTellAnArrayAddressThatCannotBeReadAboveItsTitle) {
    inUse({1}, {2});
    // Flags 0x4001 carry both bits, so this CAQE is expected under both "Additional" and "Flush".
    caqe(target().internal(1), 0x4001, 4, b + 0x312000, b + 0x352000);
    caqe(target().hostCaqe(2), 0, 0, b, 0);
    // The host list's address read fails: its 1040 elements (all in use beside an array at 0) are
    // read from 0.
    host.memory.failReads(CacheTarget::kHostArraySymbol, 4);
    // The expected lines for internal CAQE 1, repeated once in each of its two sections.
    std::string block = f("CAQE: 0x%08x\n", target().internal(1)) +
                        f("        Data  SG: 0x%08x (FLUSH)\n", b + 0x312000) +
                        f("        Cache SG: 0x%08x (READ)\n", b + 0x352000) + "        Length:   128 (0x80)\n";
    std::string hostElements;
    // With the array address read as 0, host element j is read from C.size*j. Each of those reads
    // fails, giving one failure line per element.
    for (std::uint32_t j = 0; j < 1040; ++j)
        hostElements += readFailed("CA_QUEUE_ELEMENT", C.size * j);
    // The failed pointer read is reported twice: before the "Additional" title and again before
    // the "Host Request" title.
    EXPECT_EQ(run("ca_sgls"), readFailed("CA_QUEUE_ELEMENT Pointer", CacheTarget::kHostArraySymbol) +
                                  "\"Additional\" CAQEs:\n" + block + "\"Flush\" CAQEs:\n" + block +
                                  readFailed("CA_QUEUE_ELEMENT Pointer", CacheTarget::kHostArraySymbol) +
                                  "\"Host Request\" CAQEs:\n" + hostElements);
}

TEST_F(HeapViewsTest, ABreakEndsHeapsWithoutTotals) {
    inUse({}, {});
    chain(kWriteHeap, 1);
    // The break is set to fire after 544+1040+544+544+1040 polls. The test expects this to come
    // before the first heap's rows, so only the write pool's header is printed and stickyAbort is
    // left at 1.
    host.breakAfterPolls(544 + 1040 + 544 + 544 + 1040);
    std::string out = run("ca_heaps");
    EXPECT_EQ(out, "Write SG Pool: CA HEAP: 0x80400000\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

}  // namespace
