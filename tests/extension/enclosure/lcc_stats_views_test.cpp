// !cmlccenclstats and !cmlccspstats.
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <string>

namespace lcc_stats_views_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// Addresses of the granularity word and the history area. counters(k) and times() divide up the
// history area.
constexpr std::uint64_t kGranularity = 0x80800000;
constexpr std::uint64_t kHistories = 0x80810000;
// Recorded 2009-01-09 23:43:35 and 2009-01-10 03:00:00; shown five hours earlier.
constexpr std::uint64_t kTime0 = 128760182150000000, kTime1 = 128760300000000000;
const std::string kShown0 = "01/09/2009 18:43:35", kShown1 = "01/09/2009 22:00:00";

class LccStatsTest : public EnclosureTest {
protected:
    const brendl::EnclosureLayouts& layouts = testkit::enclosureLayouts();
    RecordImage env = testkit::environLocalImage();
    // The descriptor of enclosure 3 within the local environment image.
    RecordImage desc = testkit::enclDescPart(env, 3);

    // Histories of two samples: counter k holds k * 10 + sample.
    std::uint64_t counters(int k) { return kHistories + 0x100 * k; }
    // The timestamps sit 0x1000 past the start, beyond the six counter arrays spaced 0x100 apart.
    std::uint64_t times() { return kHistories + 0x1000; }

    void SetUp() override {
        EnclosureTest::SetUp();
        // Only enclosure 3's state is set to 1, which is why enclosure 4 reports not present.
        desc.set(layouts.enclDesc.state, 1);
        // Six histories of two samples each; for example, counter 2, sample 1 holds 21.
        for (int k = 0; k < 6; ++k)
            for (std::uint32_t j = 0; j < 2; ++j)
                host.memory.put32(counters(k) + 4 * j, 10 * k + j);
        host.memory.put64(times(), kTime0);
        host.memory.put64(times() + 8, kTime1);
        const brendl::LccPortStatsLayout& P = layouts.lccPortStats;
        // All 17 ports share histories 0 to 2 and the same times. Their sums differ by port, so
        // each SUM line identifies its port; port 4, for example, sums 4, 8 and 12.
        for (std::uint32_t port = 0; port < 17; ++port)
            desc.element(layouts.enclDesc.portStats, port)
                .set(P.lcvSum, port)
                .set(P.crcSum, 2 * port)
                .set(P.lipSum, 3 * port)
                .set(P.lcvHistory, counters(0))
                .set(P.crcHistory, counters(1))
                .set(P.lipHistory, counters(2))
                .set(P.timeHistory, times());
        const brendl::XpePortStatsLayout& X = layouts.xpePortStats;
        // Only processor ports 2 and 8 are filled. Their sums are 100n+k, so port 8 shows 800 to
        // 805, and they share histories 0 to 5.
        for (std::uint32_t n : {2u, 8u}) {
            RecordImage e = testkit::xpePart(env).element(layouts.xpe.portStats, n);
            for (int k = 0; k < 6; ++k)
                e.set(X.sums[k], 100 * n + k).set(X.histories[k], counters(k));
            e.set(X.timeHistory, times());
        }
        // With granularity 1, the tests expect both samples printed for each port.
        granularity(1);
    }
    // Writes the granularity and places the environment again, so image changes made by a test
    // also reach memory.
    void granularity(std::uint32_t g) {
        host.resolve("VERIDADOR!cm_lcc_stats_granularity", kGranularity);
        host.memory.put32(kGranularity, g);
        placeEnvironLocal(env);
    }
};

const std::string kEnclHeader = "Bus\tEncl\tPort\tTime\t\t\tLCV Error\tCRC Error\tLip Count\n";
const std::string kSpHeader =
    "Port\tTime\t\t\tLink Fail\tLoss Sync\tLoss Signal\tPrim Seq Err\tInvalid Xmit\tInvalid CRC\n";

// Expected lines for one port of bus 0, enclosure 3. With samples, two rows show the LCV, CRC and
// LIP values from histories 0 to 2, followed by the sum row.
std::string enclPort(int port, bool samples) {
    std::string p = "0\t3\t" + std::to_string(port) + "\t";
    std::string lines;
    if (samples)
        lines = p + kShown0 + "\t0\t\t10\t\t20\n" + p + kShown1 + "\t1\t\t11\t\t21\n";
    return lines + p + "------- SUM--------\t" + std::to_string(port) + "\t\t" + std::to_string(2 * port) + "\t\t" +
           std::to_string(3 * port) + "\n";
}

// The argument "3" selects enclosure 3, and all 17 ports are listed in order.
TEST_F(LccStatsTest, EnclosurePortsWithTheirSamples) {
    std::string want = kEnclHeader;
    for (int port = 0; port < 17; ++port)
        want += enclPort(port, true);
    EXPECT_EQ(testkit::run("cmlccenclstats", "3"), want);
}

// With granularity 0, both views print only the sum rows.
TEST_F(LccStatsTest, ZeroGranularityShowsTheSumsOnly) {
    granularity(0);
    std::string want = kEnclHeader;
    for (int port = 0; port < 17; ++port)
        want += enclPort(port, false);
    EXPECT_EQ(testkit::run("cmlccenclstats", "3"), want);
    EXPECT_EQ(testkit::run("cmlccspstats", "2"), kSpHeader + "2\t------- SUM--------\t200\t\t201\t\t202\t\t203\t\t204\t\t\t205\n");
}

