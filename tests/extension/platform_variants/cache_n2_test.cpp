// The cache views of the second-platform flavour: 1,984 internal and 528 host CAQEs of 328 bytes,
// the page-move bit 26, 8-byte SG elements and their heap sizes, the smaller SG pools, the
// 741,816-byte write-cache table and the message types numbered otherwise.
#include "cache/cache_log_names.h"
#include "cache/caqe_names.h"
#include "cache/caqe_records.h"
#include "cache_variant_fixture.h"
#include "framework/abort.h"

namespace {

using namespace cachevariants;
namespace flavours = brendl::flavours;
using ::testing::EndsWith;
using ::testing::HasSubstr;

class SecondPlatformCacheTest : public CacheVariantTest {
protected:
    void SetUp() override {
        CacheVariantTest::SetUp();
        under(flavours::n2);
    }
};

// The newest long form with bit 26 as the page-move bit and SG lines without physical addresses.
TEST_F(SecondPlatformCacheTest, CaqeLongFormWithThePageMoveBit) {
    // At 328 bytes per CAQE, host entry 2 sits 2 × 328 = 0x290 bytes into the host array, so the
    // long form below prints it as 0x82000290.
    std::uint32_t at = target().hostCaqe(2);
    // The arguments are opcode 1 (IORB_OP_READ), minor state 49, flags 0x04000001 (bit 26 page
    // move plus bit 0 Additional CAQE), LU 3, host transfer ID 7 and internal entry 1983 as
    // request ID. The request ID prints as 0x8109ecb8 because 1983 × 328 = 0x9ECB8.
    RecordImage c = caqe(1, 49, 0x04000001, 3, 7, target().internal(1983));
    // These destination fields are shown only because the page-move bit is set. That bit turns the
    // single LU/LDA block into the paired SRC and DST lines of the expected head.
    c.set(C().startingLda, 0x100000001ull).set(C().dstLu, 9).set(C().dstStartingLda, 0x40).set(C().sgLen, 4);
    // Request code 21 prints as 0x15 (WAITING_FOR_READ_SG). kVector is the SG ID that appears as
    // 0x88000000.
    c.set(C().cmRequestCode, 21).set(C().dataSgId, kVector);
    target().put(at, c);
    // Only three elements are given although sgLen is 4. The size line still reads 96, which is
    // ca_sg_alloc_size(4) and not a count of the listed elements.
    sgList({{0x200, 0x9000000}, {0x400, 0x9001000}, {0x600, 0x9002000}});
    const std::string head =
        "CAQE: 0x82000290\n"
        "Data Movement: Page Move\n"
        "    State:                VERIDADOR!ca_write_state\n"
        "    Minor State:          49 (Unknown CAQE minor state)\n"
        "    Request ID:           0x8109ecb8\n"
        "        Request ID is an \"Internal\" CA_QUEUE_ELEMENT pointer\n"
        "    Sender ID:            0x0\n"
        "    Opcode:               IORB_OP_READ\n"
        "    Info Flags:           0x00000000\n"
        "    Host Xfer ID:         0x7\n"
        "    SRC LU:               3\n"
        "    SRC Starting LDA:     0x100000001\n"
        "    SRC Current LDA:      0x0\n"
        "    SRC Transfer LDA:     0x0\n"
        "    DST LU:               9\n"
        "    DST Starting LDA:     0x40\n"
        "    DST Current LDA:      0x0\n"
        "    DST Transfer LDA:     0x0\n"
        "    Total Transfer Count: 0x0\n"
        "    Transfer Count:       0x0\n"
        "    Blocks Remaining:     0x0\n"
        "    CM Request Code:      0x15 (WAITING_FOR_READ_SG)\n"
        "    Data Set:             0x0\n"
        "    Page Count:           0\n"
        "    Missing Page Count:   0\n"
        "    SG Length:            0x4\n"
        "    Data SG ID:           0x88000000\n"
        "        Size: 96\n";
    // The element lines appear only with -s. The single-address form at the first check goes
    // straight from the size line to the tail.
    const std::string elements =
        "        cnt: 0x200  Address: 0x9000000\n"
        "        cnt: 0x400  Address: 0x9001000\n"
        "        cnt: 0x600  Address: 0x9002000\n";
    // Bit 26 adds the "DM OP MOVE" line under the CAQE flags, next to bit 0's "Additional CAQE".
    const std::string tail =
        "    Cache SG ID:          0x0\n"
        "    Blob Descriptor ID:   0x0\n"
        "    CAQE Flags:\n"
        "        Additional CAQE\n"
        "        DM OP MOVE\n"
        "    Temp Chain:           0x0\n"
        "    FED VD status:        0x0\n"
        "    FED VD ext status:    0x0\n"
        "    Current SGD:          0x0\n"
        "    Current SGD offset:   0x0\n"
        "    Error Info:           0x0\n"
        "    Ext. Status:          0x0\n"
        "    Working Page Count:   0\n"
        "\n";
    // The address argument is hex without a 0x prefix and prints one CAQE without its SG elements.
    EXPECT_EQ(run("ca_caqe", "82000290"), head + tail);
    // Every element in use; unit 3 has this one. It counts one host read and one data movement;
    // minor state 49 counts nothing.
    EXPECT_THAT(run("ca_caqe", "-s -u 3"),
                EndsWith("In use \"Host Request\" CAQEs (528):\n" + head + elements + tail +
                         "Host Read CAQEs  = 1\nPrefetch CAQEs   = 0\nRead minor states:\nHost Write CAQEs = 0\n"
                         "Flush CAQEs = 0\nData Movement requests = 1\nWrite minor states:\n"));
    // Bit 29 is nothing in this flavour.
    c.set(C().flags, 0x20000000).set(C().minorState, 21).set(C().opcode, 2).set(C().hostXferId, 0);
    // The record is rewritten in place at the same host slot. The second listing sees opcode 2
    // (write), minor state 21, no host transfer ID, and bit 29 in place of bits 26 and 0.
    target().put(at, c);
    // Without the page-move bit the LDA block falls back to unprefixed lines. Because bit 29 names
    // nothing, the tail is spliced to drop every flag line. A write with host transfer ID 0 is
    // counted as a flush, not a host write, and its minor state 21 is now tallied.
    EXPECT_THAT(run("ca_caqe", "-u 3"),
                EndsWith("    Minor State:          21 (WAITING_FOR_READ_SG)\n"
                         "    Request ID:           0x8109ecb8\n"
                         "        Request ID is an \"Internal\" CA_QUEUE_ELEMENT pointer\n"
                         "    Sender ID:            0x0\n"
                         "    Opcode:               IORB_OP_WRITE\n"
                         "    Info Flags:           0x00000000\n"
                         "    Host Xfer ID:         0x0\n"
                         "    LU:                   3\n"
                         "    Starting LDA:     0x100000001\n"
                         "    Current LDA:      0x0\n"
                         "    Transfer LDA:     0x0\n"
                         "    Total Transfer Count: 0x0\n"
                         "    Transfer Count:       0x0\n"
                         "    Blocks Remaining:     0x0\n"
                         "    CM Request Code:      0x15 (WAITING_FOR_READ_SG)\n"
                         "    Data Set:             0x0\n"
                         "    Page Count:           0\n"
                         "    Missing Page Count:   0\n"
                         "    SG Length:            0x4\n"
                         "    Data SG ID:           0x88000000\n"
                         "        Size: 96\n" +
                         tail.substr(0, tail.find("        Additional")) + tail.substr(tail.find("    Temp")) +
                         "Host Read CAQEs  = 0\nPrefetch CAQEs   = 0\nRead minor states:\nHost Write CAQEs = 0\n"
                         "Flush CAQEs = 1\nData Movement requests = 0\nWrite minor states:\n"
                         "\tWAITING_FOR_READ_SG : 1\n"));
}

// Three host entries give one read, one write and two data-movement requests. One CAQE can add to
// both a read or write count and the data-movement count.
TEST_F(SecondPlatformCacheTest, SummaryCountsThePageMoveBit) {
    // Entry 0 is a read in minor state 6 with the page-move bit. It counts as a host read
    // (WAITING_FOR_BACKFILL) and as a data movement.
    target().put(target().hostCaqe(0), caqe(1, 6, 0x04000000, 1, 0, 0x84000000));
    // Entry 527 is the last of the 528 host slots. Opcode 14 is IORB_OP_DATAMOVE in this flavour,
    // and this entry adds neither a read nor a write line.
    target().put(target().hostCaqe(527), caqe(14, 50, 0, 1));
    // Bit 29 has no meaning here, so this write in minor state 1 is counted only as a host write
    // (WAITING_FOR_FORCED_FLUSH).
    target().put(target().hostCaqe(5), caqe(2, 1, 0x20000000, 1, 0, 0x84000100));
    // No internal entries are in use, and these three host indices make up the count of 3 in the
    // heading.
    inUse({}, {0, 5, 527});
    EXPECT_THAT(run("ca_caqesum"), EndsWith("In use \"Host Request\" CAQEs (3):\n"
                                            "Host Read CAQEs  = 1\n"
                                            "Read minor states:\n"
                                            "\tWAITING_FOR_BACKFILL : 1\n"
                                            "Host Write CAQEs = 1\n"
                                            "Write minor states:\n"
                                            "\tWAITING_FOR_FORCED_FLUSH : 1\n"
                                            "Data Movement requests = 2\n"));
    // No vault CAQE: -x lists the CAQEs in use as without it.
    EXPECT_EQ(run("ca_caqe", "-x"), run("ca_caqe"));
    // The help text for ca_caqe names no vault CAQE under this flavour, while the same query under
    // n1 does.
    EXPECT_EQ(run("help", "ca_caqe").find("Vault"), std::string::npos);
    EXPECT_NE(testkit::runUnder(flavours::n1, "help", "ca_caqe").find("Vault"), std::string::npos);
}

// Each array's last entry must be accepted and the entry just past it rejected. That checks both
// the 328-byte stride and the counts of 1,984 internal and 528 host entries.
TEST_F(SecondPlatformCacheTest, ArraysPoolsAndSgSizes) {
    struct Case {
        std::uint32_t address;
        bool internal, host;
    } cases[] = {
        {CacheTarget::kInternalBase + 1983 * 328, true, false},
        {CacheTarget::kInternalBase + 1984 * 328, false, false},
        {CacheTarget::kHostBase + 527 * 328, false, true},
        {CacheTarget::kHostBase + 528 * 328, false, false},
    };
    for (const Case& c : cases) {
        // Streaming the address in hex makes a failing case name the address that broke.
        EXPECT_EQ(brendl::caqe_is_internal(c.address), c.internal) << std::hex << c.address;
        EXPECT_EQ(brendl::caqe_is_host(c.address), c.host) << std::hex << c.address;
    }
    // 8-byte elements: ((8 n + 39) >> 5) + 1 blocks of 32 bytes.
    EXPECT_EQ(brendl::ca_sg_alloc_size(0), 64u);
    // Worked through the formula: n = 0 gives (39 >> 5) + 1 = 2 blocks, which is 64 bytes. n = 3
    // gives (63 >> 5) + 1 = 2 blocks, still 64. n = 4 gives (71 >> 5) + 1 = 3 blocks, which is 96.
    EXPECT_EQ(brendl::ca_sg_alloc_size(3), 64u);
    EXPECT_EQ(brendl::ca_sg_alloc_size(4), 96u);
    // The pool ranges are loaded before any pool query below.
    brendl::ca_load_sg_pool_ranges();
    const std::uint32_t b = CacheTarget::kSgPoolBase;
    // The pools lie back to back from kSgPoolBase in the order write, flush, read, prefetch. Write
    // ends at 0x19B77F (0x19B780 = 1,685,376 bytes) and flush then takes 0x40000 bytes up to
    // 0x1DB780.
    EXPECT_TRUE(brendl::ca_in_write_sg_pool(b + 0x19B77F));
    EXPECT_FALSE(brendl::ca_in_write_sg_pool(b + 0x19B780));
    EXPECT_TRUE(brendl::ca_in_flush_sg_pool(b + 0x19B780));
    EXPECT_TRUE(brendl::ca_in_read_sg_pool(b + 0x1DB780));
    // Read spans 0x89280 bytes (561,792) and prefetch 0x4400 (17,408). That puts prefetch's last
    // byte at 0x268DFF.
    EXPECT_TRUE(brendl::ca_in_prefetch_sg_pool(b + 0x268DFF));
    EXPECT_FALSE(brendl::ca_in_prefetch_sg_pool(b + 0x268E00));
}

TEST_F(SecondPlatformCacheTest, HeapTotalsOutOfTheSmallerPools) {
    const std::uint32_t b = CacheTarget::kSgPoolBase;
    RecordImage c = caqe(1, 6, 0, 1);
    // The data SG ID is the write pool's last byte and the cache SG ID the flush pool's first.
    // With sgLen 4, each adds ca_sg_alloc_size(4) = 96 to its own pool's total.
    c.set(C().sgLen, 4).set(C().dataSgId, b + 0x19B77F).set(C().cacheSgId, b + 0x19B780);
    target().put(target().hostCaqe(4), c);
    inUse({}, {4});
    std::string out = run("ca_heaps");
    // The "out of" figures are the pool sizes worked out in ArraysPoolsAndSgSizes. The read and
    // prefetch totals stay 0 because no SG ID falls in them.
    EXPECT_THAT(out, HasSubstr("Total Write Size: 96 out of 1685376\n"));
    EXPECT_THAT(out, HasSubstr("Total Read Size: 0 out of 561792\n"));
    EXPECT_THAT(out, HasSubstr("Total Flush Size: 96 out of 262144\n"));
    EXPECT_THAT(out, HasSubstr("Total Prefecth Size: 0 out of 17408\n"));
    // ca_sgls reports the same 96-byte allocation, in decimal and in hex.
    EXPECT_THAT(run("ca_sgls"), HasSubstr("        Length:   96 (0x60)\n"));
}

TEST_F(SecondPlatformCacheTest, NameRows) {
    // Events 68 and 70 have names in this flavour, and 71 falls outside the named rows.
    EXPECT_STREQ(brendl::ca_sm_event_name(68), "CA_CACHE_ENABLED");
    EXPECT_STREQ(brendl::ca_sm_event_name(70), "CA_CACHE_DISABLING");
    EXPECT_STREQ(brendl::ca_sm_event_name(71), "UNKNOWN");
    EXPECT_STREQ(brendl::ca_driver_flag_name(4), "CA_PERFORMANCE_ENABLED");
    EXPECT_STREQ(brendl::ca_iorb_op_name(14), "IORB_OP_DATAMOVE");
    EXPECT_STREQ(brendl::caqe_minor_state_abbrev(50), "Unknown");
    // Only the text printed after this mark is compared, so earlier output from the fixture is
    // left out.
    std::size_t mark = host.output.size();
    // Of the six bits in 0x3F000000, three print a line, in the order expected.
    brendl::ca_print_caqe_flags(0x3F000000);
    EXPECT_EQ(host.output.substr(mark),
              "        Retain Flushed Pages\n        SRC/DST Values swapped\n        DM OP MOVE\n");
}

TEST_F(SecondPlatformCacheTest, MessageTypesNumberedOtherwise) {
    RecordImage m = testkit::cacheMessageImage();
    // The 16-bit word at offset 2 is the message type. Type 108 (0x6c) is MSG_BD_CM_MSG in this
    // flavour's numbering.
    m.set(brendl::u16(2), 108).set(brendl::u32(8), 1).place(host.memory, kMessage);
    EXPECT_THAT(run("pmsg", "8a000000"), HasSubstr("     MsgType: 0x6c\n     MsgType: MSG_BD_CM_MSG\n"));
    // Types 109, 113 and 114 have no row. The printer ends with its error line right after the
    // numeric type.
    for (std::uint16_t type : {109, 113, 114}) {
        m.set(brendl::u16(2), type).place(host.memory, kMessage);
        EXPECT_THAT(run("pmsg", "8a000000"), EndsWith(f("     MsgType: 0x%x\n     MsgType: ", type) +
                                                      "ERROR: Not a vaild message type"));
    }
    // Type 112 maps to MSG_RLT_ACK here.
    m.set(brendl::u16(2), 112).place(host.memory, kMessage);
    EXPECT_THAT(run("pmsg", "8a000000"), HasSubstr("     MsgType: MSG_RLT_ACK\n"));
    // Type 38's CMB points at an 8-byte SG element.
    m.set(brendl::u16(2), 38).set(brendl::u32(4), 1).set(brendl::u32(16), kCmb).place(host.memory, kMessage);
    // The CMB's first-element pointer leads to kList, where the SG element is built by hand below.
    testkit::cmiCmbImage().set(L().messages.cmbFirstElement, kList).place(host.memory, kCmb);
    // An 8-byte element holds a 32-bit count at offset 0 and a 32-bit address at offset 4. A count
    // of 32 covers one cache record at kRecords.
    RecordImage element(8);
    element.set(brendl::u32(0), 32).set(brendl::u32(4), kRecords).place(host.memory, kList);
    // Record action 116 gives the second line, "Free swapped pages ACK". The first line comes
    // before the record is read, as the failed-read check below shows.
    testkit::caCacheRecordImage().set(L().messages.recordAction, 116).place(host.memory, kRecords);
    EXPECT_THAT(run("pmsg", "8a000000 1"), EndsWith("              Cache State Machine Peer ACK\n"
                                                    "              Free swapped pages ACK\n"));
    // Failing all eight element bytes ends the decode with the read-failure text for BM_SG_ELEMENT
    // at kList.
    host.memory.failReads(kList, 8);
    EXPECT_THAT(run("pmsg", "8a000000 1"), EndsWith(readFailed("BM_SG_ELEMENT", kList)));
    // The newest flavour's pmsg: a usage line without an address, the cache decode only for 1.
    EXPECT_EQ(run("pmsg"), "!pmsg <message address> <optional: treat as cache msg>\n");
}

TEST_F(SecondPlatformCacheTest, WriteCacheSettingsAndSessions) {
    // The table is 741,816 bytes, so its last 32-bit word sits at offset 741,812.
    EXPECT_EQ(P().writeTable.size, 741816u);
    settingsSymbols();
    RecordImage s = sysconfig();
    // 536,870,912 bytes prints as 512 MB, and a page-size value of 16 prints as 8 KB.
    s.set(P().sysconfig.writeCacheSize, 536870912).set(P().sysconfig.cachePageSize, 16);
    placeSysconfig(s);
    const brendl::LogicalUnitLayout& U = testkit::luRaidLayouts().unit;
    // The session ID is read from the unit record at index 2052, not from any unit in the table.
    testkit::logicalUnitImage().set(U.sessionId, 77).place(host.memory, unitAddress(2052));
    testkit::logicalUnitImage().set(U.state, 2).set(U.dirtyWord, 5).place(host.memory, unitAddress(3));
    RecordImage table = testkit::caWriteTableImage();
    // The last word of the table is the TempWriteAside count (40 blocks), and offset 112 holds the
    // first dirty unit (6).
    table.set(brendl::u32(741812), 40).set(brendl::u32(112), 6);
    pages->writeTable(table);
    std::string out = run("ca_pwc");
    EXPECT_THAT(out, HasSubstr("\n\nCache SessionId=77\n\n WC Size: 512 MB, Pg Size 8 KB\n"));
    EXPECT_THAT(out, HasSubstr("\n\nDirty Units:\n"));
    EXPECT_THAT(out, HasSubstr("\n\nWC Table "));
    EXPECT_THAT(out, HasSubstr("   First Dirty: 6, Count 0\n   TempWriteAside: 40 blocks\n"));
    // Unit 2052 is listed unbound; unit 3 with its state.
    std::string sessions = run("ca_sessionid");
    EXPECT_THAT(sessions, HasSubstr("\nCache SessionId=77\n\n"));
    EXPECT_THAT(sessions, HasSubstr("3:"));
    EXPECT_THAT(sessions, EndsWith(":0:0:0, \n\n"));
    EXPECT_THAT(sessions, HasSubstr("2052:"));
}

}  // namespace
