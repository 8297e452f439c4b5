// The SG heap, wait-queue and SG-use views (!ca_heap, !ca_heaps, !ca_waitsgl, !ca_waitsgls,
// !ca_sgls), the host command queues (!hostcmds) and the DEVICE printer of the 64-bit-target
// flavour over the fixture module.
#include "caqe_target64.h"

#include "framework/walk.h"
#include "target64/cache/device64.h"

#include <gmock/gmock.h>

#include <utility>
#include <vector>

namespace {

using namespace caqetest;
using testing::EndsWith;

// Tests the 64-bit-target cache views by laying out records in simulated target memory, running
// each command through testkit::run and comparing the exact text it prints. HeapViews links
// CA_HEAP blocks into chains for the heap and wait-queue views. PoolViews builds on it with a
// scene of CAQEs whose SG ids point into the pool regions, for ca_heaps and ca_sgls. HostCommands
// fills one I-T-L database entry and chains of HI_QUEUE_ELEMENT records, and checks partial reads,
// unreadable headers and user breaks. DevicePrinter calls dev_print_device directly and reads
// host.output; the expected strings are rebuilt by helpers that follow the printed layout.
constexpr std::uint64_t kBlocks = 0xFFFFF80060000000ULL;
// Base of the pool memory; the WRITE, FLUSH and READ ids below are offsets into it.
constexpr std::uint64_t kPools = 0xFFFFF80040000000ULL;
constexpr std::uint64_t kDatabase = 0xFFFFF80070000000ULL;
constexpr std::uint64_t kHiqes = 0xFFFFF80071000000ULL;
constexpr std::uint64_t kDevice = 0xFFFFF80080000000ULL;

// Heap blocks sit 0x100 apart, so block(2) is 0xFFFFF80060000200, the address in the literal
// expected listing.
std::uint64_t block(std::uint32_t i) { return kBlocks + 0x100 * std::uint64_t{i}; }
// Queue elements are also 0x100 apart, which gives each one room for a whole HI_QUEUE_ELEMENT
// before the next begins.
std::uint64_t hiqe(std::uint32_t i) { return kHiqes + 0x100 * std::uint64_t{i}; }

// The heap listing of blocks (address, free size): four to a line, then the totals.
std::string heapText(std::uint64_t first, const std::vector<std::pair<std::uint64_t, std::uint32_t>>& blocks)
{
    // The header prints the address in upper-case hex, while the wait-queue header uses lower
    // case.
    std::string s = fmt("CA HEAP: 0x%llX\n", ull(first));
    std::uint32_t total = 0, largest = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        s += fmt("0x%llX: %5d", ull(blocks[i].first), blocks[i].second);
        // A separator follows every entry but the last, even at the end of a row, so with five
        // blocks the first row ends in ", " and then a newline.
        if (i + 1 < blocks.size()) s += ", ";
        if ((i + 1) % 4 == 0) s += "\n";
        total += blocks[i].second;
        largest = std::max(largest, blocks[i].second);
    }
    // Closes a part-filled row; with no blocks 0 % 4 is 0, so nothing is added and the totals
    // follow the header directly.
    if (blocks.size() % 4 != 0) s += "\n";
    return s + fmt("Total Free Size: %d, Max Free Size: %d\n", total, largest);
}

class HeapViews : public CaqeViews64 {
protected:
    // Block i gets length 10*(i+1); the last block links to 0, or back to block(loopTo) to make a
    // cycle, with ~0u meaning no cycle.
    void chain(std::uint32_t n, std::uint32_t loopTo = ~0u)
    {
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint64_t next = i + 1 < n ? block(i + 1) : (loopTo == ~0u ? 0 : block(loopTo));
            rec("CA_HEAP", block(i)).set("next", next).set("len", 10 * (i + 1));
        }
    }
    // Gives the (address, free size) pairs that chain(n) writes, in walk order, for heapText.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> listed(std::uint32_t n)
    {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> b;
        for (std::uint32_t i = 0; i < n; ++i) b.push_back({block(i), 10 * (i + 1)});
        return b;
    }
    std::string waitHead(std::uint64_t header) { return fmt("CA SGL Wait Queue:  0x%llx\n", ull(header)); }
};

