// !help over the framework's own records.
#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/help.h"
#include "help_records.h"

#include <string>

namespace help_test {
namespace {

using testkit::ExtensionTest;
using namespace helptext;

// The framework's records in table order; wholeTable depends on this order, frameworkRecords does
// not.
const std::vector<const std::string*> kFramework = {&help,     &autodiospace, &autowiospace, &diospace, &dphysical,
                                                    &redirect, &setpanic,     &what,         &wiospace, &wphysical};

// The set that knownRecords uses to drop records of other families from a !help output.
std::set<std::string> frameworkRecords() {
    std::set<std::string> known;
    for (const std::string* r : kFramework)
        known.insert(*r);
    return known;
}

// The full !help output when only framework records are kept: every record followed by one blank
// line.
std::string wholeTable() {
    std::string all;
    for (const std::string* r : kFramework)
        all += shown(*r);
    return all;
}

struct HelpCase {
    const char* args;
    std::string want;
};

// With no argument, or with only "!" or "*", every record is shown. A name must match exactly
// after optional leading blanks and one "!". It is case-sensitive, so "wha", "what ", "WHAT" and
// "!!what" match nothing. A trailing "*" makes a prefix search.
TEST_F(ExtensionTest, HelpForms) {
    const HelpCase cases[] = {
        {"", wholeTable()},
        {"!", wholeTable()},
        {"*", wholeTable()},
        {"help", shown(help)},
        {"!help", shown(help)},
        {"what", shown(what)},
        {" \t!what", shown(what)},
        {"wha", ""},
        {"what ", ""},
        {"WHAT", ""},
        {"!!what", ""},
        {"w*", shown(what) + shown(wiospace) + shown(wphysical)},
        {"!auto*", shown(autodiospace) + shown(autowiospace)},
        {"dp*", shown(dphysical)},
        {"nosuch*", ""},
        {"cachecmds", ""},
        {"cachehw", ""},
        {"devstack", ""},  // forwarded commands have no record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.args + "'");
        std::string got = testkit::run("help", c.args);
        // When nothing is expected the raw output must be empty; otherwise only the framework's
        // records are compared, so other families matching "w*" do no harm.
        EXPECT_EQ(c.want.empty() ? got : knownRecords(got, frameworkRecords()), c.want);
    }
}

TEST_F(ExtensionTest, HelpListsNamesFourToARow) {
    std::string fault;
    // Forwarded and cache command names are passed as known, so they would be caught if the
    // listing ever included them.
    std::vector<std::string> names = listedNames(
        testkit::run("help", "-l"),
        {"help", "autodiospace", "autowiospace", "diospace", "dphysical", "redirect", "setpanic", "what", "wiospace",
         "wphysical", "devstack", "cachecmds", "cachehw"},
        &fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(names, (std::vector<std::string>{"help", "autodiospace", "autowiospace", "diospace", "dphysical",
                                               "redirect", "setpanic", "what", "wiospace", "wphysical"}));
    // The first cell is "help" padded to 20 columns, which proves the "%-20s" width directly.
    EXPECT_EQ(testkit::run("help", "-l").substr(0, 20), "help                ");
}

TEST_F(ExtensionTest, AnyArgumentEndingInDashLListsNames) {
    // Only the ending "-l" matters; the text in front of it is ignored.
    EXPECT_EQ(testkit::run("help", "x -l"), testkit::run("help", "-l"));
}

TEST_F(ExtensionTest, HelpStopsAtABreakAndLeavesTheFlagSet) {
    // Taken from brendl::helpTable because records from other families may sit at positions 1 and
    // 2.
    const std::vector<const char*> table = brendl::helpTable();
    ASSERT_GE(table.size(), 3u);
    // The host reports a break on its third poll, and the command stops after the third record.
    // After the command returns, brendl::stickyAbort is still set.
    host.breakAfterPolls(3);
    EXPECT_EQ(testkit::run("help"), shown(help) + shown(table[1]) + shown(table[2]));
    EXPECT_EQ(brendl::stickyAbort, 1u);

    host.breakAfterPolls(1);
    // With a break on the first poll, only the first padded cell is printed and the usual closing
    // line end is missing.
    EXPECT_EQ(testkit::run("help", "-l"), "help                ") << "no closing line end after a break";
}

TEST_F(ExtensionTest, ANameLookupPollsOnlyUpToItsRecord) {
    const std::vector<const char*> table = brendl::helpTable();
    std::size_t position = 0;
    while (position < table.size() && std::string(table[position]) != diospace)
        ++position;
    ASSERT_LT(position, table.size());
    testkit::run("help", "diospace");
    // One poll per record examined up to and including the match. For example, a match at position
    // 3 gives 4 polls, so the lookup stops as soon as it finds the name.
    EXPECT_EQ(host.polls, position + 1);
}

}  // namespace
}  // namespace help_test
