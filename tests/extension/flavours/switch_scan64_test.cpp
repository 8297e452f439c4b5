// Every switch loop of the 64-bit-target commands against its row: an unknown switch ignored,
// reported, or fatal.
#include "extension_kit.h"
#include "printf_text.h"
#include "sweep_kit.h"
#include "switch_rows.h"
#include "typed_everything.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using switch_rows::Loop;
using switch_rows::Row;
using switch_rows::Scan;
using switch_rows::unknownSwitch;

// Every symbol resolves into memory at this base, and the cyclic words written there point back
// into it.
constexpr std::uint64_t kMemoryBase = 0xFFFFF80000100000;
constexpr std::uint64_t kLargeRecords = 0x1000000;

// The rl rows expect this usage after the strOpt reporter's line for each bad switch.
const char* const kRlLogTsUsage =
    "!rl_log_ts\n  Display information related to the Log Request Tracking structure.\n!rl_log_ts [-f fru]\n"
    "  Display information related to the Log Request Tracking structure     for a given FRU.\n"
    "!rl_log_ts [-f fru] [-l lun]\n"
    "  Display information related to the Log Request Tracking structure     for a given FRU & Lun.\n\n";

// check calls this with letter 0 and last set for a "-" at the end of the text, which prints empty
// quotes.
std::string hprocTold(char letter, bool last) {
    // Only the character after the "-" counts: a lone "-" before a blank shows the blank.
    if (letter == 0)
        return last ? "unrecognized switch ''\n" : "unrecognized switch ' '\n";
    return testkit::printfText("unrecognized switch '%c'\n", letter);
}
// This reporter and the three below ignore the letter and the last flag, so every bad switch
// prints the same text.
std::string caTraceTold(char, bool) { return "Unknown switch: !vorudar [-t] COUNT [CAQE]\n"; }
std::string rlTold(char letter, bool last) { return unknownSwitch(letter, last) + kRlLogTsUsage; }
std::string raidIosTold(char, bool) { return "!raid_ios: Unknown argument\n"; }
std::string busyLogTold(char, bool) {
    return "!cm_rg_busy_log <lines> [<-rg> <rg#>]\n   Print CM raid group busy log\n   lines: number of lines to "
           "display (most recent)\n   -rg <rg#>  : Only display information for indicated raidgroup.\n";
}

// In the raid_free_iots row, the valid text "-g 3 -" must print the output of "-g 3" with its
// "Filter on group: 3" line and the told line taken out, because the trailing "-" spoils the scan.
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
    {"raid_free_iots", "", "-g 3", Row::Reported, Scan::ToFirstBad, unknownSwitch, "Filter on group: 3\n", true},
    // The scan ends inside an accepted "-rg": a "-" after its number is never read.
    {"cm_rg_busy_log", "", "-rg 5", Row::Fatal, Scan::FirstOnly, busyLogTold, nullptr, false},
    {"raid_ios", "", "-t", Row::Fatal, Scan::ToFirstBad, raidIosTold, nullptr, false},
    {"raid_lun_ios", "", "-t", Row::Fatal, Scan::ToFirstBad, raidIosTold, nullptr, false},
    {"raid_lookup", "", "-t raid_level", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"jdefault", "", "-P on", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"jtrace", "", "-P", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"jtail", "", "-P", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"jselect", "", "-i", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
    {"drt", "", "-A", Row::Fatal, Scan::ToFirstBad, unknownSwitch, nullptr, false},
};

// The host's logs are cleared before each of the runs that check makes.
std::string runHere(const std::string& command, const std::string& args) {
    testkit::fakeHost().clearLogs();
    return testkit::run(command, args);
}

TEST(SwitchScan64, EverySwitchLoopTreatsAnUnknownSwitchAsItsCommandSays) {
    const std::vector<std::string> exported = sweep::exportedCommands("t64");
    for (const Loop& loop : kLoops) {
        // A command missing from the t64 export list stops the whole test, since the remaining
        // rows would then not be reached.
        ASSERT_NE(std::find(exported.begin(), exported.end(), loop.command), exported.end()) << loop.command;
        // Each row starts from a fresh host, memory and extension, so one command's run cannot
        // shape the next.
        testkit::resetAll();
        testkit::FakeHost& host = testkit::fakeHost();
        // Room for the large records that some commands read before their switches, its first
        // words pointing into it.
        host.memory.map(kMemoryBase, kLargeRecords);
        // The word at offset 0 holds base+0x40 and the word at offset 8 holds base+0x48, wrapping
        // every 0x100 bytes, so lists close into cycles.
        sweep::fill<std::uint64_t>(host.memory, kMemoryBase, sweep::Memory::Cyclic);
        // A hex text is read as itself, and any other name maps to a 16-byte-aligned address in
        // the first 0x8000 bytes.
        host.moreExpressions = sweep::resolver(kMemoryBase);
        host.typedReads = sweep::answerEverything;
        // Loading comes after the memory and resolver are set, so the extension starts over them.
        testkit::load();
        // The usage is empty because no row here is UsageEach, the only case that needs it.
        switch_rows::check(loop, runHere, "");
    }
    // State is reset after the last row so later tests do not inherit its memory or loaded
    // extension.
    testkit::resetAll();
}

}  // namespace
