// Every switch loop of the 32-bit-target commands ends at the first bad switch (an unknown letter
// or a lone "-"): it tells it once, with the usage where the command prints one, and reads no
// switch after it.
#include "extension_kit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::ExtensionTest;

struct Scan {
    const char* command;
    const char* bad;          // one bad switch ("- ": a dash followed by a blank, as in "- -a")
    const char* badThenMore;  // the same, then switches the command would take
};

// What the command prints for the bad switch alone is all it prints for the longer text.
const Scan kScans[] = {
    {"cm_rg_busy_log", "- ", "- -r -"},
    {"cm_rg_busy_log", "-z", "-z -z -r"},
    {"raid_lookup", "- ", "- -t lun -v 1"},
    {"raid_lookup", "-z", "-z -z -t lun"},
    {"rl_log_ts", "- ", "- -f 1 -l 2"},
    {"rl_prob_fru_ts", "-z", "-z -f 1"},
    {"jdefault", "- ", "- -c 5 -"},
    {"jtrace", "- ", "- -a -"},
    {"jtail", "-z", "-z -a"},
    {"jselect", "- ", "- -h"},
    {"trc", "sh - ", "sh - -h"},
    {"trelvo_test", "- ", "- -h -"},
    {"drt", "- ", "- -A"},
    {"drt", "-z", "-z -z"},
    {"dd64", "- ", "- -a"},
    {"iopb", "- ", "- -t"},
    {"iopb", "-z", "-z -t -z"},
    {"ca_caqe", "-z", "-z -z -t"},
    {"ntfe_dmrq", "- ", "- -i -"},
    {"ntfe_dmarg", "-z", "-z -i"},
};

TEST_F(ExtensionTest, EverySwitchLoopEndsAtTheFirstBadSwitch) {
    for (const Scan& scan : kScans) {
        SCOPED_TRACE(std::string("!") + scan.command + " " + scan.badThenMore);
        testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
            std::string once = testkit::run(scan.command, scan.bad);
            EXPECT_EQ(testkit::run(scan.command, scan.badThenMore), once);
        });
    }
}

TEST_F(ExtensionTest, ALoneDashIsToldOnceWithTheUsage) {
    // The usage of !cm_rg_busy_log once, not over and over.
    std::string shown = testkit::run("cm_rg_busy_log", "-");
    std::string usage = testkit::run("cm_rg_busy_log", "-z");
    EXPECT_EQ(shown, usage);
    EXPECT_NE(shown.find("cm_rg_busy_log"), std::string::npos) << shown;
    // Commands that tell the bad switch say it once.
    for (const char* command : {"raid_lookup", "jdefault", "trelvo_test", "drt"}) {
        for (const char* args : {"-", "- - -"}) {
            SCOPED_TRACE(std::string(command) + " " + args);
            std::string told = testkit::run(command, args);
            std::size_t first = told.find("Unknown switch: '-");
            ASSERT_NE(first, std::string::npos) << told;
            EXPECT_EQ(told.find("Unknown switch: '-", first + 1), std::string::npos) << told;
        }
    }
}

TEST_F(ExtensionTest, ALoneDashAtTheEndIsToldWithoutAMissingLetter) {
    // The dash is the text's last character: there is no letter to show, and the line shows none
    // rather than a NUL byte.
    const struct {
        const char* command;
        const char* args;
    } kLastDashes[] = {
        {"raid_lookup", "-"}, {"raid_lookup", "-t raid_level -"}, {"jdefault", "-"}, {"trelvo_test", "-"}, {"trc", "sh -"},
    };
    for (const auto& c : kLastDashes) {
        SCOPED_TRACE(std::string("!") + c.command + " " + c.args);
        testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
            std::string told = testkit::run(c.command, c.args);
            EXPECT_EQ(told.find('\0'), std::string::npos) << told;
            EXPECT_NE(told.find("Unknown switch: '-' (000)\n"), std::string::npos) << told;
        });
    }
}

}  // namespace
