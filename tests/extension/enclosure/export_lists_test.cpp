// Each 32-bit-target flavour's export list is the newest first-platform flavour's less that
// flavour's rows of the exception table; the table's rows follow the two build switches.
#include "flavours/export_exceptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

using brendl::Flavour;
using brendl::flavours::kExportExceptions;

// The names of a list, without comments and blank lines.
std::set<std::string> exportList(const char* flavour) {
    std::ifstream in(std::string(BRENDL_FLAVOURS_DIR) + "/" + flavour + ".exports");
    EXPECT_TRUE(in) << flavour;
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty() && line[0] != '#')
            names.insert(line);
    }
    return names;
}

std::set<std::string> lackedBy(Flavour f) {
    std::set<std::string> names;
    for (const auto& row : kExportExceptions)
        if (row.lackedBy & brendl::flavourBit(f))
            names.insert(row.command);
    return names;
}

TEST(ExportLists, EachIsTheNewestListLessItsExceptions) {
    const std::set<std::string> newest = exportList("n1");
    ASSERT_FALSE(newest.empty());
    EXPECT_TRUE(lackedBy(Flavour::n1).empty()) << "the newest flavour lacks nothing of its own list";
    const struct {
        Flavour flavour;
        const char* name;
    } flavours[] = {{Flavour::o1, "o1"}, {Flavour::n2, "n2"}, {Flavour::o2, "o2"}};
    for (const auto& f : flavours) {
        SCOPED_TRACE(f.name);
        std::set<std::string> want = newest;
        for (const std::string& name : lackedBy(f.flavour))
            want.erase(name);
        std::set<std::string> listed = exportList(f.name);
        for (const std::string& name : listed)
            EXPECT_TRUE(want.count(name)) << name << " is listed but not in n1.exports or is an exception";
        for (const std::string& name : want)
            EXPECT_TRUE(listed.count(name)) << name << " of n1.exports is missing";
    }
}

// The flavour both switches select lacks what either switch takes away, and nothing else.
TEST(ExportLists, TheOlderSecondPlatformLacksWhatEitherSwitchTakes) {
    std::set<std::string> either = lackedBy(Flavour::o1);
    std::set<std::string> second = lackedBy(Flavour::n2);
    either.insert(second.begin(), second.end());
    EXPECT_EQ(lackedBy(Flavour::o2), either);
}

TEST(ExportLists, EachExceptionIsNamedOnce) {
    std::set<std::string> seen;
    for (const auto& row : kExportExceptions) {
        EXPECT_TRUE(seen.insert(row.command).second) << row.command;
        EXPECT_NE(row.lackedBy, 0) << row.command;
        EXPECT_EQ(row.lackedBy & ~brendl::kEitherSwitch, 0) << row.command << " is lacked by the newest flavour";
    }
}

}  // namespace
