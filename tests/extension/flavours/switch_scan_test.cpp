// Every switch loop of the 32-bit-target commands, in each flavour that exports the command,
// against its row: an unknown switch ignored, reported, answered with the usage, or fatal.
#include "extension_kit.h"
#include "printf_text.h"
#include "sweep_kit.h"
#include "switch_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using switch_rows::Loop;
using switch_rows::Row;
using switch_rows::Scan;
using switch_rows::unknownSwitch;

constexpr std::uint32_t kMemoryBase = 0x80100000;
constexpr std::uint32_t kLargeRecords = 0x1000000;

const char* const kRlLogTsUsage =
    "!rl_log_ts\n  Display information related to the Log Request Tracking structure.\n!rl_log_ts [-f fru]\n"
    "  Display information related to the Log Request Tracking structure     for a given FRU.\n"
    "!rl_log_ts [-f fru] [-l lun]\n"
    "  Display information related to the Log Request Tracking structure     for a given FRU & Lun.\n\n";
const char* const kBusyLogUsage =
    "!cm_rg_busy_log <lines> [<-rg> <rg#>]\n   Print CM raid group busy log\n   lines: number of lines to display "
    "(most recent)\n   -rg <rg#>  : Only display information for indicated raidgroup.\n\n";

std::string hprocTold(char letter, bool last) {
    // Only the character after the "-" counts: a lone "-" before a blank shows the blank.
    if (letter == 0)
        return last ? "unrecognized switch ''\n" : "unrecognized switch ' '\n";
    return testkit::printfText("unrecognized switch '%c'\n", letter);
}
std::string caTraceTold(char, bool) { return "Unknown switch: !vorudar [-t] COUNT [CAQE]\n"; }
std::string rlTold(char letter, bool last) { return unknownSwitch(letter, last) + kRlLogTsUsage; }
std::string pgqTold(char, bool) { return "!ca_pgq [-f|-p|-w|-u<UNIT>|-U<UNIT>|-r|-R<UNIT>|-e<UNIT>] [VERBOSE]\n"; }
std::string ddTold(char, bool) { return "\nInvalid argument.\n"; }

// !lustat and !vpstat (a bad switch is fatal) look at their switches only once a unit is bound,
// !trc once it has the module list: their families' tests hold them to their rows.
const Loop kLoops[] = {
    {"ca_caqe", "", "-t", Row::Ignored, Scan::Whole, nullptr, nullptr, true},
    {"iopb", "", "-t", Row::Ignored, Scan::Whole, nullptr, nullptr, true},
    {"ntfe_dmrq", "", "-i", Row::Ignored, Scan::Whole, nullptr, nullptr, false},
    {"ntfe_dmarg", "", "-i", Row::Ignored, Scan::Whole, nullptr, nullptr, false},
    {"cldtable", "", "-v", Row::Ignored, Scan::FirstOnly, nullptr, nullptr, false},
    {"hproc", "", "-a", Row::Reported, Scan::Whole, hprocTold, nullptr, false},
    {"ca_trace", "", "-t", Row::Reported, Scan::Whole, caTraceTold, nullptr, false},
    {"rl_log", "", "-f 1", Row::Reported, Scan::ToFirstBad, rlTold, nullptr, false},
    {"rl_log_ts", "", "-f 1", Row::Reported, Scan::ToFirstBad, rlTold, nullptr, false},
    {"cm_rg_busy_log", "", "-rg 5", Row::UsageEach, Scan::Whole, nullptr, nullptr, false},
    {"ca_pgq", "", "-f", Row::Fatal, Scan::FirstOnly, pgqTold, nullptr, false},
    {"raid_lookup", "", "-t raid_level", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"dd64", "", "-a", Row::Fatal, Scan::ToFirstBad, ddTold, nullptr, false},
    {"jdefault", "", "-P on", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"jtrace", "", "-P", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"jtail", "", "-P", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"jselect", "", "-i", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"trelvo_test", "", "-c 4", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"drt", "", "-A", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
};

std::string runHere(const std::string& command, const std::string& args) {
    // Every run from a fresh extension over the same memory.
    testkit::fakeHost().clearLogs();
    return testkit::run(command, args);
}

TEST(SwitchScan32, EverySwitchLoopTreatsAnUnknownSwitchAsItsCommandSays) {
    for (const brendl::Profile* profile : testkit::kTarget32Profiles) {
        SCOPED_TRACE(profile->name);
        const std::vector<std::string> exported = sweep::exportedCommands(profile->name);
        for (const Loop& loop : kLoops) {
            if (std::find(exported.begin(), exported.end(), loop.command) == exported.end())
                continue;
            testkit::resetAll();
            testkit::FakeHost& host = testkit::fakeHost();
            // Room for the large records (the array database) that some commands read before
            // their switches, its first words pointing into it.
            host.memory.map(kMemoryBase, kLargeRecords);
            sweep::fill<std::uint32_t>(host.memory, kMemoryBase, sweep::Memory::Cyclic);
            host.moreExpressions = sweep::resolver(kMemoryBase);
            testkit::load();
            brendl::useProfile(profile);
            switch_rows::check(loop, runHere, kBusyLogUsage);
        }
    }
    brendl::useProfile(nullptr);
    testkit::resetAll();
}

}  // namespace
