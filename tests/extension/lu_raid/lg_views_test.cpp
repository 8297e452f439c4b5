// The log-RAID views: the system log and its reserve queue, a unit's minor device table entry and
// active LGQEs, map elements, the hash preconditions, segment and map counts, and the pool dumps.
#include "framework/profile.h"
#include "framework/walk.h"
#include "lu_raid/lu_layouts.h"
#include "lu_raid_fixture.h"
#include "lu_service_records.h"
#include "msfmt/msfmt.h"

#include <functional>
#include <string>

namespace lg_views_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

// Fixed addresses at which the tests place log-RAID records and resolve symbols.
constexpr std::uint64_t kSystemLog = 0x90400000, kReserve1 = 0x90401000, kReserve2 = 0x90402000;
constexpr std::uint64_t kMinorTable = 0x90500000, kRgMemory = 0x90600000, kSection = 0x90610000;
constexpr std::uint64_t kElements = 0x90620000, kLgqe = 0x90700000, kPools = 0x90800000;
constexpr std::uint64_t kPool0 = 0x90900000, kPool1 = 0x90A00000;
constexpr std::uint64_t kLists = 0x90B00000, kMatrix = 0x90C00000, kHostList = 0x90C10000;

// The per-unit and per-group list symbols, 0x10000 apart from kLists.
const char* const kListSymbols[] = {
    "VERIDADOR!lg_map_hash_table_cnt",   "VERIDADOR!lg_lun_seg_sum_freelist", "VERIDADOR!lg_lun_map_freelist",
    "VERIDADOR!lg_unassigned_seg_list",  "VERIDADOR!lg_unassigned_map_list",  "VERIDADOR!lg_rg_map_freelist",
    "VERIDADOR!lg_rg_seg_sum_freelist",  "VERIDADOR!lg_unassigned_seg_freelist",
};
// Order matches kListSymbols: list i lives at kLists + 0x10000 * i.
enum ListIndex { kDirty, kLunFreeSegs, kLunFreeMaps, kLunUnSegs, kLunUnMaps, kRgFreeMaps, kRgFreeSegs, kRgUnSegs };

class LgTest : public LuRaidTest {
protected:
    // Log-RAID field layouts used by every image these tests build.
    const brendl::LogRaidLayouts& G = testkit::serviceLayouts().lg;

    void SetUp() override {
        LuRaidTest::SetUp();
        host.resolve("VERIDADOR!System_Log", kSystemLog);
        host.resolve("VERIDADOR!lg_minor_device_tbl", kMinorTable);
        // Both spellings of the minor device table symbol resolve to the same table.
        host.resolve("VERIDADOR!lg_minor_device_table", kMinorTable);
        host.resolve("VERIDADOR!raid_group_memory", kRgMemory);
        host.resolve("VERIDADOR!begin_lgqe_pool_p[0]", kPools);
        // The second pool pointer sits 4 bytes after the first in one array of 32-bit pointers.
        host.resolve("VERIDADOR!begin_lgqe_pool_p[1]", kPools + 4);
        for (std::uint32_t i = 0; i < 8; ++i)
            host.resolve(kListSymbols[i], kLists + 0x10000 * i);
    }
    // Places a blank minor device table entry for the unit (244 bytes each) and returns its image.
    // Later changes to that image reach memory only when it is placed again, as the tests do.
    RecordImage minor(std::uint32_t lun) {
        RecordImage e = testkit::lgMinorEntryImage();
        e.place(host.memory, kMinorTable + 244 * lun);
        return e;
    }
    // The dirty counts form an array of 32-bit words, 4 bytes per index. Every other list is a
    // 12-byte list image per index.
    void list(ListIndex which, std::uint32_t index, std::uint32_t count) {
        std::uint64_t base = kLists + 0x10000 * which;
        if (which == kDirty)
            host.memory.put32(base + 4 * index, count);
        else
            testkit::lgListImage(count).place(host.memory, base + 12 * index);
    }
};

const std::string kSystemLogText =
    "\nSystem Log Data (0x90400000):"
    "\n----------------\n"
    "\nDev ID              : 0x2a\n"
    "\tState               : LG_FROZEN\n"
    "\tCache State         : 3\n"
    "\tPeer State          : UNKNOWN STATE\n"
    "\tFlags               : 0x00000101\n"
    "\tOpen Count          : 4\n"
    "\tRunning Count       : 5\n"
    "\tResource State      : NOT ALLOCATED\n"
    "\tResource Size       : 4096\n"
    "\tCMI channel         : OPEN\n"
    "\tCMI peer channel    : CLOSED\n"
    "\tCMI reqs outstanding: 8\n"
    "\tActive Busys        : 6\n"
    "\tMax Busy Depth      : 7\n"
    "\tReserve Queue       : "
    "\t\tElem: 0x90401000 Orig VID: 1 Req VID: 2 Req ID: 0x00000003 LGQE: 0x90700000\n"
    "\t\tElem: 0x90402000 Orig VID: 4 Req VID: 5 Req ID: 0x00000006 LGQE: 0x90700180\n";

