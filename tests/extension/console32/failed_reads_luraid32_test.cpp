// The array-database, log-RAID and RAID-group views through the older console host in each 32-bit
// flavour: !newglut and !rgroup name a table pointer in ADM_DATA they cannot read as the flavour
// does, !lgshowmap shows the address and length lines before its unit lookup in the group's
// RAID_GROUP fails, and a proactive spare at degraded mask 1 keeps its swap line.
#include "fake_host.h"
#include "lu_raid_records.h"
#include "lu_service_records.h"
#include "printf_text.h"
#include "raid_records.h"
#include "target32_image.h"

#include "framework/profile.h"
#include "lu_raid/lu_layouts.h"
#include "lu_raid/raid_layouts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using brendl::RecordImage;
using testkit::printfText;

namespace flavours = brendl::flavours;

const char* const kHostReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";

// Where the records lie, away from the globals (0xA0000000 on) and the module. Of ADM_DATA only
// the table pointers laid out are mapped.
constexpr std::uint32_t kAdm = 0x84000000, kUnitTable = 0x85000000, kGroupTable = 0x86000000;
constexpr std::uint32_t kFruTable = 0x87000000, kSection = 0x88000000, kElements = 0x88100000;
constexpr std::uint32_t kRgdbTable = 0x89000000, kRgdb = 0x89100000;

// Unit 5; group 3 with unit 17 in slot 3, whose map 5 lies in its second section; disk 21, a
// proactive spare at degraded mask 1, whose drive names 31 as its hot drive.
void lay(testkit::Target32Image& image, const brendl::Profile& p, bool unitPointer, bool groupPointer) {
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::AdmTableOffsets& T = *p.target32.admTables;
    const brendl::LuRaidLayouts& L = *p.target32.luRaid;
    const brendl::LogRaidLayouts& G = L.services.lg;
    image.word("adm_data_ptr", kAdm);
    if (unitPointer)
        host.memory.put32(kAdm + T.logicalUnitTable, kUnitTable);
    if (groupPointer)
        host.memory.put32(kAdm + T.raidGroupTable, kGroupTable);
    host.memory.put32(kAdm + T.fruTable, kFruTable);
    RecordImage(L.unit.size).set(L.unit.state, 5).set(L.unit.unitType, 0x1000).place(host.memory,
                                                                                     kUnitTable + 5 * L.unit.size);
    RecordImage group(L.group.size);
    group.set(L.group.stateFlags, 2).element(G.groupLunSlots, 3).set(brendl::u32(0), 17);
    group.place(host.memory, kGroupTable + 3 * L.group.size);

    testkit::rgMemoryImage()
        .set(G.firstSection, kSection).set(G.mapMemory, 1).set(G.highestMap, 10).set(G.mapsPerSection, 4)
        .place(host.memory, image.global("raid_group_memory") + 3 * G.rgMemorySize);
    testkit::rgMemorySectionImage()
        .set(G.sectionElements, kElements).set(G.sectionNext, kSection + 0x100).place(host.memory, kSection);
    testkit::rgMemorySectionImage()
        .set(G.sectionElements, kElements + 0x1000).set(G.sectionFirstIndex, 4).place(host.memory, kSection + 0x100);
    testkit::lgMapElementImage()
        .set(G.hostLba, 0x1234).set(G.mapNext, 0x66).set(G.segment, 0x55).set(G.packed, testkit::lgPackedWord(6, 3, 9))
        .place(host.memory, kElements + 0x1000 + 24);

    const brendl::RaidDriverLayouts& R = *p.target32.raidDriver;
    RecordImage(R.gbPointers.size).set(R.gbPointers.rgdbTable, kRgdbTable).place(host.memory,
                                                                                image.global("rg_debug_ptrs"));
    image.global("global_device_table");
    const std::uint32_t minor = R.spaces.diskMinorBase + 21;
    host.memory.map(kRgdbTable, 4 * R.spaces.minors);
    host.memory.put32(kRgdbTable + 4 * minor, kRgdb);
    testkit::rgdbImage()
        .set(R.rgdb.minor, minor).set(R.rgdb.group, 21).set(R.rgdb.unitType, R.rgdb.diskType)
        .set(R.rgdb.attributes, 0x20).set(R.rgdb.degradedMask, 1)
        .place(host.memory, kRgdb);
    RecordImage(L.fru.size).set(L.fru.hotFru, 31).place(host.memory, kFruTable + 21 * L.fru.size);
}

