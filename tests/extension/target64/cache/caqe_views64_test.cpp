// !ca_caqe and !ca_caqesum of the 64-bit-target flavour over the fixture module: one element in
// full, the vault element with its SG list, every in-use element in full, terse and one-line form,
// the queue walks, the summary counts and a break that ends the command.
#include "caqe_target64.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

#include <sstream>

namespace {

using namespace caqetest;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Addresses inside the module image that host element 0 and internal element 1 hold as their
// state; scene() names them through host.symbolAt, so the full form shows
// "veridador!ca_state_read_wait" while the one-line table shows only the part after the "!".
constexpr std::uint64_t kIdleState = kVeridadorBase + 0x1000;
constexpr std::uint64_t kReadWaitState = kVeridadorBase + 0x1010;
// The data SG id of host element 0, set up as a BM_MEMORY_VECTOR whose first two memory_ptr slots
// name kSgElement and then kSgEnd.
constexpr std::uint64_t kVector = 0xFFFFF80050000000ULL;
constexpr std::uint64_t kSgElement = 0xFFFFF80050001000ULL;
constexpr std::uint64_t kSgEnd = 0xFFFFF80050002000ULL;

// One line of the one-line table as the view prints it. requestId is text because the column holds
// "None", a bare hex id such as "44", or the low 32 bits of an element's address.
struct Row {
    std::uint64_t address;
    const char* state;
    const char* op;
    std::uint32_t lun;
    std::uint64_t startingLda;
    std::uint32_t transfer;
    const char* minor;
    std::string requestId;
    std::uint32_t pages, missing, info;
    const char* flags;
};

// Mirrors the view's column widths. The address is lowercase hex with no 0x in 10 places, the Lda
// is uppercase in 16, and pages and missing pages come as "%2d,%2d", so 2 and 1 print as " 2, 1".
std::string row(const Row& r)
{
    return fmt("%10llx|%22s|%7s|%9d|%16llX|", ull(r.address), r.state, r.op, r.lun, ull(r.startingLda)) +
           fmt("%9x|%16s|%8s|", r.transfer, r.minor, r.requestId.c_str()) + fmt("%2d,%2d|", r.pages, r.missing) +
           fmt("%x, %s", r.info, r.flags) + "\n";
}

// Printed before each chain of rows. A request-queue walk over two units with elements prints it
// twice.
const std::string kTableHeader =
    " CAQE             |         State        |  OP   |   Lun   |   Lda  | XferCnt |     MinorSt    |  ReqId | Pgs | "
    "Flags \n";

// The -t line. The second column is the request id, and the Lda is current_lda, not the
// starting_lda the one-line table shows.
std::string terse(std::uint64_t address, std::uint64_t requestId, const char* op, std::uint32_t lun,
                  std::uint64_t currentLda, std::uint32_t transfer, std::uint32_t remaining, const char* minor)
{
    return fmt("0x%16llX, 0x%16llX, %s %4d, ", ull(address), ull(requestId), op, lun) +
           fmt("%16llX, %8x, %8x, %s\n", ull(currentLda), transfer, remaining, minor);
}

// Builds one fixed scene of in-use elements and the text the views should print for it. Each test
// calls scene() first.
class CaqeViews : public CaqeViews64 {
protected:
    std::uint64_t in(std::uint32_t i) const { return records->internal(i); }
    std::uint64_t ho(std::uint32_t i) const { return records->host(i); }

