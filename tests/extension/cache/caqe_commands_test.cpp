// The commands !ca_caqe and !ca_caqesum with their aliases.
#include "cache_fixture.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace cachetest;
using testkit::run;
using ::testing::HasSubstr;

// Progress lines the command prints before reading the two arrays; with -t or the one-line table,
// a header line comes before them.
constexpr const char* kProgress = "About to read in ca_internal_caqe_array.\nAbout to read in ca_internal_caqe_pool.\n";
// Header of the one-line table used by -n and by the -l and -p walks.
constexpr const char* kTableHeader =
    " CAQE     |         State        |  OP   |   Lun   |   Lda  | XferCnt |     MinorSt    |  ReqId | Pgs | Flags \n";

// Internal elements 1 (additional, unit 3) and 4 (additional and flush, unit 5) and host
// elements 2, 7 (unit 3) and 9 (unit 4) in use; every other element on its free pool.
class CaqeCommandsTest : public CacheTest {
protected:
    // Elements are 328 bytes apart from each array's base: internal(1) is 0x81000148, and
    // hostCaqe(7) is 0x82000000 + 7 * 328 = 0x820008f8. An element not on its free pool counts as
    // in use, so the pools get every other index of the 544 internal and 1040 host elements.
    void SetUp() override {
        CacheTest::SetUp();
        element(target().internal(1), 0x1, 3, 1, 6, 0, 0);
        element(target().internal(4), 0x4001, 5, 2, 1, 0, 0);
        element(target().hostCaqe(2), 0, 3, 1, 12, 1, 0x84000000);
        element(target().hostCaqe(7), 0, 3, 2, 16, 1, 0);
        element(target().hostCaqe(9), 0, 4, 14, 0, 0, 0);
        std::vector<std::uint32_t> internalFree, hostFree;
        for (std::uint32_t i = 0; i < 544; ++i)
            if (i != 1 && i != 4)
                internalFree.push_back(target().internal(i));
        for (std::uint32_t i = 0; i < 1040; ++i)
            if (i != 2 && i != 7 && i != 9)
                hostFree.push_back(target().hostCaqe(i));
        target().freePool(false, internalFree);
        target().freePool(true, hostFree);
    }
    // Page count is set to the unit and missing page count to 1, so a table's sums are easy to
    // trace: units 3, 5, 3 and 4 give page_count 15 and missing_page_count 4. Fields not set here
    // show as zero in the expected lines.
    void element(std::uint32_t address, std::uint32_t flags, std::uint32_t lu, std::uint32_t opcode,
                 std::uint32_t minor, std::uint32_t hostXfer, std::uint32_t requestId) {
        RecordImage caqe = testkit::caqeImage();
        caqe.set(C.flags, flags).set(C.lu, lu).set(C.opcode, opcode).set(C.minorState, minor);
        caqe.set(C.hostXferId, hostXfer).set(C.requestId, requestId).set(C.pageCount, lu).set(C.missingPageCount, 1);
        target().put(address, caqe);
    }
    // The addresses of the "CAQE: 0x..." lines (the older driver's "CAQE 0x...:"), in order.
    static std::string printed(const std::string& output) {
        // Finds each "CAQE" and keeps the hex word after it. Headings such as "CAQEs" and the
        // table header "CAQE     |" are skipped because no "0x" follows. The address ends at the
        // first ':' or newline, and an address printed in two lists appears twice.
        std::string list;
        for (std::size_t at = output.find("CAQE"); at != std::string::npos; at = output.find("CAQE", at + 1)) {
            std::size_t from = at + 4;
            if (output.compare(from, 2, ": ") == 0)
                from += 2;
            else if (output.compare(from, 1, " ") == 0)
                from += 1;
            if (output.compare(from, 2, "0x") != 0)
                continue;
            std::size_t end = output.find_first_of(":\n", from);
            list += output.substr(from, end - from) + " ";
        }
        return list;
    }
    // Terse line of an element whose LDA and counts are zero; the caller pads op to five
    // characters ("Read ").
    std::string terse(std::uint32_t address, std::uint32_t requestId, const char* op, std::uint32_t lu, const char* minor) {
        return f("0x%08x, 0x%08x, %s %4d, ", address, requestId, op, lu) +
               f("%16llx, %8x, %8x, %s\n", 0ull, 0, 0, minor);
    }
    // One-line table row: a request id of 0 shows as "None" and others as bare hex, the state
    // column is empty for these elements, and "lu, 1" are the page and missing page counts.
    std::string line(std::uint32_t address, const char* op, std::uint32_t lu, const char* minor, std::uint32_t requestId,
                     const char* flags) {
        char id[16];
        std::snprintf(id, sizeof id, requestId ? "%x" : "None", requestId);
        return f("%10x|%22s|%7s|%9d|%8x|", address, "", op, lu, 0) + f("%9x|%16s|%8s|", 0, minor, id) +
               f("%2d,%2d|", lu, 1) + f("%x, %s", 0, flags) + "\n";
    }
};

