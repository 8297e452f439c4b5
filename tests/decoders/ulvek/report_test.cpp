/*
 * Runs the Ulvek program on utmp files that make_utmp writes into a scratch directory, and
 * compares its stdout, stderr and exit status with fixed text. Most cases go through one
 * parameterized test. Each ReportCase gives its files and entries, the arguments and the expected
 * output, and the shared entry lists below feed several cases. They cover the plain report for
 * each kind of entry, the -H header and -A/-B tags, pairing under -C, errors on input and on the
 * -o report file, and the -d debug trace. Three plain tests add checks on the report file and the
 * boot-pairing debug line.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "utmp_fixture.h"

namespace {

using testkit::boot;
using testkit::login;
using testkit::logout;
using testkit::shutdown;
using testkit::UtmpEntry;
using Files = std::vector<std::pair<std::string, std::vector<UtmpEntry>>>;

const std::string kHeader =
    "A                         Sammelr                 0 Version 1.0.1 (faked by Ulvek)\n";

// status defaults to 0, so only the failing cases set it.
struct ReportCase {
    const char* name;
    Files files;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;
};

// Lets gtest name a failing parameter by its case name instead of printing its bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class UlvekReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(UlvekReport, PrintsDocumentedText) {
    const ReportCase& c = GetParam();
    testkit::ScratchDir dir;
    // Every file of the case is written before the single run.
    for (const auto& [name, entries] : c.files)
        testkit::make_utmp(dir, name, entries);
    testkit::Output o = testkit::run_program(dir, ULVEK_BIN, c.args);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, c.status);
}

// The entries at 08:10 and 08:09 are out of time order and the report keeps file order. The
// entries at 08:00:06, 11:40 and 11:41 print no line.
const std::vector<UtmpEntry> kEveryKind = {
    boot("2024-03-01T08:00:00"),
    {1, 51, "~~", "runlevel", "~", "6.1.0-spa", "0.0.0.0", "2024-03-01T08:00:05"},
    {5, 600, "tty1", "", "tty1", "", "0.0.0.0", "2024-03-01T08:00:06"},
    {6, 700, "tty1", "LOGIN", "tty1", "", "0.0.0.0", "2024-03-01T08:00:07"},
    {4, 0, "", "date", "|", "", "0.0.0.0", "2024-03-01T08:10:00"},
    {3, 0, "", "", "{", "", "0.0.0.0", "2024-03-01T08:09:00"},
    login("admin", "pts/0", 1234, "10.0.0.1", "2024-03-01T10:00:00"),
    logout("", "pts/0", 1234, "2024-03-01T11:30:05"),
    {9, 0, "", "acct", "", "", "0.0.0.0", "2024-03-01T11:40:00"},
    {0, 0, "", "", "", "", "0.0.0.0", "2024-03-01T11:41:00"},
    {7, 1300, "", "svc", "", "fe80::202:b3ff:0:1", "fe80::202:b3ff:0:1", "2024-03-01T12:00:00"},
};

// An empty user prints as (unknown), an entry with no line omits the on part, and the IPv6 address
// prints with 0202 and 0001 padded to four digits.
const std::string kEveryKindReport =
    "        03/01/24 08:00:00 reboot                    6.1.0-spa\n"
    "        03/01/24 08:00:05 runlevel                  runlevel runlevel 51\n"
    "        03/01/24 08:00:07 session                   LOGIN pid 700 on tty1\n"
    "        03/01/24 08:10:00 oldtime                   date\n"
    "        03/01/24 08:09:00 timechange                (unknown)\n"
    "        03/01/24 10:00:00 login                     admin pid 1234 on pts/0 from 10.0.0.1\n"
    "        03/01/24 11:30:05 logout                    (unknown) pid 1234 on pts/0\n"
    "        03/01/24 12:00:00 login                     svc pid 1300 from "
    "fe80::0202:b3ff:0:0001\n";

// Bob's logout comes after the 13:00 boot and stays unpaired. Carol's logout precedes her login.
// The 14:30 runlevel entry does not end the second uptime; the 15:00 shutdown does.
const std::vector<UtmpEntry> kSessions = {
    boot("2024-03-01T08:00:00"),
    login("admin", "pts/0", 1234, "10.0.0.1", "2024-03-01T10:00:00"),
    logout("admin", "pts/0", 1234, "2024-03-01T11:30:05"),
    login("bob", "pts/1", 1300, "0.0.0.0", "2024-03-01T12:00:00"),
    boot("2024-03-01T13:00:00"),
    logout("bob", "pts/1", 1300, "2024-03-01T13:30:00"),
    login("carol", "pts/2", 1400, "0.0.0.0", "2024-03-01T14:00:30"),
    logout("carol", "pts/2", 1400, "2024-03-01T14:00:00"),
    {1, 51, "~~", "runlevel", "~", "6.1.0-spa", "0.0.0.0", "2024-03-01T14:30:00"},
    shutdown("2024-03-01T15:00:00"),
};

// Durations list only nonzero units, singular or plural as needed: 10:00:00 to 11:30:05 gives 1
// hour, 30 minutes, 5 seconds. Carol's pair is kept even though it comes out as -30 seconds.
const std::string kSessionsCombined =
    "        03/01/24 08:00:00 reboot                    6.1.0-spa uptime 5 hours\n"
    "        03/01/24 10:00:00 login                     admin pid 1234 on pts/0 from 10.0.0.1 for "
    "1 hour, 30 minutes, 5 seconds\n"
    "        03/01/24 12:00:00 login                     bob pid 1300 on pts/1\n"
    "        03/01/24 13:00:00 reboot                    6.1.0-spa uptime 2 hours\n"
    "        03/01/24 14:00:30 login                     carol pid 1400 on pts/2 for -30 seconds\n";

// The first logout pairs with u's login on pts/0, not with u on pts/1 or v on pts/0. The second
// logout finds no open login and prints nothing, as the debug trace confirms.
const std::vector<UtmpEntry> kChoices = {
    login("u", "pts/0", 1, "0.0.0.0", "2024-03-01T10:00:00"),
    login("u", "pts/1", 2, "0.0.0.0", "2024-03-01T10:05:00"),
    login("v", "pts/0", 3, "0.0.0.0", "2024-03-01T10:06:00"),
    logout("u", "pts/0", 1, "2024-03-01T11:00:00"),
    logout("u", "pts/0", 1, "2024-03-01T12:00:00"),
};

// Each case's name becomes its test name. -v before -h prints only the version, and options placed
// after a file name still apply. A boot pairs only with a later boot of the same tag, so the A
// boots pair over 1 day while the untagged and B boots stay open. A logout pairs only within its
// tag, and a boot of any tag ends a login's search. Unreadable inputs and an unwritable -o go to
// stderr with status 1 while the rest still prints, and a trailing -o is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, UlvekReport,
    ::testing::Values(
        ReportCase{"NoInput", {}, {}, "", ""}, ReportCase{"HeaderOnly", {}, {"-H"}, kHeader, ""},
        ReportCase{"Version", {}, {"-v", "-h"}, "[ Ulvek v1.0.1 ]\n", ""},
        ReportCase{"Help",
                   {},
                   {"-h"},
                   "Usage: Ulvek [args] files...\n"
                   "    -h:         Print this message.\n"
                   "    -o <file>:  Write report to <file> instead of stdout.\n"
                   "    -v:         Print version information.\n"
                   "    -A:         Tag subsequent files as coming from SPA.\n"
                   "    -B:         Tag subsequent files as coming from SPB.\n"
                   "    -C:         Combine entries that can be paired.\n"
                   "    -D:         Format and dump the data records without interpreting.\n"
                   "    -H:         Prefix the report with a fake Sammelr header.\n",
                   ""},
        ReportCase{"EveryKind", {{"w", kEveryKind}}, {"w"}, kEveryKindReport, ""},
        ReportCase{"HeaderAndTag",
                   {{"w", {boot("2024-03-01T08:00:00")}}},
                   {"-H", "-B", "w"},
                   kHeader + "B       03/01/24 08:00:00 reboot                    6.1.0-spa\n",
                   ""},
        ReportCase{"Combined", {{"w", kSessions}}, {"-C", "w"}, kSessionsCombined, ""},
        ReportCase{
            "CombineChoosesUserAndLine",
            {{"w", kChoices}},
            {"w", "-C"},
            "        03/01/24 10:00:00 login                     u pid 1 on pts/0 for 1 hour\n"
            "        03/01/24 10:05:00 login                     u pid 2 on pts/1\n"
            "        03/01/24 10:06:00 login                     v pid 3 on pts/0\n",
            ""},
        ReportCase{"BootsPairPerTag",
                   {{"f0", {boot("2024-03-01T07:00:00")}},
                    {"f1", {boot("2024-03-01T08:00:00")}},
                    {"f2", {boot("2024-03-01T09:00:00", "6.1.0-spb")}},
                    {"f3", {boot("2024-03-02T08:00:00")}}},
                   {"-C", "f0", "-A", "f1", "-B", "f2", "-A", "f3"},
                   "        03/01/24 07:00:00 reboot                    6.1.0-spa\n"
                   "A       03/01/24 08:00:00 reboot                    6.1.0-spa uptime 1 day\n"
                   "B       03/01/24 09:00:00 reboot                    6.1.0-spb\n"
                   "A       03/02/24 08:00:00 reboot                    6.1.0-spa\n",
                   ""},
        ReportCase{"LogoutPairsOnlyWithinTag",
                   {{"f1", {login("u", "pts/0", 1, "0.0.0.0", "2024-03-01T10:00:00")}},
                    {"f2", {logout("u", "pts/0", 1, "2024-03-01T11:00:00")}}},
                   {"-C", "-A", "f1", "-B", "f2"},
                   "A       03/01/24 10:00:00 login                     u pid 1 on pts/0\n",
                   ""},
        ReportCase{"AnyBootEndsLoginSearch",
                   {{"f1", {login("u", "pts/0", 1, "0.0.0.0", "2024-03-01T10:00:00")}},
                    {"f2", {boot("2024-03-01T10:30:00", "6.1.0-spb")}},
                    {"f3", {logout("u", "pts/0", 1, "2024-03-01T11:00:00")}}},
                   {"-C", "-A", "f1", "-B", "f2", "-A", "f3"},
                   "A       03/01/24 10:00:00 login                     u pid 1 on pts/0\n"
                   "B       03/01/24 10:30:00 reboot                    6.1.0-spb\n",
                   ""},
        ReportCase{"MissingFileSkippedAndFails",
                   {{"w", {boot("2024-03-01T08:00:00")}}},
                   {"nosuch", "w"},
                   "        03/01/24 08:00:00 reboot                    6.1.0-spa\n",
                   "nosuch: No such file or directory\n",
                   1},
        ReportCase{"UnreadableFileSkippedAndFails",
                   {{"w", {boot("2024-03-01T08:00:00")}}},
                   {"w", "."},
                   "        03/01/24 08:00:00 reboot                    6.1.0-spa\n",
                   "read: Is a directory\n",
                   1},
        ReportCase{"UnwritableReportGoesToStdoutAndFails",
                   {{"w", {boot("2024-03-01T08:00:00")}}},
                   {"-o", "nosuchdir/r.txt", "w"},
                   "        03/01/24 08:00:00 reboot                    6.1.0-spa\n",
                   "nosuchdir/r.txt: No such file or directory\n",
                   1},
        ReportCase{"ReportOptionLastIsIgnored",
                   {{"w", {boot("2024-03-01T08:00:00")}}},
                   {"w", "-o"},
                   "        03/01/24 08:00:00 reboot                    6.1.0-spa\n",
                   ""},
        ReportCase{
            "DebugLines",
            {{"w", kChoices}},
            {"-d", "-C", "w"},
            "        03/01/24 10:00:00 login                     u pid 1 on pts/0 for 1 hour\n"
            "        03/01/24 10:05:00 login                     u pid 2 on pts/1\n"
            "        03/01/24 10:06:00 login                     v pid 3 on pts/0\n",
            "DEBUG: Reading w ...\n"
            "DEBUG: Save  7 @ 03/01/24 10:00:00\n"
            "DEBUG: Save  7 @ 03/01/24 10:05:00\n"
            "DEBUG: Save  7 @ 03/01/24 10:06:00\n"
            "DEBUG: Match 8 @ 03/01/24 11:00:00\n"
            "DEBUG: Found 7\n"
            "DEBUG: Match 8 @ 03/01/24 12:00:00\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UlvekReportFile, ReportInNamedFile) {
    testkit::ScratchDir dir;
    testkit::make_utmp(dir, "w", kSessions);
    // With -o the whole report goes to the file and stdout stays empty.
    testkit::Output o = testkit::run_program(dir, ULVEK_BIN, {"-o", "r.txt", "-C", "w"});
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(testkit::read_file(dir / "r.txt"), kSessionsCombined);
}

TEST(UlvekReportFile, AFailedReportWriteIsAnError) {
    testkit::ScratchDir dir;
    testkit::make_utmp(dir, "w", kSessions);
    // Writing to /dev/full fails with no space left. The error names the file and sets status 1,
    // and unlike an unopenable report file nothing falls back to stdout.
    testkit::Output o = testkit::run_program(dir, ULVEK_BIN, {"-o", "/dev/full", "-C", "w"});
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "/dev/full: No space left on device\n");
    EXPECT_EQ(o.status, 1);
}

TEST(UlvekReportFile, BootDebugShowsDelta) {
    testkit::ScratchDir dir;
    testkit::make_utmp(dir, "w", {boot("2024-03-01T08:00:00"), shutdown("2024-03-01T09:00:01")});
    testkit::Output o = testkit::run_program(dir, ULVEK_BIN, {"-C", "-d", "w"});
    // The boot pairs with the shutdown one hour and one second later, so the delta is 3601
    // seconds.
    EXPECT_EQ(o.err, "DEBUG: Reading w ...\n"
                     "DEBUG: Save  2 @ 03/01/24 08:00:00\n"
                     "DEBUG: Match 1 @ 03/01/24 09:00:01\n"
                     "DEBUG: Found 2 with 1, delta 3601\n");
}

} // namespace
