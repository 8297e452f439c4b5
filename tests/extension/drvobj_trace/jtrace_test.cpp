// !jtrace: one ring from its header on, or several merged by stamp; the ring choice, the counts
// and rings without a buffer.
#include "trace_fixture.h"

#include "framework/walk.h"

#include <string>

namespace {

using namespace tracetest;

std::string ev(const std::string& label, int n) { return label + "ev " + std::to_string(n) + "\n"; }

class JtraceTest : public TraceTest {
protected:
    std::uint32_t evText = 0;

    void SetUp() override {
        TraceTest::SetUp();
        evText = text("ev %d\n");
        testkit::run("jdefault", "-T off");
    }
    // A ring whose slot s holds "ev <stamp in us>" with the stamp first + step x (place in ring
    // order from the oldest); unwritten slots stay empty.
    void fill(std::uint32_t r, std::uint32_t size, std::uint32_t newest, std::uint32_t written, int first, int step) {
        makeRing(r, size, newest);
        std::uint32_t slot = (newest + size - (written - 1)) % size;
        for (std::uint32_t i = 0; i < written; ++i, slot = (slot + 1) % size) {
            int us = first + step * static_cast<int>(i);
            putRecord(r, slot, {at(us), evText, {static_cast<std::uint32_t>(us)}});
        }
    }
    // The records of slots from..to of a wrapped ring 0 filled with fill(0, size, newest, size, 1, 1),
    // in ring order.
    static std::string slots(std::uint32_t size, std::uint32_t newest, std::uint32_t from, std::uint32_t count) {
        std::string all;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t slot = (from + i) % size;
            // slot newest + 1 is the oldest and holds 1
            int us = static_cast<int>((slot + size - newest - 1) % size) + 1;
            all += ev("", us);
        }
        return all;
    }
};

TEST_F(JtraceTest, CountsOfASingleWrappedRing) {
    fill(0, 256, 200, 256, 1, 1);
    struct Case {
        const char* args;
        std::uint32_t from, count;
    };
    const Case cases[] = {
        {"-q", 137, 64},        // COUNT 64: the 64 newest, oldest first
        {"-q 100 10", 101, 10},  // the 10 after the slot 100 back, not the 10 newest
        {"-q 5 50", 196, 5},     // SHOW cut to LAST
        {"-q -a", 201, 256},     // the whole ring from the oldest
        {"-q 1000", 201, 256},   // LAST cut to the ring
        {"-q -0", 0, 201},       // from slot 0 to the newest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("jtrace", c.args), header(0, 200, 256) + slots(256, 200, c.from, c.count));
    }
}

TEST_F(JtraceTest, ARingThatHasNotWrapped) {
    fill(0, 8, 2, 3, 10, 10);
    std::string three = ev("", 10) + ev("", 20) + ev("", 30);
    EXPECT_EQ(testkit::run("jtrace", "-q 5"), header(0, 2, 8) + three);
    EXPECT_EQ(testkit::run("jtrace", "-q -a"), header(0, 2, 8) + three);
    EXPECT_EQ(testkit::run("jtrace", "-q 2"), header(0, 2, 8) + ev("", 20) + ev("", 30));
    // A ring that holds no record yet.
    makeRing(0, 8, kEmpty);
    EXPECT_EQ(testkit::run("jtrace", "-q"), header(0, -1, 8));
}

