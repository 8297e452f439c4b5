// The help records of the environment and memory-manager views, and the flavours that have them.
#include "extension_kit.h"
#include "framework/profile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace help_test {
namespace {

using testkit::ExtensionTest;

// Pairs a command with its exact help text. Trailing spaces before a newline are part of the text
// and must match byte for byte.
struct HelpCase {
    const char* command;
    std::string record;
};

// These are the help records of every view the newest flavour has. The flavour test treats this
// list as the full set, so a record added here is expected in every flavour unless that flavour
// lists the command as absent.
const HelpCase kRecords[] = {
    {"cmenvironlocal", "!cmenvironlocal [bus]\n  Displays the value of cm_environ_local structure \n"},
    {"cmencldesc",
     "!cmencldesc [encl_addr]\n  Displays the value of CM_ENCL_DESC structure for a specified encl.\n"
     "  Use negative number to display all present enclosure\n"},
    {"cmenclflt", "!cmenclflt [encl_addr]\n  Display the reason why the encl fault light is on.\n"},
    {"cmxpedesc", "!cmxpedesc \n  Displays the value of CM_XPE_ENV_DESC structure for the xPE\n"},
    {"xpereaddata", "!xpereaddata \n  Displays the last values read from xPE\n"},
    {"xpewritedata", "!xpewritedata \n  Displays the last values written to the xPE\n"},
    {"cmxpeflt", "!cmxpeflt\n  Display the reason why the xPE fault light is on.\n"},
    {"cmglobalplatformlimits", "!cmglobalplatformlimits \n  Displays the platform limits global variable\n"},
    {"cmbeenviron", "!cmbeenviron <bus> \n  Displays the Back End Loop Related Info.\n"},
    {"cmbesfpinfo", "!cmbesfpinfo \n  Displays the SFP info for back end ports.\n"},
    {"cmbefltrecovery", "!cmbefltrecovery <bus_num>\n Displays the Fault Recovery related Info for the specified bus.\n"},
    {"cmloopmapinfo",
     "!cmloopmapinfo <bus_num> <slot>\n Displays the LoopMap related Info for a particular slot on the specified bus.\n"},
    {"cmpbinfo", "!cmpbinfo\n Displays the Peer Boot information.\n"},
    {"lcc_complete_req_q", "!lcc_complete_req_q \n  Displays all the elements in the lcc complete request queue\n"},
    {"diplex_initiated_msg_q",
     "!diplex_initiated_msg_q \n  Displays all the elements in the diplex initiated message queue\n"},
    {"lccrbq",
     "!lccrbq <mess_type> <bus_num>\n  Display all the entries in the LCC RB queue\n"
     " mess_type: 0 - CM_INITIATED, 1 - Diplex Initiated \n"},
    {"cmlccreaddata", "!cmlccreaddata [encl_addr]\n  Displays the last values read from the LCC for the specified encl.\n"},
    {"cmlccwritedata", "!cmlccwritedata [encl_addr]\n  Displays the last values written to the LCC for the specified encl.\n"},
    {"cmlccdebugdata", "!cmlccdebugdata [encl_addr]\n  Displays the register bits that were masked for the specified encl.\n"},
    {"cmlccenclstats", "!cmlccenclstats [encl_addr]\n  Display lcc port statistics for the specified encl.\n"},
    {"cmlccspstats", "!cmlccspstats [bus]\n  Display sp port error statistics for the specified bus\n"},
    {"cmdiplexpipedata", "!cmdiplexpipedata [diplex pipe]\n  Display CM and Diplex pipe's data\n"},
    {"cmm", "!cmm\n  Displays summary information for all CMM pools and the clients registered to those pools\n"},
    {"cmm_pool", "!cmm_pool <poolID>\n  Displays information for a specific CMM pool\n"},
    {"cmm_client", "!cmm_client <clientID>\n  Displays information for a specific CMM client\n"},
    {"cmm_find_addr",
     "!cmm_find_addr <physical address>\n"
     "  Finds the associated memory descriptor for a particular physical address for\n"
     "  memory that was allocated through CMM.  Displays information from that descriptor\n"
     "  such as the owning client, pool, and size\n"},
};

// The flavour left active for this test must show every record. Of the four flavours in the next
// test, only n1 does; any other flavour lacks at least cmpbinfo.
TEST_F(ExtensionTest, EachViewHasItsHelpRecord) {
    for (const auto& c : kRecords) {
        // Naming the command in the trace shows which record failed, since one test body covers
        // them all.
        SCOPED_TRACE(c.command);
        // Help prints one more newline after the record than the record itself holds.
        EXPECT_EQ(testkit::run("help", c.command), c.record + "\n");
    }
}

// Pairs a profile with the commands whose help is empty under it. Any command not listed must
// print its full record.
struct FlavourCase {
    const brendl::Profile* profile;
    std::vector<std::string> absent;
};

// The peer boot view is the newest flavour's; the SFP view the first platform's; the port
// statistics the newer source level's. The 64-bit-target library does not hold these views at all
// (the library tests check its help list against its exports).
TEST_F(ExtensionTest, EachFlavourShowsTheRecordsOfItsCommands) {
    // n1 lacks nothing. o1 lacks the peer boot and port statistics views, n2 lacks the peer boot
    // and SFP views, and o2 lacks all four.
    const FlavourCase cases[] = {
        {&brendl::flavours::n1, {}},
        {&brendl::flavours::o1, {"cmpbinfo", "cmlccenclstats", "cmlccspstats"}},
        {&brendl::flavours::n2, {"cmpbinfo", "cmbesfpinfo"}},
        {&brendl::flavours::o2, {"cmpbinfo", "cmbesfpinfo", "cmlccenclstats", "cmlccspstats"}},
    };
    // Each case selects its own profile before checking, so no case depends on the profile an
    // earlier one left active.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile->name);
        brendl::useProfile(c.profile);
        for (const auto& r : kRecords) {
            // This is a linear search of a list of at most four names. An absent command is
            // expected to print nothing at all, not even the extra newline.
            bool absent = std::find(c.absent.begin(), c.absent.end(), r.command) != c.absent.end();
            // The outer trace only names the profile, so the command is streamed onto the failure
            // message as well.
            EXPECT_EQ(testkit::run("help", r.command), absent ? "" : r.record + "\n") << r.command;
        }
    }
}

}  // namespace
}  // namespace help_test
