// !jtrace and !jtail of the 64-bit-target flavour: which slots a single-ring display shows, the
// merged display of several rings, the rings it leaves out, and jtail's following, breaks and
// restarts.
#include "jtrace64_target.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace jtrace64;
using testing::HasSubstr;

std::string ev(std::uint32_t n) { return "ev " + std::to_string(n) + "\n"; }
std::string evs(std::uint32_t first, std::uint32_t last)
{
    std::string s;
    for (std::uint32_t n = first; n <= last; ++n)
        s += ev(n);
    return s;
}

class JtraceViewsTest : public JtraceViews64 {
public:
    std::uint64_t evText = 0;

    void SetUp() override
    {
        JtraceViews64::SetUp();
        evText = text("ev %d\n");
        testkit::run("jdefault", "-T off");
    }
    // Ring r of size slots with newest slot newest, wrapped: from the oldest slot (after the
    // newest) to the newest, "ev <value>" at value us for value base + newest + 1 up to
    // base + newest + size, except in the slots listed as never written.
    void fill(std::uint32_t r, std::uint32_t size, std::uint32_t newest, std::uint32_t base = 0,
              std::vector<std::uint32_t> unwritten = {})
    {
        makeRing(r, size, newest);
        for (std::uint32_t s = 0; s < size; ++s)
            if (std::find(unwritten.begin(), unwritten.end(), s) == unwritten.end())
                putRecord(r, s, {at(value(size, newest, base, s)), evText, {value(size, newest, base, s)}});
    }
    static std::uint32_t value(std::uint32_t size, std::uint32_t newest, std::uint32_t base, std::uint32_t s)
    {
        return base + (s <= newest ? s + size : s);
    }
    // What the driver does: a record at slot of ring r, and ti_slot moved to it.
    void write(std::uint32_t r, std::uint32_t slot, std::uint32_t value)
    {
        putRecord(r, slot, {at(value), evText, {value}});
        host.memory.put32(ring(r).at("ti_slot"), slot);
    }
};

TEST_F(JtraceViewsTest, SingleRingSlots)
{
    struct Case {
        const char* args;
        std::string expected;
    };
    fill(0, 1024, 100, 0, {924});
    const Case cases[] = {
        {"-q", evs(1024 + 37, 1024 + 100)},      // slots 37 to 100
        {"-q 10 3", evs(1024 + 91, 1024 + 93)},  // slots ti_slot - 9 to ti_slot - 7
        {"-q 200", evs(1024, 1024 + 100)},       // slot 874 never written: slots 0 to ti_slot
        {"-q -0", evs(1024, 1024 + 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("jtrace", c.args), header(0, 100, 1024) + c.expected);
    }
}

TEST_F(JtraceViewsTest, ALastBeyondTheRingShowsTheWholeRingOldestFirst)
{
    fill(0, 1024, 100);
    EXPECT_EQ(testkit::run("jtrace", "-q 5000"), header(0, 100, 1024) + evs(101, 1124));
    EXPECT_EQ(testkit::run("jtrace", "-q -a"), header(0, 100, 1024) + evs(101, 1124));
}

TEST_F(JtraceViewsTest, TheAlternateArray)
{
    fill(0, 8, 3);
    for (std::uint32_t s = 0; s < 8; ++s)
        putRecord(0, s, {at(s), evText, {100 + s}}, kAltRings);
    std::string head = header(0, 3, 8);
    head.insert(head.find("Boot"), "Using altbuf\n");
    EXPECT_EQ(testkit::run("jtrace", "-q -A 2"), head + ev(102) + ev(103));
    // The next command reads the information again: the current array.
    EXPECT_EQ(testkit::run("jtrace", "-q 2"), header(0, 3, 8) + ev(10) + ev(11));
}

// A ring whose size is 0 or whose newest slot lies outside it shows its header and nothing else.
TEST_F(JtraceViewsTest, ARingWithoutUsableSlotsShowsItsHeaderOnly)
{
    fill(0, 8, 3);
    ring(0).set("ti_size", 0);
    EXPECT_EQ(testkit::run("jtrace", "-q"), header(0, 3, 0));
    EXPECT_EQ(testkit::run("jtail", "-q"), header(0, 3, 0));
    ring(0).set("ti_size", 8).set("ti_slot", 8);
    EXPECT_EQ(testkit::run("jtrace", "-q"), header(0, 8, 8));
}

TEST_F(JtraceViewsTest, AllRingsAreMergedInTimeOrderAndAligned)
{
    fill(0, 16, 11);
    fill(1, 16, 9);
    fill(2, 16, 3);
    ring(2).set("ti_size", 0);  // left out
    for (std::uint32_t s = 0; s < 16; ++s)
        putRecord(0, s, {at(100 + 2 * s), evText, {s}});   // ring 0 at 100, 102, ...
    for (std::uint32_t s = 0; s < 16; ++s)
        putRecord(1, s, {at(100 + 2 * s + 1), evText, {100 + s}});  // ring 1 at 101, 103, ...
    // Four back: ring 0 from slot 7 (114 us), the latest start; ring 1 from slot 5 (111 us) is
    // moved on to its first record after that, slot 7 (115 us).
    const std::string want = " std:ev 7\nstrt:ev 107\n std:ev 8\nstrt:ev 108\n std:ev 9\nstrt:ev 109\n"
                             " std:ev 10\n std:ev 11\n";
    EXPECT_EQ(testkit::run("jtrace", "-q -r all 4"), want);
}

TEST_F(JtraceViewsTest, ARingWithoutRecordsTakesNoPartInAMerge)
{
    fill(0, 8, 2);
    fill(2, 8, 2, 50);
    ring(2).set("ti_slot", kEmpty);
    EXPECT_EQ(testkit::run("jtrace", "-q -r std -r io 2"), " std:ev 8\n std:ev 9\n std:ev 10\n");
}

TEST_F(JtraceViewsTest, JtailPrintsTheLastRecordsThenEachNewOne)
{
    fill(0, 1024, 100);
    onSleep = [&](int n) {
        if (n == 1)
            write(0, 101, 2000);
        if (n == 6)
            host.breakAfterPolls(0);
    };
    // A break noticed while waiting ends the display without a line end.
    EXPECT_EQ(testkit::run("jtail", "-q 10"), header(0, 100, 1024) + evs(1024 + 90, 1024 + 100) + ev(2000));
    // Two waits of 500 ms in slices of 100 ms, the second ended by the break after its first slice.
    EXPECT_EQ(sleeps, 6);
    EXPECT_EQ(sleptMs, 600u);
}

TEST_F(JtraceViewsTest, JtailCountSwitchAndSleepSwitch)
{
    fill(0, 1024, 100);
    onSleep = [&](int n) {
        if (n == 3)
            host.breakAfterPolls(0);
    };
    EXPECT_EQ(testkit::run("jtail", "-q -s 250 -c 3"), header(0, 100, 1024) + evs(1024 + 97, 1024 + 100));
    EXPECT_EQ(sleptMs, 250u);  // 100, 100, 50
}

TEST_F(JtraceViewsTest, ABreakWhileJtailPrintsEndsWithALineEnd)
{
    fill(0, 1024, 100);
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("jtail", "-q 10"), header(0, 100, 1024) + evs(1024 + 90, 1024 + 91) + "\n");
    EXPECT_EQ(sleeps, 0);
}

