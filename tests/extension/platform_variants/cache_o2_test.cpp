// The cache views of the older second-platform flavour: the older long form and message printer
// over the second platform's arrays, 8-byte SG elements and 64-byte MDBs, and the settings views
// with SYSCONFIG at 36 (112 bytes) and the unit table pointer at 148.
#include "cache/cache_log_names.h"
#include "cache/caqe_names.h"
#include "cache/caqe_records.h"
#include "cache_variant_fixture.h"
#include "framework/abort.h"
#include "frontend_records.h"

namespace {

using namespace cachevariants;
namespace flavours = brendl::flavours;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class OlderSecondCacheTest : public CacheVariantTest {
protected:
    void SetUp() override {
        CacheVariantTest::SetUp();
        // Selects the older second-platform profile after the base SetUp and before any record is
        // built, so every builder below lays records out by it; page tables are placed as well by
        // default.
        under(flavours::o2);
    }
};

TEST_F(OlderSecondCacheTest, CaqeLongFormOfEightByteLists) {
    // Host CAQEs are 304 bytes apart, so hostCaqe(527) is 0x82000000 + 527 * 304 = 0x820271d0, the
    // address the long form is asked for, and hostCaqe(1) is 0x82000130, the printed Request ID.
    EXPECT_EQ(C().size, 304u);
    std::uint32_t at = target().hostCaqe(527);
    // Opcode 14 prints as "OP 0xe" and minor state 50 has no name, so both fall back to their
    // unknown forms; the request ID points into the host array, which gives the "Host Request"
    // line.
    RecordImage c = caqe(14, 50, 0x38004000, 3, 0, target().hostCaqe(1));
    // The current LDA needs more than 32 bits and prints in full; the CM request code 49 is named
    // through the same table as minor states, so it reads "Unknown CAQE minor state".
    c.set(C().currentLda, 0x100000001ull).set(C().cmRequestCode, 49).set(C().sgLen, 3);
    // The cache SG ID and the blob descriptor ID are the two memory vectors, each printed with
    // "Size: 64".
    c.set(C().cacheSgId, kVector).set(C().cacheBdId, kVector + 0x100);
    target().put(at, c);
    // Three 8-byte elements at kList, then a zero element that ends the list.
    sgList({{0x200, 0x9000000}, {0x400, 0x9001000}, {0x600, 0x9002000}});
    // The blob descriptor's own vector, whose list pointer is 0: the elements are read at 0.
    testkit::bmMemoryVectorImage().place(host.memory, kVector + 0x100);
    // The long form up to the cache SG ID; with -s the element lines are inserted between this and
    // the blob descriptor.
    const std::string head =
        "CAQE 0x820271d0:\n"
        "    State:                VERIDADOR!ca_write_state\n"
        "    Minor State:          50 (Unknown CAQE minor state)\n"
        "    Request ID:           0x82000130\n"
        "        Request ID is a \"Host Request\" CA_QUEUE_ELEMENT pointer\n"
        "    Sender ID:            0x0\n"
        "    Opcode:               OP 0xe\n"
        "    Info Flags:           0x00000000\n"
        "    Host Xfer ID:         0x0\n"
        "    LU:                   3\n"
        "    Starting LDA:         0x0\n"
        "    Current LDA:          0x100000001\n"
        "    Transfer LDA:         0x0\n"
        "    Total Transfer Count: 0x0\n"
        "    Transfer Count:       0x0\n"
        "    Blocks Remaining:     0x0\n"
        "    CM Request Code:      0x31 (Unknown CAQE minor state)\n"
        "    Data Set:             0x0\n"
        "    Page Count:           0\n"
        "    Missing Page Count:   0\n"
        "    SG Length:            0x3\n"
        "    Data SG ID:           0x0\n"
        "    Cache SG ID:          0x88000000\n"
        "        Size: 64\n";
    const std::string blob =
        "    Blob Descriptor ID:   0x88000100\n"
        "        Size: 64\n";
    const std::string tail =
        "    CAQE Flags:\n"
        "        Flush CAQE\n"
        "    Temp Chain:           0x0\n"
        "    FED VD status:        0x0\n"
        "    FED VD ext status:    0x0\n"
        "    Current SGD:          0x0\n"
        "    Current SGD offset:   0x0\n"
        "    Error Info:           0x0\n"
        "    Ext. Status:          0x0\n"
        "    Working Page Count:   0\n"
        "\n";
    // Asked by address without -s, the long form shows no element lines, so the unreadable list at
    // 0 is never touched.
    EXPECT_EQ(run("ca_caqe", "820271d0"), head + blob + tail);
    // Three element lines 8 bytes apart; the blob's list at 0 cannot be read and ends the CAQE.
    EXPECT_THAT(run("ca_caqe", "-s -u 3"), HasSubstr(head +
                                                     "        cnt: 0x200  Address: 0x9000000\n"
                                                     "        cnt: 0x400  Address: 0x9001000\n"
                                                     "        cnt: 0x600  Address: 0x9002000\n" +
                                                     blob + readFailed("BM_SG_ELEMENT", 0) + "Host Read CAQEs  = 0\n"));
}

// Checks the array bounds of this flavour, the name tables, the two summaries and the heap totals.
TEST_F(OlderSecondCacheTest, ArraysAndTheSummary) {
    struct Case {
        std::uint32_t address;
        bool internal, host;
    } cases[] = {
        {CacheTarget::kInternalBase + 1983 * 304, true, false},
        {CacheTarget::kInternalBase + 1984 * 304, false, false},
        {CacheTarget::kHostBase + 527 * 304, false, true},
        {CacheTarget::kHostBase + 528 * 304, false, false},
        {CacheTarget::kHostBase + 8, false, false},
    };
    // Internal CAQEs run from index 0 to 1983 and host CAQEs from 0 to 527; index 1984 or 528 lies
    // past its array, and kHostBase + 8 is not on a 304-byte boundary, so neither test accepts it.
    for (const Case& c : cases) {
        EXPECT_EQ(brendl::caqe_is_internal(c.address), c.internal) << std::hex << c.address;
        EXPECT_EQ(brendl::caqe_is_host(c.address), c.host) << std::hex << c.address;
    }
    // Four SG elements take 96 bytes of allocation under this flavour.
    EXPECT_EQ(brendl::ca_sg_alloc_size(4), 96u);
    // Event 68 is outside this flavour's event names and reads "UNKNOWN".
    EXPECT_STREQ(brendl::ca_sm_event_name(68), "UNKNOWN");
    EXPECT_STREQ(brendl::caqe_minor_state_long(49), "Unknown CAQE minor state");
    EXPECT_STREQ(brendl::caqe_minor_state_long(48), "WAITING_FOR_ZERO");
    target().put(target().internal(1983), caqe(1, 49, 0x1, 2, 1));
    target().put(target().hostCaqe(527), caqe(2, 48, 0x20000000, 2, 1, 0x84000000));
    // Every other CAQE goes on a free pool, so only these two are counted as in use.
    inUse({1983}, {527});
    // One host read and one host write are counted, and only the CAQE in minor state 48 gets a
    // minor-state line.
    EXPECT_THAT(run("ca_caqe", "-x"), EndsWith("Host Read CAQEs  = 1\nPrefetch CAQEs   = 0\nRead minor states:\n"
                                               "Host Write CAQEs = 1\nFlush CAQEs = 0\nWrite minor states:\n"
                                               "\tWAITING_FOR_ZERO : 1\n"));
    // The summary counts only the in-use CAQE of the host array, the write, so host reads are 0
    // here.
    EXPECT_THAT(run("ca_caqesum"), EndsWith("In use \"Host Request\" CAQEs (1):\nHost Read CAQEs  = 0\n"
                                            "Read minor states:\nHost Write CAQEs = 1\nWrite minor states:\n"
                                            "\tWAITING_FOR_ZERO : 1\n"));
    const std::uint32_t b = CacheTarget::kSgPoolBase;
    // A fresh host CAQE with no SG length and two SG IDs inside the SG pool, for the heap totals.
    RecordImage c = caqe(1, 6, 0, 1);
    // The two pool offsets are 0x4400 = 17408 bytes apart, the prefetch heap's capacity; the heap
    // view counts one 64-byte allocation under prefetch and one under UNKNOWN.
    c.set(C().sgLen, 0).set(C().dataSgId, b + 0x264A00).set(C().cacheSgId, b + 0x268E00);
    target().put(target().hostCaqe(527), c);
    std::string heaps = run("ca_heaps");
    EXPECT_THAT(heaps, HasSubstr("Total Write Size: 0 out of 1685376\n"));
    EXPECT_THAT(heaps, HasSubstr("Total Prefecth Size: 64 out of 17408\n"));
    EXPECT_THAT(heaps, HasSubstr("Total UNKNOWN Size: 64\n"));
}

TEST_F(OlderSecondCacheTest, SettingsAndSessions) {
    EXPECT_EQ(P().sysconfig.offset, 36u);
    EXPECT_EQ(P().sysconfig.size, 112u);
    // Maps every settings symbol with its word at 0, points adm_data_ptr at kAdm and stores the
    // unit table pointer inside ADM_DATA.
    settingsSymbols();
    RecordImage s = sysconfig();
    // A write cache of 1 << 30 bytes prints as 1024 MB, and a page size field of 16 prints as 8
    // KB.
    s.set(P().sysconfig.writeCacheSize, 1u << 30).set(P().sysconfig.cachePageSize, 16);
    placeSysconfig(s);
    const brendl::LogicalUnitLayout& U = testkit::luRaidLayouts().unit;
    // Unit 2052 of the table behind ADM_DATA carries session ID 77, which both settings views
    // print.
    testkit::logicalUnitImage().set(U.sessionId, 77).place(host.memory, unitAddress(2052));
    RecordImage table = testkit::caWriteTableImage();
    table.set(brendl::u32(733580), 40).set(brendl::u32(4064 + 100 * 2051 + 48), 3);
    pages->writeTable(table);
    std::string out = run("ca_pwc", "-v");
    EXPECT_THAT(out, HasSubstr("\n\nCache SessionId=77\n\n WC Size: 1024 MB, Pg Size 8 KB\n"));
    // caqe_running_count was left 0 by settingsSymbols.
    EXPECT_THAT(out, HasSubstr("\n\nCAQE Running Count: 0\nWC Table "));
    EXPECT_THAT(out, HasSubstr(f("%08x %4d,", PageTarget::kWriteTable + 4064 + 100 * 2051, 2051)));
    EXPECT_THAT(out, HasSubstr("   TempWriteAside: 40 blocks\n"));
    // SYSCONFIG is read as 112 bytes from ADM_DATA + 36.
    bool sysconfigRead = false;
    // Any recorded read of exactly 112 bytes at ADM_DATA + 36 counts.
    for (const auto& read : host.reads)
        sysconfigRead = sysconfigRead || (read.address == kAdm + 36 && read.size == 112);
    EXPECT_TRUE(sysconfigRead);
    std::string sessions = run("ca_sessionid");
    EXPECT_THAT(sessions, StartsWith("\nCache related Session ID and other flags/words:\n\n\nCache SessionId=77\n\n"));
    EXPECT_THAT(sessions, HasSubstr("2052:"));
    // With the first byte of unit 2052 unreadable, ca_sessionid ends with the failed LOGICAL_UNIT
    // read.
    host.memory.failReads(unitAddress(2052), 1);
    EXPECT_THAT(run("ca_sessionid"), EndsWith(readFailed("LOGICAL_UNIT", unitAddress(2052))));
}

// The older printer over 8-byte elements and a 64-byte MDB.
TEST_F(OlderSecondCacheTest, CacheMessages) {
    EXPECT_EQ(L().messages.mdbSize, 64u);
    RecordImage m = testkit::cacheMessageImage();
    // A 16-bit sender of 0x8001 prints sign-extended as 0xffff8001; type 39 is CMI_EVENT_MSG, and
    // the word at 16 points at the MDB.
    m.set(brendl::u16(0), 0x8001).set(brendl::u16(2), 39).set(brendl::u32(16), kMdb).place(host.memory, kMessage);
    testkit::cmiMdbImage().place(host.memory, kMdb);
    // The MDB's element list begins 28 bytes into it.
    std::uint32_t list = kMdb + 28;
    RecordImage element(8);
    element.set(brendl::u32(0), 32).set(brendl::u32(4), kRecords).place(host.memory, list);
    element.set(brendl::u32(0), 32).set(brendl::u32(4), kRecords + 0x100).place(host.memory, list + 8);
    // A zero element after the two records ends the list.
    RecordImage(8).place(host.memory, list + 16);
    const brendl::CacheMessageLayouts& M = L().messages;
    // Action 110 prints as "Assign dirty Page" with its page and LUN.
    testkit::caCacheRecordImage().set(M.recordAction, 110).set(M.recordPage, 0x7000).set(M.recordLun, 2)
        .place(host.memory, kRecords);
    // Action 115 prints as CA_GET_PAGES with the LDA in hex inside brackets, so 0x30 shows as
    // "[30]".
    testkit::caCacheRecordImage().set(M.recordAction, 115).set(M.recordLda, 0x30).place(host.memory, kRecords + 0x100);
    // The second argument is the number of records to show: 2 prints both, 0 prints none.
    EXPECT_EQ(run("pmsg", "8a000000 2"), "Message at 0x8a000000\n     Sender:  0xffff8001\n     ReqID:   0x0\n"
                                         "     MsgType: 0x27\n     MsgType: CMI_EVENT_MSG\n"
                                         "             Assign dirty Page: 0x7000 LUN: 2 \n"
                                         "              CA_GET_PAGES [30]\n\n\n");
    EXPECT_EQ(run("pmsg", "8a000000 0"), "Message at 0x8a000000\n     Sender:  0xffff8001\n     ReqID:   0x0\n"
                                         "     MsgType: 0x27\n     MsgType: CMI_EVENT_MSG\n\n\n");
    // Failing all 64 bytes of the MDB makes its read fail right after the message type.
    host.memory.failReads(kMdb, 64);
    EXPECT_THAT(run("pmsg", "8a000000 1"), EndsWith("CMI_EVENT_MSG\n" + readFailed("CMI_MDB", kMdb)));
    // Type 38: the CMB's element is an 8-byte BM_SG_ELEMENT.
    m.set(brendl::u16(2), 38).set(brendl::u32(4), 1).set(brendl::u32(16), kCmb).place(host.memory, kMessage);
    testkit::cmiCmbImage().set(M.cmbFirstElement, kList).place(host.memory, kCmb);
    // Only the CMB's first 8-byte element is made unreadable, so the CMB itself is read and named
    // before the failure.
    host.memory.failReads(kList, 8);
    EXPECT_THAT(run("pmsg", "8a000000 1"),
                EndsWith("              Cache State Machine Peer ACK\n" + readFailed("BM_SG_ELEMENT", kList)));
}

class OlderSecondHostCmdsTest : public CacheVariantTest {
protected:
    void SetUp() override {
        CacheVariantTest::SetUp();
        // Selects the profile without page tables; the front-end target is emplaced only after the
        // profile is in force.
        under(flavours::o2, false);
        frontEnd.emplace(host);
    }
    std::optional<testkit::FrontEndTarget> frontEnd;
};

// The command queue's elements are named HI_QUEUE_ELEMENT in a failed read, the execute queue's
// CA_QUEUE_ELEMENT.
TEST_F(OlderSecondHostCmdsTest, ExecuteQueueOf152ByteHiqes) {
    const brendl::HiqeLayout& H = L().hiqe;
    EXPECT_EQ(H.size, 152u);
    constexpr std::uint32_t kCmdq = 0x87000200, kExecq = 0x87000000, kUnread = 0x87000100;
    RecordImage entry = testkit::sfeItlqImage();
    const brendl::SfeItlqLayout& Q = testkit::drvObjLayouts().itlq;
    // One command on the command queue and two on the execute queue, so the view follows the
    // execute queue past its head.
    entry.set(Q.cmdqHead, kCmdq).set(Q.cmdqLength, 1).set(Q.cmdqMax, 4);
    entry.set(Q.execqHead, kExecq).set(Q.execqLength, 2).set(Q.execqMax, 3);
    frontEnd->itlq(5, entry);
    // Each HIQE's IOPB is 0x86000000 plus the low 12 bits of its address, so kExecq gives
    // 0x86000000 and kCmdq 0x86000200; only the execute head links on, to kUnread.
    for (std::uint32_t at : {kCmdq, kExecq, kUnread}) {
        testkit::hiqeImage()
            .set(H.iopbPtr, 0x86000000 + (at & 0xFFF))
            .set(H.luNum, 5)
            .set(H.sfeOpcode, 0x40000001)
            .set(H.sfeFlags, 0x2)
            .set(H.sfeStartingLda, 0x1234)
            .set(H.sfeTransferCount, 0x10)
            .set(H.sfeNextHiqe, at == kExecq ? kUnread : 0)
            .place(host.memory, at);
    }
    // The expected text of one HIQE: opcode 0x40000001 prints as "READ ReadOp" and flags 0x2 as
    // SIMPLE_TAG.
    auto shown = [](std::uint32_t at) {
        return f("\nHIQE at 0x%x:\n", at) + f("\tIOPB: 0x%x\n", 0x86000000 + (at & 0xFFF)) +
               "\tInit: 0x0 Lun: 0x5\n\tError: 0x0\t Status Sent: 0x0\n\tOpcode: 0x40000001\tREAD ReadOp "
               "\n\tFlags: 0x2\tSIMPLE_TAG \n\tLDA: 0x1234\tXferCt: 0x10\n";
    };
    const std::string head = "I-T-L Database for Init 0x0, Target 0x5:\n\nCMDQ:\n\tCt:  0x1\n\tMax: 0x4\n";
    const std::string execq = "\nEXECQ:\n\tCt:  0x2\n\tMax: 0x3\n";
    // The element's last byte is read: the whole 152 bytes are.
    host.memory.failReads(kUnread + 151, 1);
    EXPECT_EQ(run("hostcmds", "0 5"),
              head + shown(kCmdq) + execq + shown(kExecq) + readFailed("CA_QUEUE_ELEMENT", kUnread));
    // An unreadable command-queue head ends the output right after the ITL header, before EXECQ.
    host.memory.failReads(kCmdq + 151, 1);
    EXPECT_EQ(run("hostcmds", "0 5"), head + readFailed("HI_QUEUE_ELEMENT", kCmdq));
}

}  // namespace