    // Internal 1 (additional), 2 (flush) and 3 (both); host 0 (a host read, shown in full below),
    // 4 (a data movement) and 6 (a host write with the data-movement flag).
    void scene()
    {
        // Internal 1 to 3 and host 0, 4 and 6 are in use. That leaves 69 internal and 1037 host
        // elements on the free chains, which the break test counts as polls.
        records->arrays({1, 2, 3}, {0, 4, 6});
        // Opcode 1 reads as "Read ". Minor state 3 is WAITING_FOR_NONFORCED_FLUSH in the terse
        // form and WT_NONFRCED_FL in the table. Page counts 2 and 1 feed the table's totals.
        records->caqe(in(1)).set("state", kIdleState).set("opcode", 1).set("lun", 5).set("minor_state", 3)
            .set("starting_lda", 0x90).set("current_lda", 0x100).set("transfer_count", 8).set("blocks_remaining", 8)
            .set("page_count", 2).set("missing_page_count", 1);
        // The additional flag puts element 1 in the "Internal" listing and gives it "AD:" in the
        // Flags column.
        records->flags(in(1)).set("additional_caqe", 1);
        records->caqe(in(2)).set("opcode", 2).set("lun", 7).set("minor_state", 1).set("current_lda", 0x200)
            .set("transfer_count", 0x10);
        // The flush flag puts element 2 in the "Flush" listing only.
        records->flags(in(2)).set("flush_caqe", 1);
        records->caqe(in(3)).set("opcode", 2).set("lun", 5).set("current_lda", 0x300);
        // With both flags set, element 3 is listed in both groups, so its head appears twice in a
        // full listing.
        records->flags(in(3)).set("additional_caqe", 1).set("flush_caqe", 1);
        // Its request id is internal element 1, so the full form adds the line naming it an
        // "Internal" element. Info flags 0x11 expand to IORB_USE_BM and IORB_HOST_XFER. An sg_len
        // of 3 gives both SG sizes as 96.
        records->caqe(ho(0))
            .set("state", kReadWaitState).set("minor_state", 2).set("request_id", in(1)).set("sender_id", 0x33)
            .set("opcode", 1).set("info_flags", 0x11).set("host_xfer_id", 9).set("lun", 5)
            .set("starting_lda", 0x1000).set("current_lda", 0x400).set("xfer_lda", 0x1010)
            .set("total_xfer_count", 0x40).set("transfer_count", 0x20).set("blocks_remaining", 0x18)
            .set("cm_request_code", 1).set("data_set", 2).set("page_count", 3).set("missing_page_count", 1)
            .set("sg_len", 3).set("data_sg_id", kVector).set("cache_bd_id", 0x5000).set("temp_chain", 0x77)
            .set("fed_virtual_driver_error", 0x12).set("fed_virtual_driver_ext_status", 0x34)
            .set("current_sg_position.sg_entry", 0xABC).set("current_sg_position.offset", 0x10)
            .set("error_info", 5).set("ext_status", 6).set("working_page_count", 4).set("next_caqe", 0x99);
        // cache_hit and host_xfer print as "Cache Hit" and "Host Transfer" in full, and as
        // "CHit:HTTx:" in the table.
        records->flags(ho(0)).set("cache_hit", 1).set("host_xfer", 1);
        // Opcode 14 shows as "DMove" in the terse form.
        records->caqe(ho(4)).set("opcode", 14).set("lun", 8).set("current_lda", 0x500);
        // Minor state 18 has no name: it prints as "Unknown" in the table and "Unknown CAQE minor
        // state" in terse form. Its request id 0x44 names no element, so -h 0x44 selects this
        // element alone.
        records->caqe(ho(6)).set("opcode", 2).set("host_xfer_id", 3).set("request_id", 0x44).set("lun", 9)
            .set("minor_state", 18).set("current_lda", 0x600);
        // The data-movement flag; !ca_caqesum counts it beside element 4's opcode for its Data
        // Movement total of 2.
        records->flags(ho(6)).set("dm_op_move", 1);
        rec("BM_MEMORY_VECTOR", kVector).set("memory_ptr[0]", kSgElement).set("memory_ptr[1]", kSgEnd);
        // The SG walk prints the count and the address's low 32 bits, so 0x123456789 shows as
        // 0x23456789.
        rec("BM_SG_ELEMENT", kSgElement).set("count", 0x200).set("address", 0x123456789ULL);
        // The second slot's element is placed with every field left at zero.
        rec("BM_SG_ELEMENT", kSgEnd);
        host.symbolAt(kIdleState, "veridador!ca_state_idle");
        host.symbolAt(kReadWaitState, "veridador!ca_state_read_wait");
        // Logs start empty after the scene, so tests check only what the command itself read or
        // printed.
        host.clearLogs();
    }

