// !jtail: the newest records of a ring, then each new record as the driver writes it, until a
// break; a failed read starts the display again.
#include "trace_fixture.h"

#include "framework/walk.h"

#include <string>

namespace {

using namespace tracetest;

std::string ev(int n) { return "ev " + std::to_string(n) + "\n"; }

class JtailTest : public TraceTest {
protected:
    std::uint32_t evText = 0;

    void SetUp() override {
        TraceTest::SetUp();
        evText = text("ev %d\n");
        testkit::run("jdefault", "-T off");
    }
    // Ring r of size slots, all written, newest slot newest; the oldest holds first us.
    void fill(std::uint32_t r, std::uint32_t size, std::uint32_t newest, int first, int step,
              std::uint32_t base = 0) {
        if (!base)
            makeRing(r, size, newest);
        for (std::uint32_t i = 0; i < size; ++i) {
            std::uint32_t slot = (newest + 1 + i) % size;
            int us = first + step * static_cast<int>(i);
            putRecord(r, slot, {at(us), evText, {static_cast<std::uint32_t>(us)}}, base);
        }
    }
    // What the driver does: a record at slot of ring r, and ti_slot moved to it.
    void write(std::uint32_t r, std::uint32_t slot, int us) {
        putRecord(r, slot, {at(us), evText, {static_cast<std::uint32_t>(us)}});
        host.memory.put32(infoAddress(r) + 12, slot);
    }
};

TEST_F(JtailTest, AnIdleRingPrintsNothingUntilARecordArrivesAndABreakWhileWaitingEnds) {
    fill(0, 8, 5, 1, 1);  // slots 3, 4, 5 hold 6, 7, 8
    onSleep = [&](int n) {
        if (n == 1)
            write(0, 6, 100);
        if (n == 6)
            host.breakAfterPolls(0);
    };
    // A break noticed while waiting ends the display without a line end.
    EXPECT_EQ(testkit::run("jtail", "-q 2"), header(0, 5, 8) + ev(6) + ev(7) + ev(8) + ev(100));
    // Two waits of 500 ms, in slices of 100 ms with a break test after each: the first whole,
    // the second ended by the break after its first slice.
    EXPECT_EQ(sleeps, 6);
    EXPECT_EQ(sleptMs, 600u);
}

TEST_F(JtailTest, ABreakBetweenTwoRecordsEndsWithALineEnd) {
    fill(0, 8, 5, 1, 1);
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("jtail", "-q 2"), header(0, 5, 8) + ev(6) + "\n");
    EXPECT_EQ(sleeps, 0);
}

TEST_F(JtailTest, StartingPoints) {
    fill(0, 8, 5, 1, 1);
    onSleep = [&](int) { host.breakAfterPolls(0); };
    // -a: COUNT is ti_size - 1, which starts at the oldest record; -0: ti_slot + 1 back.
    std::string all = header(0, 5, 8) + ev(1) + ev(2) + ev(3) + ev(4) + ev(5) + ev(6) + ev(7) + ev(8);
    EXPECT_EQ(testkit::run("jtail", "-q -a"), all);
    EXPECT_EQ(testkit::run("jtail", "-q -0"), header(0, 5, 8) + ev(2) + ev(3) + ev(4) + ev(5) + ev(6) + ev(7) + ev(8));
    // 0 or nothing: COUNT (64) back, around the ring as often as it takes: 64 back from slot 5
    // is slot 5 itself.
    EXPECT_EQ(testkit::run("jtail", "-q 0"), header(0, 5, 8) + ev(8));
    EXPECT_EQ(testkit::run("jtail", "-q"), header(0, 5, 8) + ev(8));
    // -s sets the wait.
    sleptMs = 0;
    EXPECT_EQ(testkit::run("jtail", "-q -s 30 1"), header(0, 5, 8) + ev(7) + ev(8));
    EXPECT_EQ(sleptMs, 30u);
}

TEST_F(JtailTest, AFailedReadStartsAgainWithTheDefaultSwitchesAndTheSameCount) {
    fill(0, 8, 5, 1, 1);
    const std::uint32_t moved = ringAddress(0) + 0x8000;
    onSleep = [&](int n) {
        if (n == 1) {
            // The driver moves its array: the old one becomes unreadable.
            host.memory.map(moved, 8 * 32);
            fill(0, 8, 5, 1, 1, moved);
            putRecord(0, 6, {at(100), evText, {100}}, moved);
            ring(0).set(trace::kJtraceInfo.ring.cirbuf, moved).set(trace::kJtraceInfo.ring.slot, 6);
            place();
            host.memory.failReads(recordAddress(0, 6), 32);
        }
        if (n == 2)
            host.breakAfterPolls(0);
    };
    EXPECT_EQ(testkit::run("jtail", "-q -s 1 2"),
              header(0, 5, 8) + ev(6) + ev(7) + ev(8) + "Read TRACE_RECORD @ 0x803000c0 failed.\n" +
                  header(0, 6, 8, moved) + "         0 81234508 " + ev(7) + "         1 81234508 " + ev(8) +
                  "        92 81234508 " + ev(100));
}

TEST_F(JtailTest, ARestartKeepsABreak) {
    fill(0, 8, 5, 1, 1);
    onSleep = [&](int) {
        host.memory.put32(infoAddress(0) + 12, 6);
        host.memory.failReads(recordAddress(0, 6), 32);
        // The break comes with the third poll: after the sleep, after the wait's test, and
        // then before the start again.
        host.breakAfterPolls(2);
    };
    EXPECT_EQ(testkit::run("jtail", "-q -s 1 0"), header(0, 5, 8) + ev(8) + "Read TRACE_RECORD @ 0x803000c0 failed.\n");
}

TEST_F(JtailTest, ARestartEndsWithoutTheControlRecord) {
    fill(0, 8, 5, 1, 1);
    onSleep = [&](int) { host.memory.failReads(infoAddress(0) + 12, 4); };
    EXPECT_EQ(testkit::run("jtail", "-q -s 1 1"), header(0, 5, 8) + ev(7) + ev(8) +
                                                      "Read ti_slot @ 0x8010003c failed.\n"
                                                      "Read &JTRACE!Jtrace_info @ 0x80100000 failed.\n");
}

// The follow after a merged start. With COUNT 3 the start's slot search (std moves from slot 4
// to its newest) goes past a walk limit of 3: slots are addressed by index and the display stays
// merged.
TEST_F(JtailTest, MergedRingsFollowByStamp) {
    struct Case {
        std::uint32_t walkLimit;
        const char* args;
        const char* shown;
    };
    const Case cases[] = {
        {100000, "-q -l -s 100 -r std -r io 1", " std:ev 80\n  io:ev 105\n  io:ev 115\n std:ev 200\n"},
        {3, "-q -l -s 100 -r std -r io 3", " std:ev 80\n  io:ev 85\n  io:ev 95\n  io:ev 105\n  io:ev 115\n std:ev 200\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fill(0, 8, 7, 10, 10);  // 10 .. 80
        fill(2, 8, 7, 45, 10);  // 45 .. 115
        brendl::walkStepLimit = c.walkLimit;
        sleeps = 0;
        onSleep = [&](int n) {
            if (n == 1)
                write(0, 0, 200);
            if (n == 2)
                host.breakAfterPolls(0);
        };
        EXPECT_EQ(testkit::run("jtail", c.args), c.shown);
    }
}

}  // namespace