// The names the unit and group printers give a table pointer they cannot read.
struct Names {
    const brendl::Profile* flavour;
    const char *unit, *group;
};
const Names kNames[] = {
    {&flavours::n1, "LOGICAL_UNIT*", "RAID_GROUP"},
    {&flavours::o1, "LOGICAL_UNIT*", "RAID_GROUP"},
    {&flavours::n2, "FRU", "RAID_GROUP"},
    {&flavours::o2, "FRU", "FRU"},
};

const std::string kMapHead =
    "start section: 1 addr: 0x88000000\n"
    "end section: 0x88000100 end addr: 0x88101000\n"
    "Map: 5 Addr: 0x88101018\n"
    "\tHost LBA       : 4660 / 0x00001234\n"
    "\tLen            : 9 / 0x9\n";
const std::string kMapRest =
    "\tLun            : 17 / 0x11\n"
    "\tSegment        : 85 / 0x55\n"
    "\tSegment Offset : 6 / 0x6\n"
    "\tNext           : 102 / 0x66\n";

// Each image has one table pointer that cannot be read; the views that read the other one run
// first over sound records.
TEST(FailedReadsLuRaid32, TablePointersUnitLookupAndSwapLine) {
    const testkit::Console32Fixture fixture{{TRELVO32_PROGRAM, BRENDL_DIR}, MODULE_DIR, SOURCE_DIR "/globals.txt"};
    for (const Names& n : kNames) {
        const brendl::Profile& p = *n.flavour;
        SCOPED_TRACE(p.name);
        const brendl::AdmTableOffsets& T = *p.target32.admTables;
        const std::uint32_t unit = kUnitTable + 5 * p.target32.luRaid->unit.size;
        const std::uint32_t group = kGroupTable + 3 * p.target32.luRaid->group.size;
        const std::string minor = std::to_string(p.target32.raidDriver->spaces.diskMinorBase + 21);
        {
            SCOPED_TRACE("the unit-table pointer cannot be read");
            testkit::ScratchDir dir;
            const std::string commands = "!rgroup 3\n!lgshowmap 3 5\n!raid_rgdb " + minor + "\n!newglut 5\n";
            const testkit::Output r = testkit::runLaidConsole32(
                fixture, dir, p, [&](testkit::Target32Image& image) { lay(image, p, false, true); }, commands);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(testkit::commandOutput(r.out, "!rgroup 3").rfind(printfText("RAID GROUP 3 (0x%x):\n", group), 0), 0u)
                << r.out;
            EXPECT_EQ(testkit::commandOutput(r.out, "!lgshowmap 3 5"), kMapHead + kMapRest) << r.out;
            EXPECT_NE(testkit::commandOutput(r.out, "!raid_rgdb " + minor)
                          .find("  Degraded bitmask: 0x1\n"
                                "  Attribute flag: 0x20\n"
                                "  Fru 21 (0x15) has swapped with fru 31 (0x1f)\n"),
                      std::string::npos)
                << r.out;
            EXPECT_EQ(testkit::commandOutput(r.out, "!newglut 5"),
                      kHostReport + printfText("Read %s @ 0x%08x failed.\n", n.unit, kAdm + T.logicalUnitTable))
                << r.out;
        }
        {
            SCOPED_TRACE("the group-table pointer cannot be read");
            testkit::ScratchDir dir;
            const testkit::Output r = testkit::runLaidConsole32(
                fixture, dir, p, [&](testkit::Target32Image& image) { lay(image, p, true, false); },
                "!newglut 5\n!lgshowmap 3 5\n!rgroup 3\n");
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(testkit::commandOutput(r.out, "!newglut 5").rfind(printfText("Logical Unit 5 (glut 0x%x):\n", unit), 0),
                      0u)
                << r.out;
            // The log-RAID lookup keeps its own name for the pointer in every flavour.
            EXPECT_EQ(testkit::commandOutput(r.out, "!lgshowmap 3 5"),
                      kMapHead + kHostReport + printfText("Read RAID_GROUP @ 0x%08x failed.\n", kAdm + T.raidGroupTable))
                << r.out;
            EXPECT_EQ(testkit::commandOutput(r.out, "!rgroup 3"),
                      kHostReport + printfText("Read %s @ 0x%08x failed.\n", n.group, kAdm + T.raidGroupTable))
                << r.out;
        }
    }
    brendl::useProfile(nullptr);
}

}  // namespace
