// The sweep of the 64-bit-target flavour over the 64-bit table form. Its records are read by type
// and field name: every type is known and every field lies somewhere in its record, so that
// hostile memory reaches every walk.
#include "sweep_kit.h"
#include "typed_everything.h"

#include "extapi/extapi.h"
#include "extension_kit.h"
#include "target64/adm_tables/drt_filters64.h"
#include "target64/cache/caqe64.h"
#include "target64/drvobj_trace/frontend64.h"
#include "target64/lu_raid/status64.h"
#include "target64/runtime_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

namespace {

constexpr std::uint64_t kBase = 0xFFFFF80000100000;

// One flag word printed with a line per set bit.
constexpr std::size_t kFlagLines = 32;
// A drive's signature: 5 lines and 3 a partition slot.
constexpr std::size_t kSignatureLines = 5 + 3 * brendl::t64::kDrtFruSlots;

// The whole-table views, each held to the lines it prints for a full table of this flavour on a
// sound array: every entry shown, with every flag word's 32 names (the lines of one entry as the
// 32-bit-target views count them).
const sweep::LineLimits kWholeTableLimits = {
    {"sfeluninfo", brendl::t64::kSfeUnitEntries * (11 + kFlagLines)},
    {"frutbl", brendl::t64::kMaxPlatformFruCount *
                   (21 + kFlagLines + brendl::t64::kDrtFruSlots * (6 + kFlagLines) + 10)},
    {"newglut", brendl::t64::kUnits64 * (58 + 1 + 1 + 2 * kFlagLines + 8 + 16 * (3 + kFlagLines))},
    // Under 400 lines of identity, system and cache tables, 46 a unit, 19 a group, 16 a drive and 3
    // a used partition, and each drive's signature.
    // Units 0-4099, twelve lines a unit.
    {"ntfelu", 4100 * 12},
    // Every host and internal element of the arrays, at most the 53 lines of one element's print.
    {"ca_caqe", (brendl::t64::kHostCaqes + brendl::t64::kInternalCaqeFlags) * 53},
    {"caqe", (brendl::t64::kHostCaqes + brendl::t64::kInternalCaqeFlags) * 53},
    {"drt", 400 + brendl::t64::kDrtLuns * 46 + brendl::t64::kRaidGroups64 * 19 +
                brendl::t64::kMaxPlatformFruCount * (16 + 3 * brendl::t64::kDrtFruSlots + kSignatureLines)},
};


// One test per memory kind and half of the export list (every other command), so that ctest's
// shards share the work evenly.
using Case = std::tuple<sweep::Memory, int>;

class Sweep64 : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { testkit::resetAll(); }

private:
    sweep::ScratchDirectory scratch_;
};

TEST_P(Sweep64, EveryExportEndsQuietlyOnHostileMemory) {
    std::vector<std::string> commands = sweep::exportedCommands("t64");
    ASSERT_GT(commands.size(), 100u) << "export list of t64";
    const auto [kind, half] = GetParam();
    for (std::size_t i = static_cast<std::size_t>(half); i < commands.size(); i += 2)
        for (const std::string& arg : sweep::hostileArguments())
            sweep::sweepOne<std::uint64_t>(
                kBase, kind, kWholeTableLimits, commands[i], arg,
                [] { testkit::fakeHost().typedReads = sweep::answerEverything; },
                [] { testkit::loadWith(sweep::guardedTable(testkit::fakeHost().table64())); },
                [](const std::string& c, const std::string& a) { return testkit::run(c, a); });
}

INSTANTIATE_TEST_SUITE_P(T64, Sweep64,
                         ::testing::Combine(::testing::Values(sweep::Memory::Zero, sweep::Memory::Ones,
                                                              sweep::Memory::Cyclic),
                                            ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(sweep::memoryName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