    // Host element 0 in full; sgLine: the line its SG list walk adds.
    std::string host0(const std::string& sgLine = "") const
    {
        return fmt("CAQE 0x%16llX:\n", ull(ho(0))) +
               "    State:                veridador!ca_state_read_wait\n"
               "    Minor State:          2 (WAITING_FOR_WATERMARK_FLUSH)\n" +
               fmt("    Request ID:           0x%16llX\n", ull(in(1))) +
               "        Request ID is an \"Internal\" CA_QUEUE_ELEMENT pointer\n"
               "    Sender ID:            0x33\n"
               "    Opcode:               IORB_OP_READ\n"
               "    Info Flags:           0x00000011\n"
               "        IORB_USE_BM\n"
               "        IORB_HOST_XFER\n"
               "    Host Xfer ID:         0x9\n"
               "    LU:                   5\n"
               "    Starting LDA:         0x1000\n"
               "    Current LDA:          0x400\n"
               "    Transfer LDA:         0x1010\n"
               "    Total Transfer Count: 0x40\n"
               "    Transfer Count:       0x20\n"
               "    Blocks Remaining:     0x18\n"
               "    CM Request Code:      0x1 (WAITING_FOR_FORCED_FLUSH)\n"
               "    Data Set:             0x2\n"
               "    Page Count:           3\n"
               "    Missing Page Count:   1\n"
               "    SG Length:            0x3\n" +
               fmt("    Data SG ID:           0x%16llX\n", ull(kVector)) + "        Size: 96\n" + sgLine +
               "    Cache SG ID:          0x               0\n"
               "    Blob Descriptor ID:   0x            5000\n"
               "        Size: 96\n"
               "    CAQE Flags:\n"
               "        Cache Hit\n"
               "        Host Transfer\n"
               "    Temp Chain:           0x              77\n"
               "    FED VD status:        0x12\n"
               "    FED VD ext status:    0x34\n"
               "    Current SGD:          0x             ABC\n"
               "    FED VD ext status:    0x34\n"
               "    Current SGD offset:   0x10\n"
               "    Error Info:           0x5\n"
               "    Ext. Status:          0x6\n"
               "    Working Page Count:   4\n"
               "    next_caqe:            0x              99\n"
               "\n";
    }

    // Cases 1 to 3 are the internal elements, 10 is host element 0, and any other value is host
    // element 6. Host element 0's ReqId column is the low 32 bits of internal element 1's address
    // in hex.
    std::string rowOf(std::uint32_t which) const
    {
        switch (which) {
        case 1: return row({in(1), "ca_state_idle", "Read ", 5, 0x90, 8, "WT_NONFRCED_FL", "None", 2, 1, 0, "AD:"});
        case 2: return row({in(2), "", "Write", 7, 0, 0x10, "WT_FORCED_FL", "None", 0, 0, 0, "FL:"});
        case 3: return row({in(3), "", "Write", 5, 0, 0, "None", "None", 0, 0, 0, "AD:FL:"});
        case 10:
            return row({ho(0), "ca_state_read_wait", "Read ", 5, 0x1000, 0x20, "WT_WATERMK_FL",
                        fmt("%x", static_cast<std::uint32_t>(in(1))), 3, 1, 0x11, "CHit:HTTx:"});
        default: return row({ho(6), "", "Write", 9, 0, 0, "Unknown", "44", 0, 0, 0, ""});
        }
    }

    // Keeps each line that begins with "CAQE 0x". rfind with position 0 is a prefix test, so tests
    // can compare the order and repeats of the elements shown.
    static std::vector<std::string> elementHeads(const std::string& output)
    {
        std::vector<std::string> heads;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("CAQE 0x", 0) == 0) heads.push_back(line);
        return heads;
    }
    std::string head(std::uint64_t address) const { return fmt("CAQE 0x%16llX:", ull(address)); }
};

