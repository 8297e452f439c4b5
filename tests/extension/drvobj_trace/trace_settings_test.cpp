// !jdefault and !jselect: the kept defaults, their display, and the output filter.
#include "trace_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tracetest;

// This is the whole jdefault display after a fresh load. It lists the kept defaults, then the
// jselect line, then the jtail and jtrace command lines those defaults amount to. Other tests edit
// copies of it.
const std::string kFresh =
    "\n!jdefault [-4 <off>] [-a <off>] [-i <off>] [-n <off>] [-t <off>] [-v <off>]\n"
    "  [-x <off>] [-D <off>] [-I <on>] [-P <off>] [-C <off>] [-T <on>]\n"
    "  [-c 64] [-s 500] [-L 0] [-S 0] [-r std]\n"
    "\n!jselect -I \"\"\n"
    "\n!jtail -I -T -s 500 -r std [COUNT = 64]\n"
    "!jtrace  -I -T -r std [LAST = 0 [SHOW = 0]]\n\n";

class SettingsTest : public TraceTest {
protected:
    // jselect prints its success or compile messages on stderr and its refusals on stdout. The
    // helper captures stderr on its own and returns stdout.
    std::string jselect(const std::string& args, std::string* errors) {
        testing::internal::CaptureStderr();
        std::string out = testkit::run("jselect", args);
        *errors = testing::internal::GetCapturedStderr();
        return out;
    }
    // Three records: "disk error 1", "other 2", "Disk Error 3".
    void lines() {
        // Records 1 and 3 differ only in case, and record 2 matches neither, so each filter case
        // shows a different subset. "-T off" keeps date lines out of the shown text.
        makeRing(0, 4, 2);
        putRecord(0, 0, {at(1), text("disk error %d\n"), {1}});
        putRecord(0, 1, {at(2), text("other %d\n"), {2}});
        putRecord(0, 2, {at(3), text("Disk Error %d\n"), {3}});
        testkit::run("jdefault", "-T off");
    }
    // The message lines of jtrace -q -a (after the three header lines).
    std::string shown(const std::string& args = "") {
        std::string out = testkit::run("jtrace", "-q -a " + args);
        // Each pass drops one header line. If there is no newline left, find returns npos and npos
        // + 1 wraps to 0, so nothing is erased.
        for (int i = 0; i < 3; ++i)
            out.erase(0, out.find('\n') + 1);
        return out;
    }
};

TEST_F(SettingsTest, DefaultsOfAFreshLoad) { EXPECT_EQ(testkit::run("jdefault"), kFresh); }

TEST_F(SettingsTest, DefaultsChangeAndShow) {
    // Setting defaults prints nothing. In the display, -c and -s appear only on the jtail line, -L
    // and -S become LAST and SHOW on the jtrace line, and -x also shows on the jselect line.
    EXPECT_EQ(testkit::run("jdefault", "-P on -x on -c 10 -s 20 -L 3 -S 4 -r io -C on -4 on -n on -t on -D off"), "");
    EXPECT_EQ(testkit::run("jdefault"),
              "\n!jdefault [-4 <on>] [-a <off>] [-i <off>] [-n <on>] [-t <on>] [-v <off>]\n"
              "  [-x <on>] [-D <off>] [-I <on>] [-P <on>] [-C <on>] [-T <on>]\n"
              "  [-c 10] [-s 20] [-L 3] [-S 4] [-r io]\n"
              "\n!jselect -I -x \"\"\n"
              "\n!jtail -4 -I -n -P -C -t -T -x -s 20 -r io [COUNT = 10]\n"
              "!jtrace  -4 -I -n -P -C -t -T -x -r io [LAST = 3 [SHOW = 4]]\n\n");
    // -v sets the filter too, on and off.
    testkit::run("jdefault", "-v off");
    EXPECT_NE(testkit::run("jdefault").find("[-v <off>]\n  [-x <off>]"), std::string::npos);
}

// After -F, only -a and -T keep the values set before it: -a joins both command lines and -T
// leaves them. -4, -c, -i and -P go back to their fresh values.
TEST_F(SettingsTest, FactoryResetKeepsWhatItHasNoColumnFor) {
    testkit::run("jdefault", "-a on -T off -4 on -c 10 -i on -P on");
    testkit::run("jdefault", "-F");
    std::string want = kFresh;
    want.replace(want.find("[-a <off>]"), 10, "[-a <on>]");
    want.replace(want.find("[-T <on>]"), 9, "[-T <off>]");
    want.replace(want.find("-I -T -s"), 8, "-a -I -s");
    want.replace(want.find("-I -T -r"), 8, "-a -I -r");
    EXPECT_EQ(testkit::run("jdefault"), want);
}

TEST_F(SettingsTest, OptionEnds) {
    std::string record = testkit::run("help", "jdefault");
    ASSERT_EQ(record.rfind("!jdefault -- set defaults for jtrace & jtail\n", 0), 0u);
    // A value parseOnOff does not take ends the command silently, before the next option.
    EXPECT_EQ(testkit::run("jdefault", "-a maybe -n on"), "");
    EXPECT_EQ(testkit::run("jdefault"), kFresh);
    EXPECT_EQ(testkit::run("jdefault", "-q"), "Unknown switch: '-q' (0161)\n" + record);
    EXPECT_EQ(testkit::run("jdefault", "-c"), "Missing value for switch -c:\n" + record);
    EXPECT_EQ(testkit::run("jdefault", "-h"), record);
    EXPECT_EQ(testkit::run("jdefault", "-H"), record + testkit::run("help", "jselect") + testkit::run("help", "jtail") +
                                                  testkit::run("help", "jtrace"));
    // An unknown ring name is refused with a message, while "-r all" is taken silently.
    EXPECT_EQ(testkit::run("jdefault", "-r nosuch"), "Unknown ring buffer name\n");
    EXPECT_EQ(testkit::run("jdefault", "-r all"), "");
    EXPECT_EQ(testkit::run("jdefault", "-V").rfind("jdefault: ", 0), 0u);
    // With JTRACE!Jtrace_info resolving to 0, jdefault only prints the reload advice.
    host.resolve("JTRACE!Jtrace_info", 0);
    EXPECT_EQ(testkit::run("jdefault"), "Please type: !reload jtrace.sys  or check symbols path\n");
}

