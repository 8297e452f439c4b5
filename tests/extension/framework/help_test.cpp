// !help over the framework's own records.
#include "extension_kit.h"
#include "framework/abort.h"
#include "help_records.h"

#include <string>

namespace {

using testkit::ExtensionTest;
using namespace helptext;

std::string wholeTable() {
    std::string all;
    for (const std::string* r :
         {&help, &autodiospace, &autowiospace, &diospace, &dphysical, &redirect, &setpanic, &what, &wiospace, &wphysical})
        all += shown(*r);
    return all;
}

struct HelpCase {
    const char* args;
    std::string want;
};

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
        {"x*", ""},
        {"cachecmds", ""},
        {"cachehw", ""},
        {"devstack", ""},  // forwarded commands have no record
        {"-l",
         "help                autodiospace        autowiospace        diospace            \n"
         "dphysical           redirect            setpanic            what                \n"
         "wiospace            wphysical           \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.args + "'");
        EXPECT_EQ(testkit::run("help", c.args), c.want);
    }
}

TEST_F(ExtensionTest, AnyArgumentEndingInDashLListsNames) {
    EXPECT_EQ(testkit::run("help", "x -l"), testkit::run("help", "-l"));
}

TEST_F(ExtensionTest, HelpStopsAtABreakAndLeavesTheFlagSet) {
    host.breakAfterPolls(3);
    EXPECT_EQ(testkit::run("help"), shown(help) + shown(autodiospace) + shown(autowiospace));
    EXPECT_EQ(brendl::stickyAbort, 1u);

    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("help", "-l"), "help                ") << "no closing line end after a break";
}

TEST_F(ExtensionTest, ANameLookupPollsOnlyUpToItsRecord) {
    testkit::run("help", "diospace");
    EXPECT_EQ(host.polls, 4u);
}

}  // namespace