TEST_F(CaqeViews, OneElementInFullByItsAddress)
{
    scene();
    // A bare address prints that one element in full and nothing else: no group headers and no
    // summary.
    EXPECT_EQ(testkit::run("ca_caqe", fmt("0x%llx", ull(ho(0)))), host0());
    // A switch before the address is token 1: the address read is 0.
    EXPECT_EQ(testkit::run("ca_caqe", fmt("-s 0x%llx", ull(ho(0)))),
              "Error reading CA_QUEUE_ELEMENT at                0 in DeconstructCaqe\n");
    // !ca_caqesum with an argument shows the element and no summary; so does the alias.
    EXPECT_EQ(testkit::run("ca_caqesum", fmt("0x%llx", ull(ho(0)))), host0());
    // The alias caqe gives the same text as ca_caqe.
    EXPECT_EQ(testkit::run("caqe", fmt("0x%llx", ull(ho(0)))), host0());
}

// An unknown switch, a lone "-" among them, is passed over and the scan goes on.
TEST_F(CaqeViews, AnUnknownSwitchIsPassedOver)
{
    scene();
    // With no arguments, the Internal group comes first, and its count is 3 in-use internal
    // elements.
    const std::string all = testkit::run("ca_caqe", "");
    EXPECT_THAT(all, testing::StartsWith("In use \"Internal\" CAQEs (3):\n"));
    // A lone "-" is passed over like any unknown switch, so the output matches the empty command.
    EXPECT_EQ(testkit::run("ca_caqe", "-"), all);
    EXPECT_EQ(testkit::run("ca_caqe", "-z -x"), testkit::run("ca_caqe", "-x"));
    EXPECT_EQ(testkit::run("ca_caqe", "- -x"), testkit::run("ca_caqe", "-x"));
    EXPECT_EQ(testkit::run("ca_caqe", "-x -z"), testkit::run("ca_caqe", "-x"));
    EXPECT_EQ(testkit::run("ca_caqe", "-x -"), testkit::run("ca_caqe", "-x"));
}

TEST_F(CaqeViews, VaultElementTwoPointersIntoItsRecordWithItsSgList)
{
    scene();
    // The vault's element pointer sits 16 bytes into VAULT_caqe's record. -s adds the one SG line
    // under the Data SG ID.
    host.memory.put64(symbol("VERIDADOR!VAULT_caqe") + 16, ho(0));
    EXPECT_EQ(testkit::run("ca_caqe", "-x -s"),
              "\"VAULT XFER\" CAQE:\n" + host0("        cnt: 0x200  Address: 0x23456789\n"));
    EXPECT_EQ(testkit::run("ca_caqe", "-x"), "\"VAULT XFER\" CAQE:\n" + host0());
    // Host element 0 is unit 5, so -u 7 leaves only the vault heading.
    EXPECT_EQ(testkit::run("ca_caqe", "-x -u 7"), "\"VAULT XFER\" CAQE:\n");  // dropped by the unit filter
    // A null vault pointer gives one failed-read line after the heading, with the zero address in
    // 16 places.
    host.memory.put64(symbol("VERIDADOR!VAULT_caqe") + 16, 0);
    EXPECT_EQ(testkit::run("ca_caqe", "-x"),
              "\"VAULT XFER\" CAQE:\nReading CA_QUEUE_ELEMENT at                0 failed\n");
}

TEST_F(CaqeViews, AnSgListInACircleEndsAfterOneListsElements)
{
    scene();
    // Every slot of a long vector names the same element.
    host.memory.map(kVector, 32 + 8 * 200);
    for (std::uint64_t slot = 0; slot < 200; ++slot)
        host.memory.put64(kVector + 16 + 8 * slot, kSgElement);
    host.memory.put64(symbol("VERIDADOR!VAULT_caqe") + 16, ho(0));
    std::string line = "        cnt: 0x200  Address: 0x23456789\n";
    std::string sgLines;
    // 129 lines is where the walk stops, although 200 slots would allow more.
    for (int i = 0; i < 129; ++i) sgLines += line;
    EXPECT_EQ(testkit::run("ca_caqe", "-x -s"), "\"VAULT XFER\" CAQE:\n" + host0(sgLines));
}