TEST_F(CaqeCommandsTest, ThreeListsAndTheSummary) {
    std::string out = run("ca_caqe");
    // 29 is the length of the Internal heading line with its newline.
    EXPECT_EQ(out.substr(0, std::strlen(kProgress) + 29), std::string(kProgress) + "In use \"Internal\" CAQEs (2):\n");
    // The Flush heading carries the count 2, like the Internal one, while only element 4 is listed
    // under it.
    EXPECT_THAT(out, HasSubstr("\nIn use \"Flush\" CAQEs (2):\nCAQE: 0x81000520\n"));
    EXPECT_THAT(out, HasSubstr("\nIn use \"Host Request\" CAQEs (3):\nCAQE: 0x82000290\n"));
    // Element 4 is both additional and flush, so it is listed under both Internal and Flush.
    EXPECT_EQ(printed(out), "0x81000148 0x81000520 0x81000520 0x82000290 0x820008f8 0x82000b88 ");
    EXPECT_THAT(out, ::testing::EndsWith("\nHost Read CAQEs  = 1\n"
                                         "Prefetch CAQEs   = 1\n"
                                         "Read minor states:\n"
                                         "\tWAITING_FOR_BACKFILL : 1\n"
                                         "\tWAITING_FOR_BUFFER_READ : 1\n"
                                         "Host Write CAQEs = 1\n"
                                         "Flush CAQEs = 2\n"
                                         "Data Movement requests = 1\n"
                                         "Write minor states:\n"
                                         "\tWAITING_FOR_FORCED_FLUSH : 2\n"
                                         "\tWAITING_FOR_PAGES : 1\n"));
    // The alias prints the same output.
    EXPECT_EQ(run("caqe"), out);
    EXPECT_EQ(run("ca_caqe", "-n"), out) << "-n alone leaves no word to list";
}

TEST_F(CaqeCommandsTest, TerseLinesOfOneUnit) {
    // -u 3 keeps only unit-3 elements: element 4 (unit 5) leaves the Flush list empty, and host
    // element 9 (unit 4) is dropped; headings keep their unfiltered counts.
    EXPECT_EQ(run("ca_caqe", "-t -u 3"),
              f("%10s  %10s  %5s %4s  %16s  %8s  %8s\n", "CAQE", "HIQE", "Cmd", "LUN", "Lda", "Count", "Remain") +
                  kProgress + "In use \"Internal\" CAQEs (2):\n" +
                  terse(0x81000148, 0, "Read ", 3, "WAITING_FOR_BACKFILL") + "In use \"Flush\" CAQEs (2):\n" +
                  "In use \"Host Request\" CAQEs (3):\n" +
                  terse(0x82000290, 0x84000000, "Read ", 3, "WAITING_FOR_BUFFER_READ") +
                  terse(0x820008f8, 0, "Write", 3, "WAITING_FOR_PAGES"));
    // -t holds for one run only.
    EXPECT_THAT(run("ca_caqe", "-u 4"), HasSubstr("CAQE: 0x82000b88\n"));
}

TEST_F(CaqeCommandsTest, RequestIdFilter) {
    // Only host element 2 has request id 0x84000000.
    EXPECT_EQ(printed(run("ca_caqe", "-h 84000000")), "0x82000290 ");
}

TEST_F(CaqeCommandsTest, AnElementThatFailsToReadIsNeitherPrintedNorCounted) {
    // 328 bytes is one whole element, so its read fails; the failure line follows element 2's
    // block, and element 7 adds nothing to the Host Write count.
    host.memory.failReads(target().hostCaqe(7), 328);
    std::string out = run("ca_caqe");
    EXPECT_THAT(out, HasSubstr("Working Page Count:   0\n\n" + readFailed("CA_QUEUE_ELEMENT", 0x820008f8) +
                               "CAQE: 0x82000b88\n"));
    EXPECT_EQ(printed(out), "0x81000148 0x81000520 0x81000520 0x82000290 0x82000b88 ");
    EXPECT_THAT(out, HasSubstr("Host Write CAQEs = 0\n"));
}