TEST_F(JtraceTest, RingsWithoutBuffer) {
    // No array, no size, or a newest slot outside the ring.
    struct Case {
        std::uint32_t cirbuf, size, slot;
    };
    const Case cases[] = {{0, 8, 1}, {ringAddress(0), 0, kEmpty}, {ringAddress(0), 8, 8}, {ringAddress(0), 8, 0x80000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        ring(0).set(trace::kJtraceInfo.ring.cirbuf, c.cirbuf).set(trace::kJtraceInfo.ring.size, c.size)
            .set(trace::kJtraceInfo.ring.slot, c.slot);
        place();
        EXPECT_EQ(testkit::run("jtrace", ""), "jtrace: No trace buffer allocated for std(0) ring\n");
    }
    ring(0).set(trace::kJtraceInfo.ring.name, 0x70000000);
    place();
    EXPECT_EQ(testkit::run("jtrace", ""), "Can't read name for ring 0x0\n");
}

TEST_F(JtraceTest, AlternateBuffer) {
    fill(0, 4, 3, 4, 1, 1);
    host.memory.map(kAltRings, 4 * 32);
    putRecord(0, 0, {at(7), evText, {70}}, kAltRings);
    std::string head = header(0, 3, 4);
    std::string withAlt = head;
    withAlt.insert(withAlt.find("Boot "), "Using altbuf\n");
    EXPECT_EQ(testkit::run("jtrace", "-q -A 1"), withAlt + ev("", 70));
    // One run only.
    EXPECT_EQ(testkit::run("jtrace", "-q 1"), head + ev("", 4));
}

TEST_F(JtraceTest, MergedRingsAlignedByTime) {
    fill(0, 8, 7, 8, 10, 10);   // 10 .. 80
    fill(2, 8, 7, 8, 45, 10);   // 45 .. 115
    // io starts 3 back at 85; std, whose start is earlier, moves forward to its newest record.
    std::string want = ev(" std:", 80) + ev("  io:", 85) + ev("  io:", 95) + ev("  io:", 105) + ev("  io:", 115);
    EXPECT_EQ(testkit::run("jtrace", "-q -l -r std -r io 3"), want);
    // -r all selects rings 0-8 and shows labels; the rings without a buffer are left out.
    EXPECT_EQ(testkit::run("jtrace", "-q -r all 3"), want);
    // The slot search and the listing take nothing from the walk limit.
    brendl::walkStepLimit = 3;
    EXPECT_EQ(testkit::run("jtrace", "-q -l -r std -r io 3"), want);
    brendl::walkStepLimit = 100000;

    // -a: both from their oldest record, by stamp.
    std::string all;
    int a = 10, b = 45;
    while (a <= 80 || b <= 115) {
        if (a <= 80 && (b > 115 || a < b)) {
            all += ev("", a);
            a += 10;
        } else {
            all += ev("", b);
            b += 10;
        }
    }
    EXPECT_EQ(testkit::run("jtrace", "-q -a -r io -r std"), all);
}

TEST_F(JtraceTest, EqualStampsGoToTheLowerRing) {
    fill(0, 4, 1, 2, 10, 10);
    fill(2, 4, 1, 2, 10, 10);
    EXPECT_EQ(testkit::run("jtrace", "-q -l -a -r io -r std"),
              ev(" std:", 10) + ev("  io:", 10) + ev(" std:", 20) + ev("  io:", 20));
}

TEST_F(JtraceTest, RingNames) {
    fill(2, 4, 3, 4, 1, 1);
    EXPECT_EQ(testkit::run("jtrace", "-q -r io 1"), header(2, 3, 4) + ev("", 4));
    // Names are the target's, compared exactly; the lower of two equal names wins.
    EXPECT_EQ(testkit::run("jtrace", "-q -r IO 1"), "Unknown ring buffer name\n");
    EXPECT_EQ(testkit::run("jtrace", "-q -r All 1"), "Unknown ring buffer name\n");
    host.memory.putText(kNames + 0x100 * 0, "io");
    EXPECT_EQ(testkit::run("jtrace", "-q -r io 1"), "jtrace: No trace buffer allocated for io(0) ring\n");
    host.memory.failReads(kNames + 0x100 * 1, 1);
    EXPECT_EQ(testkit::run("jtrace", "-q -r user 1"), "Can't read string from 0x80200100\n");
}

TEST_F(JtraceTest, OptionErrors) {
    std::string record = testkit::run("help", "jtrace");
    ASSERT_EQ(record.rfind("!jtrace [-0] [-4] [-a] [-h] [-i] [-I] [-n] [-P] [-C] [-t] [-v] [-x]\n", 0), 0u);
    EXPECT_EQ(testkit::run("jtrace", "-s 100"), "Unknown switch: '-s' (0163)\n" + record);
    EXPECT_EQ(testkit::run("jtrace", "-h"), record);
    EXPECT_EQ(testkit::run("jtail", "-c 10"), "Unexpected return value from strOpt() -- 0x00000063\n");
    EXPECT_EQ(testkit::run("jtrace", "-r"), "Missing value for switch -r:\n" + record);
    host.resolve("JTRACE!Jtrace_info", 0);
    EXPECT_EQ(testkit::run("jtrace", ""), "Please type: !reload jtrace.sys  or check symbols path\n");
}

TEST_F(JtraceTest, FailedReadsEndTheDisplay) {
    fill(0, 8, 7, 8, 1, 1);
    host.memory.failReads(recordAddress(0, 5), 32);
    EXPECT_EQ(testkit::run("jtrace", "-q 4"),
              header(0, 7, 8) + ev("", 5) + "Read TRACE_RECORD @ 0x803000a0 failed.\n");
    host.memory.failReads(kJtrace + 100, 1);
    EXPECT_EQ(testkit::run("jtrace", "-q 4"), "Read &JTRACE!Jtrace_info @ 0x80100000 failed.\n");
}

// Slots are addressed by index, no link followed: a whole ring prints however low the walk limit
// is, alone or merged, and a break still stops the listing.
TEST_F(JtraceTest, WholeRingsPrintPastTheWalkLimitAndABreakStopsTheListing) {
    fill(0, 256, 200, 256, 1, 1);
    fill(2, 8, 7, 8, 1000, 10);  // io: 1000 .. 1070, after every std record
    brendl::walkStepLimit = 3;
    const std::string std256 = slots(256, 200, 201, 256);
    std::string io8;
    for (int us = 1000; us <= 1070; us += 10)
        io8 += ev("", us);
    EXPECT_EQ(testkit::run("jtrace", "-q -a"), header(0, 200, 256) + std256);
    EXPECT_EQ(testkit::run("jtrace", "-q -a -r std -r io"), std256 + io8);
    brendl::walkStepLimit = 100000;
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("jtrace", "-q -a"), header(0, 200, 256) + slots(256, 200, 201, 2));
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("jtrace", "-q -a -r std -r io"), slots(256, 200, 201, 2));
}

}  // namespace