TEST_F(CaqeViews, EveryInUseElementInFullWithTheSummary)
{
    scene();
    std::string output = testkit::run("ca_caqe", "");
    // Order is Internal (1, 3), then Flush (2, 3), then Host Request (0, 4, 6). Element 3 repeats
    // because both of its flags are set.
    EXPECT_THAT(elementHeads(output),
                testing::ElementsAre(head(in(1)), head(in(3)), head(in(2)), head(in(3)), head(ho(0)), head(ho(4)),
                                     head(ho(6))));
    EXPECT_THAT(output, StartsWith("In use \"Internal\" CAQEs (3):\n" + fmt("CAQE 0x%16llX:\n", ull(in(1)))));
    EXPECT_THAT(output, HasSubstr("In use \"Flush\" CAQEs (3):\n"));
    // The host group's counts include every in-use host element, and element 0 prints without an
    // SG line since -s is absent.
    EXPECT_THAT(output, HasSubstr("In use \"Host Request\" CAQEs (3):\n" + host0()));
    EXPECT_THAT(output, EndsWith("Host Read CAQEs  = 1\n"
                                 "Prefetch CAQEs   = 1\n"
                                 "Read minor states:\n"
                                 "\tWAITING_FOR_WATERMARK_FLUSH : 1\n"
                                 "\tWAITING_FOR_NONFORCED_FLUSH : 1\n"
                                 "Host Write CAQEs = 1\n"
                                 "Flush CAQEs = 3\n"
                                 "Data Movement requests = 1\n"
                                 "Write minor states:\n"
                                 "\t=0= : 2\n"
                                 "\tWAITING_FOR_FORCED_FLUSH : 1\n"));
    // -n without text after it is this form too, not the one-line table.
    EXPECT_EQ(testkit::run("ca_caqe", "-n"), output);
}

TEST_F(CaqeViews, UnitFilterInEveryGroupAndTheSummaryOfWhatWasShown)
{
    scene();
    // Unit 5 keeps internal 1 and 3 and host 0. Internal 2 (unit 7) and hosts 4 and 6 (units 8 and
    // 9) drop out.
    std::string output = testkit::run("ca_caqe", "-u 5");
    EXPECT_THAT(elementHeads(output), testing::ElementsAre(head(in(1)), head(in(3)), head(in(3)), head(ho(0))));
    // The summary counts only what was shown, so Host Write drops to 0, Flush to 2 and Data
    // Movement to 0.
    EXPECT_THAT(output, EndsWith("Host Read CAQEs  = 1\n"
                                 "Prefetch CAQEs   = 1\n"
                                 "Read minor states:\n"
                                 "\tWAITING_FOR_WATERMARK_FLUSH : 1\n"
                                 "\tWAITING_FOR_NONFORCED_FLUSH : 1\n"
                                 "Host Write CAQEs = 0\n"
                                 "Flush CAQEs = 2\n"
                                 "Data Movement requests = 0\n"
                                 "Write minor states:\n"
                                 "\t=0= : 2\n"));
    // The HIQE filter: the elements of that request id only.
    EXPECT_THAT(elementHeads(testkit::run("ca_caqe", "-h 0x44")), testing::ElementsAre(head(ho(6))));
}

TEST_F(CaqeViews, TerseFormHasItsHeaderAndNoSummary)
{
    scene();
    // Terse form prints its column header first and no summary. A minor state of 0 shows as "=0=".
    std::string want = fmt("%18s  %18s  %5s %4s  %16s  %8s  %8s\n", "CAQE", "HIQE", "Cmd", "LUN", "Lda", "Count",
                           "Remain") +
                       "In use \"Internal\" CAQEs (3):\n" +
                       terse(in(1), 0, "Read ", 5, 0x100, 8, 8, "WAITING_FOR_NONFORCED_FLUSH") +
                       terse(in(3), 0, "Write", 5, 0x300, 0, 0, "=0=") + "In use \"Flush\" CAQEs (3):\n" +
                       terse(in(2), 0, "Write", 7, 0x200, 0x10, 0, "WAITING_FOR_FORCED_FLUSH") +
                       terse(in(3), 0, "Write", 5, 0x300, 0, 0, "=0=") + "In use \"Host Request\" CAQEs (3):\n" +
                       terse(ho(0), in(1), "Read ", 5, 0x400, 0x20, 0x18, "WAITING_FOR_WATERMARK_FLUSH") +
                       terse(ho(4), 0, "DMove", 8, 0x500, 0, 0, "=0=") +
                       terse(ho(6), 0x44, "Write", 9, 0x600, 0, 0, "Unknown CAQE minor state");
    EXPECT_EQ(testkit::run("ca_caqe", "-t"), want);
    // The next command starts verbose again.
    EXPECT_EQ(testkit::run("ca_caqe", fmt("0x%llx", ull(ho(0)))), host0());
}