// State 10 prints as LG_FROZEN, peer state 0 as UNKNOWN STATE, and resource state 1 as NOT
// ALLOCATED. cmiOpen of 1 opens this side's channel while the peer's shows CLOSED.
TEST_F(LgTest, SystemLogAndItsLowerCaseExport) {
    testkit::lgSystemLogImage()
        .set(G.devId, 42).set(G.state, 10).set(G.cacheState, 3).set(G.peerState, 0).set(G.cmiOpen, 1)
        .set(G.flags, 0x101).set(G.openCount, 4).set(G.runningCount, 5).set(G.resourceState, 1)
        .set(G.resourceSize, 4096).set(G.reserveQueue, kReserve1).set(G.activeBusys, 6).set(G.maxBusyDepth, 7)
        .set(G.cmiOutstanding, 8)
        .place(host.memory, kSystemLog);
    testkit::lgReserveElementImage()
        .set(G.reserveNext, kReserve2).set(G.reserveOrigVid, 1).set(G.reserveReqVid, 2).set(G.reserveReqId, 3)
        .set(G.reserveLgqe, kLgqe).place(host.memory, kReserve1);
    testkit::lgReserveElementImage()
        .set(G.reserveOrigVid, 4).set(G.reserveReqVid, 5).set(G.reserveReqId, 6).set(G.reserveLgqe, kLgqe + 384)
        .place(host.memory, kReserve2);
    // The command name matches in either letter case.
    EXPECT_EQ(testkit::run("lgSystemLog"), kSystemLogText);
    EXPECT_EQ(testkit::run("lgsystemlog"), kSystemLogText);

    // A reserve queue that loops back on itself.
    host.memory.put32(kReserve2, static_cast<std::uint32_t>(kReserve1));
    std::string printed = testkit::run("lgsystemlog");
    const std::string stop = "List walk stopped: 0x90401000 was already visited.\n";
    ASSERT_GE(printed.size(), stop.size());
    EXPECT_EQ(printed.substr(printed.size() - stop.size()), stop) << printed;

    // Offset 68 holds the reserve queue head; zero there prints EMPTY. Everything before the queue
    // line matches the full text, so only the tail is compared.
    host.memory.put32(kSystemLog + 68, 0);
    EXPECT_EQ(testkit::run("lgSystemLog").substr(kSystemLogText.find("\tReserve Queue")),
              "\tReserve Queue       : EMPTY\n");
    // The head element cannot be read, so the failure replaces the queue and nothing follows it.
    host.memory.failReads(kReserve1, 4);
    host.memory.put32(kSystemLog + 68, static_cast<std::uint32_t>(kReserve1));
    EXPECT_EQ(testkit::run("lgSystemLog").substr(kSystemLogText.find("\tReserve Queue")),
              "\tReserve Queue       : Read LG_RESERVE_ELEMENT @ 0x90401000 failed.\n");
    // With the log record itself unreadable, the failure is the only output.
    host.memory.failReads(kSystemLog, 4);
    EXPECT_EQ(testkit::run("lgSystemLog"), "Read LG_SYSTEM_LOG @ 0x90400000 failed.\n");
}

