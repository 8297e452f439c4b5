// The memory map (!emem) and the MCB searches (!findmcb, !findmcbnext, !findmcbrangenext).
#include "backend_fixture.h"

#include "framework/walk.h"
#include "frontend_records.h"
#include "lu_raid/raid_layouts.h"

#include <gtest/gtest.h>

namespace memory_map_test {
namespace {

using namespace backendtest;
using testkit::run;

// Target addresses for the MemData record, the list nodes and the elements those nodes point at;
// list() lays nodes 0x10 apart and elements 0x20 apart.
constexpr std::uint32_t kMemData = 0x82000000, kNodes = 0x82100000, kElements = 0x82200000;

// Builds a MemData image with fixed bounds, free-region rows and six regions whose lists all start
// at the end node, but SetUp never places it. Each test edits `data` and then places it, and a run
// made before placing sees the MemData read fail.
class EmemTest : public BackendViewTest {
protected:
    void SetUp() override {
        BackendViewTest::SetUp();
        host.resolve("VERIDADOR!MemData", kMemData);
        data = testkit::memDataImage();
        // The six bounds are the values bounds() expects at the head of every listing.
        data.set(MM.beginKernel, 0x1000).set(MM.endKernel, 0x2000).set(MM.beginNcExtended, 0x3000);
        data.set(MM.endNcExtended, 0x4000).set(MM.beginExtended, 0x5000).set(MM.endExtended, 0x6000);
        // Row i spans 0x100*(i+1) to 0x180*(i+1), so freeRegion() expects a size of 0x80*(i+1).
        // Row 1, for example, is 0x200 to 0x300, size 0x100. The expected output of
        // AllRegionsAndOne prints row 0 after region 0, row 1 after region 1 and row 2 after
        // region 4.
        for (std::uint32_t i = 0; i < MM.freeRegionRows; ++i)
            data.set(MM.freeRegions[i].begin, 0x100 * (i + 1)).set(MM.freeRegions[i].end, 0x180 * (i + 1));
        // Every list of every region: an end node.
        for (std::uint32_t r = 0; r < 6; ++r) {
            RecordImage region = data.element(MM.regions, r);
            region.set(MM.allocatedFirst, kEnd).set(MM.freeListFirst, kEnd).set(MM.freeSpaceFirst, kEnd);
            // Gives each region its own descriptor count, 10 + r, so plain(r) tells the regions
            // apart in the output.
            region.set(MM.allocatedDescriptors, 10 + r);
        }
        // Puts a link record at kEnd, giving every list that ends there a readable node; a region
        // whose heads are all kEnd prints no element row.
        testkit::memoryLinksImage().place(host.memory, kEnd);
    }
    // A list of n elements from node first; element i with its values.
    void list(std::uint32_t first, std::uint32_t n) {
        // Node i sits at first + 0x10*i and links to the next node, the last one to kEnd. Its
        // element lies at kElements + 2*(first - kNodes) + 0x20*i, so lists started 0x100 apart
        // get disjoint elements: a list from kNodes + 0x100 starts its elements at kElements +
        // 0x200.
        for (std::uint32_t i = 0; i < n; ++i) {
            testkit::memoryLinksImage().set(MM.linkNext, i + 1 < n ? first + 0x10 * (i + 1) : kEnd)
                .set(MM.linkElement, kElements + 0x20 * (first - kNodes) / 0x10 + 0x20 * i)
                .place(host.memory, first + 0x10 * i);
            // Start and end carry the element's index. The size is -5 stored as an unsigned word,
            // which lines() expects printed with %d as -5.
            testkit::memoryImage().set(MM.start, 0xA000 + i).set(MM.end, 0xB000 + i)
                .set(MM.size, static_cast<std::uint32_t>(-5))
                .place(host.memory, kElements + 0x20 * (first - kNodes) / 0x10 + 0x20 * i);
        }
    }
    // Expected rows for a list built by list(first, n), using the same element addresses; name is
    // the text each row ends with.
    static std::string lines(std::uint32_t first, std::uint32_t n, const char* name) {
        std::string text;
        for (std::uint32_t i = 0; i < n; ++i)
            text += f(" 0x%08x 0x%08x 0x%08x %9d %s\n", kElements + 0x20 * (first - kNodes) / 0x10 + 0x20 * i,
                      0xA000 + i, 0xB000 + i, -5, name);
        return text;
    }
    static std::string bounds() {
        return "\nMemory Allocation\n\nMemory pointer values\nbegin_kernel_memory = 0x1000\nend_kernel_memory = 0x2000\n"
               "begin_ncextended_memory = 0x3000\nend_ncextended_memory = 0x4000\nbegin_extended_memory = 0x5000\n"
               "end_extended_memory = 0x6000\n\n";
    }
    static std::string heading() {
        return "\n   memctl     Start      End        Size     Name\n"
               " ---------- ---------- ---------- --------- ---------\n";
    }
    static std::string plain(std::uint32_t r) { return f("\nRegion %d\n", r) + f("Total allocated descriptors: %d\n", 10 + r); }
    // The size column is end minus begin of the row set in SetUp.
    static std::string freeRegion(std::uint32_t row) {
        return f("            0x%08x 0x%08x %9d Free Region\n", 0x100 * (row + 1), 0x180 * (row + 1), 0x80 * (row + 1));
    }
    // End node lies past every node the tests use; the highest is kNodes + 0x220, the third node
    // of the list from kNodes + 0x200.
    static constexpr std::uint32_t kEnd = kNodes + 0xF000;
    // Assigned the MemData image in SetUp.
    RecordImage data{0};
    const brendl::MemMapLayouts& MM = D.memMap;
};

// -1 lists every region, a number lists that region alone, and an empty argument lists region 0;
// the bounds block leads each form.
TEST_F(EmemTest, AllRegionsAndOne) {
    data.place(host.memory, kMemData);
    std::string all = bounds() + plain(0) + freeRegion(0) + plain(1) + freeRegion(1) + plain(2) + plain(3) + plain(4) +
                      freeRegion(2) + plain(5);
    EXPECT_EQ(run("emem", "-1"), all);
    EXPECT_EQ(run("emem", "1"), bounds() + plain(1) + freeRegion(1));
    EXPECT_EQ(run("emem", "2"), bounds() + plain(2));
    EXPECT_EQ(run("emem", ""), bounds() + plain(0) + freeRegion(0));
}

// No data is placed here, and the empty read log shows that the range check comes before any
// memory read.
TEST_F(EmemTest, ARegionOutsideTheMapIsRefusedBeforeAnyRead) {
    EXPECT_EQ(run("emem", "7"), "Enter a value for region between -1 and 5\n");
    EXPECT_EQ(run("emem", "-2"), "Enter a value for region between -1 and 5\n");
    EXPECT_TRUE(host.reads.empty());
}

// Region 2 gets all three lists. The free list's count stays 0, so it prints no heading, yet its
// three elements appear, named Free Space, right after the allocated rows (named NULL) and before
// the Free space section.
TEST_F(EmemTest, ListsWithAndWithoutTheirHeadings) {
    RecordImage region = data.element(MM.regions, 2);
    region.set(MM.totalAllocations, 2).set(MM.allocatedFirst, kNodes);
    region.set(MM.freeSpaceChunks, 1).set(MM.freeSpaceFirst, kNodes + 0x100);
    region.set(MM.freeListFirst, kNodes + 0x200);  // a count of 0: no heading, elements still shown
    // Lists at node offsets 0, 0x100 and 0x200, so their elements start at kElements, kElements +
    // 0x200 and kElements + 0x400.
    list(kNodes, 2);
    list(kNodes + 0x100, 1);
    list(kNodes + 0x200, 3);
    data.place(host.memory, kMemData);
    // Region 2 has no free-region row, so nothing follows its last list.
    std::string want = bounds() + plain(2) + "\nAllocated space\n---------------\nTotal allocations: 2\n" + heading() +
                       lines(kNodes, 2, "NULL") + lines(kNodes + 0x200, 3, "Free Space") +
                       "\n\nFree space\n----------\nTotal free chunks: 1\n" + heading() +
                       lines(kNodes + 0x100, 1, "Free Space");
    EXPECT_EQ(run("emem", "2"), want);
}

TEST_F(EmemTest, FailuresAndALoopEndTheCommand) {
    // MemData is not yet placed, so the command stops at its first read.
    EXPECT_EQ(run("emem", "0"), readFailed("VERIDADOR!MemData", kMemData));
    data.element(MM.regions, 3).set(MM.allocatedFirst, kNodes);
    data.place(host.memory, kMemData);
    list(kNodes, 1);
    // Rewrites the single node to point at itself, closing a one-node cycle; the stop message
    // names the element address kElements, not the node.
    testkit::memoryLinksImage().set(MM.linkNext, kNodes).set(MM.linkElement, kElements).place(host.memory, kNodes);
    EXPECT_EQ(run("emem", "3"), bounds() + plain(3) + lines(kNodes, 1, "NULL") + f("List walk stopped: 0x%08X was already visited.\n", kElements));
    // With the element unreadable the walk ends on its first element, before any row, with a
    // failure named MEMORY.
    host.memory.failReads(kElements, 0x20);
    EXPECT_EQ(run("emem", "3"), bounds() + plain(3) + readFailed("MEMORY", kElements));
}

// The cycle stops the allocated walk only: the free space section and region 1's free-region row
// still print.
TEST_F(EmemTest, ACyclicAllocatedListEndsOnlyItself) {
    RecordImage region = data.element(MM.regions, 1);
    region.set(MM.totalAllocations, 2).set(MM.allocatedFirst, kNodes);
    region.set(MM.freeSpaceChunks, 1).set(MM.freeSpaceFirst, kNodes + 0x100);
    data.place(host.memory, kMemData);
    list(kNodes, 2);
    list(kNodes + 0x100, 1);
    // The second node leads back to the first.
    host.memory.put32(kNodes + 0x10 + MM.linkNext.offset, kNodes);
    EXPECT_EQ(run("emem", "1"), bounds() + plain(1) + "\nAllocated space\n---------------\nTotal allocations: 2\n" +
                                    heading() + lines(kNodes, 2, "NULL") +
                                    f("List walk stopped: 0x%08X was already visited.\n", kElements) +
                                    "\n\nFree space\n----------\nTotal free chunks: 1\n" + heading() +
                                    lines(kNodes + 0x100, 1, "Free Space") + freeRegion(1));
}

// With a break after one poll, region 4 prints only the first of its three elements and nothing
// after it.
TEST_F(EmemTest, ABreakEndsTheListWalk) {
    data.element(MM.regions, 4).set(MM.allocatedFirst, kNodes);
    data.place(host.memory, kMemData);
    list(kNodes, 3);
    host.breakAfterPolls(1);
    EXPECT_EQ(run("emem", "4"), bounds() + plain(4) + lines(kNodes, 1, "NULL"));
}

// Target addresses for the MCB tests; kMcbGroup holds the memory group record.
constexpr std::uint32_t kMcbId = 0x83000000, kMcbGroup = 0x83000100, kVectors = 0x83100000, kMcbs = 0x83200000,
                        kSg = 0x83400000;

// SetUp makes BM_MCB_ID lead the commands to the group at kMcbGroup, as the BM_MEMORY_GROUP
// failure in LookupAndReadFailures shows; mcbs() then builds the group, its vectors and the MCBs
// they point at.
class FindMcbTest : public BackendViewTest {
protected:
    void SetUp() override {
        BackendViewTest::SetUp();
        word("VERIDADOR!BM_MCB_ID", kMcbId, kMcbGroup);
    }
    static std::uint32_t vectorAt(std::uint32_t i) { return kVectors + 0x40 * i; }
    static std::uint32_t mcbAt(std::uint32_t i) { return kMcbs + 0x200 * i; }
    static std::uint32_t pda(std::uint32_t i) { return 0x1000 + 0x80 * i; }
    // n MCBs on both lists, the free list from freeFirst; MCB i's disk address pda(i), its buffer buff(i).
    void mcbs(std::uint32_t n, std::uint32_t freeFirst, std::uint32_t (*buff)(std::uint32_t)) {
        // The group's all-MCBs head is vector 0 and its free head vector freeFirst. Each vector
        // links both lists to the next vector and the last to 0, so the free list is the tail of
        // the all list: mcbs(40, 2, ...) gives a free list of MCBs 2 to 39.
        testkit::bmGroupImage().set(BM.groupList, vectorAt(0)).set(BM.groupFree, vectorAt(freeFirst))
            .place(host.memory, kMcbGroup);
        const brendl::IopbLayout& I = D.iopb;
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t next = i + 1 < n ? vectorAt(i + 1) : 0;
            testkit::bmVectorImage().set(BM.vectorList, next).set(BM.vectorFree, next).set(BM.memoryPtr, mcbAt(i))
                .place(host.memory, vectorAt(i));
            // Direction 1, error flag 2 and error code 3 are the fixed values line() expects for
            // every MCB.
            testkit::iopbImage().set(D.memMap.mcbPda, pda(i)).set(D.memMap.mcbBuff, buff(i)).set(I.direction, 1)
                .set(I.errorFlag, 2).set(I.errorCode, 3).place(host.memory, mcbAt(i));
        }
    }
    static std::uint32_t noBuffer(std::uint32_t) { return 0; }
    // index is the MCB's position in the walked list and i the MCB itself; they differ on the free
    // list, where position 0 is MCB freeFirst.
    static std::string line(std::uint32_t index, std::uint32_t i, std::uint32_t buff = 0) {
        return f("MCB[%d]: 0x%x Dir 0x1 ErrorFlag 0x2 ErrorCode 0x3 PDA 0x%x Buff 0x%x\n", index, mcbAt(i), pda(i), buff);
    }
    // Progress mark printed after the line of every hundredth position.
    static std::string mark(std::uint32_t index, std::uint32_t i) { return f("MCB[%d]: 0x%x\n", index, mcbAt(i)); }
};

// 201 MCBs give marks at 0, 100 and 200. A search by disk address prints only the matching line,
// MCB 150, yet keeps every mark.
TEST_F(FindMcbTest, AllOrByDiskAddressWithProgressMarks) {
    mcbs(201, 0, noBuffer);
    std::string all, one;
    for (std::uint32_t i = 0; i < 201; ++i) {
        all += line(i, i);
        if (i == 150)
            one += line(i, i);
        if (i % 100 == 0) {
            all += mark(i, i);
            one += mark(i, i);
        }
    }
    EXPECT_EQ(run("findmcb", "-1"), all);
    EXPECT_EQ(run("findmcb", f("0x%x", pda(150))), one);
}

// The free list starts at MCB 2, so positions run two behind MCB numbers and the mark for position
// 0 follows MCB 2's line. Both range bounds are inclusive: 0x1100 is pda(2) and 0x1f80 is pda(31).
TEST_F(FindMcbTest, FreeListInRangeBoundsIncluded) {
    mcbs(40, 2, noBuffer);
    // pda(0) = 0x1000 is not on the free list; pda(31) = 0x1f80 is the last at most 0x1fff.
    std::string want = mark(0, 2);
    for (std::uint32_t i = 2; i <= 31; ++i)
        want.insert(i == 2 ? 0 : want.size(), line(i - 2, i));
    EXPECT_EQ(run("findmcbrangenext", "0x1100 0x1f80"), want);
    std::string next = line(0, 2) + mark(0, 2) + line(1, 3);
    for (std::uint32_t i = 4; i < 40; ++i)
        next += line(i - 2, i);
    // -1 lists the whole free list, and findmcbrangenext takes -1 the same way.
    EXPECT_EQ(run("findmcbnext", "-1"), next);
    EXPECT_EQ(run("findmcbrangenext", "-1"), next);
}

std::uint32_t buffers(std::uint32_t i) { return kSg + 0x1000 * i; }

// A zero-count element ends each list and is not printed. Sectors are the count divided by 512,
// rounded down, as the expected text shows: 0x2000 gives 16, 0x400 gives 2, and 0x2080 (8320
// bytes) also gives 16.
TEST_F(FindMcbTest, ScatterGatherListsBySectorSizeElementsSixteenBytesApart) {
    mcbs(2, 0, buffers);
    const brendl::BufferManagerLayout& S = brendl::target32().raidDriver->bm;
    testkit::sgElementImage(0x2000, 0x9000).place(host.memory, buffers(0));
    testkit::sgElementImage(0x400, 0x9100).place(host.memory, buffers(0) + S.sgElementSize);
    testkit::sgElementImage(0, 0).place(host.memory, buffers(0) + 2 * S.sgElementSize);
    testkit::sgElementImage(0x2080, 0xA000).place(host.memory, buffers(1));
    testkit::sgElementImage(0, 0).place(host.memory, buffers(1) + S.sgElementSize);
    std::string want = line(0, 0, buffers(0)) + "[0] addr 0x9000 count 0x2000 (16 sectors)\n" +
                       "[1] addr 0x9100 count 0x400 (2 sectors)\n" + mark(0, 0) + line(1, 1, buffers(1)) +
                       "[0] addr 0xa000 count 0x2080 (16 sectors)\n";
    EXPECT_EQ(run("findmcb", "-1"), want);
}

// MCB 0's buffer is never placed, so its first element read fails. The failure ends that MCB's
// list only: the mark still follows, and MCB 1 prints.
TEST_F(FindMcbTest, AnUnreadableBufferEndsOnlyItsMcb) {
    mcbs(2, 0, buffers);
    testkit::sgElementImage(0, 0).place(host.memory, buffers(1));
    EXPECT_EQ(run("findmcb", "-1"), line(0, 0, buffers(0)) + readFailed("BM_SG_ELEMENT", buffers(0)) + mark(0, 0) +
                                        line(1, 1, buffers(1)));
}

// With a break after one poll, only MCB 0's line and its mark print.
TEST_F(FindMcbTest, ABreakEndsTheSearch) {
    mcbs(3, 0, noBuffer);
    host.breakAfterPolls(1);
    EXPECT_EQ(run("findmcb", "-1"), line(0, 0) + mark(0, 0));
}

TEST_F(FindMcbTest, LookupAndReadFailures) {
    // Resolving the symbol to 0 makes the command stop at the lookup.
    host.resolve("VERIDADOR!BM_MCB_ID", 0);
    EXPECT_EQ(run("findmcb", "-1"), "GetExpression(VERIDADOR!BM_MCB_ID) failed.\n");
    word("VERIDADOR!BM_MCB_ID", kMcbId, kMcbGroup);
    // The group record is not yet placed, so its read fails.
    EXPECT_EQ(run("findmcbnext", "-1"), readFailed("BM_MEMORY_GROUP", kMcbGroup));
    // The all-MCBs list reads its first vector before the walk and again in it: both reads tell it.
    testkit::bmGroupImage().set(BM.groupList, vectorAt(0)).place(host.memory, kMcbGroup);
    EXPECT_EQ(run("findmcb", "-1"), readFailed("BM_MEMORY_VECTOR", vectorAt(0)) + readFailed("BM_MEMORY_VECTOR", vectorAt(0)));
}

// A vector or MCB that cannot be read ends the search; an unreadable first vector of the all-MCBs
// list is told by the read before the walk and by the walk's own, a later one or a free-list one once.
TEST_F(FindMcbTest, AnUnreadableVectorOrMcbEndsTheSearch) {
    // Free list from MCB 1; the first run, with every read good, is the baseline the later runs
    // cut short.
    mcbs(3, 1, noBuffer);
    EXPECT_EQ(run("findmcb", "-1"), line(0, 0) + mark(0, 0) + line(1, 1) + line(2, 2));
    // Each later failing address lies earlier in the walk than the one before it, so the outputs
    // hold whether or not earlier failReads calls stay in effect. Here a failed read of vector 2
    // ends the walk after MCB 1's line.
    host.memory.failReads(vectorAt(2), 4);
    EXPECT_EQ(run("findmcb", "-1"), line(0, 0) + mark(0, 0) + line(1, 1) + readFailed("BM_MEMORY_VECTOR", vectorAt(2)));
    host.memory.failReads(mcbAt(1), 4);
    EXPECT_EQ(run("findmcb", "-1"), line(0, 0) + mark(0, 0) + readFailed("MCB", mcbAt(1)));
    // findmcbnext starts at the free head, vector 1, so it fails at once.
    host.memory.failReads(vectorAt(1), 4);
    EXPECT_EQ(run("findmcbnext", "-1"), readFailed("BM_MEMORY_VECTOR", vectorAt(1)));
    host.memory.failReads(vectorAt(0), 4);
    EXPECT_EQ(run("findmcb", "-1"), readFailed("BM_MEMORY_VECTOR", vectorAt(0)) + readFailed("BM_MEMORY_VECTOR", vectorAt(0)));
}

}  // namespace
}  // namespace memory_map_test
