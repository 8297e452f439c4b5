// !cmm and !cmm_find_addr end to end: a target image with the driver module and the separate CMM
// module, read by the console host in the local role through the 64-bit-target library.
#include "cmm_records64.h"
#include "environ_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace cmmtest;

// A target image of pool 2 (a system pool unless userPool) with client beta and one descriptor of
// beta's; beta waits with one deferred request. damage, when given, changes the records last.
std::string smallImage(const hosttest::TempDir& dir, bool userPool, const std::function<void(CmmRecords&)>& damage)
{
    // The memory that the image below is written from.
    testkit::SparseMemory memory;
    // The CMM module first: the records below are typed by its bare names.
    testkit::TypedTarget target({{CMM_DIR "/x64/cmm.sys", kCmmBase},
                                 {VERIDADOR_DIR "/x64/veridador.sys", environtest::kVeridadorBase}},
                                memory);
    // Typed through the CMM module, which comes first in the module list.
    CmmRecords records{target};
    // 16 units with 8 free: the console summary shows 65536 total and 32768 free.
    records.common(kCommon2, 1, 16, 8);
    // Segment 0 spans 0x10000 bytes from 0x50000000, which the pool view shows as
    // 0x50000000-0x5000FFFF.
    records.segment(kCommon2, 0, 0x50000000, 0x10000);
    records.pool(kPool2, kCommon2, 1, userPool, {kClient2});
    // The summary shows beta as "(8192/5)", making 8197 in all.
    records.client(kClient2, "beta", kPool2, 2, 5);
    // Four units at 0x50000000, shown as a 16384-byte allocation running to 0x50003FFF.
    records.desc(kDesc3, 0x50000000, 4, kClient2, kPool2);
    records.inuse(kCommon2, {kDesc3});
    records.pools({kPool2});
    // Beta's one deferred request, linked into beta's deferred-request list just below.
    records.rec("CMM_REQUEST", kRequest1).set("callbackSGL", 0x123456789ull).set("numberOfBytes", 512).set("clientPrivate", 7);
    records.ring("CMM_REQUEST_LINKS", records.rec("CMM_CLIENT_DESCRIPTOR", kClient2).at("deferredRequests.links"),
                 {{records.rec("CMM_REQUEST", kRequest1).at("clientLinks"), kRequest1}});
    // The damage is applied after every record is in place, so it overrides the values written
    // above.
    if (damage)
        damage(records);
    std::string error;
    const std::string image = dir.file("target.img");
    // A failed write is reported as a test failure, but the path is still returned and the test
    // goes on.
    if (!target.writeImage(image, &error))
        ADD_FAILURE() << error;
    return image;
}

