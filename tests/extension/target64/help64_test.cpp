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
    for (std::string name; list >> name;)
        listed.insert(name);
    EXPECT_FALSE(listed.empty());
    for (const std::string& name : listed)
        EXPECT_TRUE(exported.count(name)) << name << " is listed but not exported";
    EXPECT_TRUE(listed.count("what"));
    EXPECT_TRUE(listed.count("help"));
}

TEST_F(T64Test, HelpShowsTheRecordOfWhat) {
    EXPECT_EQ(testkit::run("help", "what"), "!what <pointer>\n  Convert address to nearest identifier\n\n");
}

}  // namespace
