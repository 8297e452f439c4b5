// Failed reads of the 32-bit cache views through the older console host, several commands in one
// session: a cache table address of 0 after a sound command goes on with an empty copy (never the
// table the earlier command read), a failed read in dd64's search ends it as its search stood, and
// a CAQE array address that cannot be read is told above its list.
#include "cache_page_records.h"
#include "cache_records.h"
#include "lu_raid_records.h"
#include "printf_text.h"
#include "target32_image.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using brendl::RecordImage;
using testkit::PageTarget;
using testkit::printfText;

constexpr std::uint64_t kVeridadorBase = 0xF7A00000, kCmmBase = 0xF7C00000;
constexpr std::uint32_t kPage = 0x87000000, kAdm = 0x84000000;
constexpr std::uint32_t kDirectory = 0x90000000;  // nothing mapped there

const brendl::Profile* const n1 = &brendl::flavours::n1;
const brendl::Profile* const o1 = &brendl::flavours::o1;
const brendl::Profile* const n2 = &brendl::flavours::n2;
const brendl::Profile* const o2 = &brendl::flavours::o2;

// What a command prints: a text, or one written under the flavour's profile where counts and
// record sizes differ by flavour.
struct Shown {
    Shown(std::string shown) : text([shown] { return shown; }) {}
    Shown(const char* shown) : Shown(std::string(shown)) {}
    template <class Write, std::enable_if_t<std::is_invocable_r_v<std::string, Write>, int> = 0>
    Shown(Write write) : text(std::move(write)) {}
    std::function<std::string()> text;
};

// A case: what is laid out (under the flavour's profile), then the commands of one session, each
// with what it prints.
struct Case {
    const char* what;
    std::vector<const brendl::Profile*> flavours;
    std::function<void(testkit::Target32Image&)> lay;
    std::vector<std::pair<std::string, Shown>> session;
};

const testkit::Console32Fixture kFixture{{TRELVO32_PROGRAM, BRENDL_DIR},
                                         MODULE_DIR,
                                         SOURCE_DIR "/globals.txt",
                                         {{"veridador", kVeridadorBase}, {"cmm", kCmmBase}}};

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        for (const brendl::Profile* flavour : c.flavours) {
            SCOPED_TRACE(std::string(c.what) + " in " + flavour->name);
            std::string commands;
            for (const auto& [command, shown] : c.session)
                commands += command + "\n";
            testkit::ScratchDir dir;
            const testkit::Output r = testkit::runLaidConsole32(kFixture, dir, *flavour, c.lay, commands);
            EXPECT_EQ(r.status, 0) << r.err;
            for (const auto& [command, shown] : c.session)
                EXPECT_EQ(testkit::commandOutput(r.out, command), shown.text()) << command << "\n" << r.out;
        }
    }
    brendl::useProfile(nullptr);
}

// The host's report of a failed request, then the view's failure line.
const char* const kHostReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";
std::string readFailed(const char* record, std::uint32_t address)
{
    return kHostReport + printfText("Read %s @ 0x%08x failed.\n", record, address);
}

// The peer's write cache table holds unit 1's unassigned page and one hash bucket that holds it;
// the local table's address is 0.
void peerTableOnly(testkit::Target32Image&)
{
    testkit::FakeHost& host = testkit::fakeHost();
    PageTarget target(host);
    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();
    const brendl::WriteCacheTableLayout& W = P.writeTable;
    RecordImage table = testkit::caWriteTableImage();
    table.set(W.totalPages, 100).set(W.unassignedPages, 1).set(W.maxPagesPerSp, 50).set(W.cachingLunsPerSp, 2);
    table.set(W.hashTableSize, 1);
    testkit::setLru(table, W.units.offset + W.units.stride * 1 + P.unit.unassignedLru, kPage, 1);
    table.element(W.hashTable, 0).set(brendl::u32(0), kPage);
    target.writeTable(table, PageTarget::kPeerWriteTable, PageTarget::kPeerWriteTableSymbol);
    testkit::cachePage(1, 0x80, 7, 0, 0xF0000000, 0x80000000, 0x9000007).place(host.memory, kPage);
}

const char* const kPeerSummary = "Total Number of pages = 100\n"
                                 "Total Unassigned pages = 1\n"
                                 "Max Pages per SP = 50\n"
                                 "Caching LUNs per SP = 2\n"
                                 "Freelist LRU queue length = 0\n"
                                 "Private freelist LRU queue length = 0\n"
                                 "Cache LRU queue length = 0\n"
                                 "Force Flushes needed flag = 0; watermark flush running count 0\n"
                                 "Flags bits\n\tWatermark flushes running = 0\n"
                                 "\tOK to enable cache flag = 0; cache initializing flag 0\n"
                                 "Restart CM flag/counter = 0\n"
                                 "Hash table size = 1\n";

// dd64's directory cannot be read; bitmap word 0 marks entries 2-31 in use, and entry 1 too unless
// oneFree.
std::function<void(testkit::Target32Image&)> unreadableDirectory(bool oneFree)
{
    return [oneFree](testkit::Target32Image& image) {
        image.word("SYSTEM_PROC_PD_UVA", kDirectory);
        image.word("SYSTEM_PROC_PDE_BITMAP", oneFree ? 0xFFFFFFFC : 0xFFFFFFFF);
    };
}

