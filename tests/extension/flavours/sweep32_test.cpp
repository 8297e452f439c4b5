// The sweep of the four 32-bit-target flavours: each flavour's exports under its own profile,
// over the 32-bit table form. One test per flavour and memory kind, so that ctest can spread
// them.
#include "sweep_kit.h"

#include "cache/cache_layouts.h"
#include "cmdb/cmdb_layouts.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "extension_kit.h"
#include "lu_raid/bd_layouts.h"
#include "lu_raid/lu_layouts.h"
#include "lu_raid/raid_layouts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {

constexpr std::uint64_t kBase = 0x80100000;

using Case = std::tuple<int, sweep::Memory>;

// One flag word printed with a line per set bit.
constexpr std::size_t kFlagLines = 32;
// What one request on an RGDB queue prints at most (an IOTS's or a SIOTS's lines, their chain
// headings and the line of a cycle that ends a chain).
constexpr std::size_t kLinesPerRequest = 24;

// The whole-table views of the flavour, each held to the lines it prints for a full table of the
// flavour's own size on a sound array: every entry shown, with every flag word's 32 names. The
// queues of an RGDB hold at most the command's walk budget of requests.
sweep::LineLimits wholeTableLimits(const brendl::Profile& profile) {
    const brendl::Target32& t = profile.target32;
    const brendl::DrvObjLayouts& drv = *t.drvObj;
    const brendl::RaidNumberSpaces& raid = t.raidDriver->spaces;
    const brendl::LuRaidLayouts& lu = *t.luRaid;
    const brendl::CmdbLayouts& cm = *t.cmdb;
    const std::size_t budget = sweep::kSweepWalkSteps * kLinesPerRequest;
    const std::size_t frus = cm.fruWalk, partitions = lu.fru.partitions.count;
    const std::size_t positions = lu.unit.fruInfo.count;
    // An RGDB with queues: its heading, the two queue lines, a cycle's line for each and the blank.
    const std::size_t rgdbQueueLines = 6;
    // A mirror RGDB: its eleven lines and each member's three, and as many for each mirror of its
    // group that it shows (one level).
    const std::size_t mirrorRgdbLines = (11 + 3 * positions) * (1 + raid.mirrorsPerGroup);
    // A drive of frutbl: twenty lines, the state name and flag names, five lines and the flag
    // names of each used partition with a unit read's failure line, and ten of raid groups.
    const std::size_t fruEntryLines = 21 + kFlagLines + partitions * (6 + kFlagLines) + 10;
    // A unit of newglut: 58 lines, a BOGUS line, the state name, two flag words, the 8-bit cache
    // flags and every disk position's three lines and flag names.
    const std::size_t gluEntryLines = 58 + 1 + 1 + 2 * kFlagLines + 8 + positions * (3 + kFlagLines);
    // drt: under 400 lines of identity, system and cache tables, then 46 lines a unit, 19 a group,
    // 16 a drive and 3 a used partition, and each drive's signature of 5 lines and 3 a slot.
    const std::size_t drtLines = 400 + cm.drtUnitWalk * 46 + cm.drtGroupWalk * 19 + frus * (16 + 3 * partitions) +
                                 frus * (5 + 3 * cm.fruSigCache.partitions.count);
    return {
        {"sfeluninfo", (drv.units - (drv.scanGapEnd - drv.scanGapStart)) * (11 + kFlagLines)},
        {"ca_cadriver", t.cache->units * (19 + kFlagLines)},
        {"dev", drv.devices.devices * 10},
        {"bd_bddb", t.diskServices->bind.gb.units * (6 + kFlagLines)},
        {"bd_stats", t.diskServices->bind.gb.units * t.diskServices->bind.logs.counters.count},
        {"raid_ios", 2 + raid.diskMinorBase * rgdbQueueLines + budget},
        {"raid_iots", 2 + raid.minors * rgdbQueueLines + budget},
        {"raid_siots", 2 + raid.minors * rgdbQueueLines + budget},
        {"raid_mirror_rgdb", 1 + (raid.diskMinorBase - raid.groupMinors) * mirrorRgdbLines},
        {"frutbl", frus * fruEntryLines},
        {"newglut", lu.adm.units.count * gluEntryLines},
        {"drt", drtLines},
    };
}

class Sweep32 : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { testkit::resetAll(); }

private:
    sweep::ScratchDirectory scratch_;
};

TEST_P(Sweep32, EveryExportEndsQuietlyOnHostileMemory) {
    const brendl::Profile& profile = *testkit::kTarget32Profiles[std::get<0>(GetParam())];
    sweep::Memory kind = std::get<1>(GetParam());
    std::vector<std::string> commands = sweep::exportedCommands(profile.name);
    const sweep::LineLimits limits = wholeTableLimits(profile);
    ASSERT_GT(commands.size(), 100u) << "export list of " << profile.name;
    for (const std::string& command : commands)
        for (const std::string& arg : sweep::hostileArguments())
            sweep::sweepOne<std::uint32_t>(
                kBase, kind, limits, command, arg, [] {},
                [] { testkit::loadWith(sweep::guardedTable(testkit::fakeHost().table32())); },
                [&profile](const std::string& c, const std::string& a) { return testkit::runUnder(profile, c, a); });
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(testkit::kTarget32Profiles[std::get<0>(info.param)]->name) + "_" +
           sweep::memoryName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Flavours, Sweep32,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values(sweep::Memory::Zero, sweep::Memory::Ones,
                                                              sweep::Memory::Cyclic)),
                         caseName);

}  // namespace