// Four blocks give totals of 10+20+30+40 = 100 with a largest of 40; the fifth block then opens a
// second row.
TEST_F(HeapViews, HeapsOfFourAndFiveBlocks)
{
    chain(5);
    // Clearing block 3's link cuts the chain after four blocks, which fill one row exactly.
    rec("CA_HEAP", block(3)).set("next", 0);
    EXPECT_EQ(testkit::run("ca_heap", fmt("0x%llx", ull(block(0)))), heapText(block(0), listed(4)));
    EXPECT_EQ(testkit::run("ca_heap", fmt("0x%llx", ull(block(0)))),
              "CA HEAP: 0xFFFFF80060000000\n"
              "0xFFFFF80060000000:    10, 0xFFFFF80060000100:    20, 0xFFFFF80060000200:    30, 0xFFFFF80060000300:    40\n"
              "Total Free Size: 100, Max Free Size: 40\n");
    rec("CA_HEAP", block(3)).set("next", block(4));
    EXPECT_EQ(testkit::run("ca_heap", fmt("0x%llx", ull(block(0)))), heapText(block(0), listed(5)));
    // With no argument the walk starts at address 0 and lists nothing, so both totals are 0.
    EXPECT_EQ(testkit::run("ca_heap", ""), "CA HEAP: 0x0\nTotal Free Size: 0, Max Free Size: 0\n");
}

TEST_F(HeapViews, AHeapInACircleEndsWhereItComesBackOrAtTheWalkBound)
{
    // Block 1 links back to block 0, so the walk stops on the revisit, and the totals still count
    // 10 + 20 = 30 with a largest of 20.
    chain(2, 0);
    EXPECT_THAT(testkit::run("ca_heap", fmt("0x%llx", ull(block(0)))),
                EndsWith(fmt("0x%llX:    20, \nList walk stopped: 0x%llx was already visited.\n", ull(block(1)),
                             ull(block(0))) +
                         "Total Free Size: 30, Max Free Size: 20\n"));
    // The budget ends the command: the open row closed, no totals for a list not read to its end.
    chain(3, 1);
    // The chain 0, 1, 2, 1 would only close on a revisit, but the limit of two elements stops the
    // walk before block 2.
    brendl::walkStepLimit = 2;
    EXPECT_THAT(testkit::run("ca_heap", fmt("0x%llx", ull(block(0)))),
                EndsWith(fmt("0x%llX:    20, \nList walk stopped after 2 elements.\n", ull(block(1)))));
}

TEST_F(HeapViews, WaitQueuesWithTheirSizes)
{
    // Makes internal CAQEs 1 and 2 available and no host ones.
    records->arrays({1, 2}, {});
    const std::uint64_t header = symbol("VERIDADOR!ca_waiting_for_sgl_queue");
    // With an empty queue the minimum keeps its start value of -1 and the maximum 0.
    EXPECT_EQ(testkit::run("ca_waitsgl", fmt("0x%llx", ull(header))),
              waitHead(header) + "Total CAQE count: 0\nMin Wait Size: -1, Max Wait Size: 0\n");
    rec("CA_QUEUE_HEADER", header).set("head", records->internal(1)).set("queue_length", 2);
    // In the expected text sg_len 3 shows as a wait size of 96, and sg_len 0, set below, as 64.
    records->caqe(records->internal(1)).set("sg_len", 3).set("next_waiter", records->internal(2));
    records->caqe(records->internal(2)).set("sg_len", 0);
    // The expected text puts each element's line break before the ", " separator and a blank line
    // before the count.
    const std::string two = waitHead(header) + fmt("0x%llX:    96\n, ", ull(records->internal(1))) +
                            fmt("0x%llX:    64\n", ull(records->internal(2))) +
                            "\nTotal CAQE count: 2\nMin Wait Size: 64, Max Wait Size: 96\n";
    EXPECT_EQ(testkit::run("ca_waitsgl", fmt("0x%llx", ull(header))), two);

    const std::uint64_t read = symbol("VERIDADOR!ca_waiting_read_sgl_queue");
    const std::uint64_t flush = symbol("VERIDADOR!ca_waiting_for_flush_sgl_queue");
    const std::string empty = "Total CAQE count: 0\nMin Wait Size: -1, Max Wait Size: 0\n\n";
    // The three queues are printed WRITE, READ, FLUSH; only the WRITE header was filled, so the
    // other two show empty totals.
    EXPECT_EQ(testkit::run("ca_waitsgls", ""), "Waiting for WRITE SGL queue: " + two + "\n" +
                                                   "Waiting for READ SGL queue: " + waitHead(read) + empty +
                                                   "Waiting for FLUSH SGL queue: " + waitHead(flush) + empty);
    // The name without the underscore gives the same output.
    EXPECT_EQ(testkit::run("cawaitsgls", ""), testkit::run("ca_waitsgls", ""));
}