TEST_F(LgTest, MinorDeviceTableAndActiveQueues) {
    RecordImage e = minor(5);
    e.set(G.minorGroupId, 3).set(G.minorOpenCount, 2).set(G.minorSequence, 77).set(G.idle, 1).set(G.timer, 0x55)
        .set(G.ioActiveFirst, kLgqe + 0x800).set(G.ioActiveCount, 0).set(G.internalActiveFirst, kLgqe)
        .set(G.internalActiveCount, 1).set(G.waitR5, 9).set(G.waitL2, 10).set(G.busyR5, 11).set(G.busyL2, 12)
        .set(G.shutdownSender, 13).set(G.shutdownReqId, 14).set(G.shutdownStatus, 15).set(G.shutdownExtra, 16)
        .set(G.minorResourceState, 2).set(G.minorResourceSize, 17).set(G.peerQuiesce, 18);
    // The edited entry must be placed again; minor() placed only the blank copy.
    e.place(host.memory, kMinorTable + 244 * 5);
    // Gives the LGQE's state pointer a symbol, which the view prints in place of the number.
    host.symbolAt(0x80800000, "VERIDADOR!lg_state_clean");
    testkit::lgqeImage()
        .set(G.lgqeState, 0x80800000).set(G.lgqeMinorState, 0).set(G.lgqeType, 5).set(G.lgqeSender, 0x21)
        .set(G.lgqeRequestId, 0x22).set(G.lgqeFlags, 0x23).set(G.lgqeRequestCount, 24)
        .place(host.memory, kLgqe);
    // Resource state 2 prints as NOT AVAILABLE. The IO queue's first pointer is set, but its count
    // of 0 keeps it from being walked; the internal count of 1 walks the element at kLgqe.
    EXPECT_EQ(testkit::run("lgminordevicetable", "5"),
              "\nMinor Device Table -> Lun: 5"
              "\n-----------------------------\n"
              "\tGroup ID        : 3\n"
              "\tOpen count      : 2\n"
              "\tSequence Number : 77\n"
              "\tFlags           : 0x00000000\n"
              "\tIdle            : 1 Timer: 0x00000055\n"
              "\tActive LGQEs    :\tIO: 0 Internal: 1\n"
              "\tRaid WaitQ      :\tR5: 9 L2: 10\n"
              "\tRaid Busy       :\tR5: 11 L2: 12\n"
              "\tResource State  : NOT AVAILABLE\n"
              "\tResource Size   : 17\n"
              "\tPeer Quiesce cmb: 0x00000012\n"
              "\tShutdown Req    :\n"
              "\t\tSender: 13 Req ID: 0x0000000e status: 0xf extra: 0x10\n");
    EXPECT_EQ(testkit::run("lgunitactive", "5"),
              "\nActive Q LGQEs for Lun: 5"
              "\n--------------------------\n"
              "\n\tIO Active Q: 0 active\n\t-----------------------------\n\n"
              "\n\tInternal Active Q: 1 active\n\t-----------------------------\n"
              "\tCleaning LGQE (0x90700000) - \n"
              "\t\tState        : VERIDADOR!lg_state_clean\n"
              "\t\tMinor_state  : UNKNOWN MINOR STATE: 0\n\n"
              "\t\tSender Id    : 0x00000021\n"
              "\t\tRequest Id   : 0x00000022\n"
              "\t\tRequest count: 24\n"
              "\t\tFlags        : 0x00000023\n");
    // Unit 6 has no entry placed. Its address is kMinorTable + 244 * 6 = 0x905005b8.
    EXPECT_EQ(testkit::run("lgminordevicetable", "6"), "Read LG_MINOR_DEVICE_TABLE @ 0x905005b8 failed.\n");
    EXPECT_EQ(testkit::run("lgtrace", "5"), "LG TRACE WAS NOT ENABLED! Sorry!\n");
    EXPECT_EQ(testkit::run("lglocjtrace"), "LG LOCK TRACE WAS NOT ENABLED! Sorry!\n");
}

class LgMapTest : public LgTest {
protected:
    // Places group `group`'s memory record (36 bytes per group) with map memory present and
    // highest map 10. Three sections are chained 0x100 apart, the last with a zero next pointer.
    // Section s holds 24-byte elements at kElements + 0x1000 * s, starting at index 4 * s.
    void memoryOf(std::uint32_t group, std::uint32_t perSection) {
        testkit::rgMemoryImage()
            .set(G.firstSection, kSection).set(G.mapMemory, 1).set(G.highestMap, 10).set(G.mapsPerSection, perSection)
            .place(host.memory, kRgMemory + 36 * group);
        for (std::uint32_t s = 0; s < 3; ++s)
            testkit::rgMemorySectionImage()
                .set(G.sectionElements, kElements + 0x1000 * s).set(G.sectionFirstIndex, 4 * s)
                .set(G.sectionNext, s < 2 ? kSection + 0x100 * (s + 1) : 0)
                .place(host.memory, kSection + 0x100 * s);
    }
};

