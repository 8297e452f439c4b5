// The CAQE printers: the full and terse forms, SG lists, blob descriptors and the one-line table.
#include "cache/caqe_print.h"
#include "cache/caqe_records.h"
#include "cache_fixture.h"
#include "framework/abort.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace cachetest;

// Each test prints host element 2 (0x82000290) from the record image built in SetUp, changing
// fields before place() writes it.
class CaqePrintTest : public CacheTest {
protected:
    // The state field points at an address given a symbol, so the State line prints that symbol;
    // the request id is internal element 3 (0x810003d8), which the printer tells as an Internal
    // element pointer.
    void SetUp() override {
        CacheTest::SetUp();
        address = target().hostCaqe(2);
        host.symbolAt(0x80500000, "VERIDADOR!ca_write_state");
        caqe.set(C.state, 0x80500000).set(C.minorState, 20).set(C.requestId, target().internal(3));
        caqe.set(C.senderId, 0x12).set(C.opcode, 2).set(C.infoFlags, 0x80000201).set(C.hostXferId, 7);
        caqe.set(C.lu, 3).set(C.startingLda, 0x100000010).set(C.currentLda, 0x10).set(C.xferLda, 0x20);
        caqe.set(C.totalXferCount, 0x40).set(C.transferCount, 0x20).set(C.blocksRemaining, 0x10);
        caqe.set(C.cmRequestCode, 5).set(C.dataSet, 1).set(C.pageCount, 4).set(C.missingPageCount, 1);
        caqe.set(C.flags, 0x4001).set(C.sgLen, 4).set(C.fedVdError, 0x11).set(C.fedVdExtStatus, 0x22);
        caqe.set(C.currentSgEntry, 0x1000).set(C.currentSgOffset, 8).set(C.errorInfo, 0x33).set(C.extStatus, 0x44);
        caqe.set(C.tempChain, 0x55).set(C.workingPageCount, 6).set(C.nextCaqe, CacheTarget::kHostBase);
    }
    // Writes the current image to the element's address; tests call it after changing fields.
    void place() { target().put(address, caqe); }

    // A BM_MEMORY_VECTOR at vector whose list starts at list.
    void vector(std::uint32_t at, std::uint32_t list) {
        testkit::bmMemoryVectorImage().set(L.sg.vectorSgPtr, list).place(host.memory, at);
    }
    // SG elements are 16 bytes apart in these tests, and an element with count 0 ends a list.
    void sgElement(std::uint32_t at, std::uint32_t count, std::uint32_t addressWord, std::uint64_t physical) {
        testkit::bmSgElementImage()
            .set(L.sg.elementCount, count)
            .set(L.sg.elementAddress, addressWord)
            .set(L.sg.elementPhysical, physical)
            .place(host.memory, at);
    }

    std::uint32_t address = 0;
    RecordImage caqe = testkit::caqeImage();

    // The long form is built from these parts, with the SG block between kCounts and kTail; kNoSg
    // is what prints when SG lists are not asked for.
    static constexpr const char* kHead =
        "CAQE: 0x82000290\n"
        "    State:                VERIDADOR!ca_write_state\n"
        "    Minor State:          20 (WAITING_FOR_SG)\n"
        "    Request ID:           0x810003d8\n"
        "        Request ID is an \"Internal\" CA_QUEUE_ELEMENT pointer\n"
        "    Sender ID:            0x12\n"
        "    Opcode:               IORB_OP_WRITE\n"
        "    Info Flags:           0x80000201\n"
        "        DIRTY_SET\n"
        "        IORB_INTERNAL_HOST_XFER or IORB_TRASKE_DOWNLOAD\n"
        "        IORB_HOST_XFER\n"
        "    Host Xfer ID:         0x7\n";
    static constexpr const char* kUnit =
        "    LU:                   3\n"
        "    Starting LDA:     0x100000010\n"
        "    Current LDA:      0x10\n"
        "    Transfer LDA:     0x20\n";
    static constexpr const char* kCounts =
        "    Total Transfer Count: 0x40\n"
        "    Transfer Count:       0x20\n"
        "    Blocks Remaining:     0x10\n"
        "    CM Request Code:      0x5 (WAITING_FOR_BITMAP_UPDATE)\n"
        "    Data Set:             0x1\n"
        "    Page Count:           4\n"
        "    Missing Page Count:   1\n"
        "    SG Length:            0x4\n";
    static constexpr const char* kTail =
        "    CAQE Flags:\n"
        "        Additional CAQE\n"
        "        Flush CAQE\n"
        "    Temp Chain:           0x55\n"
        "    FED VD status:        0x11\n"
        "    FED VD ext status:    0x22\n"
        "    Current SGD:          0x1000\n"
        "    Current SGD offset:   0x8\n"
        "    Error Info:           0x33\n"
        "    Ext. Status:          0x44\n"
        "    Working Page Count:   6\n"
        "    next_caqe:            0x82000000\n"
        "\n";
    static constexpr const char* kNoSg =
        "    Data SG ID:           0x0\n"
        "    Cache SG ID:          0x0\n"
        "    Blob Descriptor ID:   0x0\n";
};