class PoolViews : public HeapViews {
protected:
    // The SG memory of one pool element: 129 BM_SG_ELEMENT entries plus one BM_MEMORY_VECTOR.
    std::uint64_t u() { return 129 * std::uint64_t{typeSize("BM_SG_ELEMENT")} + typeSize("BM_MEMORY_VECTOR"); }
    // Each id is 0x10 into its region rather than at its start, so it falls inside the range of
    // the pool it belongs to.
    std::uint64_t writeId() { return kPools + 0x10; }
    // The FLUSH region begins right after the 1536 elements of the WRITE pool.
    std::uint64_t flushId() { return kPools + 1536 * u() + 0x10; }
    // READ ids lie past the 0x40000 bytes of the FLUSH region and a further 8*16 + 2*32 bytes.
    std::uint64_t readId() { return kPools + 1536 * u() + 0x40000 + 8 * 16 + 2 * 32 + 0x10; }

    // Internal 1 additional (WRITE, 96 bytes), internal 2 additional and flush (READ, 64 bytes),
    // host 0 a FLUSH id and an id of no pool (64 bytes each).
    void scene()
    {
        // Points the pools pointer at kPools, the base the ids above are measured from.
        host.memory.put64(symbol("VERIDADOR!ca_cache_pools_p"), kPools);
        records->arrays({1, 2}, {0});
        records->caqe(records->internal(1)).set("data_sg_id", writeId()).set("sg_len", 3);
        records->flags(records->internal(1)).set("additional_caqe", 1);
        records->caqe(records->internal(2)).set("data_sg_id", readId()).set("sg_len", 1);
        records->flags(records->internal(2)).set("additional_caqe", 1).set("flush_caqe", 1);
        // The cache SG id 0x10 is below kPools, so it falls in no pool and is counted as UNKNOWN.
        records->caqe(records->host(0)).set("data_sg_id", flushId()).set("cache_sg_id", 0x10);
        // The write pool's heap has one free block of 1000 bytes; the other pools' heaps are left
        // with no length set.
        rec("CA_HEAP", symbol("VERIDADOR!ca_write_sg_pool")).set("len", 1000);
        host.clearLogs();
    }
    // Gives the expected section for one pool: a one-block heap listing at the pool symbol, its
    // total line and a blank line.
    std::string pool(const char* title, const char* symbolText, std::uint32_t freeBytes, const char* total)
    {
        const std::uint64_t at = symbol(symbolText);
        return std::string(title) + fmt("CA HEAP: 0x%llX\n0x%llX: %5d\n", ull(at), ull(at), freeBytes) +
               fmt("Total Free Size: %d, Max Free Size: %d\n", freeBytes, freeBytes) + total + "\n";
    }
};