TEST_F(CaqeViews, OneLineTableLeavesOutTheFrozenElements)
{
    scene();
    // A freeze queue holding only host element 4 drops it from the table.
    rec("CA_QUEUE_HEADER", symbol("VERIDADOR!ca_freeze_queue")).set("head", ho(4)).set("queue_length", 1);
    // "-n x" has text after -n, so it gives the table rather than the full form. The totals are 5
    // rows, pages 2+0+0+3+0 = 5 and missing pages 1+1 = 2.
    EXPECT_EQ(testkit::run("ca_caqe", "-n x"), kTableHeader + rowOf(1) + rowOf(2) + rowOf(3) + rowOf(10) + rowOf(6) +
                                                   "caqe_count 5, page_count 5, missing_page_count 2\n");
}

TEST_F(CaqeViews, QueueWalksByName)
{
    scene();
    // An empty freeze queue prints its length and no table.
    EXPECT_EQ(testkit::run("ca_caqe", "-l freeze_queue"),
              "evaluating...  freeze_queue \nFreeze Queuelength : 0 \n");

    // The request queues are an array of headers, one per unit, at unit times the header size from
    // the symbol.
    auto queue = [&](std::uint32_t unit) {
        return rec("CA_QUEUE_HEADER", symbol("VERIDADOR!ca_request_queue") + unit * typeSize("CA_QUEUE_HEADER"));
    };
    queue(0).set("queue_length", 1).set("head", in(1));
    queue(7).set("queue_length", 2).set("head", ho(0));
    // Unit 7's chain follows next_request_caqe from host 0 to host 6. Each non-empty unit gets its
    // own header before its rows.
    records->caqe(ho(0)).set("next_request_caqe", ho(6));
    EXPECT_EQ(testkit::run("ca_caqe", "-l request_queue"), "evaluating...  request_queue \nEvaluating Request Queue \n" +
                                                               kTableHeader + rowOf(1) + kTableHeader + rowOf(10) +
                                                               rowOf(6));

    rec("CA_QUEUE_HEADER", symbol("VERIDADOR!ca_freeze_queue")).set("head", in(2)).set("queue_length", 1);
    EXPECT_EQ(testkit::run("ca_caqe", "-l freeze_queue"), "evaluating...  freeze_queue \nFreeze Queuelength : 1 \n"
                                                          "Evaluating Freeze queue\n" +
                                                              kTableHeader + rowOf(2));
}

TEST_F(CaqeViews, AddressAndUnknownLinkShowTheOneElement)
{
    scene();
    records->caqe(in(1)).set("next_caqe", in(2));
    // "bogus" is no link name, so the walk shows the start element alone.
    EXPECT_EQ(testkit::run("ca_caqe", fmt("-p 0x%llx bogus", ull(in(1)))),
              "evaluating...  bogus \n" + fmt("Evaluating %16llX bogus Queue \n", ull(in(1))) + kTableHeader +
                  rowOf(1));
    // A known link follows next_caqe from internal 1 to internal 2, and the null link after
    // internal 2 ends the walk.
    EXPECT_EQ(testkit::run("ca_caqe", fmt("-p 0x%llx next_caqe", ull(in(1)))),
              "evaluating...  next_caqe \n" + fmt("Evaluating %16llX next_caqe Queue \n", ull(in(1))) + kTableHeader +
                  rowOf(1) + rowOf(2));
    // A second element whose unit reads 0xdeadffff ends the walk.
    records->caqe(in(2)).set("lun", 0xdeadffff);
    EXPECT_EQ(testkit::run("ca_caqe", fmt("-p 0x%llx next_caqe", ull(in(1)))),
              "evaluating...  next_caqe \n" + fmt("Evaluating %16llX next_caqe Queue \n", ull(in(1))) + kTableHeader +
                  rowOf(1) + fmt("Error in reading caqe %16llX \n", ull(in(2))));
}