TEST_F(LgMapTest, MapElementWithEveryPackedBitSet) {
    placeAdm();
    // Lun slot 63 of group 223 holds unit 222; the packed word's slot field selects it.
    adm.group(223).element(G.groupLunSlots, 63).set(brendl::u32(0), 222);
    adm.place(host.memory);
    memoryOf(223, 4);
    testkit::lgMapElementImage()
        .set(G.hostLba, 0x123456789).set(G.mapNext, 0x33).set(G.segment, 0x44).set(G.packed, 0xFFFFFF)
        .place(host.memory, kElements + 0x2000 + 2 * 24);
    // Group 224 is refused, and so is map 11, which lies above the highest map 10.
    EXPECT_EQ(testkit::run("lgshowmap", "0n224 0n10"), "ERROR: Bad group id\n");
    EXPECT_EQ(testkit::run("lgshowmap", "0n223 0n11"), "Map index: 11 out of range (max: 10)\n");
    // With 4 maps per section, map 10 is in section 10 / 4 = 2 at index 2, so its address is
    // 0x90620000 + 0x2000 + 2 * 24 = 0x90622030. The all-ones packed word gives a 7-bit length of
    // 127, an 11-bit segment offset of 2047 and slot 63, that is unit 222.
    EXPECT_EQ(testkit::run("lgshowmap", "0n223 0n10"),
              "start section: 2 addr: 0x90610000\n"
              "end section: 0x90610200 end addr: 0x90622000\n"
              "Map: 10 Addr: 0x90622030\n"
              "\tHost LBA       : 4886718345 / 0x123456789\n"
              "\tLen            : 127 / 0x7f\n"
              "\tLun            : 222 / 0xde\n"
              "\tSegment        : 68 / 0x44\n"
              "\tSegment Offset : 2047 / 0x7ff\n"
              "\tNext           : 51 / 0x33\n");
    // Without a section size every map lies in the first section.
    memoryOf(223, 0);
    // Map 3 of the first section lies at kElements + 3 * 24 = 0x90620048.
    testkit::lgMapElementImage().set(G.packed, testkit::lgPackedWord(5, 0, 1)).place(host.memory, kElements + 3 * 24);
    EXPECT_EQ(testkit::run("lgshowmap", "0n223 3"),
              "start section: 0 addr: 0x90610000\n"
              "end section: 0x90610000 end addr: 0x90620000\n"
              "Map: 3 Addr: 0x90620048\n"
              "\tHost LBA       : 0 / 0x00000000\n"
              "\tLen            : 1 / 0x1\n"
              "\tLun            : -1 / 0xffffffff\n"
              "\tSegment        : 0 / 0x0\n"
              "\tSegment Offset : 5 / 0x5\n"
              "\tNext           : 0 / 0x0\n");
    // Group 7's memory record has no map memory flag, so the view stops before walking any
    // section.
    testkit::rgMemoryImage().set(G.highestMap, 10).place(host.memory, kRgMemory + 36 * 7);
    EXPECT_EQ(testkit::run("lgshowmap", "7 1"), "No map memory allocated for group: 7\n");
    // The failure mark is set before memoryOf and still holds after placement. The walk fails on
    // section 1 after printing the start line.
    host.memory.failReads(kSection + 0x100, 4);
    memoryOf(223, 4);
    EXPECT_EQ(testkit::run("lgshowmap", "0n223 0n10"),
              "start section: 2 addr: 0x90610000\nRead RG_MEMORY_SECTION_T @ 0x90610100 failed.\n");
}