TEST_F(CaqePrintTest, LongForm) {
    place();
    // The SG ids are unset here, so they print as 0x0. The print also tallies the element: minor
    // state 20 as a write minor state and opcode 2 as a host write.
    brendl::DeconstructCaqe(address, false);
    EXPECT_EQ(host.output, std::string(kHead) + kUnit + kCounts + kNoSg + kTail);
    EXPECT_EQ(brendl::caqe_tallies().writeMinor[20], 1u);
    EXPECT_EQ(brendl::caqe_tallies().hostWrites, 1u);
}

TEST_F(CaqePrintTest, RequestIdOnTheHiqeListAndFailedRead) {
    // The request id equals the head stored at the all-HIQE symbol, where a HIQE image is placed,
    // so it is told as a HIQE pointer.
    caqe.set(C.requestId, 0x84000000).set(C.flags, 0).set(C.nextCaqe, 0);
    place();
    host.memory.put32(CacheTarget::kAllHiqesSymbol, 0x84000000);
    testkit::hiqeImage().place(host.memory, 0x84000000);
    brendl::DeconstructCaqe(address, false);
    EXPECT_NE(host.output.find("    Request ID:           0x84000000\n        Request ID is a HIQE pointer\n"
                               "    Sender ID:"),
              std::string::npos);
    host.clearLogs();
    // 0x83000000 is unmapped, so the print is just the failure line.
    brendl::DeconstructCaqe(0x83000000, true);
    EXPECT_EQ(host.output, readFailed("CA_QUEUE_ELEMENT", 0x83000000));
}