TEST_F(CaqeCommandsTest, AnArrayAddressThatCannotBeReadIsToldAboveItsList) {
    // The internal lists come whole from their address; the host list's address read fails, so
    // its elements are read from 0 (each of the 1040 counts as in use: no pool element is one of
    // an array at 0).
    host.memory.failReads(CacheTarget::kHostArraySymbol, 4);
    // The host pointer failure is told twice: after the progress lines and again above the host
    // list.
    std::string hostList = readFailed("CA_QUEUE_ELEMENT Pointer", CacheTarget::kHostArraySymbol) +
                           "In use \"Host Request\" CAQEs (1040):\n";
    for (std::uint32_t j = 0; j < 1040; ++j)
        hostList += readFailed("CA_QUEUE_ELEMENT", C.size * j);
    EXPECT_EQ(run("ca_caqe", "-t"),
              f("%10s  %10s  %5s %4s  %16s  %8s  %8s\n", "CAQE", "HIQE", "Cmd", "LUN", "Lda", "Count", "Remain") +
                  kProgress + readFailed("CA_QUEUE_ELEMENT Pointer", CacheTarget::kHostArraySymbol) +
                  "In use \"Internal\" CAQEs (2):\n" + terse(0x81000148, 0, "Read ", 3, "WAITING_FOR_BACKFILL") +
                  terse(0x81000520, 0, "Write", 5, "WAITING_FOR_FORCED_FLUSH") + "In use \"Flush\" CAQEs (2):\n" +
                  terse(0x81000520, 0, "Write", 5, "WAITING_FOR_FORCED_FLUSH") + hostList);

    // The internal address fails too: each internal list's failure line comes before its heading.
    host.memory.failReads(CacheTarget::kInternalArraySymbol, 4);
    std::string out = run("ca_caqe", "-t");
    std::string internalFailures;
    // Every internal index from 0 to 543 fails at C.size * i, and that run of failures is told
    // once for the Internal list and once for the Flush list.
    for (std::uint32_t i = 0; i < 544; ++i)
        internalFailures += readFailed("CA_QUEUE_ELEMENT", C.size * i);
    EXPECT_THAT(out, HasSubstr("About to read in ca_internal_caqe_pool.\n" +
                               readFailed("CA_QUEUE_ELEMENT Pointer", CacheTarget::kHostArraySymbol) +
                               readFailed("CA_QUEUE_ELEMENT Pointer", CacheTarget::kInternalArraySymbol) +
                               "In use \"Internal\" CAQEs (544):\n" + internalFailures +
                               readFailed("CA_QUEUE_ELEMENT Pointer", CacheTarget::kInternalArraySymbol) +
                               "In use \"Flush\" CAQEs (544):\n" + internalFailures + hostList));
}

TEST_F(CaqeCommandsTest, ABreakEndsTheListWithoutSummary) {
    // One poll per pool element (542 + 1037) and per array entry: the break comes at host entry 5.
    host.breakAfterPolls(542 + 1037 + 544 + 544 + 5);
    std::string out = run("ca_caqe");
    // Host entries 0 to 4 hold only element 2 in use, so the list stops after it, no summary
    // follows, and the sticky abort flag stays set.
    EXPECT_EQ(printed(out), "0x81000148 0x81000520 0x81000520 0x82000290 ");
    EXPECT_THAT(out, ::testing::Not(HasSubstr("Host Read CAQEs")));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(CaqeCommandsTest, VaultCaqeWithAndWithoutAMatchingUnit) {
    // The word at offset 8 of the vault symbol holds the vault element's address; -x prints only
    // that element under its heading.
    host.memory.put32(CacheTarget::kVaultSymbol + 8, target().hostCaqe(7));
    std::string out = run("ca_caqe", "-x");
    // 36 is the heading (19 characters) plus the element's first line (17).
    EXPECT_EQ(out.substr(0, 36), "\"VAULT XFER\" CAQE:\nCAQE: 0x820008f8\n");
    EXPECT_EQ(printed(out), "0x820008f8 ");
    // -u 5 drops element 7, which is unit 3, leaving the heading alone.
    EXPECT_EQ(run("ca_caqe", "-x -u 5"), "\"VAULT XFER\" CAQE:\n");
    EXPECT_EQ(printed(run("ca_caqe", "-x -u 3")), "0x820008f8 ");
}

// The command's own read and the printer's read each tell an unreadable vault CAQE; its zeros
// meet the filters, so a unit or request filter that a zero does not match drops it after the first.
TEST_F(CaqeCommandsTest, AnUnreadableVaultCaqeIsToldTwiceUnlessAFilterDropsIt) {
    host.memory.put32(CacheTarget::kVaultSymbol + 8, target().hostCaqe(2));
    // A readable vault element passes both filters when they match its unit and request id.
    EXPECT_EQ(printed(run("ca_caqe", "-x -u 3 -h 84000000")), "0x82000290 ");
    const std::uint32_t unreadable = target().hostCaqe(8);
    host.memory.failReads(unreadable, 328);
    host.memory.put32(CacheTarget::kVaultSymbol + 8, unreadable);
    const std::string heading = "\"VAULT XFER\" CAQE:\n", failed = readFailed("CA_QUEUE_ELEMENT", unreadable);
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"-x", heading + failed + failed},
        {"-x -s -u 0", heading + failed + failed},
        {"-x -u 3", heading + failed},
        {"-x -h 84000000", heading + failed},
    };
    // -s -u 0 keeps both failures because the zeroed fields match unit 0.
    for (const auto& c : cases)
        EXPECT_EQ(run("ca_caqe", c.args), c.want) << c.args;
}

