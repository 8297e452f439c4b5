// The help records of the array-database views, in every 32-bit-target flavour.
#include "extension_kit.h"
#include "framework/profile.h"

#include <string>

namespace help_test {
namespace {

using testkit::ExtensionTest;

// One command paired with the exact help text it must produce.
struct HelpCase {
    const char* command;
    std::string record;
};

// !newglut and !rgroup each have two forms, without and with an id, so their records are two
// entries long.
const HelpCase kRecords[] = {
    {"spstat", "!spstat \n  Display ctlcmd spstat \n"},
    {"spsinfo", "!spsinfo \n  Display ctlcmd spsinfo \n"},
    {"lustat", "!lustat\n  Display LUN information (ctlcmd lustat command)\n"},
    {"cmdeadscnt", "!cmdeadscnt\n  Display Deads count information  for FRUs, Buses, Groups\n"},
    {"newglut", "!newglut\n  Display information for all LUs\n!newglut <LUN>\n  Display information for the specified LU\n"},
    {"rgroup",
     "!rgroup\n  Display information for all RAID GROUPs\n!rgroup <raid group id>\n  Display information for the "
     "specified RAID GROUP\n"},
    {"lda", "!lda <LDA> <LUN>\n  Display the disk address for specified LDA/LUN\n"},
};

// help adds one more newline after each record. The profile argument is unused, so the same text
// is expected in every 32-bit flavour.
TEST_F(ExtensionTest, EachArrayDatabaseViewHasItsHelpRecordInEveryThirtyTwoBitFlavour) {
    testkit::forEachTarget32Flavour([](const brendl::Profile&) {
        for (const auto& c : kRecords) {
            SCOPED_TRACE(c.command);
            EXPECT_EQ(testkit::run("help", c.command), c.record + "\n");
        }
    });
}

}  // namespace
}  // namespace help_test
