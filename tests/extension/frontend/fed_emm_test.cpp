// !fed_fedts over the virtual driver table (counters, the allocated count's wrap, listed
// structures numbered by their index, failed pieces, a break), !emm_list and !emm over EMM chains
// and pools (ends, loops, failed reads).
#include "extension_kit.h"
#include "fed_cmi_records.h"
#include "framework/walk.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using testkit::printfText;
using testkit::RecordImage;

constexpr std::uint32_t kTablePointer = 0x80710000, kTable = 0x82000000;
constexpr std::uint32_t kEmmPointer = 0x80710100, kPools = 0x82800000;

// Address of structure index: the table base plus 88, with structures 512 bytes apart; for example
// fedts(1) is 0x82000000 + 88 + 512 = 0x82000258.
constexpr std::uint32_t fedts(std::uint32_t index) { return kTable + 88 + index * 512; }

class FedTest : public testkit::ExtensionTest {
public:
    const brendl::FedLayout& L = testkit::fedLayouts();
    // Each test starts from a fresh table image, which is written into host memory only when place
    // is called.
    RecordImage table = testkit::fedTableImage();

    // Resolves the table symbol to kTablePointer and stores kTable there, so the command reaches
    // the table through one pointer read. It then fills the counters that counters() expects.
    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.resolve("VERIDADOR!fed_vd_table_ptr", kTablePointer);
        host.memory.put32(kTablePointer, kTable);
        // Offsets 0, 4 and 8 print as open_count, vid and xor_vid.
        table.set(brendl::u32(0), 0x11).set(brendl::u32(4), 0x22).set(brendl::u32(8), 0x33);
        // Offset 16 is the available count (1000), offset 36 the xor busy count and offset 44 the
        // busy test list.
        table.set(brendl::u32(16), 1000).set(brendl::u32(36), 4).set(brendl::u32(44), 5);
        // Seven stats words from offset 56, valued 0x100 to 0x106, in the order counters() prints
        // them.
        for (std::uint32_t k = 0; k < 7; ++k)
            table.set(brendl::u32(56 + 4 * k), 0x100 + k);
    }
    void TearDown() override {
        // Every command here only views the target, so any write is a failure.
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // Fills one structure. Status, request_id and sender_id are derived from index, so every
    // listed entry prints differently.
    void inUse(std::uint32_t index, std::uint32_t flags) {
        table.element(L.fedts, index)
            .set(L.status, 0xA0 + index % 16)
            .set(L.dhCode, 0x0D)
            .set(L.flags, flags)
            .set(L.requestId, 0x1000 + index)
            .set(L.senderId, 0x2000 + index)
            .set(L.errorCode, 0xE0)
            .set(L.xferCt, 0x200)
            .set(L.sgDesc, 0x5000)
            .set(L.direction, 1);
    }

    // Expected header text. The caller passes the allocated count because the command derives it
    // from the available count rather than reading it.
    static std::string counters(std::uint32_t available, std::uint32_t allocated) {
        return std::string("open_count:0x11\nvid:0x22\nxor_vid:0x33\n") +
               printfText("fedts available:      0x%x\n", available) +
               printfText("fedts allocated:      0x%x\n", allocated) +
               "fedts xor busy count: 0x4\n"
               "busy test list:       0x5\n"
               "fed virtual driver stats:\n"
               "busy count: 0x100\nxor busy count: 0x101\ntotal io count: 0x102\nread commands: 0x103\n"
               "write commands: 0x104\nallocated fedts count: 0x105\nmax allocated fedts: 0x106\n";
    }
    // ErrorFlag is expected to show the same 0xe0 that inUse writes to errorCode. The caller line
    // repeats sender_id and request_id in swapped order.
    static std::string entry(std::uint32_t index, std::uint32_t flags) {
        return printfText("%3d) ", index) + printfText("FED_TS: 0x%x ", fedts(index)) +
               printfText(" status:0x%x ", 0xA0 + index % 16) + printfText(" flags:0x%x ", flags) +
               printfText(" request_id:0x%x ", 0x1000 + index) + printfText(" sender_id:0x%x ", 0x2000 + index) +
               " dh_code:0xd\n"
               "              mcb: ErrCode: 0xe0 ErrorFlag: 0xe0 SGDesc: 0x5000 XferCt: 0x200 Dirs: 0x1\n" +
               printfText("              caller: 0x%x  RequestID: 0x%x\n", 0x2000 + index, 0x1000 + index);
    }
};