// The head of the all-HIQE list is read once while the library stays loaded: a failed read is told
// in the first CAQE block only, and no CAQE's request is then a HIQE.
TEST_F(CaqeCommandsTest, AnUnreadableAllHiqeHeadIsToldInTheFirstBlockOnly) {
    // The first read of the list head fails; its failure line comes right after the first
    // element's request id line.
    host.memory.failReads(CacheTarget::kAllHiqesSymbol, 4);
    const std::string failed = readFailed("All HIQUEs Pool", CacheTarget::kAllHiqesSymbol);
    std::string out = run("ca_caqe");
    EXPECT_EQ(printed(out), "0x81000148 0x81000520 0x81000520 0x82000290 0x820008f8 0x82000b88 ");
    std::size_t at = out.find(failed);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.find(failed, at + 1), std::string::npos);
    // Internal element 1 has request id 0, so its Request ID line sits just before the failure.
    const std::string request = "    Request ID:           0x0\n";
    ASSERT_GE(at, request.size());
    EXPECT_EQ(out.compare(at - request.size(), request.size(), request), 0);
    EXPECT_LT(at, out.find("CAQE: 0x81000520"));
    EXPECT_THAT(out, ::testing::Not(HasSubstr("Request ID is a HIQE pointer")));
    // A second run in the same process does not read the head again, so no failure is told.
    out = run("ca_caqe");
    EXPECT_EQ(printed(out), "0x81000148 0x81000520 0x81000520 0x82000290 0x820008f8 0x82000b88 ");
    EXPECT_THAT(out, ::testing::Not(HasSubstr(failed)));
}

TEST_F(CaqeCommandsTest, OneLineTableLeavesOutTheFreezeQueue) {
    // Host element 7 goes on the freeze queue with length 1, and the -n all table leaves it out
    // while still listing elements 1, 4, 2 and 9: units 3 + 5 + 3 + 4 give page_count 15.
    target().queue(CacheTarget::kFreezeQueue, target().hostCaqe(7), 1);
    EXPECT_EQ(run("ca_caqe", "-n all"),
              std::string(kTableHeader) + kProgress + line(0x81000148, "Read ", 3, "WT_BKFILL", 0, "AD:") +
                  line(0x81000520, "Write", 5, "WT_FORCED_FL", 0, "AD:FL:") +
                  line(0x82000290, "Read ", 3, "WT_BUF_READ", 0x84000000, "") +
                  line(0x82000b88, "DMove", 4, "None", 0, "") +
                  "caqe_count 4, page_count 15, missing_page_count 4\n");
}

TEST_F(CaqeCommandsTest, SingleCaqeIsWordOne) {
    // An address as the first word prints just that element.
    EXPECT_EQ(printed(run("ca_caqe", "82000290")), "0x82000290 ");
    // With -s before the address, the expected output is a failed read at address 0 and nothing
    // else.
    EXPECT_EQ(run("ca_caqe", "-s 82000290"), readFailed("CA_QUEUE_ELEMENT", 0));
}