TEST_F(CaqePrintTest, DataMovementForms) {
    // Opcode 2 with bit 29 of the flags, and opcode 14, both print as data movement, with SRC and
    // DST lines in place of the LU lines, and each counts one data movement.
    const struct {
        std::uint32_t opcode, flags;
        const char* kind;
        std::uint32_t movements;
    } cases[] = {{2, 1u << 29, "Page Move\n", 1}, {14, 0, "Flush/RAID\n", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        // Tallies accumulate across prints, so each case starts from zero.
        brendl::caqe_tallies() = {};
        caqe.set(C.opcode, c.opcode).set(C.flags, c.flags).set(C.dstLu, 9).set(C.dstStartingLda, 0x200000000);
        caqe.set(C.dstCurrentLda, 0x30).set(C.dstXferLda, 0x100000040);
        place();
        host.clearLogs();
        brendl::DeconstructCaqe(address, false);
        // 17 is the length of the CAQE line and 15 the length of "Data Movement: ".
        EXPECT_EQ(host.output.substr(0, 17 + 15 + std::strlen(c.kind)),
                  std::string("CAQE: 0x82000290\nData Movement: ") + c.kind);
        std::string want = "    Host Xfer ID:         0x7\n"
                           "    SRC LU:               3\n"
                           "    SRC Starting LDA:     0x100000010\n"
                           "    SRC Current LDA:      0x10\n"
                           "    SRC Transfer LDA:     0x20\n"
                           "    DST LU:               9\n"
                           "    DST Starting LDA:     0x200000000\n"
                           "    DST Current LDA:      0x30\n"
                           "    DST Transfer LDA:     0x100000040\n";
        EXPECT_NE(host.output.find(want), std::string::npos) << host.output;
        EXPECT_EQ(host.output.find("    LU:  "), std::string::npos);
        EXPECT_EQ(brendl::caqe_tallies().dataMovements, c.movements);
    }
}

TEST_F(CaqePrintTest, TerseForm) {
    place();
    // The terse line holds the address, request id, op and unit, then three hex fields and the
    // minor state name.
    brendl::caqe_terse = true;
    brendl::DeconstructCaqe(address, true);
    EXPECT_EQ(host.output, f("0x%08x, 0x%08x, %s %4d, ", 0x82000290, 0x810003d8, "Write", 3) +
                               f("%16llx, %8x, %8x, %s\n", 0x10ull, 0x20, 0x10, "WAITING_FOR_SG"));
}

TEST_F(CaqePrintTest, SgListsOfAnOrdinaryState) {
    caqe.set(C.dataSgId, 0x85000000).set(C.cacheSgId, 0x85000100).set(C.cacheBdId, 0x85000200);
    place();
    // Each id points at a vector whose list pointer leads to 16-byte elements; the blob vector's
    // null list prints only its size, without the error line that null data and cache lists give
    // in NullSgPointersAndListsNotWanted.
    vector(0x85000000, 0x86000000);
    sgElement(0x86000000, 0x200, 0x1000, 0);
    // 0xFFFFFFFB prints as an ordinary address in this minor state, while the image-transfer state
    // prints USE_PHYSICAL_ADDRESS for it.
    sgElement(0x86000010, 0x400, 0xFFFFFFFB, 0);
    sgElement(0x86000020, 0, 0, 0);
    vector(0x85000100, 0x86001000);
    // Only the cache list shows the PhysAddr column, here with a value above 32 bits.
    sgElement(0x86001000, 0x10, 0x2000, 0x100000000);
    sgElement(0x86001010, 0x20, 0x3000, 0xFFFFFFFF);
    sgElement(0x86001020, 0, 0, 0);
    vector(0x85000200, 0);
    brendl::DeconstructCaqe(address, true);
    std::string sg =
        "    Data SG ID:           0x85000000\n"
        "        Size: 128\n"
        "        cnt: 0x200  Address: 0x1000\n"
        "        cnt: 0x400  Address: 0xFFFFFFFB\n"
        "    Cache SG ID:          0x85000100\n"
        "        Size: 128\n"
        "        cnt: 0x10  Address: 0x2000  PhysAddr: 0x100000000\n"
        "        cnt: 0x20  Address: 0x3000  PhysAddr: 0xFFFFFFFF\n"
        "    Blob Descriptor ID:   0x85000200\n"
        "        Size: 128\n";
    EXPECT_EQ(host.output, std::string(kHead) + kUnit + kCounts + sg + kTail);
}

TEST_F(CaqePrintTest, NullSgPointersAndListsNotWanted) {
    caqe.set(C.dataSgId, 0x85000000).set(C.cacheSgId, 0x85000100);
    place();
    vector(0x85000000, 0);
    vector(0x85000100, 0);
    brendl::DeconstructCaqe(address, true);
    EXPECT_NE(host.output.find("    Data SG ID:           0x85000000\n        Size: 128\n"
                               "        Error: ((BM_MEMORY_VECTOR *)data_sg_id)->sg_ptr is NULL.\n"
                               "    Cache SG ID:          0x85000100\n        Size: 128\n"
                               "        Error: ((BM_MEMORY_VECTOR *)cache_sg_id)->sg_ptr is NULL.\n"),
              std::string::npos)
        << host.output;
    host.clearLogs();
    // With false no SG list is read: there are neither error lines nor a read at the data vector
    // address.
    brendl::DeconstructCaqe(address, false);
    EXPECT_EQ(host.output.find("Error:"), std::string::npos);
    for (const testkit::MemoryRead& read : host.reads)
        EXPECT_NE(read.address, 0x85000000u) << "no SG list is read";
}

// 250 image-transfer elements print 199 numbered lines; the cache SG size is 64 whatever sg_len.
TEST_F(CaqePrintTest, ImageTransferListStopsAt199) {
    caqe.set(C.minorState, 51).set(C.dataSgId, 0x85000000).set(C.cacheSgId, 0x85000100).set(C.flags, 0);
    caqe.set(C.sgLen, 16).set(C.nextCaqe, 0);
    place();
    vector(0x85000000, 0x86000000);
    // Element 1 carries 0xFFFFFFFB; the others carry a plain address, and each has physical
    // address 0x1200000000 + i.
    for (std::uint32_t i = 0; i < 250; ++i)
        sgElement(0x86000000 + 16 * i, 0x1000 + i, i == 1 ? 0xFFFFFFFB : 0x7000 + i, 0x1200000000ull + i);
    sgElement(0x86000000 + 16 * 250, 0, 0, 0);
    vector(0x85000100, 0x86100000);
    sgElement(0x86100000, 0, 0, 0);
    brendl::DeconstructCaqe(address, true);
    std::string list;
    for (std::uint32_t counter = 1; counter <= 199; ++counter) {
        std::uint32_t i = counter - 1;
        // Counters start at 1 and the count is six hex digits. Element 1's USE_PHYSICAL_ADDRESS
        // has no newline, so its PhysAddr shares the line, while the others put PhysAddr on a line
        // of its own.
        list += f("   %03d> cnt: 0x%06X", counter, 0x1000 + i);
        list += i == 1 ? std::string("  USE_PHYSICAL_ADDRESS") : f("  Address: 0x%X\n", 0x7000 + i);
        // The physical address prints as 0x12 followed by eight hex digits of i; i = 5 gives
        // 0x1200000005.
        list += f("  PhysAddr: 0x%X", 0x12) + f("%08X\n", i);
    }
    std::string want = "    Data SG ID:           0x85000000\n        Size: 320\n" + list +
                       "    Cache SG ID:          0x85000100\n        Size: 64\n";
    EXPECT_NE(host.output.find(want), std::string::npos) << host.output.substr(0, 2000);
    // Nothing numbered 200 or beyond is printed.
    EXPECT_EQ(host.output.find("200>"), std::string::npos);
}

TEST_F(CaqePrintTest, BlobTypesInTheImageTransferStates) {
    // Minor state 50 lists the blob descriptor's elements with their types.
    caqe.set(C.minorState, 50).set(C.cacheBdId, 0x85000200).set(C.flags, 0).set(C.nextCaqe, 0);
    place();
    vector(0x85000200, 0x86200000);
    const struct {
        std::uint32_t length;
        std::uint64_t address;
    } elements[] = {{0x10, 0x1000000000000000}, {0x20, 0x2000000000000000}, {0x30, 0x1000000000000001},
                    {0x40, 0x2000000000000007}, {0x50, 0x4000000000000005}, {0x60, 0x0000000100000000},
                    {0x70, 0x00000000FFFFFFFF}, {0, 0}};
    // Blob elements are 12 bytes apart, and the {0, 0} element ends the list; the expected lines
    // pair each address with the type or EMM index shown, and plain addresses print as PhysAddr.
    for (std::uint32_t i = 0; i < std::size(elements); ++i)
        testkit::cmiPhysicalSgElementImage()
            .set(L.sg.cmiLength, elements[i].length)
            .set(L.sg.cmiAddress, elements[i].address)
            .place(host.memory, 0x86200000 + 12 * i);
    brendl::DeconstructCaqe(address, true);
    std::string want =
        "    Blob Descriptor ID:   0x85000200\n"
        "        Size: 128\n"
        "   001> length: 0x000010  Type: METADATA\n"
        "   002> length: 0x000020  Type: BITMAP\n"
        "   003> length: 0x000030  Type: HEADER    EMM index: 0x1\n"
        "   004> length: 0x000040  Type: HEADER    EMM index: 0x7\n"
        "   005> length: 0x000050  Type: DATA      EMM index: 0x5\n"
        "   006> length: 0x000060  PhysAddr: 0x100000000\n"
        "   007> length: 0x000070  PhysAddr: 0xFFFFFFFF\n"
        "    CAQE Flags:\n";
    EXPECT_NE(host.output.find(want), std::string::npos) << host.output;
}

TEST_F(CaqePrintTest, AFailedSgReadEndsThePrint) {
    // The first case points the data SG id at an unmapped vector; the second reads one element at
    // 0x86000000 and fails on the next, 16 bytes on.
    const struct {
        std::uint32_t dataSgId;
        const char* name;
        std::uint32_t failAt;
        const char* listed;
    } cases[] = {{0x85500000, "BM_MEMORY_VECTOR", 0x85500000, ""},
                 {0x85000000, "BM_SG_ELEMENT", 0x86000010, "        cnt: 0x200  Address: 0x1000\n"}};
    vector(0x85000000, 0x86000000);
    sgElement(0x86000000, 0x200, 0x1000, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        caqe.set(C.dataSgId, c.dataSgId);
        place();
        host.clearLogs();
        brendl::DeconstructCaqe(address, true);
        // The print stops at the failure, so no kTail follows.
        EXPECT_EQ(host.output, std::string(kHead) + kUnit + kCounts + f("    Data SG ID:           0x%x\n", c.dataSgId) +
                                   "        Size: 128\n" + c.listed + readFailed(c.name, c.failAt));
    }
}

TEST_F(CaqePrintTest, ABreakInAnSgListEndsThePrint) {
    caqe.set(C.dataSgId, 0x85000000);
    place();
    vector(0x85000000, 0x86000000);
    for (std::uint32_t i = 0; i < 5; ++i)
        sgElement(0x86000000 + 16 * i, i + 1, 0x1000 + i, 0);
    // The break comes after two polls, so the elements with counts 1 and 2 print and the third
    // does not; the flags block is never reached, and the sticky abort flag is left set.
    host.breakAfterPolls(2);
    brendl::DeconstructCaqe(address, true);
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_NE(host.output.find("        cnt: 0x2  Address: 0x1001\n"), std::string::npos);
    EXPECT_EQ(host.output.find("0x1002"), std::string::npos);
    EXPECT_EQ(host.output.find("CAQE Flags"), std::string::npos);
}

TEST_F(CaqePrintTest, OneLineTable) {
    host.symbolAt(0x80500000, "VERIDADOR!ca_write_state");
    caqe.set(C.requestId, 2).set(C.flags, (1u << 29) | 0x8003);
    place();
    // ca_read_caqe fills the buffer that caqe_print_line formats; both elements reuse one buffer.
    brendl::CaqeBuffer buffer = brendl::caqeBuffer();
    ASSERT_TRUE(brendl::ca_read_caqe(address, buffer));
    brendl::caqe_print_line(address, buffer);
    RecordImage other = testkit::caqeImage();
    other.set(C.opcode, 15).set(C.minorState, 21).set(C.requestId, 0x81000148).set(C.pageCount, 2);
    target().put(target().hostCaqe(9), other);
    ASSERT_TRUE(brendl::ca_read_caqe(target().hostCaqe(9), buffer));
    brendl::caqe_print_line(target().hostCaqe(9), buffer);
    // The state shows the symbol without its module prefix, request id 2 shows as IDLE_TMR, and
    // the last column starts with the info flags 0x80000201 set in SetUp.
    std::string want = f("%10x|%22s|%7s|%9d|%8x|", 0x82000290, "ca_write_state", "Write", 3, 0x10) +
                       f("%9x|%16s|%8s|", 0x20, "WT_SG", "IDLE_TMR") + f("%2d,%2d|", 4, 1) +
                       f("%x, %s", 0x80000201, "AD:PD:ReqCmp:") + "\n";
    // Opcode 15 has no name and prints as OP 0xf; minor state 21 prints Unknown, and the request
    // id prints as bare hex.
    want += f("%10x|%22s|%7s|%9d|%8x|", target().hostCaqe(9), "", "OP 0xf", 0, 0) +
            f("%9x|%16s|%8s|", 0, "Unknown", "81000148") + f("%2d,%2d|", 2, 0) + f("%x, %s", 0, "") + "\n";
    EXPECT_EQ(host.output, want);
    const brendl::CaqeTallies& t = brendl::caqe_tallies();
    // Sums: pages 4 + 2 = 6, missing pages 1 + 0 = 1.
    EXPECT_EQ(t.caqeCount, 2u);
    EXPECT_EQ(t.pageSum, 6u);
    EXPECT_EQ(t.missingPageSum, 1u);
    EXPECT_EQ(t.hostWrites + t.flushes + t.readMinor[20] + t.writeMinor[20], 0u) << "the table counts no operation";
}

}  // namespace