// Only structures whose flags have bit 1 (0x2) set are listed. 0x2, 0x7 and 0xFFFFFFFF have it,
// 0x1 does not. Index 1039 is the last of the 1040 slots.
TEST_F(FedTest, ListsTheStructuresInUseByTheirIndex) {
    inUse(0, 0x2);
    inUse(3, 0x1);  // bit 1 clear: not listed
    inUse(7, 0x7);
    inUse(1039, 0xFFFFFFFF);
    table.place(host.memory, kTable);
    // Allocated is 1040 − 1000 = 40.
    std::string want = counters(1000, 40) + entry(0, 0x2) + entry(7, 0x7) + entry(1039, 0xFFFFFFFF);
    EXPECT_EQ(testkit::run("fed_fedts"), want);
    // The arguments "5 -x" do not change the output.
    EXPECT_EQ(testkit::run("fed_fedts", "5 -x"), want);
}

TEST_F(FedTest, AllocatedCountIsTheDifferenceFromTheTableSize) {
    struct Case {
        std::uint32_t available, allocated;
    };
    // 1040 available gives 0 allocated and 0 gives 1040. 1041 gives 1040 − 1041, which wraps to
    // 0xFFFFFFFF as an unsigned count.
    for (Case c : {Case{1040, 0}, Case{0, 1040}, Case{1041, 0xFFFFFFFF}}) {
        SCOPED_TRACE(c.available);
        table.set(brendl::u32(16), c.available).place(host.memory, kTable);
        EXPECT_EQ(testkit::run("fed_fedts"), counters(c.available, c.allocated));
    }
}

// Each case fails one piece of the header. The message names the piece and its start address.
// Where printedBefore is null, the text before the message is only checked as a prefix of the full
// counters.
TEST_F(FedTest, FailedReadsNameTheirPiece) {
    struct Case {
        std::uint32_t offset, size;
        const char* name;
        const char* printedBefore;
    };
    const Case cases[] = {
        {0, 4, "UINT_16 open_count", ""},
        {4, 4, "UINT_16 vid", "open_count:0x11\n"},
        {8, 4, "UINT_16 xor_vid", "open_count:0x11\nvid:0x22\n"},
        {12, 16, "UINT_16 fedts_free_list", "open_count:0x11\nvid:0x22\nxor_vid:0x33\n"},
        {28, 12, "UINT_16 xor_busy_q", nullptr},
        {40, 16, "UINT_16 busy_testing_list", nullptr},
        {56, 28, "UINT_16 stats", nullptr},
    };
    std::string prefix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the host and running SetUp again gives each case the same state as a new test.
        host.reset();
        SetUp();
        table.place(host.memory, kTable);
        // Only the last byte of the piece fails, yet the message gives the piece's start, so each
        // piece is read as a whole. For fedts_free_list the failing byte is 0x82000000 + 12 + 15.
        host.memory.failReads(kTable + c.offset + c.size - 1, 1);
        std::string out = testkit::run("fed_fedts");
        std::string last = printfText("Read %s @ 0x%08x failed.\n", c.name, kTable + c.offset);
        // std::min keeps substr in range when the output is shorter than the expected message.
        EXPECT_EQ(out.substr(out.size() - std::min(out.size(), last.size())), last);
        if (c.printedBefore) {
            EXPECT_EQ(out, c.printedBefore + last);
        }
        // Whatever was printed before the failure must be the start of the full counter text, so
        // find returns 0.
        EXPECT_EQ(counters(1000, 40).find(out.substr(0, out.size() - last.size())), 0u);
    }
}

