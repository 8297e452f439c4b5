// !jtstats: one line per ring with the clock times of its oldest and newest records; !timestamp:
// a file time in the target, raw and as clock time.
#include "trace_fixture.h"

#include <cstdio>
#include <string>

namespace {

using namespace tracetest;

constexpr std::int64_t kSecond = 1000000;
const std::string kHead =
    "Buffer   Slot  Size  Oldest         Newest         Elapsed\n"
    "------------------------------------------------------------\n";

class JtstatsTest : public TraceTest {
protected:
    void stamps(std::uint32_t r, std::uint32_t size, std::uint32_t newest, std::initializer_list<std::int64_t> us) {
        makeRing(r, size, newest);
        std::uint32_t slot = 0;
        for (std::int64_t u : us)
            putRecord(r, slot++, {u ? at(u) : 0, u ? 0x80900000u : 0u});
    }
    void typical() {
        // std: wrapped, oldest slot 2 at 12:00:01, newest slot 1 at 13:02:06 (3725 s later).
        stamps(0, 4, 1, {3 * kSecond, 3726 * kSecond, 1 * kSecond, 2 * kSecond});
        // io: not wrapped: record 0 is the oldest.
        stamps(2, 8, 2, {10 * kSecond, 20 * kSecond, 30 * kSecond});
        // user: the newest slot is the last, the record after it is slot 0.
        stamps(3, 4, 3, {40 * kSecond, 41 * kSecond, 42 * kSecond, 43 * kSecond});
        // psm (ring 8) and ring 9 are never listed.
        stamps(8, 4, 1, {1, 2, 3, 4});
        stamps(9, 4, 1, {1, 2, 3, 4});
    }
};

TEST_F(JtstatsTest, OneLinePerRing) {
    typical();
    EXPECT_EQ(testkit::run("jtstats"),
              kHead +
                  "     std     1     4 03/05 12:00:01 03/05 13:02:06   1:02:05\n"
                  "   start no contents\n"
                  "      io     2     8 03/05 12:00:10 03/05 12:00:30   0:00:20\n"
                  "    user     3     4 03/05 12:00:40 03/05 12:00:43   0:00:03\n"
                  " traffic no contents\n"
                  "    hcfg no contents\n"
                  "   redir no contents\n"
                  "eventlog no contents\n");
    EXPECT_EQ(sleeps, 0);
    // The older source level names ring 6 after its host port.
    std::string older = testkit::runUnder(*testkit::kTarget32Profiles[1], "jtstats");
    EXPECT_NE(older.find("   hport no contents\n"), std::string::npos) << older;
}

TEST_F(JtstatsTest, ARingBeingWrittenIsReadAgain) {
    // The record after the newest is newer: the driver moved on between the two reads.
    stamps(0, 4, 1, {1 * kSecond, 2 * kSecond, 9 * kSecond, 0});
    onSleep = [&](int n) {
        if (n == 3) {
            ring(0).set(trace::kJtraceInfo.ring.slot, 2);
            place();
        }
    };
    std::string out = testkit::run("jtstats");
    std::string want = kHead + "     std     1     4 03/05 12:00:01 03/05 12:00:09   0:00:08\n"
                               "   start no contents\n";
    EXPECT_EQ(out.substr(0, want.size()), want);
    EXPECT_EQ(sleeps, 3);
    // Without a trace display run yet, the wait is the shortest one.
    EXPECT_EQ(sleptMs, 3u);

    // A ring that never settles is given up after ten looks.
    sleeps = 0;
    onSleep = nullptr;
    stamps(0, 4, 1, {1 * kSecond, 2 * kSecond, 9 * kSecond, 0});
    out = testkit::run("jtstats");
    EXPECT_EQ(sleeps, 9);
    EXPECT_NE(out.find("   start no contents\n"), std::string::npos);
}

TEST_F(JtstatsTest, RingsWhoseRecordsCannotBeReadAreNotWaitedFor) {
    // The wait a display run leaves: each look would sleep five slices of 100 ms.
    trace::viewSettings.sleep = 500;
    for (std::uint32_t r = 0; r < 8; ++r) {
        makeRing(r, 4, 1);
        host.memory.failReads(ringAddress(r), 32 * 4);
    }
    std::string out = testkit::run("jtstats");
    EXPECT_EQ(sleeps, 0) << "a record that cannot be read does not settle by waiting";
    ASSERT_EQ(out.substr(0, kHead.size()), kHead);
    std::size_t from = kHead.size();
    for (const char* name : {"std", "start", "io", "user", "traffic", "hcfg", "redir", "eventlog"}) {
        char line[64];
        std::snprintf(line, sizeof line, "%8s %5d %5d ", name, 1, 4);
        std::size_t at = out.find(line, from);
        ASSERT_NE(at, std::string::npos) << name << " in\n" << out;
        from = at + 1;
    }
    EXPECT_EQ(out.back(), '\n');
}

TEST_F(JtstatsTest, AnUnreadableNewestRecordIsNotWaitedFor) {
    trace::viewSettings.sleep = 500;
    // Readable, the pair would look like a ring being written.
    stamps(0, 4, 1, {1 * kSecond, 2 * kSecond, 9 * kSecond, 0});
    host.memory.failReads(recordAddress(0, 1), 32);
    std::string out = testkit::run("jtstats");
    EXPECT_EQ(sleeps, 0);
    EXPECT_NE(out.find("   start no contents\n"), std::string::npos) << out;
}

TEST_F(JtstatsTest, AFailedLookAtTheInformationDoesNotEndTheWait) {
    stamps(0, 4, 1, {1 * kSecond, 2 * kSecond, 9 * kSecond, 0});
    onSleep = [&](int n) {
        if (n == 1)
            host.resolve("JTRACE!Jtrace_info", 0);
        if (n == 2) {
            host.resolve("JTRACE!Jtrace_info", kJtrace);
            ring(0).set(trace::kJtraceInfo.ring.slot, 2);
            place();
        }
    };
    std::string out = testkit::run("jtstats");
    EXPECT_EQ(sleeps, 2);
    EXPECT_NE(out.find("     std     1     4 Please type: !reload jtrace.sys  or check symbols path\n"
                       "03/05 12:00:01 03/05 12:00:09   0:00:08\n"),
              std::string::npos)
        << out;
}

TEST_F(JtstatsTest, ACounterWithoutFrequencyShowsNoTimes) {
    typical();
    setClock(0);
    place();
    std::string out = testkit::run("jtstats");
    std::string want = kHead + "     std     1     4  \n";
    EXPECT_EQ(out.substr(0, want.size()), want);
}

TEST_F(JtstatsTest, BreaksAndAMissingControlRecord) {
    typical();
    host.breakAfterPolls(0);
    EXPECT_EQ(testkit::run("jtstats"), kHead);
    host.resolve("JTRACE!Jtrace_info", 0);
    EXPECT_EQ(testkit::run("jtstats"), "Please type: !reload jtrace.sys  or check symbols path\n");
}

TEST_F(JtstatsTest, Timestamp) {
    std::uint64_t t = referenceTime() + 12345 * 10000;  // 12.345 s later
    char raw[32];
    std::snprintf(raw, sizeof raw, "%llx", static_cast<unsigned long long>(t));
    host.memory.put64(0xFFDF0014, t);
    EXPECT_EQ(testkit::run("timestamp"), std::string("Timestamp  = ") + raw + " (12:00:12.345 03/05/2024)\n");
    host.memory.put64(0x81000000, referenceTime());
    host.resolve("nt!KeBootTime", 0x81000000);
    std::snprintf(raw, sizeof raw, "%llx", static_cast<unsigned long long>(referenceTime()));
    EXPECT_EQ(testkit::run("timestamp", "nt!KeBootTime"), std::string("Timestamp  = ") + raw +
                                                             " (12:00:00.000 03/05/2024)\n");
    // A time the platform cannot convert: the raw value alone.
    host.memory.put64(0xFFDF0014, 0x8000000000000001ULL);
    EXPECT_EQ(testkit::run("timestamp"), "Timestamp  = 8000000000000001\n");
    EXPECT_EQ(testkit::run("timestamp", "nt!Missing"), "Timestamp  = 8000000000000001\n");
    host.resolve("nt!Unmapped", 0x70000000);
    EXPECT_EQ(testkit::run("timestamp", "nt!Unmapped"), "Could not read the timestamp (0x70000000)! (0)\n");
}

}  // namespace
