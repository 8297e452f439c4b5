// The report's bucket rows against an independent awk count of the same rotated logs.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "access_log_lines.h"
#include "program_run.h"

namespace {

using testkit::ScratchDir;

// Rows of a report: bucket rows and the totals row, without headings and rules.
std::vector<std::string> rows(const std::string& report) {
    std::vector<std::string> out;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != ' ' && line[0] != '-' && line.rfind("Start Time", 0) != 0)
            out.push_back(line);
    return out;
}

// Deterministic requests: up to a few seconds apart (several in one second unless distinct),
// with occasional gaps of hours, and durations from none to half an hour. Written as four
// parts, two of them compressed with gzip.
void make_rotated_logs(const ScratchDir& dir, bool distinct) {
    uint64_t seed = 12345;
    auto next = [&seed](uint64_t bound) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % bound;
    };
    const char* parts[] = {"x.2", "x.1", "x.0", "x"};
    int64_t t = 0;
    for (const char* part : parts) {
        std::string text;
        for (int i = 0; i < 4000; ++i) {
            t += next(400) == 0 ? 1800 + static_cast<int64_t>(next(9000))
                                : static_cast<int64_t>(next(4)) + (distinct ? 1 : 0);
            long long d = next(10) < 6 ? static_cast<long long>(next(2000000))
                                       : static_cast<long long>(next(1800)) * 1000000 + 999999;
            text += testkit::access_line_at(t, d);
        }
        testkit::write_file(dir / part, text);
    }
    for (const char* part : {"x.2", "x.0"})
        ASSERT_EQ(testkit::run_shell(dir, std::string("gzip -n ") + part).status, 0);
}

struct AwkCase {
    const char* name;
    std::vector<std::string> args;
    int interval;
    int filter;
    int exclude;
    bool distinct;
};

void PrintTo(const AwkCase& c, std::ostream* os) { *os << c.name; }

class WexamAwkCheck : public ::testing::TestWithParam<AwkCase> {};

TEST_P(WexamAwkCheck, BucketRowsAgree) {
    const AwkCase& c = GetParam();
    ScratchDir dir;
    make_rotated_logs(dir, c.distinct);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-z", "x"});
    testkit::Output report = testkit::run_program(dir, WEXAM_BIN, args);
    ASSERT_EQ(report.status, 0);
    ASSERT_EQ(report.err, "");
    std::string awk = "awk -f " + testkit::quote(BUCKET_COUNT_AWK);
    testkit::Output count = testkit::run_shell(
        dir, "zcat -f x x.0.gz x.1 x.2.gz | " + awk +
                 " -v stage=1 | LC_ALL=C sort -k1,1n -k2,2n -k3 | " +
                 awk + " -v stage=2 -v interval=" + std::to_string(c.interval) + " -v filter=" +
                 std::to_string(c.filter) + " -v exclude=" + std::to_string(c.exclude));
    ASSERT_EQ(count.status, 0) << count.err;
    std::vector<std::string> expected = rows(count.out);
    ASSERT_GT(expected.size(), 20u);
    // Equal times are ordered by duration and then by time text, as the awk side sorts them.
    EXPECT_EQ(rows(report.out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WexamAwkCheck,
    ::testing::Values(AwkCase{"Defaults", {}, 600, 0, 0, true},
                      AwkCase{"ShortFiltered", {"-i", "300", "-f", "2"}, 300, 2, 0, true},
                      AwkCase{"HourExcluding", {"-i", "3600", "-f", "30", "-x"}, 3600, 30, 1, true},
                      AwkCase{"TinyBuckets", {"-i", "45", "-f", "1", "-x"}, 45, 1, 1, true},
                      AwkCase{"BusySeconds", {}, 600, 0, 0, false},
                      AwkCase{"BusySecondsTinyBuckets", {"-i", "20", "-f", "3"}, 20, 3, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