// The last byte of structure 1 fails. Entry 0 is listed, the failure message follows, and entry 2
// is never reached.
TEST_F(FedTest, FailedPointerOrStructureReadEndsTheCommand) {
    inUse(0, 0x2);
    inUse(2, 0x2);
    table.place(host.memory, kTable);
    host.memory.failReads(fedts(1) + 511, 1);
    EXPECT_EQ(testkit::run("fed_fedts"),
              counters(1000, 40) + entry(0, 0x2) + printfText("Read FED_TS @ 0x%08x failed.\n", fedts(1)));

    // A failed pointer read prints only its own message.
    host.memory.failReads(kTablePointer, 4);
    EXPECT_EQ(testkit::run("fed_fedts"),
              printfText("Read FED_VIRTUAL_DRIVER_TABLE * @ 0x%08x failed.\n", kTablePointer));
    // With the symbol resolved to 0, the command reports a failed read at address 0 without
    // touching memory. Clearing reads first lets the final check see only this run.
    host.resolve("VERIDADOR!fed_vd_table_ptr", 0);
    host.reads.clear();
    EXPECT_EQ(testkit::run("fed_fedts"), "Read FED_VIRTUAL_DRIVER_TABLE * @ 0x00000000 failed.\n");
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(FedTest, BreakEndsTheScanWithoutAnotherLine) {
    inUse(0, 0x2);
    inUse(5, 0x2);
    table.place(host.memory, kTable);
    // Entries 0 to 2 poll without a break; entry 3's poll breaks.
    host.breakAfterPolls(3);
    EXPECT_EQ(testkit::run("fed_fedts"), counters(1000, 40) + entry(0, 0x2));
}

// EMM chains and pools.

constexpr std::uint32_t vec(std::uint32_t n) { return 0x83000000 + 0x40 * n; }

// One expected emm_list line: the position in the walk, the vector's address, its magic and its
// data pointer.
std::string element(std::uint32_t position, std::uint32_t address, std::uint32_t magic, std::uint32_t data) {
    return printfText("%d) id:0x%x magic:0x%x mem_ptr:0x%x\n", position, address, magic, data);
}

class EmmTest : public testkit::ExtensionTest {
public:
    const brendl::EmmLayout& L = testkit::emmLayouts();
    RecordImage pools = testkit::emmPoolsImage();

    // Pools lie 48 bytes apart from kPools. Each field is set to a base value plus the pool
    // number, so the three pools print differently.
    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.resolve("VERIDADOR!emm_control_p", kEmmPointer);
        host.memory.put32(kEmmPointer, kPools);
        for (std::uint32_t p = 0; p < 3; ++p)
            pools.element(L.pools, p)
                .set(L.head, 0x10 + p)
                .set(L.tail, 0x20 + p)
                .set(L.numBlocks, 0x30 + p)
                .set(L.totalBlocks, 0x40 + p)
                .set(L.tempInuse, 0x50 + p)
                .set(L.activeQHead, 0x60 + p)
                .set(L.permQHead, 0x70 + p)
                .set(L.tempQHead, 0x80 + p);
    }
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // A chain of n vectors from vec(0); the last links to last.
    void chain(std::uint32_t n, std::uint32_t last) {
        // Vector k gets magic 0xBEE0+k and a 64-bit data value. chainLines expects only its low 32
        // bits, 0x12340000+k, as mem_ptr. Each vector links to the next, and the final one links
        // to last.
        for (std::uint32_t k = 0; k < n; ++k)
            testkit::emmVectorImage(static_cast<std::uint16_t>(0xBEE0 + k), 0xABCD000012340000ull + k,
                                    k + 1 < n ? vec(k + 1) : last)
                .place(host.memory, vec(k));
    }
    std::string chainLines(std::uint32_t n) const {
        std::string text;
        for (std::uint32_t k = 0; k < n; ++k)
            text += element(k, vec(k), 0xBEE0 + k, 0x12340000 + k);
        return text;
    }
    // Expected text for pool p at kPools + 48·p; for example, pool(2) starts at 0x82800060.
    static std::string pool(std::uint32_t p) {
        return printfText("ptr is:0x%x\n", kPools + 48 * p) + printfText("emm_pool: head:0x%x \n", 0x10 + p) +
               printfText("emm_pool: tail:0x%x \n", 0x20 + p) + printfText("emm_pool: num_blocks:0x%x \n", 0x30 + p) +
               printfText("emm_pool: total_blocks:0x%x \n", 0x40 + p) +
               printfText("emm_pool: temp_inuse:0x%x \n", 0x50 + p) +
               printfText("emm_pool: active_q_head:0x%x \n", 0x60 + p) +
               printfText("emm_pool: perm_q_head:0x%x \n", 0x70 + p) +
               printfText("emm_pool: temp_q_head:0x%x \n", 0x80 + p);
    }
    std::string poolsText() const {
        // The command first prints the control pointer's own address and then the three pools.
        return printfText("ptr is:0x%x\n", kEmmPointer) + pool(0) + pool(1) + pool(2);
    }
};