TEST_F(PoolViews, HeapsAddTheInUseElementsSgMemoryToEachPool)
{
    scene();
    // Write capacity is 1536 elements of u() bytes, read capacity 512.
    const std::uint32_t writeBytes = static_cast<std::uint32_t>(1536 * u());
    const std::uint32_t readBytes = static_cast<std::uint32_t>(512 * u());
    // Write in use is 1000 free + 96 from internal 1 = 1096; read is 64 counted twice = 128; flush
    // and UNKNOWN are host 0's two ids at 64 each.
    const std::string want =
        pool("Write SG Pool: ", "VERIDADOR!ca_write_sg_pool", 1000,
             fmt("Total Write Size: %d out of %d\n", 1096, writeBytes).c_str()) +
        // Internal 2 has both flags: it counts in both passes.
        pool("Read SG Pool: ", "VERIDADOR!ca_read_sg_pool", 0,
             fmt("Total Read Size: %d out of %d\n", 128, readBytes).c_str()) +
        pool("Flush SG Pool: ", "VERIDADOR!ca_flush_sg_pool", 0, "Total Flush Size: 64 out of 262144\n") +
        pool("Prefetch SG Pool: ", "VERIDADOR!ca_prefetch_sg_pool", 0, "Total Prefecth Size: 0 out of 100608\n") +
        "Total UNKNOWN Size: 64\n\n";
    EXPECT_EQ(testkit::run("ca_heaps", ""), want);
    // The alias without the underscore prints the same sections.
    EXPECT_EQ(testkit::run("caheaps", ""), want);
}

TEST_F(PoolViews, SgUseOfTheInUseElements)
{
    scene();
    // Builds one element's expected block; a zero id prints as "0x0 " with no kind after it.
    auto lines = [](std::uint64_t element, std::uint64_t data, const char* dataKind, std::uint64_t cache,
                    const char* cacheKind, std::uint32_t size) {
        std::string s = fmt("CAQE: 0x%16llX\n", ull(element));
        s += data ? fmt("        Data  SG: 0x%llx (%s)\n", ull(data), dataKind) : "        Data  SG: 0x0 \n";
        s += cache ? fmt("        Cache SG: 0x%llx (%s)\n", ull(cache), cacheKind) : "        Cache SG: 0x0 \n";
        return s + fmt("        Length:   %d (0x%x)\n", size, size);
    };
    // Internal 2 is printed under both "Additional" and "Flush", as it carries both flags.
    const std::string second = lines(records->internal(2), readId(), "READ", 0, "", 64);
    EXPECT_EQ(testkit::run("ca_sgls", ""),
              "\"Additional\" CAQEs:\n" + lines(records->internal(1), writeId(), "WRITE", 0, "", 96) + second +
                  "\"Flush\" CAQEs:\n" + second + "\"Host Request\" CAQEs:\n" +
                  lines(records->host(0), flushId(), "FLUSH", 0x10, "Unknown", 64));
}

class HostCommands : public CaqeViews64 {
protected:
    // The database is an array of SFE_ITLQ_DB entries indexed by unit number.
    std::uint64_t entry(std::uint32_t lun) { return kDatabase + std::uint64_t{lun} * typeSize("SFE_ITLQ_DB"); }
    // Stores the array's address in the pointer symbol so the command can find entry(lun).
    void database() { host.memory.put64(symbol("VERIDADOR!sfe_itlq_db"), kDatabase); }
    // Gives one element's expected block; a read-failure line goes between the heading and the
    // IOPB line, and Init is always 0.
    static std::string hiqeText(std::uint64_t at, std::uint64_t iopb, std::uint32_t lun, std::uint32_t error,
                                std::uint32_t sent, std::uint32_t opcode, const char* opNames, std::uint32_t flags,
                                const char* flagNames, std::uint64_t lda, std::uint32_t count,
                                const std::string& failure = "")
    {
        return fmt("\nHIQE at 0x%llX:\n", ull(at)) + failure + fmt("\tIOPB: 0x%llX\n", ull(iopb)) +
               fmt("\tInit: 0x%x Lun: 0x%x\n", 0, lun) + fmt("\tError: 0x%x\t Status Sent: 0x%x\n", error, sent) +
               fmt("\tOpcode: 0x%x\t", opcode) + opNames + fmt("\n\tFlags: 0x%x\t", flags) + flagNames +
               fmt("\n\tLDA: 0x%llX\tXferCt: 0x%x\n", ull(lda), count);
    }
    // An element with only lu_num 5 set, so every other field prints as 0 and the name lists stay
    // empty.
    static std::string plain(std::uint32_t i) { return hiqeText(hiqe(i), 0, 5, 0, 0, 0, "", 0, "", 0, 0); }
};

