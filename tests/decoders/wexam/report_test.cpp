/*
 * End-to-end tests that run the built Wexam program in a scratch folder and compare its stdout,
 * stderr and exit status with exact expected text. Logs are written from (offset, duration) pairs,
 * and an optional shell setup may move, compress or replace files before the run. The
 * parameterised table covers options, error messages, duration class boundaries, filtering and
 * exclusion, and rotated or compressed parts. Separate tests cover the report file, cut-off and
 * corrupt compressed parts, and independence from the order in which logs are named.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "access_log_lines.h"
#include "program_run.h"

namespace {

using testkit::access_line_at;
using testkit::ScratchDir;

// The headings must match the program's output character for character, so any change to a column
// width breaks every case.
const std::string kHead = "                                           Duration in minutes\n";
const std::string kColumns =
    "Start Time                    Requests     0-1    1-2    2-3    3-4    4-5     5+\n";
const std::string kRule =
    "---------------------------   --------  ------ ------ ------ ------ ------ ------\n";
const std::string kFilter5 =
    "                                           (excluding durations of less than 5 seconds)\n";
// The expected texts show this message on stderr whenever no request is read, whether or not an
// error came before it.
const std::string kNoEntries = "There are no log entries to process\nExiting\n";

// A whole report: headings (with the filter line when given), bucket rows, rule, totals.
std::string report(const std::string& rows, const std::string& totals,
                   const std::string& filter_line = "") {
    // The filter line, when present, sits between the title line and the column headings.
    return kHead + filter_line + kColumns + kRule + rows + kRule + totals;
}

// Offsets are seconds after kBase (10:00:00 UTC), and durations are in microseconds.
std::string log_of(const std::vector<std::pair<int64_t, long long>>& requests) {
    std::string text;
    for (auto [offset, duration] : requests)
        text += access_line_at(offset, duration);
    return text;
}

struct ReportCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;
    // Setup runs after the files are written and before the program. For example, "gzip -n x"
    // leaves only x.gz behind.
    std::string setup = ""; // shell command run in the folder after the files are written
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class WexamReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(WexamReport, PrintsDocumentedText) {
    const ReportCase& c = GetParam();
    ScratchDir dir;
    for (const auto& [name, text] : c.files)
        testkit::write_file(dir / name, text);
    if (!c.setup.empty()) {
        // The assertion stops the test before the program runs if the setup failed.
        ASSERT_EQ(testkit::run_shell(dir, c.setup).status, 0);
    }
    testkit::Output o = testkit::run_program(dir, WEXAM_BIN, c.args);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, c.status);
}

const std::string kUsage = "Usage: Wexam [args] files...\n"
                           "    -f <secs>:  Filter requests that take less than <secs> secs from\n"
                           "                bucket counts, but not from totals. (disabled)\n"
                           "    -h:         Print this message.\n"
                           "    -i <secs>:  Set bucket size (interval) to <secs> seconds. (600)\n"
                           "    -o <file>:  Write report to named file. (STDOUT)\n"
                           "    -v:         Print version information.\n"
                           "    -x:         Exclude report lines where all entries are filtered.\n"
                           "    -z:         Search for and read rotated and compressed files\n"
                           "                based on logfile name.\n";

// The report of two requests under a minute, in one bucket from 10:00:00.
const std::string kTwoShortRequests = report(
    "01/Mar/2024:10:00:00 +0000           2       2      0      0      0      0      0\n",
    "Totals                               2       2      0      0      0      0      0\n");

// A request line longer than the 4095 characters a line is read in.
const std::string kLongLine =
    testkit::access_line("01/Mar/2024:10:00:05", "7", "/" + std::string(5000, 'p'));
// A single message counts both over-long lines and lines with a bad time field, per file.
const std::string kOneSkipped =
    "The file: a: 1 lines skipped: too long, or with a short or malformed time field.\n";

// Log a with a request, a line whose duration token ends the log, and a request; log b after it.
std::vector<std::pair<std::string, std::string>> stopped_by(const std::string& duration) {
    // The expected report for these logs holds only two requests: the first one in a and the one
    // in b. So the request after the bad line in a is never read, while b still is.
    return {{"a", log_of({{0, 1}}) + testkit::access_line("01/Mar/2024:10:00:01", duration) +
                      log_of({{2, 1}})},
            {"b", log_of({{3, 1}})}};
}

const std::string kBadFormat =
    "The file: a does not appear to be in the correct format for the Wexam access_log parser.\n";

// The class counts show that a duration stays in a class until it reaches a whole 61, 121, … 301
// seconds. For example, 60999999 µs falls in 0-1 and 61000000 µs in 1-2. With -f 5, a 4999999 µs
// request still counts under Requests and Totals but in no class. With -x, a bucket whose requests
// are all filtered loses its row, but not its share of the totals. A trailing -i without a value
// is ignored, and an option after a file name is still read. Of -h and -v, the one given first
// decides the output. Rotated parts that are missing are silent, but unreadable ones set status 1
// after the report.
INSTANTIATE_TEST_SUITE_P(
    Cases, WexamReport,
    ::testing::Values(
        ReportCase{"NoArguments", {}, {}, "", kNoEntries},
        ReportCase{"OnlyOptions", {}, {"-x", "-z", "-f", "3"}, "", kNoEntries},
        ReportCase{"MissingLogFails",
                   {},
                   {"nosuch"},
                   "",
                   "nosuch: No such file or directory\n" + kNoEntries,
                   1},
        ReportCase{"MistypedSecondLogFailsAfterTheReport",
                   {{"access_log", log_of({{0, 1}, {60, 1}})}},
                   {"spa/access_log", "spb/acess_log"},
                   kTwoShortRequests,
                   "spb/acess_log: No such file or directory\n",
                   1,
                   "mkdir spa spb && mv access_log spa/ && touch spb/access_log"},
        ReportCase{"RotatedPartsNotFoundAreNoError",
                   {{"x", log_of({{0, 1}, {60, 1}})}},
                   {"-z", "x"},
                   kTwoShortRequests,
                   ""},
        ReportCase{"CompressedLogAloneIsRead",
                   {{"x", log_of({{0, 1}, {60, 1}})}},
                   {"x"},
                   kTwoShortRequests,
                   "",
                   0,
                   "gzip -n x"},
        ReportCase{"VersionWinsOverHelp", {}, {"-v", "-h"}, "[ Wexam v1.0.4 ]\n", ""},
        ReportCase{"Help", {}, {"-h", "-v"}, kUsage, ""},
        ReportCase{
            "ClassBoundaries",
            {{"a", log_of({{0, 60999999},
                           {1, 61000000},
                           {2, 300999999},
                           {3, 301000000},
                           {4, 1},
                           {5, 120999999},
                           {6, 121000000}})}},
            {"a"},
            report(
                "01/Mar/2024:10:00:00 +0000           7       2      2      1      0      1      1\n",
                "Totals                               7       2      2      1      0      1      1\n"),
            ""},
        ReportCase{
            "FilterCountsInRequestsOnly",
            {{"a", log_of({{0, 4999999}, {1, 5000000}, {2, 700000000}})}},
            {"-f", "5", "a"},
            report(
                "01/Mar/2024:10:00:00 +0000           3       1      0      0      0      0      1\n",
                "Totals                               3       1      0      0      0      0      1\n",
                kFilter5),
            ""},
        ReportCase{
            "ExcludeDropsAllFilteredBucket",
            {{"a", log_of({{0, 1000}, {1, 2000}, {700, 9000000}, {701, 10}})}},
            {"-f", "5", "-x", "a"},
            report(
                "01/Mar/2024:10:11:40 +0000           2       1      0      0      0      0      0\n",
                "Totals                               4       1      0      0      0      0      0\n",
                kFilter5),
            ""},
        ReportCase{
            "ExcludeEverythingFiltered",
            {{"a", log_of({{0, 1000}, {900, 2000}})}},
            {"-x", "-f", "5", "a"},
            kHead + kFilter5 + kColumns + kRule +
                "Totals                               2       0      0      0      0      0      0\n",
            ""},
        ReportCase{
            "LaggingLimitAfterGap",
            {{"a", log_of({{0, 1}, {5000, 1}, {5001, 1}, {5002, 1}})}},
            {"a"},
            report(
                "01/Mar/2024:10:00:00 +0000           1       1      0      0      0      0      0\n"
                "01/Mar/2024:11:23:20 +0000           1       1      0      0      0      0      0\n"
                "01/Mar/2024:11:23:21 +0000           1       1      0      0      0      0      0\n"
                "01/Mar/2024:11:23:22 +0000           1       1      0      0      0      0      0\n",
                "Totals                               4       4      0      0      0      0      0\n"),
            ""},
        ReportCase{
            "IntervalOption",
            {{"a", log_of({{0, 1}, {59, 1}, {60, 1}})}},
            {"-i", "60", "a"},
            report(
                "01/Mar/2024:10:00:00 +0000           2       2      0      0      0      0      0\n"
                "01/Mar/2024:10:01:00 +0000           1       1      0      0      0      0      0\n",
                "Totals                               3       3      0      0      0      0      0\n"),
            ""},
        ReportCase{
            "ValueOptionLastIsIgnored",
            {{"a", log_of({{0, 1}, {60, 1}})}},
            {"a", "-i"},
            kTwoShortRequests,
            ""},
        ReportCase{
            "BadDurationStopsOnlyThatLog",
            stopped_by("-"),
            {"a", "b"},
            kTwoShortRequests,
            kBadFormat},
        ReportCase{
            "MalformedTimeSkippedAndCounted",
            {{"a", log_of({{0, 1}}) + testkit::access_line("01/Mar/2024:10", "5") +
                       testkit::access_line("01/Xyz/2024:10:00:00", "5") + "no brackets here\n" +
                       log_of({{1, 1}})}},
            {"a"},
            kTwoShortRequests,
            "The file: a: 2 lines skipped: too long, or with a short or malformed time field.\n"},
        ReportCase{"ZeroIntervalRefused",
                   {{"a", log_of({{0, 1}})}},
                   {"-i", "0", "a"},
                   "",
                   "Wexam: the interval must be above 0 seconds (-i 0).\n",
                   1},
        ReportCase{"NonNumericIntervalRefused",
                   {{"a", log_of({{0, 1}})}},
                   {"a", "-i", "ten"},
                   "",
                   "Wexam: the interval must be above 0 seconds (-i ten).\n",
                   1},
        ReportCase{
            "ZeroDurationStopsOnlyThatLog",
            stopped_by("0"),
            {"a", "b"},
            kTwoShortRequests,
            kBadFormat},
        ReportCase{
            "OverLongPlainLineSkippedAndCounted",
            {{"a", log_of({{0, 1}}) + kLongLine + log_of({{1, 1}})}},
            {"a"},
            kTwoShortRequests,
            kOneSkipped},
        ReportCase{
            "OverLongCompressedLineSkippedAndCounted",
            {{"a", log_of({{0, 1}})}, {"a.0", kLongLine + log_of({{1, 1}})}},
            {"-z", "a"},
            kTwoShortRequests,
            kOneSkipped,
            0,
            "gzip -n a.0"},
        ReportCase{"DirectoryLogReported",
                   {},
                   {"d"},
                   "",
                   "d: Is a directory\n" + kNoEntries,
                   1,
                   "mkdir d"},
        ReportCase{"CompressedDirectoryReportedOnce",
                   {},
                   {"e"},
                   "",
                   "Read error: e.gz: Is a directory\n" + kNoEntries,
                   1,
                   "mkdir e.gz"},
        ReportCase{"UnopenableLogReported",
                   {},
                   {"loop"},
                   "",
                   "loop: Too many levels of symbolic links\n" + kNoEntries,
                   1,
                   "ln -s loop loop"},
        ReportCase{
            "UnreadableRotatedPartReportedMissingOneSilent",
            {{"x", log_of({{0, 1}})}, {"x.1", log_of({{1, 1}})}},
            {"-z", "x"},
            kTwoShortRequests,
            "Read error: x.0: Is a directory\n",
            1,
            "mkdir x.0"},
        ReportCase{"ReportWriteFailureIsAnError",
                   {{"a", log_of({{0, 1}})}},
                   {"-o", "/dev/full", "a"},
                   "",
                   "Write error: /dev/full: No space left on device\n",
                   1},
        ReportCase{
            "UnwritableReportFileGivesStdoutAndFails",
            {{"a", log_of({{0, 1}})}},
            {"-o", "nosuchdir/report.txt", "a"},
            report(
                "01/Mar/2024:10:00:00 +0000           1       1      0      0      0      0      0\n",
                "Totals                               1       1      0      0      0      0      0\n"),
            "nosuchdir/report.txt: No such file or directory\n",
            1}),
    [](const auto& info) { return std::string(info.param.name); });

// Giving -o twice sends the report only to the last file, and nothing goes to stdout.
TEST(WexamReportFile, ReportGoesToLastNamedFile) {
    ScratchDir dir;
    testkit::write_file(dir / "a", log_of({{0, 1}}));
    testkit::Output o =
        testkit::run_program(dir, WEXAM_BIN, {"-o", "first.txt", "-o", "second.txt", "a"});
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(
        testkit::read_file(dir / "second.txt"),
        report(
            "01/Mar/2024:10:00:00 +0000           1       1      0      0      0      0      0\n",
            "Totals                               1       1      0      0      0      0      0\n"));
    // The earlier file is never created, not just left empty.
    EXPECT_FALSE(std::filesystem::exists(dir / "first.txt"));
}

TEST(WexamReportFile, CutOffCompressedPartReported) {
    ScratchDir dir;
    std::string text;
    // Every duration is below one second, so only the 0-1 class is used.
    for (int i = 0; i < 2000; ++i)
        text += access_line_at(i, 1000 + i);
    testkit::write_file(dir / "x", text);
    // Keeping the first 4000 bytes of the compressed copy ends the gzip stream part-way through
    // its data, before its trailer.
    ASSERT_EQ(testkit::run_shell(dir, "gzip -n -c x | head -c 4000 >x.0.gz").status, 0);
    testkit::Output o = testkit::run_program(dir, WEXAM_BIN, {"-z", "x"});
    // The cut may leave a partial last line, which is then skipped or ends the log.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), "Read error: x.0.gz: unexpected end of file\n");
    EXPECT_EQ(o.status, 1);
    // Everything of the whole part and what the cut-off part held before its end.
    std::string totals = o.out.substr(o.out.rfind("Totals"));
    // substr(6) skips "Totals", and stoi skips the leading spaces and stops at the next space, so
    // this reads the Requests column.
    int requests = std::stoi(totals.substr(6));
    // The count is above 2000 because all of x plus part of x.0.gz is read. It is below 4000
    // because the cut part is incomplete.
    EXPECT_GT(requests, 2000);
    EXPECT_LT(requests, 4000);
}

TEST(WexamReportFile, CorruptCompressedPartReportedOnce) {
    ScratchDir dir;
    testkit::write_file(dir / "x", log_of({{0, 1}, {1, 2}}));
    // A deflate block header with the reserved block type right after the gzip header.
    ASSERT_EQ(testkit::run_shell(dir, "gzip -n x && printf '\\377\\377\\377\\377' | "
                                      "dd of=x.gz bs=1 seek=10 conv=notrunc 2>/dev/null")
                  .status,
              0);
    testkit::Output o = testkit::run_program(dir, WEXAM_BIN, {"x"});
    std::string prefix = "Read error: x.gz: ";
    // rfind(prefix, 0) == 0 means stderr starts with the prefix. Finding no later match shows the
    // error is reported once.
    ASSERT_EQ(o.err.rfind(prefix, 0), 0u) << o.err;
    EXPECT_EQ(o.err.find(prefix, 1), std::string::npos) << o.err;
    // Nothing else follows the error: no request was read from the damaged file.
    EXPECT_EQ(o.err.substr(o.err.find('\n') + 1), kNoEntries);
    EXPECT_EQ(o.status, 1);
}

// Requests of equal times from both logs, in two zones that the time conversion does not use.
// After the gap each of them opens a bucket of its own, so the order among them decides which
// row gets which time text and class counts.
TEST(WexamReportFile, EqualTimesGiveTheSameReportInEitherOrder) {
    ScratchDir dir;
    // Unlike access_line, this takes the whole bracketed stamp, zone included.
    auto line = [](const std::string& stamp, const std::string& duration) {
        return "[web1] " + duration + " 10.1.2.3 - admin [" + stamp +
               "] \"GET / HTTP/1.1\" 200 2326\n";
    };
    const std::string t0 = "01/Mar/2024:10:00:00 +0000", t1 = "01/Mar/2024:11:23:20 +0000",
                      t1z = "01/Mar/2024:11:23:20 +0200";
    // All four requests at 11:23:20 (5000 s after 10:00) fall on equal seconds, because the +0200
    // zone is ignored. Sorted by duration and then by text, they give 2 s, 90 s +0000, 90 s +0200
    // and 200 s. These fill 0-1, 1-2, 1-2 and 3-4 in that order.
    testkit::write_file(dir / "a", line(t0, "1000") + line(t1z, "90000000") +
                                       line(t1, "200000000"));
    testkit::write_file(dir / "b", line(t1, "90000000") + line(t1, "2000000"));
    const std::string expected = report(
        "01/Mar/2024:10:00:00 +0000           1       1      0      0      0      0      0\n"
        "01/Mar/2024:11:23:20 +0000           1       1      0      0      0      0      0\n"
        "01/Mar/2024:11:23:20 +0000           1       0      1      0      0      0      0\n"
        "01/Mar/2024:11:23:20 +0200           1       0      1      0      0      0      0\n"
        "01/Mar/2024:11:23:20 +0000           1       0      0      0      1      0      0\n",
        "Totals                               5       2      2      0      1      0      0\n");
    // The same expected text is required for both argument orders.
    for (const auto& args : std::vector<std::vector<std::string>>{{"a", "b"}, {"b", "a"}}) {
        testkit::Output o = testkit::run_program(dir, WEXAM_BIN, args);
        EXPECT_EQ(o.out, expected) << args[0];
        EXPECT_EQ(o.err, "");
    }
}

TEST(WexamReportFile, LogOrderDoesNotMatter) {
    ScratchDir dir;
    testkit::write_file(dir / "a", log_of({{0, 1}, {900, 200000000}, {1900, 3}}));
    // The durations are 1 µs, 2 µs and 3 µs (0-1), 90 s (1-2), 200 s (3-4) and 400 s (5+), which
    // make the totals 6, 3, 1, 0, 1, 0, 1.
    testkit::write_file(dir / "b", log_of({{10, 90000000}, {1000, 400000000}, {2000, 2}}));
    testkit::Output ab = testkit::run_program(dir, WEXAM_BIN, {"a", "b"});
    testkit::Output ba = testkit::run_program(dir, WEXAM_BIN, {"b", "a"});
    // Both runs must print the same full report, not only the same totals.
    EXPECT_EQ(ab.out, ba.out);
    EXPECT_NE(ab.out.find("Totals                               6       3      1      0      1 "
                          "     0      1\n"),
              std::string::npos)
        << ab.out;
}

} // namespace
