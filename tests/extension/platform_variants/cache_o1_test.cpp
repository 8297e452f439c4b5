// The cache views of the older first-platform flavour: 304-byte CAQEs with the older long form,
// the older write-cache table and settings lines, the single message printer and the name rows
// the older driver lacks.
#include "cache/cache_log_names.h"
#include "cache/caqe_names.h"
#include "cache/caqe_records.h"
#include "cache_variant_fixture.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "frontend_records.h"

namespace {

using namespace cachevariants;
namespace flavours = brendl::flavours;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Every test in this file runs with the o1 flavour selected after the base fixture's setup.
class OlderFirstCacheTest : public CacheVariantTest {
protected:
    void SetUp() override {
        CacheVariantTest::SetUp();
        under(flavours::o1);
    }
};

// The older long form for a CAQE whose LDA needs nine digits, whose fourth flag byte is 0x38,
// with opcode 14, minor state 21 and CM request code 49.
TEST_F(OlderFirstCacheTest, CaqeLongForm) {
    // 304 bytes per CAQE puts host entry 2 at 2 × 304 = 0x260 and internal entry 3 at 0x390. Those
    // offsets appear as 0x82000260 and 0x81000390 in the output.
    EXPECT_EQ(C().size, 304u);
    std::uint32_t at = target().hostCaqe(2);
    // The older driver has no name for opcode 14, which prints as "OP 0xe". Minor state 21 has no
    // name either. Of the flags 0x38000001 only bit 0 prints a line, because the 0x38 byte names
    // nothing here.
    RecordImage c = caqe(14, 21, 0x38000001, 3, 7, target().internal(3));
    c.set(C().senderId, 0x12).set(C().startingLda, 0x100000001ull).set(C().currentLda, 0x10).set(C().xferLda, 0x20);
    c.set(C().totalXferCount, 0x40).set(C().transferCount, 0x20).set(C().blocksRemaining, 0x10);
    c.set(C().cmRequestCode, 49).set(C().dataSet, 1).set(C().pageCount, 4).set(C().missingPageCount, 1);
    // The SG list hangs off the cache SG ID this time, with a zero data SG ID. sgLen 4 with
    // 16-byte elements gives ((64 + 47) >> 5) + 1 = 4 blocks, which is 128 bytes.
    c.set(C().sgLen, 4).set(C().cacheSgId, kVector).set(C().fedVdError, 0x11).set(C().fedVdExtStatus, 0x22);
    c.set(C().currentSgEntry, 0x1000).set(C().currentSgOffset, 8).set(C().errorInfo, 0x33).set(C().extStatus, 0x44);
    // prevCaqe is host entry 1 (0x82000130, one 304-byte stride in). Only this older long form
    // prints it, as its last line.
    c.set(C().tempChain, 0x55).set(C().workingPageCount, 6).set(C().prevCaqe, target().hostCaqe(1));
    target().put(at, c);
    sgList({{0x200, 0x9000000}, {0x400, 0x9001000}});
    const std::string head =
        "CAQE 0x82000260:\n"
        "    State:                VERIDADOR!ca_write_state\n"
        "    Minor State:          21 (Unknown CAQE minor state)\n"
        "    Request ID:           0x81000390\n"
        "        Request ID is an \"Internal\" CA_QUEUE_ELEMENT pointer\n"
        "    Sender ID:            0x12\n"
        "    Opcode:               OP 0xe\n"
        "    Info Flags:           0x00000000\n"
        "    Host Xfer ID:         0x7\n"
        "    LU:                   3\n"
        "    Starting LDA:         0x100000001\n"
        "    Current LDA:          0x10\n"
        "    Transfer LDA:         0x20\n"
        "    Total Transfer Count: 0x40\n"
        "    Transfer Count:       0x20\n"
        "    Blocks Remaining:     0x10\n"
        "    CM Request Code:      0x31 (WAITING_FOR_RD_PIPELINE)\n"
        "    Data Set:             0x1\n"
        "    Page Count:           4\n"
        "    Missing Page Count:   1\n"
        "    SG Length:            0x4\n"
        "    Data SG ID:           0x0\n"
        "    Cache SG ID:          0x88000000\n"
        "        Size: 128\n";
    // Two elements are listed although sgLen is 4. The listing prints what is in the SG list,
    // apart from the length field.
    const std::string elements =
        "        cnt: 0x200  Address: 0x9000000\n"
        "        cnt: 0x400  Address: 0x9001000\n";
    const std::string tail =
        "    Blob Descriptor ID:   0x0\n"
        "    CAQE Flags:\n"
        "        Additional CAQE\n"
        "    Temp Chain:           0x55\n"
        "    FED VD status:        0x11\n"
        "    FED VD ext status:    0x22\n"
        "    Current SGD:          0x1000\n"
        "    Current SGD offset:   0x8\n"
        "    Error Info:           0x33\n"
        "    Ext. Status:          0x44\n"
        "    Working Page Count:   6\n"
        "    prev_caqe:            0x82000130\n"
        "\n";
    // Unlike n2's long form, the heading is "CAQE <address>:" with no data-movement line, and LU
    // and LDAs print without SRC/DST prefixes.
    EXPECT_EQ(run("ca_caqe", "82000260"), head + tail);
    // SG lists come with the list forms; every element is in use (no free pool), only this one on unit 3.
    // Neither opcode 14 nor minor state 21 is counted anywhere.
    EXPECT_THAT(run("ca_caqe", "-s -u 3"), EndsWith("In use \"Host Request\" CAQEs (1040):\n" + head + elements + tail +
                                                   "Host Read CAQEs  = 0\nPrefetch CAQEs   = 0\nRead minor states:\n"
                                                   "Host Write CAQEs = 0\nFlush CAQEs = 0\nWrite minor states:\n"));
}

TEST_F(OlderFirstCacheTest, FailedReadsEndTheLongForm) {
    std::uint32_t at = target().hostCaqe(2);
    // A read (opcode 1) in minor state 6 with no host transfer or request ID. The summary below
    // counts it as a prefetch, not a host read.
    RecordImage c = caqe(1, 6, 0, 3);
    c.set(C().sgLen, 0).set(C().dataSgId, kVector);
    target().put(at, c);
    // Failing 32 bytes at kVector makes the SG walk print its failure, yet the -s listing still
    // goes on to the counts.
    host.memory.failReads(kVector, 32);
    std::string out = run("ca_caqe", "-s -u 3");
    // sgLen 0 still allocates ((0 + 47) >> 5) + 1 = 2 blocks, so the size line reads 64.
    EXPECT_THAT(out, HasSubstr("    Data SG ID:           0x88000000\n        Size: 64\n" +
                               readFailed("BM_MEMORY_VECTOR", kVector) +
                               "Host Read CAQEs  = 0\nPrefetch CAQEs   = 1\n"));
    // When the CAQE itself cannot be read, the single-address form prints only the failure line.
    host.memory.failReads(at, 304);
    EXPECT_EQ(run("ca_caqe", "82000260"), readFailed("CA_QUEUE_ELEMENT", at));
}

// A list without an element of address 0 ends at the walk bound.
TEST_F(OlderFirstCacheTest, EndlessSgListStopsAtTheWalkBound) {
    std::uint32_t at = target().hostCaqe(2);
    RecordImage c = caqe(1, 6, 0, 3);
    c.set(C().dataSgId, kVector);
    target().put(at, c);
    // The vector points at kList, where 64 elements follow with nonzero addresses. The only thing
    // that stops the walk is walkStepLimit.
    testkit::bmMemoryVectorImage().set(L().sg.vectorSgPtr, kList).place(host.memory, kVector);
    for (std::uint32_t i = 0; i < 64; ++i)
        testkit::bmSgElementImage().set(L().sg.elementCount, 1).set(L().sg.elementAddress, 0x9000000 + i)
            .place(host.memory, kList + L().sg.elementSize * i);
    // With the limit at 8, the last element printed is index 7 (0x9000007), followed by the stop
    // line. The next check makes sure index 8 never appears.
    brendl::walkStepLimit = 8;
    std::string out = run("ca_caqe", "-s -u 3");
    EXPECT_THAT(out, HasSubstr("        cnt: 0x1  Address: 0x9000007\nList walk stopped after 8 elements.\n"));
    EXPECT_THAT(out, ::testing::Not(HasSubstr("0x9000008")));
}

TEST_F(OlderFirstCacheTest, TerseFormsAndTheOneLineTable) {
    // Opcode 13 prints as "Zero" and minor state 48 as WAITING_FOR_ZERO. Entry 3 below has opcode
    // 200, which the older driver does not name.
    target().put(target().hostCaqe(0), caqe(13, 48, 0, 1, 0, 0x84000000));
    target().put(target().hostCaqe(1), caqe(14, 50, 0, 2, 0, 0x84000100));
    target().put(target().hostCaqe(3), caqe(200, 49, 0, 4));
    inUse({}, {0, 1, 3});
    // The terse flag that ca_caqe -t leaves set holds for a later ca_caqesum of one CAQE.
    EXPECT_EQ(run("ca_caqe", "-t -u 99"),
              f("%10s  %10s  %5s %4s  %16s  %8s  %8s\n", "CAQE", "HIQE", "Cmd", "LUN", "Lda", "Count", "Remain") +
                  "About to read in ca_internal_caqe_array.\nAbout to read in ca_internal_caqe_pool.\n"
                  "In use \"Internal\" CAQEs (0):\nIn use \"Flush\" CAQEs (0):\nIn use \"Host Request\" CAQEs (3):\n");
    // Each ca_caqesum call with an address prints one terse line for the CAQE there. The second
    // address is host entry 1, one 304-byte stride past the array start.
    std::string lines = run("ca_caqesum", "82000000") + run("ca_caqesum", "82000130");
    EXPECT_EQ(lines, f("0x%08x, 0x%08x, %s %4d, ", 0x82000000, 0x84000000, "Zero ", 1) +
                         f("%16llx, %8x, %8x, %s\n", 0ull, 0, 0, "WAITING_FOR_ZERO") +
                         f("0x%08x, 0x%08x, %s %4d, ", 0x82000130, 0x84000100, "OP 0xe", 2) +
                         f("%16llx, %8x, %8x, %s\n", 0ull, 0, 0, "Unknown CAQE minor state"));
    // The table row of opcode 14 and of 200 takes the long form; 49 has no abbreviation.
    std::string table = run("ca_caqe", "-n x");
    // The table column is seven characters wide, so "OP 0xc8" fills it with no padding while
    // "Zero" and "OP 0xe" are right-aligned.
    EXPECT_THAT(table, HasSubstr("|  Zero |"));
    EXPECT_THAT(table, HasSubstr("| OP 0xe|"));
    EXPECT_THAT(table, HasSubstr("|OP 0xc8|"));
    // Minor states 48, 50 and 49 all come through here. 49 has no abbreviation and shows as
    // "Unknown", right-aligned in a sixteen-character column.
    EXPECT_THAT(table, HasSubstr("|         Unknown|"));
    EXPECT_THAT(table, HasSubstr("caqe_count 3, "));
}

// The fixture puts two internal and three host CAQEs in place and marks exactly those as in use.
// The listing tests below all start from that set.
class OlderFirstListingTest : public OlderFirstCacheTest {
protected:
    void SetUp() override {
        OlderFirstCacheTest::SetUp();
        // Internal entry 1 is at 0x81000130. Internal 543 (543 × 304 = 0x284D0) is the last
        // internal slot, and its 0x4000 flag puts it under the Flush heading.
        target().put(target().internal(1), caqe(1, 6, 0x1, 5));
        target().put(target().internal(543), caqe(2, 1, 0x4000, 5));
        // Host 2 is a write in minor state 16 with host transfer ID 1 and request 0x84000000. Host
        // 7 is opcode 14 on LU 3, and host 1039 is the last host slot: a read in minor state 49 on
        // LU 4.
        target().put(target().hostCaqe(2), caqe(2, 16, 0, 3, 1, 0x84000000));
        target().put(target().hostCaqe(7), caqe(14, 21, 0x38000000, 3));
        target().put(target().hostCaqe(1039), caqe(1, 49, 0, 4, 1));
        // The first list holds internal indices and the second host indices, matching the three
        // host entries set above.
        inUse({1, 543}, {2, 7, 1039});
    }
    // The helper joins every CAQE address printed as "\nCAQE 0x...:", each followed by a space.
    // For "\nCAQE 0x81000130:" it skips the six characters "\nCAQE " and stops at the first colon,
    // giving "0x81000130 ".
    static std::string printed(const std::string& output) {
        std::string list;
        for (std::size_t at = output.find("\nCAQE 0x"); at != std::string::npos; at = output.find("\nCAQE 0x", at + 1))
            list += output.substr(at + 6, output.find(':', at) - at - 6) + " ";
        return list;
    }
};

TEST_F(OlderFirstListingTest, InUseListsAndTheirSummary) {
    std::string out = run("ca_caqe");
    // Both the Internal and the Flush heading show 2, yet each lists one entry. The 0x4000 flag
    // decides whether an internal CAQE is printed under Flush.
    EXPECT_THAT(out, HasSubstr("In use \"Internal\" CAQEs (2):\nCAQE 0x81000130:\n"));
    EXPECT_THAT(out, HasSubstr("\nIn use \"Flush\" CAQEs (2):\nCAQE 0x810284d0:\n"));
    EXPECT_THAT(out, HasSubstr("\nIn use \"Host Request\" CAQEs (3):\nCAQE 0x82000260:\n"));
    // Addresses come out in array order, internal first, then host: 7 × 304 = 0x850 and 1039 × 304
    // = 0x4D1D0.
    EXPECT_EQ(printed(out), "0x81000130 0x810284d0 0x82000260 0x82000850 0x8204d1d0 ");
    // ca_caqe counts host 1039 as a host read because it has a host transfer ID. Internal 1 has
    // none and counts as a prefetch. Internal 543 is the flush, host 2 the host write, and opcode
    // 14 on host 7 is not counted.
    EXPECT_THAT(out, EndsWith("\nHost Read CAQEs  = 1\n"
                              "Prefetch CAQEs   = 1\n"
                              "Read minor states:\n"
                              "\tWAITING_FOR_BACKFILL : 1\n"
                              "\tWAITING_FOR_RD_PIPELINE : 1\n"
                              "Host Write CAQEs = 1\n"
                              "Flush CAQEs = 1\n"
                              "Write minor states:\n"
                              "\tWAITING_FOR_FORCED_FLUSH : 1\n"
                              "\tWAITING_FOR_PAGES : 1\n"));
    // No vault CAQE: -x is passed over like any unknown switch.
    EXPECT_EQ(run("ca_caqe", "-x"), out);
    // -h filters on the request ID, and only host entry 2 carries 0x84000000.
    EXPECT_EQ(printed(run("ca_caqe", "-h 84000000")), "0x82000260 ");
    EXPECT_EQ(printed(run("ca_caqe", "-u 4")), "0x8204d1d0 ");
    EXPECT_THAT(run("ca_caqe", "-s"), EndsWith("\tWAITING_FOR_PAGES : 1\n"));
}

// ca_caqesum lists no prefetches and no Data Movement line. Host 1039 has no request ID, so it is
// not a host read here, yet its minor state 49 still shows under the read states.
TEST_F(OlderFirstListingTest, SummaryWithoutDataMovementLine) {
    // The host word is the request id here: the read without one is a prefetch, not shown.
    EXPECT_THAT(run("ca_caqesum"), EndsWith("In use \"Flush\" and \"Additional (prefetch)\" CAQEs (2):\n"
                                            "In use \"Host Request\" CAQEs (3):\n"
                                            "Host Read CAQEs  = 0\n"
                                            "Read minor states:\n"
                                            "\tWAITING_FOR_RD_PIPELINE : 1\n"
                                            "Host Write CAQEs = 1\n"
                                            "Write minor states:\n"
                                            "\tWAITING_FOR_PAGES : 1\n"));
}

// The cases check the 304-byte stride, the counts of 544 internal and 1,040 host entries, and an
// address 8 bytes into an entry, which neither array accepts.
TEST_F(OlderFirstCacheTest, ArraysAndSgSizes) {
    struct Case {
        std::uint32_t address;
        bool internal, host;
    } cases[] = {
        {target().internal(543), true, false},
        {target().internal(544), false, false},
        {target().hostCaqe(1039), false, true},
        {target().hostCaqe(1040), false, false},
        {target().hostCaqe(3) + 8, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brendl::caqe_is_internal(c.address), c.internal) << std::hex << c.address;
        EXPECT_EQ(brendl::caqe_is_host(c.address), c.host) << std::hex << c.address;
    }
    // 16-byte elements: ((16 n + 47) >> 5) + 1 blocks of 32 bytes.
    EXPECT_EQ(brendl::ca_sg_alloc_size(0), 64u);
    // Worked through the formula: n = 0 gives (47 >> 5) + 1 = 2 blocks, which is 64. n = 3 gives
    // (95 >> 5) + 1 = 3, which is 96. n = 4 gives (111 >> 5) + 1 = 4, which is 128.
    EXPECT_EQ(brendl::ca_sg_alloc_size(3), 96u);
    EXPECT_EQ(brendl::ca_sg_alloc_size(4), 128u);
}

TEST_F(OlderFirstCacheTest, NameRowsOfTheOlderDriver) {
    // Flag 4 has no name in the older driver, while n2 calls it CA_PERFORMANCE_ENABLED.
    EXPECT_STREQ(brendl::ca_driver_flag_name(4), "Unknown CACHE_DRIVER_DATA flag");
    EXPECT_STREQ(brendl::ca_driver_flag_name(2), "CA_STOPPED");
    EXPECT_STREQ(brendl::ca_iorb_op_name(13), "IORB_OP_ZERO");
    EXPECT_STREQ(brendl::ca_iorb_op_name(14), "OP 0xe");
    EXPECT_STREQ(brendl::caqe_minor_state_abbrev(49), "Unknown");
    EXPECT_STREQ(brendl::caqe_minor_state_long(50), "Unknown CAQE minor state");
    EXPECT_STREQ(brendl::caqe_minor_state_abbrev(50), "Unknown");
    EXPECT_STREQ(brendl::ca_sm_event_name(67), "CA_PEER_BACKUP_ABORTED");
    EXPECT_STREQ(brendl::ca_sm_event_name(68), "UNKNOWN");
    std::size_t mark = host.output.size();
    // Of 0xFF008001 only two bits are named in this flavour. The eight bits 0xFF000000 print
    // nothing, even though n2 names some of them.
    brendl::ca_print_caqe_flags(0xFF008001);
    EXPECT_EQ(host.output.substr(mark), "        Additional CAQE\n        Request Complete\n");
}

// Entries 0 and 2051 listed in four lines each; nothing of the units' driver data is read.
TEST_F(OlderFirstCacheTest, WriteCacheTable) {
    RecordImage table = testkit::caWriteTableImage();
    // This table is 733,584 bytes, 8,232 fewer than n2's.
    EXPECT_EQ(P().writeTable.size, 733584u);
    const brendl::WriteCacheTableLayout& W = P().writeTable;
    table.set(W.totalPages, 1000).set(W.unassignedPages, 30).set(W.maxPagesPerSp, 400).set(W.cachingLunsPerSp, 8);
    testkit::setLru(table, W.freelist, 0, 11);
    testkit::setLru(table, W.privateFreelist, 0, 12);
    testkit::setLru(table, W.cacheLru, 0, 13);
    // The seven words from offset 209,264 are printed in this order, from the force-flush flag
    // through the hash table size. 209,264 is 4064 + 100 × 2052, the byte just past the last unit
    // entry.
    table.set(brendl::u32(209264), 1).set(brendl::u32(209268), 2).set(brendl::u32(209272), 3);
    table.set(brendl::u32(209276), 4).set(brendl::u32(209280), 5).set(brendl::u32(209284), 6);
    table.set(brendl::u32(209288), 7);
    // Unit entries start at offset 4064 with a stride of 100. Offset 48 of an entry is its page
    // count.
    table.set(brendl::u32(4064 + 48), 9).set(brendl::u32(4064 + 85), 1);
    // Unit 2051 is the last entry. Its LRU length of 4 and its flush count of 2 at offset 60 show
    // up only in its own four lines.
    testkit::setLru(table, 4064 + 100 * 2051, 0, 4);
    table.set(brendl::u32(4064 + 100 * 2051 + 60), 2);
    pages->writeTable(table);
    std::string out = run("ca_printwcache");
    EXPECT_THAT(out, StartsWith("Total Number of pages = 1000\n"
                                "Total Unassigned pages = 30\n"
                                "Max Pages per SP = 400\n"
                                "Caching LUNs per SP = 8\n"
                                "Freelist LRU queue length = 11\n"
                                "Private freelist LRU queue length = 12\n"
                                "Cache LRU queue length = 13\n"
                                "Force Flushes needed flag = 1; watermark flush running count 2\n"
                                "Flags bits\n\tWatermark flushes running = 3\n"
                                "\tOK to enable cache flag = 4; cache initializing flag 5\n"
                                "Restart CM flag/counter = 6\n"
                                "Hash table size = 7\n"
                                "Unit[0]\n\tUnit LRU queue length = 0\n\tPage count = 9\n\ttotal flushes running = 0\n"
                                "Unit[2051]\n\tUnit LRU queue length = 4\n\tPage count = 0\n\ttotal flushes running = 2\n"));
    EXPECT_THAT(out, ::testing::Not(HasSubstr("Unit[2052]")));
    // The printer works from the table alone. Every read is checked so that none touches a unit's
    // driver data.
    for (const auto& read : host.reads)
        EXPECT_NE(read.address, PageTarget::kDriverData) << "a unit's CACHE_DRIVER_DATA was read";
    // Failing one byte 5,120 bytes into the table makes the whole command report a failure at the
    // table's start address.
    host.memory.failReads(PageTarget::kWriteTable + 1024 * 5, 1);
    EXPECT_EQ(run("ca_printwcache"), readFailed("CA_WRITE_CACHE_TABLE", PageTarget::kWriteTable));
}

TEST_F(OlderFirstCacheTest, WriteCacheSettings) {
    settingsSymbols();
    // These symbols feed the "SPS Testing Info" and "CAQE Running Count" lines of the verbose
    // output.
    word("SpsTestingInfo", 0x1);
    word("caqe_running_count", 12);
    RecordImage s = sysconfig();
    s.set(P().sysconfig.writeCacheSize, 1u << 30).set(P().sysconfig.cachePageSize, 16);
    placeSysconfig(s);
    RecordImage unit = testkit::logicalUnitImage();
    unit.set(testkit::luRaidLayouts().unit.sessionId, 77).place(host.memory, unitAddress(2052));
    RecordImage table = testkit::caWriteTableImage();
    const brendl::WriteCacheTableLayout& W = P().writeTable;
    // In this layout offset 88 holds the first dirty unit, 92 its count, and the last word
    // (733,580) TempWriteAside.
    table.set(W.totalPages, 1000).set(brendl::u32(88), 6).set(brendl::u32(92), 1).set(brendl::u32(733580), 40);
    // Unit 0 gets 20 pages, with next 7 at offset 92 and prev 5 at offset 96, matching its
    // cu_table row.
    table.set(brendl::u32(4064 + 48), 20).set(brendl::u32(4064 + 92), 7).set(brendl::u32(4064 + 96), 5);
    // In unit 2051, byte 85 shows as the 'i' flag and byte 88 as the 'd' flag. Offset 60 fills the
    // first of the two trailing numbers.
    table.set(brendl::u32(4064 + 100 * 2051 + 48), 3).set(brendl::u8(4064 + 100 * 2051 + 85), 1);
    table.set(brendl::u8(4064 + 100 * 2051 + 88), 1).set(brendl::u32(4064 + 100 * 2051 + 60), 2);
    testkit::setLru(table, 4064 + 100 * 2051, 0, 15);
    pages->writeTable(table);
    // -v adds the settings lines and the per-unit cu_table rows. Only units with something to show
    // get a row: 0 and 2051 here.
    std::string out = run("ca_pwc", "-v");
    EXPECT_THAT(out, HasSubstr("\n WC Size: 1024 MB, Pg Size 8 KB\n"));
    EXPECT_THAT(out, HasSubstr("SPS Testing Info: 0x1\n"));
    EXPECT_THAT(out, HasSubstr("\nDirty Units:\n\tDCUa Glut\n"));
    EXPECT_THAT(out, ::testing::Not(HasSubstr("\n\nDirty Units:\n")));
    EXPECT_THAT(out, HasSubstr("CAQE Running Count: 12\n" + f("WC Table %08x:\n", PageTarget::kWriteTable) +
                               "   Tot # pgs: 1000,  Tot Usgn Pgs: 0\n   Max pgs per SP: 0\n   FreeList: 0 pages\n"
                               "   CacheLRU: 0 pages\n   First Dirty: 6, Count 1\n"
                               "cu_table unit next prev  pages    lru flags flush\n" +
                               f("%08x %4d,%4d,%4d %6d,%6d %c%c%c%c%c %2d %2d\n", PageTarget::kWriteTable + 4064, 0, 7,
                                 5, 20, 0, ' ', ' ', ' ', ' ', ' ', 0, 0) +
                               f("%08x %4d,%4d,%4d %6d,%6d %c%c%c%c%c %2d %2d\n",
                                 PageTarget::kWriteTable + 4064 + 100 * 2051, 2051, 0, 0, 3, 15, 'i', ' ', ' ', ' ',
                                 'd', 2, 0) +
                               "   Unit 2051 UnitLru:     15 pages\n   TempWriteAside: 40 blocks\n"));
    // The peer's table follows without an empty line.
    pages->writeTable(table, PageTarget::kPeerWriteTable, PageTarget::kPeerWriteTableSymbol);
    // The peer table is placed at its own address and symbol. It prints as "PWC Table:" with
    // counts in hex, so 1000 shows as 0x3e8.
    EXPECT_THAT(run("ca_pwc"), HasSubstr("   TempWriteAside: 40 blocks\nPWC Table:\n   Tot # pgs: 0x3e8,"));
    // A size below 1 MB shows 0; the read cache's size too is held in bytes.
    s.set(P().sysconfig.writeCacheSize, (1u << 20) - 1).set(P().sysconfig.spaReadCacheSize, 3u << 20);
    placeSysconfig(s);
    EXPECT_THAT(run("ca_pwc"), HasSubstr("\n WC Size: 0 MB, Pg Size 8 KB\n"));
    EXPECT_THAT(run("ca_prc"), HasSubstr("RC MC-Current Size: 3 MB, Pg Size 8 KB\n"));
}

// The single printer: labels of its own, both blocks of type 34, no line for a type without a row.
TEST_F(OlderFirstCacheTest, MessagePrinter) {
    const std::string header34 = "Message at 0x8a000000\n     Sender:  0xffffffff\n     ReqID:   0x9\n"
                                 "     MsgType: 0x22\n     MsgType: ";
    RecordImage m = testkit::cacheMessageImage();
    // Sender 0xFFFF, type 34 and request ID 9 fill the header lines. The rest of the bytes are
    // decoded twice, once for each block of type 34.
    m.set(brendl::u16(0), 0xFFFF).set(brendl::u16(2), 34).set(brendl::u32(4), 9);
    // Read as ZOV_SPS_MSG, bytes 12 to 15 (0x02, 0x00, 0x0304) give Status 0x3040002, and bytes 16
    // to 17 (5, 6) give Config Status 0x605. The SWAP_ACK block reads the same bytes field by
    // field.
    m.set(brendl::u32(8), 0x81).set(brendl::u8(12), 2).set(brendl::u16(14), 0x304).set(brendl::u8(16), 5);
    m.set(brendl::u8(17), 6).set(brendl::u32(20), 0x200).set(brendl::u32(24), 3);
    m.place(host.memory, kMessage);
    EXPECT_EQ(run("pmsg", "8a000000"), header34 +
                                           "SWAP_ACK\n"
                                           "              ErrCode:    0x2\n"
                                           "              DHCode:     0x304\n"
                                           "              MDState:    0x5\n"
                                           "              Spare:      0x6\n"
                                           "              XferCnt:    0x200\n"
                                           "              Lun:        0x3\n"
                                           "ZOV_SPS_MSG\n"
                                           "              MsgCode:        0x81\n"
                                           "              Status:         0x3040002\n"
                                           "              Config Status:  0x605\n"
                                           "\n\n");
    // Type 2 has no row, so the second MsgType line stays empty and no block follows.
    m.set(brendl::u16(2), 2).place(host.memory, kMessage);
    EXPECT_EQ(run("pmsg", "8a000000"), "Message at 0x8a000000\n     Sender:  0xffffffff\n     ReqID:   0x9\n"
                                       "     MsgType: 0x2\n     MsgType: \n\n");
    // Without an address the message at 0 is read.
    EXPECT_EQ(run("pmsg"), readFailed("MESSAGE ", 0));
}

TEST_F(OlderFirstCacheTest, CommandStatusMessages) {
    RecordImage m = testkit::cacheMessageImage();
    // Offset 12 is data1, 16 is data2 (the CMB pointer) and 4 the request ID, all echoed on the
    // data line.
    m.set(brendl::u16(2), 38).set(brendl::u32(4), 1).set(brendl::u32(12), 0).set(brendl::u32(16), kCmb);
    m.place(host.memory, kMessage);
    RecordImage cmb = testkit::cmiCmbImage();
    cmb.set(L().messages.cmbFirstElement, kList).place(host.memory, kCmb);
    // In this flavour the CMB's first element is a CMI virtual SG element, and its data pointer
    // leads straight to the record.
    testkit::cmiVirtualSgElementImage().set(L().messages.virtualSgData, kRecords).place(host.memory, kList);
    testkit::caCacheRecordImage().set(L().messages.recordAction, 116).place(host.memory, kRecords);
    const std::string head = "Message at 0x8a000000\n     Sender:  0x0\n     ReqID:   0x1\n     MsgType: 0x26\n"
                             "     MsgType: CMI_CMD_STATUS\n";
    std::string data = f("                data1: 0x%x, data2: 0x%x, request_id: 0x%x\n", 0, kCmb, 1);
    // With data1 0 the Peer ACK line is printed first. A nonzero second argument then decodes
    // record action 116 into the "Free swapped pages ACK" line.
    EXPECT_EQ(run("pmsg", "8a000000 2"), head + data +
                                             "              Cache State Machine Peer ACK\n"
                                             "              Free swapped pages ACK\n\n\n");
    // An argument of 0 skips the cache decode, leaving only the data line and the closing blank
    // lines.
    EXPECT_EQ(run("pmsg", "8a000000 0"), head + data + "\n\n");
    // Failing the element's 16 bytes keeps the Peer ACK line but ends the message with the failure
    // text and no closing blank lines.
    host.memory.failReads(kList, 16);
    EXPECT_EQ(run("pmsg", "8a000000 1"), head + data + "              Cache State Machine Peer ACK\n" +
                                             readFailed("CMI_VIRTUAL_SG_ELEMENT", kList));
    struct Case {
        std::uint32_t data1;
        const char* line;
    } cases[] = {{1, "              CMI Channel Close Acknowledge\n"}, {3, "              CMI Write Channel Error\n"}};
    // data1 values 1 and 3 print only their own line. No element or record is read for them.
    for (const Case& c : cases) {
        m.set(brendl::u32(12), c.data1).place(host.memory, kMessage);
        data = f("                data1: 0x%x, data2: 0x%x, request_id: 0x%x\n", c.data1, kCmb, 1);
        EXPECT_EQ(run("pmsg", "8a000000 1"), head + data + c.line + "\n\n");
    }
}

// A 40-byte element: one record and the partial-record line; the next element's records come from
// its own address.
TEST_F(OlderFirstCacheTest, EventMessageRecords) {
    RecordImage m = testkit::cacheMessageImage();
    // Type 39 points at an MDB, and the SG list sits inside the MDB at mdbSgList.
    m.set(brendl::u16(2), 39).set(brendl::u32(16), kMdb).place(host.memory, kMessage);
    testkit::cmiMdbImage().place(host.memory, kMdb);
    const brendl::CacheSgLayouts& S = L().sg;
    std::uint32_t list = kMdb + L().messages.mdbSgList;
    // Records are 32 bytes. A count of 40 holds one whole record plus 8 leftover bytes, which
    // gives the partial-record line.
    testkit::bmSgElementImage().set(S.elementCount, 40).set(S.elementAddress, kRecords).place(host.memory, list);
    // This second element holds 64 bytes at kRecords + 0x100, which is two records at 0x100 and
    // 0x120. They are read from this element's own address, not from where the first element
    // stopped.
    testkit::bmSgElementImage().set(S.elementCount, 64).set(S.elementAddress, kRecords + 0x100)
        .place(host.memory, list + S.elementSize);
    // An all-zero third element ends the list.
    testkit::bmSgElementImage().place(host.memory, list + 2 * S.elementSize);
    const brendl::CacheMessageLayouts& M = L().messages;
    testkit::caCacheRecordImage().set(M.recordAction, 102).set(M.recordLun, 4).set(M.recordLda, 0x80)
        .set(M.recordPage, 0x7000).place(host.memory, kRecords);
    testkit::caCacheRecordImage().set(M.recordAction, 104).place(host.memory, kRecords + 0x100);
    // Action 114 has no row and prints as an unknown action.
    testkit::caCacheRecordImage().set(M.recordAction, 114).place(host.memory, kRecords + 0x120);
    EXPECT_EQ(run("pmsg", "8a000000 5"), "Message at 0x8a000000\n     Sender:  0x0\n     ReqID:   0x0\n"
                                         "     MsgType: 0x27\n     MsgType: CMI_EVENT_MSG\n"
                                         "             Remove Page: 0x7000 LUN: 4 LDA: 0x80\n"
                                         "             ***Partial header record not handled\n"
                                         "              Take page, none available\n"
                                         "              Unkown action of 114\n\n\n");
    // A break in the walk ends the message without its closing lines and leaves the flag set.
    host.breakAfterPolls(2);
    std::string out = run("pmsg", "8a000000 5");
    EXPECT_THAT(out, ::testing::Not(EndsWith("\n\n")));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// The front-end target is held in an optional because it is built from host only after the base
// setup has run.
class OlderFirstHostCmdsTest : public CacheVariantTest {
protected:
    void SetUp() override {
        CacheVariantTest::SetUp();
        under(flavours::o1, false);
        frontEnd.emplace(host);
    }
    std::optional<testkit::FrontEndTarget> frontEnd;
};

TEST_F(OlderFirstHostCmdsTest, HiqesOf152BytesAndABreakDuringTheCopy) {
    const brendl::HiqeLayout& H = L().hiqe;
    EXPECT_EQ(H.size, 152u);
    RecordImage entry = testkit::sfeItlqImage();
    const brendl::SfeItlqLayout& Q = testkit::drvObjLayouts().itlq;
    // The ITL queue head is the first HIQE. Two HIQEs are linked through sfeNextHiqe, and the
    // second one's zero link ends the chain.
    entry.set(Q.cmdqHead, 0x87000000).set(Q.cmdqLength, 2).set(Q.cmdqMax, 4);
    frontEnd->itlq(3, entry);
    for (std::uint32_t i = 0; i < 2; ++i)
        testkit::hiqeImage().set(H.iopbPtr, 0x86000000 + i).set(H.sfeNextHiqe, i == 0 ? 0x87000100 : 0)
            .place(host.memory, 0x87000000 + 0x100 * i);
    std::string out = run("hostcmds", "0 3");
    EXPECT_THAT(out, HasSubstr("\nHIQE at 0x87000000:\n\tIOPB: 0x86000000\n"));
    EXPECT_THAT(out, HasSubstr("\nHIQE at 0x87000100:\n\tIOPB: 0x86000001\n"));
    // The second HIQE has to be read as one 152-byte block at its address.
    bool whole = false;
    for (const auto& read : host.reads)
        whole = whole || (read.address == 0x87000100 && read.size == 152);
    EXPECT_TRUE(whole);
    host.clearLogs();
    // With a break after three polls, only the ITL heading is printed before the walk stops, and
    // stickyAbort is left set.
    host.breakAfterPolls(3);
    EXPECT_EQ(run("hostcmds", "0 3"), "I-T-L Database for Init 0x0, Target 0x3:\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(OlderFirstCacheTest, TraceNamesWithoutDataMovement) {
    constexpr std::uint64_t kDescriptor = 0x80400000;
    constexpr std::uint32_t kEntries = 0x80500000;
    host.resolve("VERIDADOR!ca_trace_buffer", kDescriptor);
    host.memory.map(kEntries, 8192 * 40);
    RecordImage d(16);
    // The descriptor's word at offset 8 and the entry pointer at offset 12 locate the 40-byte
    // trace entries in the mapped region.
    d.set(brendl::u64(0), 10000000).set(brendl::u32(8), 3).set(brendl::u32(12), kEntries).place(host.memory, kDescriptor);
    // Each entry's 16-bit code sits at offset 26. Only 308 has a name here (CA_DEQUEUE_ZEROQ), so
    // 24, 309 and 512 print as numbers.
    const std::uint16_t codes[] = {24, 308, 309, 512};
    for (std::uint32_t s = 0; s < 4; ++s)
        RecordImage(40).set(brendl::u64(0), 1000 + 10 * s).set(brendl::u16(26), codes[s])
            .place(host.memory, kEntries + 40 * s);
    std::string out = run("ca_trace", "4");
    EXPECT_THAT(out, HasSubstr(" 24\n"));
    EXPECT_THAT(out, HasSubstr(" CA_DEQUEUE_ZEROQ\n"));
    EXPECT_THAT(out, HasSubstr(" 309\n"));
    EXPECT_THAT(out, EndsWith(" 512\n"));
}

}  // namespace
