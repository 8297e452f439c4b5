// Through the older console host in each 32-bit flavour: walks whose count reaches past a link of 0
// read address 0 like any other element and show that read's failure with their own effect (the
// command ends, or only that queue ends and the next follows), the newest drivers' queue lister
// stops at the null link, and the log-RAID views take their bind flags from the low byte of the
// unit's state word.
#include "cmdb_records.h"
#include "fake_host.h"
#include "printf_text.h"
#include "target32_image.h"

#include "cache/cache_layouts.h"
#include "cmdb/cmdb_layouts.h"
#include "enclosure/lcc_layouts.h"
#include "framework/profile.h"
#include "lu_raid/lu_layouts.h"
#include "lu_raid/service_layouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using brendl::RecordImage;
using testkit::printfText;

namespace flavours = brendl::flavours;
const brendl::Profile* const kFlavours[] = {&flavours::n1, &flavours::o1, &flavours::n2, &flavours::o2};

bool older(const brendl::Profile& p) { return &p == &flavours::o1 || &p == &flavours::o2; }

// The host tells each failed read request before the view's own line.
const char* const kHostReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";

std::string readFailed(const char* name, std::uint32_t address) {
    return kHostReport + printfText("Read %s @ 0x%08x failed.\n", name, address);
}

// Where the records lie, away from the globals (0xA0000000 on) and the module.
constexpr std::uint32_t kRequest0 = 0x81000000, kRequest1 = 0x81001000;
constexpr std::uint32_t kAdm = 0x84000000, kUnitTable = 0x85000000, kGroupTable = 0x86000000;
constexpr std::uint32_t kFruTable = 0x87000000, kProb = 0x88000000, kMatrix = 0x88100000;
constexpr std::uint32_t kClockNow = 2000;  // 200.0 seconds after the requests were made

const char* const kColumns =
    "cm_p       | state  | lun  | fru | Age (Sec) | subrqc | fail | chain    | ext_id   | sender \n";

// The queue row of a request made at 0 in state 0x0100.
std::string row(std::uint32_t address) {
    return printfText("0x%8x | 0x%4x | %4d | %3d | %4d.%1d    |  %4d  | %4d |0x%8x|0x%8x|0x%8x| %s\r\n", address, 0x100,
                      0, 0, 200, 0, 0, 0, 0, 0, 0, "BIND_START");
}

// One console run per flavour over the image that lay() builds; each case's command line and the
// text it prints there.
struct ConsoleCase {
    std::string command;
    std::function<std::string(const brendl::Profile&, const std::string& printed)> want;
};

void runCases(const std::function<void(testkit::Target32Image&, const brendl::Profile&)>& lay,
              const std::vector<ConsoleCase>& cases) {
    for (const brendl::Profile* flavour : kFlavours) {
        SCOPED_TRACE(flavour->name);
        testkit::FakeHost& host = testkit::fakeHost();
        host.reset();
        brendl::useProfile(flavour);
        testkit::Target32Image image(testkit::readTargetGlobals(SOURCE_DIR "/globals.txt"));
        lay(image, *flavour);
        testkit::ScratchDir dir;
        std::string error;
        ASSERT_TRUE(image.write(MODULE_DIR, {{"veridador", 0xF7A00000}}, dir / "target.img", &error)) << error;
        std::string commands;
        for (const ConsoleCase& c : cases)
            commands += c.command + "\n";
        const testkit::Output r =
            testkit::runConsole32({TRELVO32_PROGRAM, BRENDL_DIR}, dir, dir / "target.img", flavour->name, commands);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const ConsoleCase& c : cases) {
            const std::string printed = testkit::commandOutput(r.out, c.command);
            EXPECT_EQ(printed, c.want(*flavour, printed)) << c.command << "\n" << r.out;
        }
        brendl::useProfile(nullptr);
    }
}