TEST_F(CaqeCommandsTest, WalksFromAnAddressAlongANamedLink) {
    // Links host element 2 to host element 9 through next_waiter, giving a two-element chain with
    // pages 3 + 4 = 7.
    host.memory.put32(target().hostCaqe(2) + C.nextWaiter.offset, target().hostCaqe(9));
    std::string chain = std::string(kTableHeader) + line(0x82000290, "Read ", 3, "WT_BUF_READ", 0x84000000, "") +
                        line(0x82000b88, "DMove", 4, "None", 0, "") +
                        "caqe_count 2, page_count 7, missing_page_count 2\n";
    // -l evaluates both words and echoes each; -p echoes only the link and names the queue it
    // walks.
    EXPECT_EQ(run("ca_caqe", "-l 82000290 next_waiter"),
              "evaluating...  82000290 \nevaluating...  next_waiter \n" + chain);
    EXPECT_EQ(run("ca_caqe", "-p 82000290 next_waiter"),
              "evaluating...  next_waiter \nEvaluating 82000290 next_waiter Queue \n" + chain);
    // An unknown link prints the first element only.
    EXPECT_EQ(run("ca_caqe", "-p 82000290 Next_Waiter"),
              "evaluating...  Next_Waiter \nEvaluating 82000290 Next_Waiter Queue \n" + std::string(kTableHeader) +
                  line(0x82000290, "Read ", 3, "WT_BUF_READ", 0x84000000, "") +
                  "caqe_count 1, page_count 3, missing_page_count 1\n");
}

TEST_F(CaqeCommandsTest, AChainAtZero) {
    // The read at 0 fails, the walk reports it and stops, and the sums stay at zero.
    EXPECT_EQ(run("ca_caqe", "-l 0 next_caqe"), "evaluating...  0 \nevaluating...  next_caqe \n" +
                                                    std::string(kTableHeader) + readFailed("CA_QUEUE_ELEMENT", 0) +
                                                    "Error in reading caqe 0 \n" +
                                                    "caqe_count 0, page_count 0, missing_page_count 0\n");
}

// A chain that comes back to a CAQE it showed stops there, once, and counts each CAQE once.
TEST_F(CaqeCommandsTest, ACircularChainStopsWhereItComesBack) {
    // next_waiter of element 2 points back at itself.
    host.memory.put32(target().hostCaqe(2) + C.nextWaiter.offset, target().hostCaqe(2));
    std::string want = "evaluating...  82000290 \nevaluating...  next_waiter \n" + std::string(kTableHeader) +
                       line(0x82000290, "Read ", 3, "WT_BUF_READ", 0x84000000, "") +
                       "List walk stopped: 0x82000290 was already visited.\n" +
                       "caqe_count 1, page_count 3, missing_page_count 1\n";
    EXPECT_EQ(run("ca_caqe", "-l 82000290 next_waiter"), want);
}

TEST_F(CaqeCommandsTest, NamedQueues) {
    // Sets the internal free pool to elements 4 then 1, which is the order caqe_ipool lists them
    // in.
    target().freePool(false, {target().internal(4), target().internal(1)});
    EXPECT_EQ(run("ca_caqe", "-l caqe_ipool"),
              std::string("evaluating...  caqe_ipool \nEvaluating caqe internal pool \n") + kTableHeader +
                  line(0x81000520, "Write", 5, "WT_FORCED_FL", 0, "AD:FL:") + line(0x81000148, "Read ", 3, "WT_BKFILL", 0, "AD:") +
                  "caqe_count 2, page_count 8, missing_page_count 2\n");
    // An empty freeze queue prints only its length.
    EXPECT_EQ(run("ca_caqe", "-l freeze_queue"), "evaluating...  freeze_queue \nFreeze Queuelength : 0 \n");
    target().queue(CacheTarget::kFreezeQueue, target().hostCaqe(9), 1);
    EXPECT_EQ(run("ca_caqe", "-l freeze_queue"), std::string("evaluating...  freeze_queue \nFreeze Queuelength : 1 \n") +
                                                     "Evaluating Freeze queue\n" + kTableHeader +
                                                     line(0x82000b88, "DMove", 4, "None", 0, "") +
                                                     "caqe_count 1, page_count 4, missing_page_count 1\n");
}