TEST_F(SettingsTest, FilterCasedCaselessAndSkipping) {
    lines();
    std::string errors;
    // With the cased pattern "disk", only the lowercase line passes.
    EXPECT_EQ(jselect("-x disk", &errors), "");
    EXPECT_EQ(errors, "Success for pattern  \"disk\"\n");
    EXPECT_EQ(shown(), "disk error 1\n");
    // Caseless for the run, and (a case mode is kept) in the next one too.
    testing::internal::CaptureStderr();
    // -i in a single run makes the pattern caseless and reports it again on stderr. The case mode
    // is kept: the next plain run is still caseless, until -I makes it cased again.
    EXPECT_EQ(shown("-i"), "disk error 1\nDisk Error 3\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Success for pattern  \"disk\"\n");
    EXPECT_EQ(shown(), "disk error 1\nDisk Error 3\n");
    EXPECT_EQ(shown("-I"), "disk error 1\n");

    // -v skips the matches and becomes a default with the filter.
    EXPECT_EQ(jselect("-v disk", &errors), "");
    EXPECT_EQ(shown(), "other 2\nDisk Error 3\n");
    EXPECT_NE(testkit::run("jdefault").find("\n!jselect -I -v -x \"disk\"\n"), std::string::npos);
    // jselect starts from the defaults too: -v stays until jdefault turns it off.
    EXPECT_EQ(jselect("error", &errors), "");
    EXPECT_EQ(shown(), "other 2\nDisk Error 3\n");
    testkit::run("jdefault", "-v off");
    EXPECT_EQ(shown(), "disk error 1\nother 2\nDisk Error 3\n");
    // The filter of one run only (cased, as the last -I left it).
    EXPECT_EQ(shown("-x"), "disk error 1\n");
    EXPECT_EQ(shown("-v"), "other 2\nDisk Error 3\n");
    EXPECT_EQ(shown(), "disk error 1\nother 2\nDisk Error 3\n");
}

TEST_F(SettingsTest, QuotedEmptyInvalidAndLongPatterns) {
    lines();
    std::string errors;
    // The quotes keep the inner blank, so "r 1" matches only "disk error 1".
    jselect("-x   \"r 1\"  ", &errors);
    EXPECT_EQ(errors, "Success for pattern  \"r 1\"\n");
    EXPECT_EQ(shown(), "disk error 1\n");
    // The empty pattern matches every line.
    jselect("-x", &errors);
    EXPECT_EQ(errors, "Success for pattern  \"\"\n");
    EXPECT_EQ(shown(), "disk error 1\nother 2\nDisk Error 3\n");
    // The empty pattern matches every line, so with -v every line is skipped.
    jselect("-v", &errors);
    EXPECT_EQ(shown(), "");
    testkit::run("jdefault", "-v off");
    // A pattern that does not compile filters nothing.
    EXPECT_EQ(jselect("-x a(", &errors), "");
    EXPECT_EQ(errors.rfind("Error ", 0), 0u) << errors;
    EXPECT_NE(errors.find(" for pattern \"a(\"\n"), std::string::npos) << errors;
    EXPECT_EQ(shown(), "disk error 1\nother 2\nDisk Error 3\n");
    // An egrep alternation.
    jselect("-x other|Error", &errors);
    EXPECT_EQ(shown(), "other 2\nDisk Error 3\n");
    // 255 characters are taken, 256 and more refused (nothing compiled, nothing filtered).
    std::string p255(255, 'a');
    // 255 characters are accepted, and a run of 'a's matches none of the three lines. The
    // 300-character pattern is refused on stdout, and it also ends the filter that was in place:
    // all three lines come back.
    EXPECT_EQ(jselect("-x " + p255, &errors), "");
    EXPECT_EQ(errors, "Success for pattern  \"" + p255 + "\"\n");
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(jselect("-x " + std::string(300, 'd'), &errors), "Pattern longer than 255 characters\n");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(shown(), "disk error 1\nother 2\nDisk Error 3\n");
    EXPECT_EQ(jselect("-q x", &errors), "Unknown switch: '-q' (0161)\n" + testkit::run("help", "jselect"));
}

// "other 2" is skipped, and "Disk Error 3" shows 3 - 1 = 2. The reference stays at the last shown
// record, not the one at stamp 2.
TEST_F(SettingsTest, ASuppressedLineDoesNotMoveTheElapsedTimesReference) {
    lines();
    std::string errors;
    jselect("-v other", &errors);
    std::string out = testkit::run("jtrace", "-P -a");
    EXPECT_EQ(out.substr(out.find("         0 ")), "         0 disk error 1\n         2 Disk Error 3\n");
}

// "." matches every message, so with -v all three lines go, but the date line is still printed.
TEST_F(SettingsTest, DateLinesAreNotFiltered) {
    lines();
    testkit::run("jdefault", "-T on");
    std::string errors;
    jselect("-v .", &errors);
    std::string out = testkit::run("jtrace", "-q -a");
    EXPECT_EQ(out.substr(out.find("DATE:")), "DATE: 2024/03/05 12:00:00.000\n");
}

}  // namespace