// Request queue: count 2, one request whose link is 0. Busy queue: one request. The database
// operation's active queue: count 2 over the same request; its busy queue: the other request.
// The environment queues and the event dispatcher queue: counts 1 and 2 over no element at all.
// The rebuild-logging list: count 2, one structure for drive 3 whose link is 0.
void layZeroLinks(testkit::Target32Image& image, const brendl::Profile& p) {
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::CmRequestLayout& R = p.target32.cmdb->request;
    testkit::cmRequestImage(0, 0).set(R.state, 0x100).place(host.memory, kRequest0);
    testkit::cmRequestImage(0, 0).set(R.state, 0x100).place(host.memory, kRequest1);
    image.word("the_clock", kClockNow);
    testkit::queueHeaderImage(kRequest0, 2).place(host.memory, image.global("cm_request_queue"));
    testkit::queueHeaderImage(kRequest1, 1).place(host.memory, image.global("cm_raid_group_busy_queue"));
    testkit::cmDbOpImage(kRequest0, 2, kRequest1, 1, 0, 0).place(host.memory, image.global("cm_db_op"));
    // The FRU scan of the report: a table of drives that hold no request.
    image.word("adm_data_ptr", kAdm);
    host.memory.put32(kAdm + p.target32.admTables->fruTable, kFruTable);
    host.memory.map(kFruTable, std::uint64_t{p.target32.luRaid->fru.size} * p.target32.cmdb->fruWalk);

    const brendl::EnvGlobalLayout& G = p.target32.lcc->envGlobal;
    RecordImage global(G.size);
    global.part(G.completeQueue.offset).set(G.completeQueue.first, 0).set(G.completeQueue.count, 1);
    global.part(G.diplexInitiatedQueue.offset).set(G.diplexInitiatedQueue.first, 0).set(G.diplexInitiatedQueue.count, 2);
    global.place(host.memory, image.global("cm_environ_global"));

    const brendl::CacheMessageLayouts& M = p.target32.cache->messages;
    RecordImage(M.edQueueSize).set(M.edHead, 0).set(M.edCount, 2).place(host.memory, image.global("ED_event_q"));

    const brendl::RebuildLogLayouts& L = p.target32.luRaid->services.rl;
    RecordImage(L.globalSize).set(L.globalFirst, kProb).set(L.globalCount, 2).place(host.memory, image.global("rl_global_data"));
    RecordImage(L.probFruTsSize).set(L.next, 0).set(L.fru, 3).place(host.memory, kProb);
}

TEST(Console32Walks, ACountPastALinkOfZeroReadsAddressZero) {
    const std::string dbBanner = "\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n";
    auto fixed = [](std::string text) {
        return [text](const brendl::Profile&, const std::string&) { return text; };
    };
    // The newest drivers' lister ends quietly at the null link; the older ones read it.
    auto requestQueue = [](const brendl::Profile& p) {
        return "Count: 2\n" + std::string(kColumns) + row(kRequest0) + (older(p) ? readFailed("QUEUE_ELEMENT", 0) : "");
    };
    const std::vector<ConsoleCase> cases = {
        {"!lcc_complete_req_q", fixed(readFailed("CM_LCC_REQUEST", 0))},
        {"!diplex_initiated_msg_q", fixed(readFailed("CM_LCC_REQUEST", 0))},
        // The queue's own address opens the text; the failed read ends it without the closing line end.
        {"!ed_event_q",
         [](const brendl::Profile&, const std::string& printed) {
             if (printed.find("0x") == std::string::npos)
                 return std::string("the queue's address line");
             const std::uint32_t q = std::stoul(printed.substr(printed.find("0x") + 2), nullptr, 16);
             return printfText("Ed event queue is at: 0x%x\n", q) +
                    printfText("ed_event_queue count: 0x%x head: 0x%x ptr:0x%x\n", 2, 0, q) +
                    "\nnum |       sender      | request id |    type    |      receiver     |\n"
                    "----|-------------------|------------|------------|-------------------|\n" +
                    readFailed("INTERNAL_MSG", 0);
         }},
        {"!cmrq", [&](const brendl::Profile& p, const std::string&) { return requestQueue(p); }},
        // In the report the busy queue section follows either way.
        {"!cmrequests",
         [&](const brendl::Profile& p, const std::string&) {
             return "\nCM REQUEST QUEUE\n" + requestQueue(p) + "\nCM RAID GROUP BUSY QUEUE\nCount: 1\n" + kColumns +
                    row(kRequest1) + dbBanner + "****************ACTIVE QUEUE***************************\nCount: 2\n" +
                    kColumns + row(kRequest0) + readFailed("QUEUE_ELEMENT", 0) +
                    "****************BUSY QUEUE ***************************\nCount: 1\n" + row(kRequest1);
         }},
        {"!rl_prob_fru_ts 7", fixed(readFailed("RL_PROB_FRU_TS", 0))},
    };
    runCases(layZeroLinks, cases);
}

// The cmrbq ring from a first element of 0: that read fails before any request is shown.
TEST(Console32Walks, RequestRingFromAFirstElementOfZero) {
    runCases(
        [](testkit::Target32Image& image, const brendl::Profile&) {
            testkit::queueHeaderImage(0, 1).place(testkit::fakeHost().memory, image.global("cm_request_queue"));
        },
        {{"!cmrbq", [](const brendl::Profile&, const std::string&) { return readFailed("CM_REQUEST", 0); }}});
}

// Units 5-8 for !lghash, in RAID group 4 whose map memory is there; group 3 holds unit 10 and
// group 2 unit 11 for !lgsegsmaps, each with 7 elements being cleaned, 2 free and 4 unassigned
// segments, 3 free and 5 unassigned maps.
struct BindCase {
    std::uint32_t unit, state;
};
const BindCase kHashUnits[] = {{5, 0x00000101}, {6, 0x12345600}, {7, 0x00000108}, {8, 0x00000006}};
const BindCase kSegsUnits[] = {{10, 0x00000104}, {11, 0x00000108}};