TEST(CmmConsole, SummaryAndAddressSearchThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    const std::string image = smallImage(dir, false, nullptr);

    // The console loads the library, runs the summary and one address search, then quits.
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!cmm\n"
                                                        "!cmm_find_addr 0x50000010\n"
                                                        "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Each "> " prompt comes before the output of the next command. The whole transcript is looked
    // for as one block inside the output.
    const std::string want =
        "> " "        Pool ID      Type      Term       User/Sys     Total Size           Free\n"
        "        -------      ----      ----       --------     ----------           ----\n"
        "0xfffff80000502000   CONTROL     SHORT         SYSTEM          65536          32768\n"
        "\n"
        " Client ID           Memory Alloc'd      (Normal/Small)    Client Name\n"
        " ---------           --------------      --------------    -----------\n"
        "0xfffff80000504000                8197            (8192/5)    beta\n"
        "\n-----------------------------------------------------------------------------\n\n"
        "> \nSearching....\nClient Name:beta\n"
        "Memory Descriptor: 0xFFFFF80000505200\n"
        "Virtual Address:   0xFFFFFA8050000000\n"
        "Allocation Size:   16384\n"
        "Client ID:         0xFFFFF80000504000\n"
        "Pool ID:           0xFFFFF80000502000\n"
        "> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

// Pieces of the small image's expected output, shared by the zero-link cases below.
const std::string kPoolBlock =
    "        Pool ID      Type      Term       User/Sys     Total Size           Free\n"
    "        -------      ----      ----       --------     ----------           ----\n"
    "0xfffff80000502000   CONTROL     SHORT         SYSTEM          65536          32768\n"
    "\n";
const std::string kClientHeader =
    " Client ID           Memory Alloc'd      (Normal/Small)    Client Name\n"
    " ---------           --------------      --------------    -----------\n";
const std::string kBetaLine = "0xfffff80000504000                8197            (8192/5)    beta\n";
const std::string kSeparator = "\n-----------------------------------------------------------------------------\n\n";
// The verbose pool view of pool 2, up to the Memory Allocation headings. Its single descriptor row
// is kept separate so each case can include it or leave it out.
const std::string kPoolView =
    "Term of use:             SHORT TERM\n"
    "Pool Type:               CONTROL\n"
    "User/System:             SYSTEM POOL\n"
    "Address Range(s):        0x50000000-0x5000FFFF\n"
    "Total Pool Memory:       65536 (0 MB)\n"
    "Free Pool Memory:        32768 (0 MB)\n"
    "Allocation Unit Size:    4096\n"
    "Max Contiguous Free Mem: 0 (0 MB)\n"
    "Percent Fragmentation:   0.00%%\n"
    "\nMemory Allocation:\n"
    "            Address Range           Size        Virtual Addr             Client ID        Client Name\n"
    "            -------------           ----        ------------             ---------        -----------\n";
const std::string kPoolDescLine =
    "    0x50000000-0x50003FFF          16384     0xfffffa8050000000     0xfffff80000504000    beta\n";
// The verbose client view of beta, up to the Allocated Memory headings.
const std::string kClientView =
    "Name:                    beta\n"
    "Backing Pool ID:         0xfffff80000502000\n"
    "Memory Alloc'd:          8192 (0 MB)\n"
    "Small Memory Alloc'd:    5\n"
    "Maximum Memory:          0 (0 MB)\n"
    "Min Pool Size:           0 (0 MB)\n"
    "Min Pool Free Memory:    0 (0 MB)\n"
    "\nAllocated Memory:\n"
    "            Address Range           Size        Virtual Addr            Location\n"
    "            -------------           ----        ------------            --------\n";
// Beta's one descriptor, followed by the deferred-request table holding its one request.
const std::string kDeferred =
    "    0x50000000-0x50003FFF          16384     0xfffffa8050000000        Backing Pool\n"
    "\nDeferred Requests:\n"
    "  Callback           Size      Client Private\n"
    "  --------           ----      --------------\n"
    "0x123456789            512          0x00000007\n";
// The host's report of the failed request comes before the view's own text.
const std::string kReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";
// Each failing read in these cases is at address 0, and the views end their error text with that
// address.
const std::string kAtZero = " at 0\n";

// A link of 0 is read like any other address: the read of its element fails, with the text and
// the effect of the view that walks it.
TEST(CmmConsole, AZeroLinkIsReadLikeAnyOtherAddress)
{
    // Each case gives a change to the small image, the console command to run, and the whole text
    // that command must print.
    const struct Case {
        const char* name;
        bool userPool;
        std::function<void(CmmRecords&)> damage;
        std::string command;
        std::string want;
    } cases[] = {
        // The summary goes on with 0 after its text, which ends the walk.
        {"pool queue, first link", false,
         [](CmmRecords& r) { r.rec("CMM_POOL_DESCRIPTOR_LINKS", r.poolHead).set("nextPtr", 0); }, "!cmm",
         kReport + "Err reading cmmPools field" + kAtZero},
        {"pool queue, after pool 2", false,
         [](CmmRecords& r) { r.rec("CMM_POOL_DESCRIPTOR_LINKS", kPool2).set("nextPtr", 0); }, "!cmm",
         kPoolBlock + kClientHeader + kBetaLine + kSeparator + kReport + "Err reading currentPoolPtr field" + kAtZero},
        {"client queue, first link", false,
         [](CmmRecords& r) {
             // The queue address is checked against the literal address that the expected text
             // prints.
             const unsigned long long queue = r.rec("CMM_POOL_DESCRIPTOR", kPool2).at("inuseClientQueue");
             EXPECT_EQ(queue, 0xfffff80000502020ull) << "the address the text below shows";
             r.rec("CMM_CLIENT_DESCRIPTOR_LINKS", queue).set("nextPtr", 0);
         }, "!cmm",
         kPoolBlock + kReport + "Err reading cmmPools field at fffff80000502020\n" + kClientHeader + kSeparator},
        {"client queue, after beta", false,
         [](CmmRecords& r) { r.rec("CMM_CLIENT_DESCRIPTOR_LINKS", kClient2).set("nextPtr", 0); }, "!cmm",
         kPoolBlock + kClientHeader + kBetaLine + kReport + "Err reading currentPoolPtr field" + kAtZero + kSeparator},
        // The pool and client views end with the walk's text.
        {"pool view, first link", false,
         [](CmmRecords& r) {
             r.rec("CMM_MEMORY_DESCRIPTOR_LINKS", r.rec("CMM_POOL_COMMON_DESCRIPTOR", kCommon2).at("inuseMemoryQueue.links"))
                 .set("nextPtr", 0);
         },
         "!cmm_pool fffff80000502000 v", kPoolView + kReport + "Err reading CMM_MEMORY_DESCRIPTOR_LINKS field:element" + kAtZero},
        {"pool view, after the descriptor", false,
         [](CmmRecords& r) { r.rec("CMM_MEMORY_DESCRIPTOR_LINKS", kDesc3).set("nextPtr", 0); },
         "!cmm_pool fffff80000502000 v",
         kPoolView + kPoolDescLine + kReport + "Err reading CMM_MEMORY_DESCRIPTOR_LINKS field:element" + kAtZero},
        {"client view, minimum pool's first link", false,
         [](CmmRecords& r) {
             r.rec("CMM_MEMORY_DESCRIPTOR_LINKS",
                   r.rec("CMM_CLIENT_DESCRIPTOR", kClient2).at("minimumPoolCommon.inuseMemoryQueue.links"))
                 .set("nextPtr", 0);
         },
         "!cmm_client fffff80000504000 v", kClientView + kReport + "Err reading CMM_MEMORY_DESCRIPTOR_LINKS field:element" + kAtZero},
        {"client view, after the deferred request", false,
         [](CmmRecords& r) { r.rec("CMM_REQUEST_LINKS", r.rec("CMM_REQUEST", kRequest1).at("clientLinks")).set("nextPtr", 0); },
         "!cmm_client fffff80000504000 v",
         kClientView + kDeferred + kReport + "Err reading CMM_REQUEST_LINKS field:element" + kAtZero},
        // The address search ends at a failed link read, also in the steps that follow a hit.
        {"search, first pool link", false,
         [](CmmRecords& r) { r.rec("CMM_POOL_DESCRIPTOR_LINKS", r.poolHead).set("nextPtr", 0); }, "!cmm_find_addr 0x50000010",
         "\nSearching..." + kReport + "Err reading CMM_POOL_DESCRIPTOR_LINKS field:element" + kAtZero},
        {"search, client step after the hit", false,
         [](CmmRecords& r) { r.rec("CMM_POOL_DESCRIPTOR_LINKS", kClient2).set("nextPtr", 0); }, "!cmm_find_addr 0x50000010",
         "\nSearching....\nClient Name:beta" + kReport + "Err reading CMM_POOL_DESCRIPTOR_LINKS field:element" + kAtZero},
        {"search, pool step after the hit", true,
         [](CmmRecords& r) { r.rec("CMM_POOL_DESCRIPTOR_LINKS", kPool2).set("nextPtr", 0); }, "!cmm_find_addr 0x50000010",
         "\nSearching....\nClient Name:beta" + kReport + "Err reading CMM_POOL_DESCRIPTOR_LINKS field:element" + kAtZero},
    };
    // Each case builds a fresh directory and image, so the damage from one case does not carry
    // into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hosttest::TempDir dir;
        const std::string image = smallImage(dir, c.userPool, c.damage);
        hosttest::Outcome r = hosttest::runLocalConsole(
            TRELVO_PROGRAM, dir, image, std::string("!load ") + BRENDL_T64 + "\n" + c.command + "\nq\n");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // The expected text is framed by prompts, so it must be the command's entire output, from
        // its prompt to the next one.
        const std::string want = "> " + c.want + "> ";
        EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
    }
}

}  // namespace
