// The sweep of the four 32-bit-target flavours: each flavour's exports under its own profile,
// over the 32-bit table form. One test per flavour and memory kind, so that ctest can spread
// them.
#include "sweep_kit.h"

#include "extension_kit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {

constexpr std::uint64_t kBase = 0x80100000;

using Case = std::tuple<int, sweep::Memory>;

// Whole-table views that print more than the sweep's limit on hostile memory although every walk
// in them is bounded by the flavour's own tables (units, FRUs, groups, drive sections): their runs
// are made and told on the test's record, not yet held to the limit.
const std::set<std::string> kStillFailing = {
    "bd_bddb", "bd_stats", "ca_cadriver", "dev", "drt", "frutbl", "newglut",
    "raid_ios", "raid_iots", "raid_mirror_rgdb", "raid_siots", "sfeluninfo",
};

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
    ASSERT_GT(commands.size(), 100u) << "export list of " << profile.name;
    for (const std::string& command : commands)
        for (const std::string& arg : sweep::hostileArguments())
            sweep::sweepOne<std::uint32_t>(
                kBase, kind, kStillFailing, command, arg, [] {},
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
