// The help records of the RAID-group driver views: in every 32-bit-target flavour, the error
// simulation and XOR tracing views only in the newer source level.
#include "extension_kit.h"
#include "framework/flavour_sets.h"
#include "framework/profile.h"

#include <string>

namespace raid_help_test {
namespace {

using testkit::ExtensionTest;

// Each case pairs a command with the exact record its help prints; the first test appends one
// newline, because the help output ends each record with one more line break than the record
// holds.
struct HelpCase {
    const char* command;
    std::string record;
};

// These records are expected in every 32-bit-target flavour. raid_ios is the exception: its record
// describes the -a switch, so the first test skips it in the older source level. raid_siots is
// named in that skip rule but has no case here.
const HelpCase kRecords[] = {
    {"raid_ios",
     "!raid_ios\n   Display information for all *IN USE* IOTS structures in Raid group driver\n!raid_ios <flags> "
     "<minor>\n   -a display all raid iots structures including disk.\n      By default we do not display disk "
     "rgdbs.\n   Display all IOTS for this Raid group Driver minor number\n"},
    {"raid_free_mirror_iots", "!raid_free_mirror_iots [0 - Terse 1 - Verbose]\n   Print list of unallocated mirror iots\n"},
    {"raid_rgdb",
     "!raid_rgdb\n   Display RAID GROUP DB information for all top level raid drivers\n!raid_rgdb <group>\n   Display "
     "RAID GROUP DB information for the specified group\n"},
    {"raid_lun_ios",
     "!raid_lun_ios [unit]\n   Display the active/waiting I/Os for a given LUN driver instance\n   If no argument, then "
     "display all LUNs\n"},
    {"raid_print_freed_siots",
     "!raid_print_freed_siots [unit]\n   Display the freed fruts list. Optionally select unit to search for.\n"},
    {"raid_gen_checksum",
     "!raid_gen_checksum <address> <blocks>\n   Calculate checksum for a sector\n   read using vexa -sb r <fru> <lba> 1\n"},
    {"raid_error_tracing", "!raid_error_tracing [sector ptr]\n   Display a formatted sector\n"},
    {"raid_lookup",
     "!raid_lookup <-t type> <-v value>\n  Lookup definitions for various raid flags.\n  Valid values for type:\n"
     "      algorithm | siots_flag | iots_flag | vrts | common_flag | raid_level |\n      db_attribute | db_flag | "
     "gb_lock_flag\n"},
};

// Runs help for every table entry once per flavour that forEachTarget32Flavour visits.
// SCOPED_TRACE tags a failing comparison with its command, so a mismatch in one flavour names the
// view at fault.
TEST_F(ExtensionTest, RaidViewsHaveTheirHelpRecordsInEveryThirtyTwoBitFlavour) {
    testkit::forEachTarget32Flavour([](const brendl::Profile&) {
        for (const auto& c : kRecords) {
            SCOPED_TRACE(c.command);
            // The older drivers' commands take no switches and have records of their own.
            bool switches = std::string(c.command) == "raid_ios" || std::string(c.command) == "raid_siots";
            // The flavour check is made inside the callback for each flavour. A switch-taking
            // command is skipped only in the older source level and still compared everywhere
            // else.
            if (switches && brendl::inFlavours(brendl::kOlderSourceLevel))
                continue;
            EXPECT_EQ(testkit::run("help", c.command), c.record + "\n");
        }
    });
}

// In the newer source level both records must match exactly. In other flavours the test only
// requires that neither "!command" heading appears, so any other text the help prints for an
// unknown name still passes.
TEST_F(ExtensionTest, ErrorSimulationAndXorTracingHelpOnlyInTheNewerSourceLevel) {
    testkit::forEachTarget32Flavour([](const brendl::Profile& p) {
        bool newer = brendl::inFlavours(brendl::kNewerSourceLevel);
        std::string rderr = testkit::run("help", "raid_print_rderr");
        std::string epu = testkit::run("help", "raid_print_xor_epu_tracing");
        if (newer) {
            EXPECT_EQ(rderr, "!raid_print_rderr\n   Display Raid Driver information on rderr\n\n");
            EXPECT_EQ(epu, "!raid_print_xor_epu_tracing\n   Display xor driver epu tracing\n\n");
        } else {
            // The profile name is streamed into the failure message, so a record that leaks into
            // an older flavour reports which flavour it was.
            EXPECT_EQ(rderr.find("!raid_print_rderr"), std::string::npos) << p.name;
            EXPECT_EQ(epu.find("!raid_print_xor_epu_tracing"), std::string::npos) << p.name;
        }
    });
}

}  // namespace
}  // namespace raid_help_test