// The CAQE arrays with internal element 1 in use (additional and flush, unit 5, two SG lists) and
// every other element free; the host array's symbol is not in the module, so its address is read
// at 0 and fails.
void hostCaqeArrayUnreadable(testkit::Target32Image&)
{
    testkit::CacheTarget target(testkit::fakeHost());
    const brendl::CaqeLayout& C = testkit::cacheLayouts().caqe;
    RecordImage caqe = testkit::caqeImage();
    caqe.set(C.flags, 0x4001).set(C.lu, 5);
    caqe.set(C.dataSgId, testkit::CacheTarget::kSgPoolBase).set(C.cacheSgId, 0x70000000);
    target.put(target.internal(1), caqe);
    std::vector<std::uint32_t> internalFree, hostFree;
    for (std::uint32_t i = 0; i < testkit::cacheLayouts().internalCaqes; ++i)
        if (i != 1)
            internalFree.push_back(target.internal(i));
    for (std::uint32_t i = 0; i < testkit::cacheLayouts().hostCaqes; ++i)
        hostFree.push_back(target.hostCaqe(i));
    target.freePool(false, internalFree);
    target.freePool(true, hostFree);
}

// The host array's address that failed at 0, then the list's heading and its elements: every one
// counts as in use (no pool element is one of an array at 0) and each read at 0 + its offset fails.
std::string hostListAtZero(const std::string& heading)
{
    const brendl::CacheLayouts& L = testkit::cacheLayouts();
    std::string list = readFailed("CA_QUEUE_ELEMENT Pointer", 0) + heading;
    for (std::uint32_t j = 0; j < L.hostCaqes; ++j)
        list += readFailed("CA_QUEUE_ELEMENT", L.caqe.size * j);
    return list;
}

TEST(FailedReadsCache32, TableAddressOfZeroAfterASoundCommandTheDd64SearchAndAnUnreadableCaqeArray)
{
    runCases({
        {"a zero table address after the peer table was read: the copy is empty",
         {n1, o1, n2, o2},
         peerTableOnly,
         {{"!printpeerwcache", kPeerSummary},
          {"!ca_unasscache 1 -1",
           "ca_write_cache_table=NULL\nCould not find any unassigned pages for the specified parameters.\n"},
          {"!ca_wcacheall", "ca_write_cache_table=NULL\n" + readFailed("CA_WRITE_CACHE_TABLE", 0)}}},
        {"an entry read fails with no candidate held",
         {n1, o1},
         unreadableDirectory(false),
         {{"!dd64 100001000", readFailed("SYSTEM_PROC_PD_UVA", kDirectory + 4) + "Unable to find free PDE(s).\n"}}},
        {"an entry read fails with entry 1 held",
         {n1, o1},
         unreadableDirectory(true),
         {{"!dd64 100001000", readFailed("SYSTEM_PROC_PD_UVA", kDirectory + 8)}}},
        {"the host array's address cannot be read: its line comes before the list's heading",
         {n1, o1, n2, o2},
         hostCaqeArrayUnreadable,
         {{"!ca_sgls",
           [] {
               std::string block = printfText("CAQE: 0x%08x\n", testkit::CacheTarget::kInternalBase +
                                                                  testkit::cacheLayouts().caqe.size) +
                                   printfText("        Data  SG: 0x%08x (WRITE)\n", testkit::CacheTarget::kSgPoolBase) +
                                   "        Cache SG: 0x70000000 (Unknown)\n        Length:   64 (0x40)\n";
               return readFailed("CA_QUEUE_ELEMENT Pointer", 0) + "\"Additional\" CAQEs:\n" + block +
                      "\"Flush\" CAQEs:\n" + block + hostListAtZero("\"Host Request\" CAQEs:\n");
           }},
          {"!ca_caqe -t -u 99",
           [] {
               const std::string hostHeading =
                   printfText("In use \"Host Request\" CAQEs (%d):\n", testkit::cacheLayouts().hostCaqes);
               return printfText("%10s  %10s  %5s %4s  %16s  %8s  %8s\n", "CAQE", "HIQE", "Cmd", "LUN", "Lda", "Count",
                                 "Remain") +
                      "About to read in ca_internal_caqe_array.\nAbout to read in ca_internal_caqe_pool.\n" +
                      readFailed("CA_QUEUE_ELEMENT Pointer", 0) + "In use \"Internal\" CAQEs (1):\n" +
                      "In use \"Flush\" CAQEs (1):\n" + hostListAtZero(hostHeading);
           }}}},
    });
}

// Write cache states and an ADM_DATA with the cache unit's session id and the page size; the peer
// channel's word is not in the module.
void pwcWithoutThePeerChannel(testkit::Target32Image& image)
{
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::LuRaidLayouts& L = testkit::luRaidLayouts();
    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();
    testkit::AdmDataImage adm(kAdm);
    adm.unit(testkit::cacheLayouts().units).set(L.unit.sessionId, 77);
    adm.record().part(P.sysconfig.offset).set(P.sysconfig.cachePageSize, 16);
    adm.place(host.memory);
    image.word("adm_data_ptr", kAdm);
    image.word("ca_cache_state", 3);
    image.word("ca_peer_state", 9);
    image.word("ca_hw_state", 6);
    image.word("ca_raid3_state", 3);
}

TEST(FailedReadsCache32, TheWriteCacheSummaryNamesThePeerChannelBeforeItsWord)
{
    runCases({
        {"ca_peer_channel_open not in the module",
         {n1, o1, n2, o2},
         pwcWithoutThePeerChannel,
         {{"!ca_pwc",
           "\nWrite Cache Settings:\n\nLWC State:  3  ENABLED\nPWC State:  9  SYNCING\n HW State:  6  HW OK\n"
           " R3 State:  3  \n\nCache SessionId=77\n\n WC Size: 0 MB, Pg Size 8 KB\n \nPeerCMIChannel: "
           "GetExpression(VERIDADOR!ca_peer_channel_open) failed.\n"}}},
    });
}

}  // namespace