// The unit's number comes from its group's RAID_GROUP after the address and length lines: a failed
// step of that read, or a break during it, ends the view there. Each case follows a sound run.
TEST_F(LgMapTest, AFailedUnitLookupEndsTheViewAfterTheLength) {
    // Map 5 with 4 per section is section 1, index 1: 0x90621000 + 24 = 0x90621018.
    const std::string head =
        "start section: 1 addr: 0x90610000\n"
        "end section: 0x90610100 end addr: 0x90621000\n"
        "Map: 5 Addr: 0x90621018\n"
        "\tHost LBA       : 4660 / 0x00001234\n"
        "\tLen            : 9 / 0x9\n";
    const std::string sound = head +
                              "\tLun            : 17 / 0x11\n"
                              "\tSegment        : 85 / 0x55\n"
                              "\tSegment Offset : 6 / 0x6\n"
                              "\tNext           : 102 / 0x66\n";
    // Rebuilds all memory from scratch, so each case begins from a state in which the sound run
    // succeeds.
    auto place = [&] {
        host.memory = testkit::SparseMemory();
        adm.group(12).element(G.groupLunSlots, 3).set(brendl::u32(0), 17);
        placeAdm();
        memoryOf(12, 4);
        testkit::lgMapElementImage()
            .set(G.hostLba, 0x1234).set(G.mapNext, 0x66).set(G.segment, 0x55)
            .set(G.packed, testkit::lgPackedWord(6, 3, 9))
            .place(host.memory, kElements + 0x1000 + 24);
    };
    // The break test before the group's first piece is the run's last poll.
    place();
    // Counts the polls of a sound run, so the break case can stop exactly at the last of them.
    const unsigned before = host.polls;
    ASSERT_EQ(testkit::run("lgshowmap", "0n12 5"), sound);
    const unsigned polls = host.polls - before;
    ASSERT_GT(polls, 0u);
    const std::uint32_t group = static_cast<std::uint32_t>(adm.groupAddress(12));
    const struct {
        const char* what;
        std::function<void()> breakIt;
        std::string tail;
    } cases[] = {
        {"no database pointer", [&] { host.resolve("VERIDADOR!adm_data_ptr", 0); },
         "GetExpression(VERIDADOR!adm_data_ptr) failed.\n"},
        {"unreadable database pointer", [&] { host.memory.failReads(kAdmPointer, 4); },
         "Read VERIDADOR!adm_data_ptr @ 0x80000000 failed.\n"},
        {"unreadable group table pointer", [&] { host.memory.failReads(kAdm + 176, 4); },
         "Read RAID_GROUP @ 0x810000b0 failed.\n"},
        {"unreadable group", [&] { host.memory.failReads(group + 1040, 1); },
         msfmt::formatString("Read RAID_GROUP @ 0x%08x failed.\n", group)},
        {"break during the group read", [&] { host.breakAfterPolls(polls - 1); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        place();
        ASSERT_EQ(testkit::run("lgshowmap", "0n12 5"), sound);
        c.breakIt();
        EXPECT_EQ(testkit::run("lgshowmap", "0n12 5"), head + c.tail);
    }
}

TEST_F(LgMapTest, HashPreconditions) {
    // Unit 222 is in state 5 with group 4, which has map memory, but it has no hash table.
    adm.unit(222).set(L.unit.state, 5).set(L.unit.groupId, 4);
    placeAdm();
    memoryOf(4, 4);
    minor(222);
    // lghash refuses unit 223.
    EXPECT_EQ(testkit::run("lghash", "0n223 0 0"), "ERROR: Bad lun id\n");
    EXPECT_EQ(testkit::run("lghash", "0n222 100 8"),
              "Lun 222 BOUND\nRaid group 4 has map memory.\nHash table not allocated\n");
    adm.unit(222).set(L.unit.state, 0);
    adm.place(host.memory);
    // The unbound error shows the whole state word.
    EXPECT_EQ(testkit::run("lghash", "0n222"), "ERROR: lun :222 not bound (0x00000000).\n");
    adm.unit(221).set(L.unit.state, 1).set(L.unit.groupId, 9);
    adm.place(host.memory);
    // Group 9 has no memory record placed, so the read at kRgMemory + 36 * 9 = 0x90600144 fails
    // after the BOUND line.
    EXPECT_EQ(testkit::run("lghash", "0n221"), "Lun 221 BOUND\nRead RG_MEMORY_T @ 0x90600144 failed.\n");
    host.memory.failReads(kAdm + 168, 4);
    EXPECT_EQ(testkit::run("lghash", "1"), "Read glut_p @ 0x810000a8 failed.\n");
    // With the unit table pointer unreadable and no group in use, lgsegsmaps still prints a zero
    // grand total, with no trailing newline.
    EXPECT_EQ(testkit::run("lgsegsmaps"), "\nTotal         \t\t         0\t         0");
    host.memory.failReads(kAdm + 176, 4);
    // The group table pointer, by contrast, ends lgsegsmaps at once.
    EXPECT_EQ(testkit::run("lgsegsmaps"), "Read glut_p @ 0x810000b0 failed.\n");
}

// lghash takes bit 0 of the low byte of the unit's state word as its bind flag, at the state's
// offset in each flavour's unit (594 on the first platform, 590 on the second); the error line
// shows the whole word.
TEST_F(LgMapTest, HashBindFlagIsBitZeroOfTheStateByte) {
    constexpr std::uint32_t kUnitTable = 0x91000000, kLun = 5;
    const struct {
        std::uint32_t state;
        bool bound;
    } cases[] = {
        {0x00000001, true}, {0x00000105, true}, {0xFFFFFF01, true},
        {0x00000000, false}, {0x00000006, false}, {0x00000108, false}, {0x12345600, false},
    };
    memoryOf(4, 4);
    minor(kLun);
    host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
    host.memory.put32(kAdmPointer, kAdm);
    for (const brendl::Profile* p : testkit::kTarget32Profiles) {
        const brendl::LogicalUnitLayout& U = p->target32.luRaid->unit;
        // Checks the state offset of each flavour before relying on it.
        EXPECT_EQ(U.state.offset, p == &brendl::flavours::n1 || p == &brendl::flavours::o1 ? 594u : 590u)
            << p->name;
        // Each flavour's unit table pointer sits at its own offset in the database.
        host.memory.put32(kAdm + p->target32.admTables->logicalUnitTable, kUnitTable);
        for (const auto& c : cases) {
            RecordImage unit(U.size);
            unit.set(U.state, c.state).set(U.groupId, 4);
            unit.place(host.memory, kUnitTable + kLun * U.size);
            std::string want = c.bound ? "Lun 5 BOUND\nRaid group 4 has map memory.\nHash table not allocated\n"
                                       : msfmt::formatString("ERROR: lun :%d not bound (0x%08x).\n", kLun, c.state);
            EXPECT_EQ(testkit::runUnder(*p, "lghash", "5 0 0"), want) << p->name << " " << std::hex << c.state;
        }
    }
}

class LgSegsTest : public LgTest {
protected:
    // Group 3 in the log-RAID layer with units 10 (degraded) and 11 (unbound).
    void SetUp() override {
        LgTest::SetUp();
        // Lun slot 0 of group 3 holds unit 10, where the group's unit chain starts; unit 10 links
        // on to 11.
        adm.group(3).set(L.group.stateFlags, 0x2).set(L.group.numLuns, 2).element(G.groupLunSlots, 0).set(brendl::u32(0), 10);
        adm.unit(10).set(L.unit.state, 6).set(L.unit.rgNextLun, 11);
        adm.unit(11).set(L.unit.state, 0);
        minor(10).set(G.minorCleanMatrix, kMatrix).set(G.minorHostList, kHostList).place(host.memory, kMinorTable + 244 * 10);
        minor(11).set(G.minorCleanMatrix, kMatrix + 0x100).place(host.memory, kMinorTable + 244 * 11);
        RecordImage matrix(G.cleanMatrixSize);
        matrix.set(G.cleaningCount, 5).place(host.memory, kMatrix);
        matrix.set(G.cleaningCount, 7).place(host.memory, kMatrix + 0x100);
        RecordImage(G.hostListSize).place(host.memory, kHostList);
        // Only unit 10 has a host list; its two segments give "Hot list 2", while unit 11's line
        // shows 0.
        testkit::lgListImage(2).place(host.memory, kHostList + G.hostListSegments);
        // Per unit, in list order: dirty, free segments, free maps, unassigned segments and
        // unassigned maps.
        const std::uint32_t counts10[] = {3, 4, 6, 8, 9}, counts11[] = {1, 1, 2, 3, 4};
        for (int i = 0; i < 5; ++i) {
            list(static_cast<ListIndex>(i), 10, counts10[i]);
            list(static_cast<ListIndex>(i), 11, counts11[i]);
        }
        // The per-group lists: 10 free maps, 20 free segments and 30 unassigned segments.
        list(kRgFreeMaps, 3, 10);
        list(kRgFreeSegs, 3, 20);
        list(kRgUnSegs, 3, 30);
    }
};

const std::string kGroup3Units =
    "\n              \t\t\tSegments  \tMaps \tUnit"
    "\nDirty elements\t\t          \t         3 \t 10"
    "\n\tCleaning M.   \t         5\t"
    "\n\tHot list      \t         2"
    "\nFree elements \t\t         4\t         6"
    "\nUnassign e.   \t\t         8\t         9\n"
    "\nDirty elements\t\t          \t         1 \t 11"
    "\n\tCleaning M.   \t         7\t"
    "\n\tHot list      \t         0"
    "\nFree elements \t\t         1\t         2"
    "\nUnassign e.   \t\t         3\t         4\n";

// Unit 10 is degraded and counts its cleaning elements; unit 11 is unbound and does not.
TEST_F(LgSegsTest, Totals) {
    placeAdm();
    // Segments: unit 10 has 5 cleaning + 4 free + 8 unassigned = 17, and unit 11 has 1 + 3 = 4.
    // Adding the group's 20 and 30 gives 71. Maps: 6 + 9 plus 2 + 4 plus the group's 10 free = 31.
    // Dirty counts and hot lists are shown but not added.
    EXPECT_EQ(testkit::run("lgsegsmaps"), "\n\nRaid Group 3\t\t\t\t\t\t\t\t" + kGroup3Units +
                                              "\nFree e. per RG\t\t        20\t        10"
                                              "\nUnassign e./RG\t\t        30\t         0"
                                              "\nTotal per RG  \t\t        71\t        31"
                                              "\nTotal         \t\t        71\t        31");
    // With a group asked for, the per-group lists are not shown and the total covers its units
    // alone: 21 and 21.
    EXPECT_EQ(testkit::run("lgsegsmaps", "3"),
              "\n\nRaid Group 3\t\t\t\t\t\t\t\t" + kGroup3Units + "\nTotal per RG  \t\t        21\t        21");
    // A unit's failed read leaves it out of the totals; the walk goes on.
    host.memory.failReads(kMatrix, 4);
    // Unit 10's clean matrix cannot be read, so the failure follows the column line directly and
    // unit 10 adds nothing. The totals are unit 11's alone: 1 + 3 = 4 segments and 2 + 4 = 6 maps.
    EXPECT_EQ(testkit::run("lgsegsmaps", "3"),
              "\n\nRaid Group 3\t\t\t\t\t\t\t\t\n              \t\t\tSegments  \tMaps \tUnit"
              "Read LG_CLEAN_MATRIX @ 0x90c00000 failed.\n" +
                  kGroup3Units.substr(kGroup3Units.find("\nDirty elements\t\t          \t         1")) +
                  "\nTotal per RG  \t\t         4\t         6");
    // Group 4 is not set up; it prints only its header and a zero total.
    EXPECT_EQ(testkit::run("lgsegsmaps", "4"), "\n\nRaid Group 4\t\t\t\t\t\t\t\t\nTotal per RG  \t\t         0\t         0");
}

// A unit's cleaning elements enter the segment total only when the low byte of its state word has
// any of bits 0-2 set; the cleaning line shows them either way.
TEST_F(LgSegsTest, CleaningCountsByTheStateByte) {
    const struct {
        std::uint32_t state;
        std::uint32_t segments;  // group 3's total: unit 10's 17, unit 11's 4, and its 7 being cleaned when counted
    } cases[] = {
        {0x00000000, 21}, {0x12345600, 21}, {0x00000108, 21}, {0xFFFFFFF8, 21},
        {0x00000001, 28}, {0x00000002, 28}, {0x00000104, 28}, {0x12345607, 28},
    };
    for (const auto& c : cases) {
        // Only unit 11's state changes between cases; unit 10 stays degraded.
        adm.unit(11).set(L.unit.state, c.state);
        placeAdm();
        EXPECT_EQ(testkit::run("lgsegsmaps", "3"), "\n\nRaid Group 3\t\t\t\t\t\t\t\t" + kGroup3Units +
                                                       msfmt::formatString("\nTotal per RG  \t\t%10d\t%10d", c.segments, 21))
            << std::hex << c.state;
    }
}

// A group's unit chain that comes back to unit 10 stops there (the unit by its number), once,
// and the group's total follows.
TEST_F(LgSegsTest, CyclicUnitChainStopsWhereItComesBack) {
    // Unit 11 now links back to 10, closing the chain into a loop.
    adm.unit(11).set(L.unit.rgNextLun, 10);
    placeAdm();
    std::string printed = testkit::run("lgsegsmaps", "3");
    EXPECT_NE(printed.find("List walk stopped: unit 10 was already visited.\n\nTotal per RG  "), std::string::npos)
        << printed;
}

// Counts non-overlapping occurrences, resuming each search just past the previous match.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Damaged memory: every group's chain leads into one chain through the whole unit table. The
// chains of one run together take at most the table's units, so the output stays that of one
// pass over the table; every group still gets its lines and the grand total follows.
TEST_F(LgSegsTest, ChainsOfAllGroupsIntoOneLongChainStayBounded) {
    const std::uint32_t units = L.adm.units.count, groups = L.adm.groups.count;
    // Group g's chain starts at unit g with zeroed per-group lists.
    for (std::uint32_t g = 0; g < groups; ++g) {
        adm.group(g).set(L.group.stateFlags, 0x2).set(L.group.numLuns, 2).element(G.groupLunSlots, 0).set(brendl::u32(0), g);
        for (ListIndex which : {kRgFreeMaps, kRgFreeSegs, kRgUnSegs})
            list(which, g, 0);
    }
    // Units link n to n + 1, and the last ends with 0xFFFFFFFF, so every group's chain runs to the
    // end of the table.
    for (std::uint32_t n = 0; n < units; ++n)
        adm.unit(n).set(L.unit.state, 6).set(L.unit.rgNextLun, n + 1 < units ? n + 1 : 0xFFFFFFFF);
    placeAdm();
    const std::string printed = testkit::run("lgsegsmaps");
    // Each unit taken prints its counts or the failed read of its minor device table entry.
    const std::size_t unitsShown = occurrences(printed, "\nDirty elements") + occurrences(printed, "Read LG_MINOR_DEVICE_TABLE");
    EXPECT_EQ(unitsShown, units);
    EXPECT_EQ(occurrences(printed, "\n\nRaid Group "), groups);
    EXPECT_EQ(occurrences(printed, "\nTotal per RG  "), groups);
    EXPECT_NE(printed.find("\nTotal         \t\t"), std::string::npos);
    // No stop message, so the walk covered every unit without hitting its limit.
    EXPECT_EQ(printed.find("List walk stopped after"), std::string::npos) << "the budget is not spent";
}

class LgPoolTest : public LgTest {
protected:
    // Places the two pool pointers and 128 LGQEs of 384 bytes in each pool. Pool 1 gets varying
    // states, minor states i % 3 and request ids. Pool 0 gets minor state 2 and a buffer-manager
    // request.
    void SetUp() override {
        LgTest::SetUp();
        host.memory.put32(kPools, static_cast<std::uint32_t>(kPool0));
        host.memory.put32(kPools + 4, static_cast<std::uint32_t>(kPool1));
        for (std::uint32_t i = 0; i < 128; ++i) {
            testkit::lgqeImage().set(G.lgqeState, 0x80800000 + i).set(G.lgqeMinorState, i % 3).set(G.lgqeRequestId, i)
                .place(host.memory, kPool1 + 384 * i);
            RecordImage e = testkit::lgqeImage();
            e.set(G.lgqeMinorState, 2);
            // The part is a view into e: the fields set on it are in e when e is placed.
            RecordImage bm = e.part(G.bmReqOffset);
            bm.set(G.bmType, 1).set(G.bmRegion, 2).set(G.bmBytes, 4096 * i).set(G.bmPriority, 3).set(G.bmCount, i)
                .set(G.bmCallback, 0x80900000).set(G.bmArg1, i).set(G.bmArg2, 0xFFFFFFFF);
            e.place(host.memory, kPool0 + 384 * i);
        }
    }
    // One pool line: the element's address (pool base + 384 * i), its state, minor name and
    // request id.
    std::string poolLine(std::uint64_t start, std::uint32_t i, std::uint32_t state, const char* minor, std::uint32_t id) {
        return msfmt::formatString("\nLGQE: 0x%08x %8x, %s, %08x\n", static_cast<std::uint32_t>(start + 384 * i), state,
                                   minor, id);
    }
};

// Indexed by minor state; state 0 has no name and carries its own newline.
const char* const kMinorNames[] = {"UNKNOWN MINOR STATE: 0\n", "LG_LGQE_UNAVAILABLE", "LG_LGQE_BUSY"};

TEST_F(LgPoolTest, PoolsByRegion) {
    // Region 5 is the IO path at pool 1; region 0 is the cleaner path at pool 0.
    std::string io = "\nIO Path path (region 5 - @  0x90a00000) LGQEs\n\n";
    for (std::uint32_t i = 0; i < 128; ++i) {
        io += poolLine(kPool1, i, 0x80800000 + i, kMinorNames[i % 3], i);
    }
    EXPECT_EQ(testkit::run("lgqe_parse", "5"), io);
    std::string cleaner = testkit::run("lgqe_parse", "0");
    std::string head = "\nCleaner Path path (region 0 - @  0x90900000) LGQEs\n\n" + poolLine(kPool0, 0, 0, "LG_LGQE_BUSY", 0);
    EXPECT_EQ(cleaner.substr(0, head.size()), head);

    // The 100th element cannot be read: 99 elements and the failure, and no second pool.
    host.memory.failReads(kPool0 + 384 * 99, 4);
    std::string both = testkit::run("lgqe_parse");
    std::string want = "\nCleaner Path path (region 0 - @  0x90900000) LGQEs\n\n";
    for (std::uint32_t i = 0; i < 99; ++i)
        want += poolLine(kPool0, i, 0, "LG_LGQE_BUSY", 0);
    EXPECT_EQ(both, want + "Read LGQE @ 0x90909480 failed.\n");
}

TEST_F(LgPoolTest, BufferManagerRequests) {
    // The header gives the address of the pointer array and of its second entry.
    std::string want = "\nlgqe_p_arr 90800000    io-> 90800004\n";
    for (std::uint32_t i = 0; i < 128; ++i)
        want += msfmt::formatString(
            "\nLGQE: 0x%08x  type=%5d  reg_id(%2d)  #bytes=%9d  pri=%2d  #=%03d   fn 0x%08x arg1 0x%08x arg2 0x%08x",
            static_cast<std::uint32_t>(kPool0 + 384 * i), 1, 2, 4096 * i, 3, i, 0x80900000, i, 0xFFFFFFFF);
    EXPECT_EQ(testkit::run("lgqe_parse_bmR"), want);
    EXPECT_EQ(testkit::run("lgqe_parse_bmr"), want);
    // A word inside element 2 fails, and the message gives the element's address, 0x90900000 + 768
    // = 0x90900300. The final 31 characters are exactly that failure line.
    host.memory.failReads(kPool0 + 384 * 2 + 64 + 40, 4);
    std::string cut = testkit::run("lgqe_parse_bmr");
    EXPECT_EQ(cut.substr(cut.size() - 31), "Read LGQE @ 0x90900300 failed.\n");
    // With the first pool pointer unreadable, only the header and the failed 32-bit read are
    // printed.
    host.memory.failReads(kPools, 4);
    EXPECT_EQ(testkit::run("lgqe_parse_bmR"), "\nlgqe_p_arr 90800000    io-> 90800004\nRead UINT_32 @ 0x90800000 failed.\n");
}

}  // namespace
}  // namespace lg_views_test
