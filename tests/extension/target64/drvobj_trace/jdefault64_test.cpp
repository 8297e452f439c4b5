// !jdefault, !jselect and !jtstats of the 64-bit-target flavour: the shared commands over this
// flavour's trace driver, ring names and records.
#include "jtrace64_target.h"

#include "framework/command_helpers.h"

#include <gmock/gmock.h>

namespace {

using namespace jtrace64;
using testing::HasSubstr;
using testing::StartsWith;

using Jdefault64 = JtraceViews64;

std::string shown(const std::string& first, const std::string& jselect, const std::string& pieces,
                  const std::string& counts, const std::string& ring = "std")
{
    return "\n!jdefault " + first + "\n!jselect " + jselect + "\n\n!jtail " + pieces + "-s 500 -r " + ring +
           " [COUNT = 64]\n!jtrace  " + pieces + "-r " + ring + " [" + counts + "]\n\n";
}

const std::string kLoaded = "[-4 <off>] [-a <off>] [-i <off>] [-n <off>] [-t <off>] [-v <off>]\n"
                            "  [-x <off>] [-D <off>] [-I <on>] [-P <off>] [-C <off>] [-T <on>]\n"
                            "  [-c 64] [-s 500] [-L 0] [-S 0] [-r std]\n";

TEST_F(Jdefault64, TheDefaultsAfterLoading)
{
    EXPECT_EQ(testkit::run("jdefault", ""), shown(kLoaded, "-I \"\"", "-I -T ", "LAST = 0 [SHOW = 0]"));
}

TEST_F(Jdefault64, SwitchesAndTheirDisplay)
{
    struct Case {
        const char* args;
        const char* inFirst;   // expected in the first line(s)
        const char* inPieces;  // expected in the jtail line
    };
    const Case cases[] = {
        {"-x on -v off", "[-v <off>]\n  [-x <off>]", "!jtail -I -T -s"},
        {"-v off -x on", "[-v <off>]\n  [-x <on>]", "!jtail -I -T -x -s"},
        {"-P on", "[-P <on>]", "!jtail -I -P -T -s"},
        {"-L 100 -S 10", "[-L 100] [-S 10]", "!jtail -I -T -s"},
        {"-r mlu", "[-r mlu]", "-r mlu [COUNT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testkit::run("jdefault", "-F");
        EXPECT_EQ(testkit::run("jdefault", c.args), "");
        std::string shownNow = testkit::run("jdefault", "");
        EXPECT_THAT(shownNow, HasSubstr(c.inFirst));
        EXPECT_THAT(shownNow, HasSubstr(c.inPieces));
    }
    EXPECT_THAT(testkit::run("jdefault", "-L 100 -S 10 -r std"), "");
    EXPECT_THAT(testkit::run("jdefault", ""), HasSubstr("[LAST = 100 [SHOW = 10]]"));
}

TEST_F(Jdefault64, EdgeCases)
{
    // A bad on/off value ends the command silently, keeping the switches before it.
    EXPECT_EQ(testkit::run("jdefault", "-n on -4 yes -C on"), "");
    EXPECT_THAT(testkit::run("jdefault", ""), HasSubstr("[-n <on>] [-t <off>]"));
    EXPECT_THAT(testkit::run("jdefault", ""), HasSubstr("[-C <off>]"));
    // -F keeps -a and -T.
    testkit::run("jdefault", "-a on -T off -4 on");
    testkit::run("jdefault", "-F");
    EXPECT_THAT(testkit::run("jdefault", ""), HasSubstr("[-4 <off>] [-a <on>]"));
    EXPECT_THAT(testkit::run("jdefault", ""), HasSubstr("[-T <off>]"));
    // -A is in the help text but not among the switches.
    EXPECT_EQ(testkit::run("jdefault", "-A on"),
              std::string("Unknown switch: '-A' (0101)\n") + brendl::helpRecordOf("jdefault") + "\n");
    EXPECT_EQ(testkit::run("jdefault", "-r nosuch"), "Unknown ring buffer name\n");
    EXPECT_EQ(testkit::run("jdefault", "-c"),
              std::string("Missing value for switch -c:\n") + brendl::helpRecordOf("jdefault") + "\n");
}

TEST_F(Jdefault64, HelpOfEveryTraceCommand)
{
    const std::string all = testkit::run("jdefault", "-H");
    EXPECT_THAT(all, StartsWith("!jdefault -- set defaults for jtrace & jtail\n"));
    EXPECT_THAT(all, HasSubstr(" [-L LAST] [-S SHOW] "
                               "[-r{std|start|io|user|traffic|eventlog|hcfg|hport|psm|envpoll|xors|xor|mlu|all}]\n"));
    EXPECT_THAT(all, HasSubstr("\n!jselect -- set regular expression"));
    EXPECT_THAT(all, HasSubstr("\n!jtail [-0] [-4] [-a] [-h] [-i] [-n] [-t] [-v] [-x] [-I] [-P] [-C] [-T]\n"));
    EXPECT_THAT(all, HasSubstr("\n!jtrace [-0] [-4] [-a] [-h] [-i] [-I] [-n] [-P] [-C] [-t] [-v] [-x]\n"));
}

TEST_F(Jdefault64, JselectKeepsItsPatternAndSwitches)
{
    // -i compiles the pattern it finds in the new case mode, then jselect compiles its own.
    EXPECT_EQ(testkit::run("jselect", "-i -v \"  disk 5  \""),
              "Success for pattern  \"\"\nSuccess for pattern  \"  disk 5  \"\n");
    EXPECT_THAT(testkit::run("jdefault", ""), HasSubstr("\n!jselect -I -v -x \"  disk 5  \"\n"));
}

TEST_F(Jdefault64, JtstatsOverTheseRings)
{
    std::uint64_t ev = text("ev\n");
    makeRing(0, 8, 2);
    putRecord(0, 0, {at(0), ev});
    putRecord(0, 1, {at(1000000), ev});
    putRecord(0, 2, {at(3725000000LL), ev});
    std::string want = "Buffer   Slot  Size  Oldest         Newest         Elapsed\n"
                       "------------------------------------------------------------\n"
                       "     std     2     8 03/05 12:00:00 03/05 13:02:05   1:02:05\n";
    for (std::uint32_t r = 1; r < 8; ++r)
        want += printfText("%8s no contents\n", kStoredNames[r]);
    EXPECT_EQ(testkit::run("jtstats", ""), want);
}

// After a display run the wait between looks is 500 ms; rings whose records cannot be read are
// printed at once instead of being looked at ten times each.
TEST_F(Jdefault64, JtstatsDoesNotWaitOnRingsThatCannotBeRead)
{
    for (std::uint32_t r = 0; r < 8; ++r) {
        makeRing(r, 8, 2);
        host.memory.failReads(ringAddress(r), 56 * 8);
    }
    testkit::run("jtrace", "");
    sleeps = 0;
    std::string out = testkit::run("jtstats", "");
    EXPECT_EQ(sleeps, 0);
    std::size_t from = 0;
    for (std::uint32_t r = 0; r < 8; ++r) {
        std::size_t at = out.find(printfText("%8s %5d %5d ", kStoredNames[r], 2, 8), from);
        ASSERT_NE(at, std::string::npos) << kStoredNames[r] << " in\n" << out;
        from = at + 1;
    }
    EXPECT_EQ(out.back(), '\n');
}

}  // namespace