// The rows for port 2 show the values of histories 0 to 5, and the processor sums are 200 to 205.
TEST_F(LccStatsTest, ProcessorEnclosurePort) {
    std::string want = kSpHeader + "2\t" + kShown0 + "\t0\t\t10\t\t20\t\t30\t\t40\t\t\t50\n" + "2\t" + kShown1 +
                       "\t1\t\t11\t\t21\t\t31\t\t41\t\t\t51\n" +
                       "2\t------- SUM--------\t200\t\t201\t\t202\t\t203\t\t204\t\t\t205\n";
    EXPECT_EQ(testkit::run("cmlccspstats", "2"), want);
    // Port 8 is the last port accepted.
    std::string last = testkit::run("cmlccspstats", "8");
    EXPECT_NE(last.find("8\t------- SUM--------\t800\t\t801\t\t802\t\t803\t\t804\t\t\t805\n"), std::string::npos);
}

// A damaged sample time before the calendar's start (high word 0x80000000, near the most negative
// value) shows as the raw value read, in both views; the other sample still shows its date.
TEST_F(LccStatsTest, ASampleTimeOutsideTheCalendarShowsItsRawValue) {
    host.memory.put64(times(), 0x8000000012345678);
    std::string enclosure = testkit::run("cmlccenclstats", "3");
    EXPECT_NE(enclosure.find("0\t3\t0\t0x8000000012345678\t0\t\t10\t\t20\n0\t3\t0\t" + kShown1 + "\t1\t\t11\t\t21\n"),
              std::string::npos)
        << enclosure;
    std::string processor = testkit::run("cmlccspstats", "2");
    EXPECT_NE(processor.find("2\t0x8000000012345678\t0\t\t10\t\t20\t\t30\t\t40\t\t\t50\n2\t" + kShown1), std::string::npos)
        << processor;
    // Within five hours of 1601 the shifted time falls before the calendar too.
    host.memory.put64(times(), 1);
    EXPECT_NE(testkit::run("cmlccspstats", "2").find("2\t0x0000000000000001\t0"), std::string::npos);
}

TEST_F(LccStatsTest, NumbersTheUserGivesBeyondTheRecordsAreRefused) {
    // Clears the logs so the reads check below covers only these commands.
    host.clearLogs();
    // Port 9 and -1, and enclosure 8, are refused before any read. Enclosure 4 passes the range
    // check but is not present.
    EXPECT_EQ(testkit::run("cmlccspstats", "9"), "Enter a value for port between 0 and 8\n");
    EXPECT_EQ(testkit::run("cmlccspstats", "-1"), "Enter a value for port between 0 and 8\n");
    EXPECT_EQ(testkit::run("cmlccenclstats", "8"), "Enter a value for encl. between 0 and 7\n");
    EXPECT_TRUE(host.reads.empty());
    EXPECT_EQ(testkit::run("cmlccenclstats", "4"), "Enclosure 4 is not present\n");
}

TEST_F(LccStatsTest, GranularityFailures) {
    // With the granularity symbol at 0, both views fail on the read at 0.
    host.resolve("VERIDADOR!cm_lcc_stats_granularity", 0);
    EXPECT_EQ(testkit::run("cmlccenclstats", "3"), "Read UINT_32 @ 0x00000000 failed.\n");
    EXPECT_EQ(testkit::run("cmlccspstats", "2"), "Read UINT_32 @ 0x00000000 failed.\n");
    // 0x40000000 is 1073741824, which is over the 1024 limit and is refused by both views.
    granularity(0x40000000);
    EXPECT_EQ(testkit::run("cmlccenclstats", "3"), "Statistics granularity 1073741824 is out of range (at most 1024)\n");
    EXPECT_EQ(testkit::run("cmlccspstats", "0"), "Statistics granularity 1073741824 is out of range (at most 1024)\n");
}

TEST_F(LccStatsTest, AnUnreadableHistoryEndsTheTable) {
    // Port 5's lip history is unmapped. Ports 0 to 4 print in full, port 5 prints nothing, and
    // ports 6 to 16 are never reached.
    desc.element(layouts.enclDesc.portStats, 5).set(layouts.lccPortStats.lipHistory, 0x80890000);
    placeEnvironLocal(env);
    std::string want = kEnclHeader;
    for (int port = 0; port < 5; ++port)
        want += enclPort(port, true);
    EXPECT_EQ(testkit::run("cmlccenclstats", "3"), want + "Read lip_count_history @ 0x80890000 failed.\n");

    // The time history of processor port 2 is unmapped, so only the header prints before the
    // failure.
    testkit::xpePart(env).element(layouts.xpe.portStats, 2).set(layouts.xpePortStats.timeHistory, 0x80890000);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmlccspstats", "2"), kSpHeader + "Read timestamp_history @ 0x80890000 failed.\n");
}

TEST_F(LccStatsTest, EnvironmentFailureAndBreak) {
    // Both commands read the environment first; cmlccspstats does so even without a port argument.
    host.resolve("VERIDADOR!cm_environ_local", 0);
    EXPECT_EQ(testkit::run("cmlccenclstats", "3"), "Read CM_ENVIRON_LOCAL @ 0x00000000 failed.\n");
    EXPECT_EQ(testkit::run("cmlccspstats"), "Read CM_ENVIRON_LOCAL @ 0x00000000 failed.\n");
    placeEnvironLocal(env);
    // A break after one poll ends the view with no output and leaves stickyAbort at 1.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("cmlccenclstats", "3"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

}  // namespace
}  // namespace lcc_stats_views_test
