// !help in the 64-bit-target flavour shows the records of its own commands only.
#include "framework/command.h"
#include "t64_fixture.h"

#include <set>
#include <sstream>
#include <string>

namespace {

using t64test::T64Test;

TEST_F(T64Test, TheHelpListNamesOnlyThisLibrarysCommands) {
    std::set<std::string> exported;
    for (const auto& entry : brendl::commandTable())
        exported.insert(entry.name);
    std::istringstream list(testkit::run("help", "-l"));
    std::set<std::string> listed;
    // "%-20s" pads only the shorter names: one of 20 characters or more runs into the next.
    for (std::string token; list >> token;) {
        while (!token.empty()) {
            std::size_t cut = token.size();
            for (std::size_t n = 20; n < token.size(); ++n)
                if (exported.count(token.substr(0, n))) {
                    cut = n;
                    break;
                }
            listed.insert(token.substr(0, cut));
            token.erase(0, cut);
        }
    }
    EXPECT_FALSE(listed.empty());
    // The record of !findmcbrangenext names the command findmcbmcbrangenext.
    const std::set<std::string> misnamed{"findmcbmcbrangenext"};
    for (const std::string& name : listed)
        EXPECT_TRUE(exported.count(name) || misnamed.count(name)) << name << " is listed but not exported";
    EXPECT_TRUE(listed.count("what"));
    EXPECT_TRUE(listed.count("help"));
}

TEST_F(T64Test, HelpShowsTheRecordOfWhat) {
    EXPECT_EQ(testkit::run("help", "what"), "!what <pointer>\n  Convert address to nearest identifier\n\n");
}

TEST_F(T64Test, HelpShowsTheThreeLinesOfCaTrace) {
    EXPECT_EQ(testkit::run("help", "ca_trace"),
              "!ca_trace [-t] COUNT [CAQE]\n  Display COUNT CA_TRACE events for LUN or search for CAQE\n"
              "  -t = show 40-bits (10 hex bytes) of 64-bit timestamp\n\n");
}

}  // namespace