TEST_F(EmmTest, ListFollowsTheChainToItsEnd) {
    chain(3, 0);
    EXPECT_EQ(testkit::run("emm_list", printfText("0x%x", vec(0))), chainLines(3));
    host.reads.clear();
    // With no start address, emm_list prints nothing and reads no memory.
    EXPECT_EQ(testkit::run("emm_list"), "");
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(EmmTest, ListOfALoopStopsWhereItComesBack) {
    // The third vector links back to vec(0). The walk prints three lines and then stops at the
    // revisited address.
    chain(3, vec(0));
    std::string want = chainLines(3) + printfText("List walk stopped: 0x%08X was already visited.\n", vec(0));
    EXPECT_EQ(testkit::run("emm_list", printfText("0x%x", vec(0))), want);
}

TEST_F(EmmTest, ListEndsAtAFailedReadOrABreak) {
    // The second vector links to vec(5), which was never placed, so reading it fails after two
    // lines.
    chain(2, vec(5));
    EXPECT_EQ(testkit::run("emm_list", printfText("0x%x", vec(0))),
              chainLines(2) + printfText("Read EMM_MEMORY_VECTOR @ 0x%08x failed.\n", vec(5)));
    // The break comes after one poll, so only the first element is printed.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("emm_list", printfText("0x%x", vec(0))), chainLines(1));
}

// After the pools, the third pool's chain is walked from its head. The walk stops at num_blocks
// elements or at a null link, whichever comes first, and a zero count shows no elements.
TEST_F(EmmTest, PoolsThenTheThirdPoolsChainUpToItsBlockCount) {
    struct Case {
        const char* what;
        std::uint32_t numBlocks, links, shown;
    };
    const Case cases[] = {
        {"count reached first", 2, 4, 2},
        {"chain ends first", 5, 3, 3},
        {"no blocks", 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pools.element(L.pools, 2).set(L.head, vec(0)).set(L.numBlocks, c.numBlocks);
        pools.place(host.memory, kPools);
        chain(c.links, 0);
        std::string want = poolsText();
        // pool(2) was built with SetUp's head 0x12 and num_blocks 0x32. The lengths 10 and 16 are
        // exactly "head:0x12 " and "num_blocks:0x32 ".
        want.replace(want.find("head:0x12 "), 10, printfText("head:0x%x ", vec(0)));
        want.replace(want.find("num_blocks:0x32 "), 16, printfText("num_blocks:0x%x ", c.numBlocks));
        EXPECT_EQ(testkit::run("emm"), want + chainLines(c.shown));
    }
}

// A loop in a pool whose block count is the most a count can be stops where it comes back.
TEST_F(EmmTest, ChainOfALoopStopsWhereItComesBack) {
    // With the largest possible count, only the revisit check can end the loop.
    pools.element(L.pools, 2).set(L.head, vec(0)).set(L.numBlocks, 0xFFFFFFFF);
    pools.place(host.memory, kPools);
    chain(2, vec(0));
    std::string out = testkit::run("emm");
    std::string tail = chainLines(2) + printfText("List walk stopped: 0x%08X was already visited.\n", vec(0));
    // Guards substr against output shorter than the expected tail.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST_F(EmmTest, FailedReadsEndTheCommand) {
    pools.place(host.memory, kPools);
    // kPools + 95 is the last byte of pool 1 (bytes 48 to 95). Pool 0 prints in full, then pool
    // 1's address line, then the failure, and pool 2 never appears.
    host.memory.failReads(kPools + 48 + 47, 1);
    EXPECT_EQ(testkit::run("emm"), printfText("ptr is:0x%x\n", kEmmPointer) + pool(0) +
                                       printfText("ptr is:0x%x\n", kPools + 48) +
                                       printfText("Read EMM_POOL_REC @ 0x%08x failed.\n", kPools + 48));

    // When the control pointer cannot be read, the failure is reported as an EMM_POOL_REC read at
    // kEmmPointer, right after its address line.
    host.memory.failReads(kEmmPointer, 4);
    EXPECT_EQ(testkit::run("emm"), printfText("ptr is:0x%x\n", kEmmPointer) +
                                       printfText("Read EMM_POOL_REC @ 0x%08x failed.\n", kEmmPointer));

    host.resolve("VERIDADOR!emm_control_p", 0);
    host.reads.clear();
    // A null control symbol still prints its address line, then fails without reading memory.
    EXPECT_EQ(testkit::run("emm"), "ptr is:0x0\nRead EMM_POOL_REC @ 0x00000000 failed.\n");
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(EmmTest, FailedChainElementEndsTheCommand) {
    pools.element(L.pools, 2).set(L.head, vec(0)).set(L.numBlocks, 3);
    pools.place(host.memory, kPools);
    // The single vector links to vec(9), which was never placed. Because num_blocks is 3, the walk
    // tries to read it and ends the command there.
    chain(1, vec(9));
    std::string out = testkit::run("emm");
    std::string tail = chainLines(1) + printfText("Read EMM_MEMORY_VECTOR @ 0x%08x failed.\n", vec(9));
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

}  // namespace