void layBindFlags(testkit::Target32Image& image, const brendl::Profile& p) {
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::LuRaidLayouts& L = *p.target32.luRaid;
    const brendl::LogRaidLayouts& G = L.services.lg;
    image.word("adm_data_ptr", kAdm);
    host.memory.put32(kAdm + p.target32.admTables->logicalUnitTable, kUnitTable);
    host.memory.put32(kAdm + p.target32.admTables->raidGroupTable, kGroupTable);
    for (const BindCase& u : kHashUnits)
        RecordImage(L.unit.size).set(L.unit.state, u.state).set(L.unit.groupId, 4).place(host.memory,
                                                                                       kUnitTable + u.unit * L.unit.size);
    const std::uint32_t memory = image.global("raid_group_memory");
    RecordImage(G.rgMemorySize).set(G.mapMemory, 1).place(host.memory, memory + 4 * G.rgMemorySize);
    image.global("lg_minor_device_tbl");

    const std::uint32_t minors = image.global("lg_minor_device_table");
    const std::uint32_t dirty = image.global("lg_map_hash_table_cnt");
    const std::uint32_t freeSegments = image.global("lg_lun_seg_sum_freelist");
    const std::uint32_t freeMaps = image.global("lg_lun_map_freelist");
    const std::uint32_t unassignedSegments = image.global("lg_unassigned_seg_list");
    const std::uint32_t unassignedMaps = image.global("lg_unassigned_map_list");
    RecordImage(G.cleanMatrixSize).set(G.cleaningCount, 7).place(host.memory, kMatrix);
    std::uint32_t group = 3;
    for (const BindCase& u : kSegsUnits) {
        RecordImage r(L.group.size);
        r.set(L.group.stateFlags, 0x2);
        r.element(G.groupLunSlots, 0).set(brendl::u32(0), u.unit);
        r.place(host.memory, kGroupTable + group-- * L.group.size);
        RecordImage(L.unit.size).set(L.unit.state, u.state).set(L.unit.rgNextLun, 0xFFFFFFFF).place(
            host.memory, kUnitTable + u.unit * L.unit.size);
        host.memory.put32(minors + u.unit * G.minorSize + G.minorCleanMatrix.offset, kMatrix);
        host.memory.put32(dirty + 4 * u.unit, 1);
        const std::pair<std::uint32_t, std::uint32_t> lists[] = {
            {freeSegments, 2}, {freeMaps, 3}, {unassignedSegments, 4}, {unassignedMaps, 5}};
        for (const auto& [list, count] : lists)
            RecordImage(G.listSize).set(G.listCount, count).place(host.memory, list + G.listSize * u.unit);
    }
}

// The bind flags are the low byte of the unit's state word (594 on the first platform, 590 on the
// second): !lghash wants bit 0, !lgsegsmaps counts a unit's cleaning elements for any of bits 0-2.
TEST(Console32Walks, LogRaidBindFlagsAreTheStateWordsLowByte) {
    auto hash = [](const BindCase& u) {
        return [u](const brendl::Profile&, const std::string&) {
            if (u.state & 1)
                return printfText("Lun %d BOUND\n", u.unit) + "Raid group 4 has map memory.\nHash table not allocated\n";
            return printfText("ERROR: lun :%d not bound (0x%08x).\n", u.unit, u.state);
        };
    };
    auto segs = [](std::uint32_t group, std::uint32_t unit, std::uint32_t segments) {
        return [=](const brendl::Profile&, const std::string&) {
            return printfText("\n\nRaid Group %d\t\t\t\t\t\t\t\t", group) + "\n              \t\t\tSegments  \tMaps \tUnit" +
                   printfText("\nDirty elements\t\t          \t%10d \t%3d", 1, unit) +
                   printfText("\n\tCleaning M.   \t%10d\t", 7) + printfText("\n\tHot list      \t%10d", 0) +
                   printfText("\nFree elements \t\t%10d\t%10d", 2, 3) +
                   printfText("\nUnassign e.   \t\t%10d\t%10d\n", 4, 5) +
                   printfText("\nTotal per RG  \t\t%10d\t%10d", segments, 8);
        };
    };
    std::vector<ConsoleCase> cases;
    for (const BindCase& u : kHashUnits)
        cases.push_back({printfText("!lghash %d 0 0", u.unit), hash(u)});
    cases.push_back({"!lgsegsmaps 3", segs(3, 10, 7 + 2 + 4)});
    cases.push_back({"!lgsegsmaps 2", segs(2, 11, 2 + 4)});
    runCases(layBindFlags, cases);
}

}  // namespace