TEST_F(CaqeViews, ACircleOfElementsEndsWhereItComesBackOrAtTheWalkBound)
{
    scene();
    records->caqe(in(1)).set("next_caqe", in(2));
    records->caqe(in(2)).set("next_caqe", in(1));
    // Internal 1 and 2 point at each other. The walk prints both and stops when it comes back to
    // 1.
    std::string output = testkit::run("ca_caqe", fmt("-p 0x%llx next_caqe", ull(in(1))));
    EXPECT_THAT(output, EndsWith(rowOf(1) + rowOf(2) + fmt("List walk stopped: 0x%llx was already visited.\n", ull(in(1)))));
    // A step limit of 1 stops the same walk after the first row.
    brendl::walkStepLimit = 1;
    output = testkit::run("ca_caqe", fmt("-p 0x%llx next_caqe", ull(in(1))));
    EXPECT_THAT(output, EndsWith(rowOf(1) + "List walk stopped after 1 elements.\n"));
}

// Each unit's chain clears the abort flag as it starts: a break ends only the chain it stops, and
// the next unit's chain is listed as if it were alone.
TEST_F(CaqeViews, ABreakInOneUnitsQueueEndsOnlyThatChain)
{
    scene();
    auto queue = [&](std::uint32_t unit) {
        return rec("CA_QUEUE_HEADER", symbol("VERIDADOR!ca_request_queue") + unit * typeSize("CA_QUEUE_HEADER"));
    };
    queue(7).set("queue_length", 1).set("head", ho(0));
    // Unit 7's chain alone is the reference text, and it must contain host element 0's row.
    const std::string unit7Alone = testkit::run("ca_caqe", "-l request_queue");
    ASSERT_NE(unit7Alone.find(fmt("%llx|", ull(ho(0)))), std::string::npos);
    queue(0).set("queue_length", 1).set("head", in(1));
    // The break comes at the first poll, inside unit 0's chain. Unit 0 then adds nothing and unit
    // 7 prints as if alone, and the abort flag is clear when the command ends.
    host.breakAfterPolls(0);
    EXPECT_EQ(testkit::run("ca_caqe", "-l request_queue"), unit7Alone);
    EXPECT_EQ(brendl::stickyAbort, 0u);
}

TEST_F(CaqeViews, ABreakEndsTheListingWithoutTheSummary)
{
    scene();
    // One poll for each free element of the two chains, then one for each internal index: the
    // break comes at index 10 of the first group, after elements 1 and 3.
    host.breakAfterPolls((kInternalCount - 3) + (kHostCount - 3) + 10);
    std::string output = testkit::run("ca_caqe", "");
    EXPECT_THAT(elementHeads(output), testing::ElementsAre(head(in(1)), head(in(3))));
    EXPECT_THAT(output, StartsWith("In use \"Internal\" CAQEs (3):\n"));
    EXPECT_THAT(output, Not(HasSubstr("In use \"Flush\"")));
    EXPECT_THAT(output, Not(HasSubstr("Host Read CAQEs")));
}

TEST_F(CaqeViews, SummaryCountsHostRequestsByTheirRequestIdAndTheDataMovementFlag)
{
    scene();
    // The summary form prints group headers with counts but no elements. Host 4's opcode and host
    // 6's flag give Data Movement requests = 2.
    EXPECT_EQ(testkit::run("ca_caqesum", ""), "In use \"Flush\" and \"Additional (prefetch)\" CAQEs (3):\n"
                                              "In use \"Host Request\" CAQEs (3):\n"
                                              "Host Read CAQEs  = 1\n"
                                              "Read minor states:\n"
                                              "\tWAITING_FOR_WATERMARK_FLUSH : 1\n"
                                              "Host Write CAQEs = 1\n"
                                              "Write minor states:\n"
                                              "Data Movement requests = 2\n");
    // The alias caqesum gives the same output.
    EXPECT_EQ(testkit::run("caqesum", ""), testkit::run("ca_caqesum", ""));
}

}  // namespace