TEST_F(HostCommands, RangesOfInitiatorAndUnit)
{
    database();
    // Only initiator 0 is accepted; the error goes after the title and no queues are printed.
    EXPECT_EQ(testkit::run("hostcmds", "1 5"),
              "I-T-L Database for Init 0x1, Target 0x5:\nError: Initiator Number greater then 0x0 \n");
    // 4134 is 0x1026, one past the highest unit 0x1025 (4133), which the next call accepts.
    EXPECT_EQ(testkit::run("hostcmds", "0 4134"),
              "I-T-L Database for Init 0x0, Target 0x1026:\nError: Luns Number greater then 0x1025 \n");
    rec("SFE_ITLQ_DB", entry(4133)).set("execq.max_queue_length", 3);
    EXPECT_EQ(testkit::run("hostcmds", "0 4133"), "I-T-L Database for Init 0x0, Target 0x1025:\n"
                                                  "\nCMDQ:\n\tCt:  0x0\n\tMax: 0x0\n"
                                                  "\nEXECQ:\n\tCt:  0x0\n\tMax: 0x3\n");
    // The command only reads target memory; it must write nothing.
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(HostCommands, FirstFiveElementsOfAQueueWithTheirNames)
{
    database();
    // The count says 9, but the listing prints at most five elements and a line saying so.
    rec("SFE_ITLQ_DB", entry(5))
        .set("cmdq.first", hiqe(0))
        .set("cmdq.queue_length", 9)
        .set("cmdq.max_queue_length", 12)
        .set("execq.max_queue_length", 3);
    // Six linked elements, so the limit of five, not the end of the chain, stops the listing.
    for (std::uint32_t i = 0; i < 6; ++i)
        rec("HI_QUEUE_ELEMENT", hiqe(i)).set("lu_num", 5).set("sfe_next_hiqe", hiqe(i + 1));
    // Named bits print by name; flag bits without a name print as hex, as 0x400 does here.
    rec("HI_QUEUE_ELEMENT", hiqe(0))
        .set("iopb", 0xAB00)
        .set("scsi_error_info", 2)
        .set("auto_status_sent", 1)
        .set("sfe_opcode", 0x80000002)
        .set("sfe_flags", 0x401)
        .set("sfe_starting_lda", 0x123456789ULL)
        .set("sfe_transfer_count", 0x10);
    rec("HI_QUEUE_ELEMENT", hiqe(1)).set("sfe_opcode", 0x7F000011).set("sfe_flags", 0xC0000C00);
    const std::string want =
        "I-T-L Database for Init 0x0, Target 0x5:\n"
        "\nCMDQ:\n\tCt:  0x9\n\tMax: 0xc\n"
        "Limiting output to 5 elements\n" +
        hiqeText(hiqe(0), 0xAB00, 5, 2, 1, 0x80000002, "WRITE WriteOp ", 0x401, "UNTAGGED 0x400", 0x123456789ULL,
                 0x10) +
        hiqeText(hiqe(1), 0, 5, 0, 0, 0x7F000011, "READ FE-Xfer BE-Xfer SJACK DIAG RNAL PanicOp ", 0xC0000C00,
                 "0x4000x800 0x40000000 HIQE_INVALID ", 0, 0) +
        plain(2) + plain(3) + plain(4) + "\nEXECQ:\n\tCt:  0x0\n\tMax: 0x3\n";
    EXPECT_EQ(testkit::run("hostcmds", "0 5"), want);
}

TEST_F(HostCommands, AQueueEndsAtANullLinkAndAnElementReadInPartShowsTheBytesReadOnce)
{
    database();
    // The count of 3 is ignored: the listing follows the links, and element 0's link is 0 here.
    rec("SFE_ITLQ_DB", entry(2)).set("cmdq.first", hiqe(0)).set("cmdq.queue_length", 3).set("cmdq.max_queue_length", 3);
    rec("HI_QUEUE_ELEMENT", hiqe(0)).set("lu_num", 5);
    const std::string head = "I-T-L Database for Init 0x0, Target 0x2:\n\nCMDQ:\n\tCt:  0x3\n\tMax: 0x3\n";
    const std::string execq = "\nEXECQ:\n\tCt:  0x0\n\tMax: 0x0\n";
    EXPECT_EQ(testkit::run("hostcmds", "0 2"), head + plain(0) + execq);
    // A sound element, then one whose read stops part way: one failure line for the element, its
    // lines with the bytes read and 0 for the rest; its link, not read whole, ends the queue
    // before the third element.
    rec("HI_QUEUE_ELEMENT", hiqe(0))
        .set("iopb", 0xAB00)
        .set("scsi_error_info", 2)
        .set("sfe_opcode", 0x80000002)
        .set("sfe_flags", 0x401)
        .set("sfe_starting_lda", 0x1234)
        .set("sfe_transfer_count", 0x10)
        .set("sfe_next_hiqe", hiqe(1));
    rec("HI_QUEUE_ELEMENT", hiqe(1))
        .set("iopb", 0x70000CD00ULL)
        .set("lu_num", 6)
        .set("scsi_error_info", 3)
        .set("auto_status_sent", 1)
        .set("sfe_opcode", 0x40000001)
        .set("sfe_flags", 0x3)
        .set("sfe_starting_lda", 0x123456789ULL)
        .set("sfe_transfer_count", 0x20)
        .set("sfe_next_hiqe", hiqe(2));
    rec("HI_QUEUE_ELEMENT", hiqe(2)).set("lu_num", 5);
    const std::string first = hiqeText(hiqe(0), 0xAB00, 5, 2, 0, 0x80000002, "WRITE WriteOp ", 0x401, "UNTAGGED 0x400",
                                       0x1234, 0x10);
    const std::string failed = fmt("Read HI_QUEUE_ELEMENT @ 0x%llx failed.\n", ull(hiqe(1)));
    auto offset = [&](const char* field) {
        return target->module("veridador").place("HI_QUEUE_ELEMENT", field).offset;
    };
    // Lets a read return the bytes before a failing range instead of nothing.
    host.partialReads = true;
    struct Case {
        const char* cut;  // the element can be read up to 4 bytes into this field
        std::string second;
    };
    // The cuts add up, each shorter than the one before.
    const Case cases[] = {
        {"sfe_next_hiqe", hiqeText(hiqe(1), 0x70000CD00ULL, 6, 3, 1, 0x40000001, "READ ReadOp ", 0x3,
                                   "UNTAGGED SIMPLE_TAG ", 0x123456789ULL, 0x20, failed)},
        {"sfe_starting_lda", hiqeText(hiqe(1), 0x70000CD00ULL, 6, 3, 1, 0x40000001, "READ ReadOp ", 0x3,
                                      "UNTAGGED SIMPLE_TAG ", 0x23456789, 0, failed)},
        {"iopb", hiqeText(hiqe(1), 0xCD00, 0, 0, 0, 0, "", 0, "", 0, 0, failed)},
        {nullptr, hiqeText(hiqe(1), 0, 0, 0, 0, 0, "", 0, "", 0, 0, failed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut ? c.cut : "nothing read");
        // The failure starts 4 bytes into the cut field, so only its low half is read: 0x123456789
        // shows as 0x23456789 and 0x70000CD00 as 0xCD00.
        const std::uint64_t from = c.cut ? hiqe(1) + offset(c.cut) + 4 : hiqe(1);
        // Fails everything from the cut to the start of element 2, which is the rest of element 1.
        host.memory.failReads(from, hiqe(2) - from);
        EXPECT_EQ(testkit::run("hostcmds", "0 2"), head + first + c.second + execq);
    }
}

TEST_F(HostCommands, AQueueHeaderThatCannotBeReadCountsAsEmptyAndTheOtherQueueFollows)
{
    database();
    // Both queues hold one element each, so the first call shows both sections in full.
    auto e = rec("SFE_ITLQ_DB", entry(2));
    e.set("cmdq.first", hiqe(0)).set("cmdq.queue_length", 1).set("cmdq.max_queue_length", 4);
    e.set("execq.first", hiqe(1)).set("execq.queue_length", 1).set("execq.max_queue_length", 6);
    rec("HI_QUEUE_ELEMENT", hiqe(0)).set("lu_num", 5);
    rec("HI_QUEUE_ELEMENT", hiqe(1)).set("lu_num", 5);
    const std::string title = "I-T-L Database for Init 0x0, Target 0x2:\n";
    const std::string cmdq = "\nCMDQ:\n\tCt:  0x1\n\tMax: 0x4\n" + plain(0);
    const std::string execq = "\nEXECQ:\n\tCt:  0x1\n\tMax: 0x6\n" + plain(1);
    EXPECT_EQ(testkit::run("hostcmds", "0 2"), title + cmdq + execq);
    // The header's failures (length, maximum, first element), then an empty queue.
    auto unread = [&](const char* queue, const char* heading) {
        auto failed = [&](const char* field) {
            // e.at gives the target address of a field inside the entry.
            return fmt("Read HI_QUEUE_HEADER @ 0x%llx failed.\n", ull(e.at(std::string(queue) + "." + field)));
        };
        // Each unreadable header gives three failure lines around a heading with a count and
        // maximum of 0, and then the queue is treated as empty.
        return failed("queue_length") + failed("max_queue_length") + heading + "\tCt:  0x0\n\tMax: 0x0\n" +
               failed("first");
    };
    struct Case {
        const char* queue;
        std::string want;
    };
    // The failures add up: the second case has both headers unreadable.
    const Case cases[] = {
        {"cmdq", title + unread("cmdq", "\nCMDQ:\n") + execq},
        {"execq", title + unread("cmdq", "\nCMDQ:\n") + unread("execq", "\nEXECQ:\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        // Makes the whole header unreadable at the queue's address inside the entry.
        host.memory.failReads(e.at(c.queue), typeSize("HI_QUEUE_HEADER"));
        EXPECT_EQ(testkit::run("hostcmds", "0 2"), c.want);
    }
}

TEST_F(HostCommands, ABreakBetweenElementsEndsTheCommand)
{
    database();
    rec("SFE_ITLQ_DB", entry(5)).set("cmdq.first", hiqe(0)).set("cmdq.queue_length", 2);
    for (std::uint32_t i = 0; i < 2; ++i)
        rec("HI_QUEUE_ELEMENT", hiqe(i)).set("lu_num", 5).set("sfe_next_hiqe", hiqe(i + 1));
    // The break is seen after the first element, so the second element and the whole EXECQ section
    // are never printed.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("hostcmds", "0 5"),
              "I-T-L Database for Init 0x0, Target 0x5:\n\nCMDQ:\n\tCt:  0x2\n\tMax: 0x0\n" + plain(0));
}

class DevicePrinter : public CaqeViews64 {};

TEST_F(DevicePrinter, ANameOfThirtyTwoCharactersAndASignedOpenCount)
{
    // The name is written as its 32 bytes only, with no zero byte after them, and must print
    // whole.
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    rec("DEVICE", kDevice)
        .set("driver_ptr", 0xD00)
        .bytes("name", std::vector<std::uint8_t>(name.begin(), name.end()))
        .set("type", 3)
        .set("mode", 4)
        .set("minor", 5)
        .set("open_count", 0xFFFFFFFE)
        .set("registration", 0x66)
        .set("next_device", 0xDD00);
    // Called directly instead of through testkit::run; the text goes to host.output.
    brendl::t64::dev_print_device(kDevice);
    EXPECT_EQ(host.output, fmt("DEVICE: 0x%llx\n", ull(kDevice)) +
                               "    Device Driver:    0xd00\n"
                               "    Name:             ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\n"
                               "    Type:             0x3\n"
                               "    Mode:             0x4\n"
                               "    Minor:            0x5\n"
                               "    Open Count:       -2\n"
                               "    Registration:     0x66\n"
                               "    Next Device:      0xdd00\n"
                               "\n");
}

TEST_F(DevicePrinter, AnAddressThatCannotBeRead)
{
    // No record is placed here, so the read fails; the heading line is still printed, then the
    // error.
    const std::uint64_t nowhere = 0xFFFFF80099000000ULL;
    brendl::t64::dev_print_device(nowhere);
    EXPECT_EQ(host.output, fmt("DEVICE: 0x%llx\n", ull(nowhere)) +
                               fmt("Error in reading DEVICE at 0x%llx\n", ull(nowhere)));
}

}  // namespace