TEST_F(CaqeCommandsTest, RequestQueueListsEveryUnitAndABreakEndsOnlyItsChain) {
    // Unit 3's chain runs from element 2 to element 7 through next_request_caqe.
    host.memory.put32(target().hostCaqe(2) + C.nextRequestCaqe.offset, target().hostCaqe(7));
    // Queue headers are 24 bytes per unit; only units 3 and 2051 are set, and the expected output
    // lists no other unit.
    target().queue(CacheTarget::kRequestQueue + 24 * 3, target().hostCaqe(2), 2);
    target().queue(CacheTarget::kRequestQueue + 24 * 2051, target().hostCaqe(9), 1);
    std::string unit3 = std::string(kTableHeader) + line(0x82000290, "Read ", 3, "WT_BUF_READ", 0x84000000, "") +
                        line(0x820008f8, "Write", 3, "WT_PAGES", 0, "") +
                        "caqe_count 2, page_count 6, missing_page_count 2\n";
    std::string unit2051 = std::string(kTableHeader) + line(0x82000b88, "DMove", 4, "None", 0, "") +
                           "caqe_count 1, page_count 4, missing_page_count 1\n";
    EXPECT_EQ(run("ca_caqe", "-l request_queue"),
              "evaluating...  request_queue \nEvaluating Request Queue \n" + unit3 + unit2051);
    // A break at unit 3's second element ends that chain without its summary; the next chain
    // clears the flag and is listed whole.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("ca_caqe", "-l request_queue"), "evaluating...  request_queue \nEvaluating Request Queue \n" +
                                                      std::string(kTableHeader) +
                                                      line(0x82000290, "Read ", 3, "WT_BUF_READ", 0x84000000, "") +
                                                      unit2051);
    // The abort flag ends cleared, unlike after the break in ABreakEndsTheListWithoutSummary.
    EXPECT_EQ(brendl::stickyAbort, 0u);
}

TEST_F(CaqeCommandsTest, SyncQueueHeaderReadFailureStops) {
    // The whole 24-byte header of unit 5 fails to read, and the walk ends with that failure.
    host.memory.failReads(CacheTarget::kSyncQueue + 24 * 5, 24);
    EXPECT_EQ(run("ca_caqe", "-l sync_queue"), "evaluating...  sync_queue \nEvaluating Sync Queue \n" +
                                                   readFailed("CA_QUEUE_ELEMENT", CacheTarget::kSyncQueue + 24 * 5));
}

TEST_F(CaqeCommandsTest, Summary) {
    // The summary prints only headings and counts: the Flush heading is joined with the additional
    // elements, and no element block is printed.
    std::string want = std::string(kProgress) +
                       "In use \"Flush\" and \"Additional (prefetch)\" CAQEs (2):\n"
                       "In use \"Host Request\" CAQEs (3):\n"
                       "Host Read CAQEs  = 1\n"
                       "Read minor states:\n"
                       "\tWAITING_FOR_BUFFER_READ : 1\n"
                       "Host Write CAQEs = 0\n"
                       "Write minor states:\n"
                       "\tWAITING_FOR_PAGES : 1\n"
                       "Data Movement requests = 1\n";
    EXPECT_EQ(run("ca_caqesum"), want);
    EXPECT_EQ(run("caqesum"), want);
    // An address word prints that element, as it does with !ca_caqe.
    EXPECT_EQ(printed(run("ca_caqesum", "82000290")), "0x82000290 ");
}

TEST_F(CaqeCommandsTest, SummaryOfAllFree) {
    std::vector<std::uint32_t> all;
    // Putting all 1040 host elements on the host pool leaves none in use; the internal pool from
    // SetUp is unchanged, so the internal heading still counts 2.
    for (std::uint32_t i = 0; i < 1040; ++i)
        all.push_back(target().hostCaqe(i));
    target().freePool(true, all);
    EXPECT_EQ(run("ca_caqesum"), std::string(kProgress) +
                                     "In use \"Flush\" and \"Additional (prefetch)\" CAQEs (2):\n"
                                     "In use \"Host Request\" CAQEs (0):\n"
                                     "Host Read CAQEs  = 0\nRead minor states:\n"
                                     "Host Write CAQEs = 0\nWrite minor states:\n"
                                     "Data Movement requests = 0\n");
}

TEST_F(CaqeCommandsTest, RunsUnderEveryTarget32Flavour) {
    // Runs the single-element print once for each 32-bit target profile the kit provides.
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        EXPECT_EQ(printed(run("ca_caqe", "82000290")), "0x82000290 ");
    });
}

}  // namespace