// A record that cannot be read starts the display over, with the command's switches.
TEST_F(JtraceViewsTest, AJtailRestartKeepsItsSwitches)
{
    fill(0, 8, 5);
    host.memory.failReads(ringAddress(0) + 56 * 4, 56);
    int lookups = 0;
    auto resolve = host.moreExpressions;
    host.moreExpressions = [&, resolve](const std::string& e) {
        if (++lookups == 3)
            host.breakAfterPolls(0);
        return resolve(e);
    };
    const std::string pass = header(0, 5, 8) + "00002: ev 10\n00003: ev 11\n";
    EXPECT_EQ(testkit::run("jtail", "-q -n 3"), pass + pass + header(0, 5, 8) + "\n");
}

TEST_F(JtraceViewsTest, JtailFollowsSeveralRings)
{
    fill(0, 8, 2, 10);  // slots 0-2: ev 18-20
    fill(1, 8, 2, 20);  // slots 0-2: ev 28-30
    onSleep = [&](int n) {
        if (n == 1) {
            write(1, 3, 40);
            write(0, 3, 41);
        }
        if (n == 2)
            host.breakAfterPolls(0);
    };
    EXPECT_EQ(testkit::run("jtail", "-q -s 100 -r std -r start 2"),
              " std:ev 18\n std:ev 19\n std:ev 20\nstrt:ev 28\nstrt:ev 29\nstrt:ev 30\nstrt:ev 40\n std:ev 41\n");
}

// The header prints the flags' addresses from their offsets: an offset the type information
// cannot give ends the command with the offset failure text, not an address of the descriptor.
TEST_F(JtraceViewsTest, AFlagOffsetTheTypesLackEndsTheCommand)
{
    fill(0, 8, 3);
    const testkit::TypedAnswers answers = host.typedReads;
    for (const char* field : {"ti_flags", "ti_tflag"}) {
        host.typedReads = [answers, field](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
            auto* param = static_cast<extapi::SymDumpParam*>(data);
            if (request == extapi::IG_DUMP_SYMBOL_INFO && param->nFields == 1 &&
                std::strcmp(param->Fields[0].fName, field) == 0)
                return 6;
            return answers(request, data, size);
        };
        const std::string failure = std::string("Error in reading ") + field + " offset of TRACE_INFO \n";
        EXPECT_EQ(testkit::run("jtrace", "-q"), failure);
        EXPECT_EQ(testkit::run("jtail", "-q"), failure);
    }
}

TEST_F(JtraceViewsTest, SwitchErrors)
{
    fill(0, 8, 2);
    EXPECT_THAT(testkit::run("jtrace", "-s 100"), HasSubstr("Unknown switch: '-s' (0163)\n!jtrace [-0]"));
    EXPECT_EQ(testkit::run("jtrace", "-r nosuch"), "Unknown ring buffer name\n");
    EXPECT_THAT(testkit::run("jtail", "-A"), HasSubstr("Unknown switch: '-A' (0101)\n!jtail [-0]"));
    EXPECT_THAT(testkit::run("jtail", "-r"), HasSubstr("Missing value for switch -r:\n!jtail [-0]"));
}

}  // namespace
