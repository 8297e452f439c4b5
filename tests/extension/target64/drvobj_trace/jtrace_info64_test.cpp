// The trace driver's information of the 64-bit-target flavour: what a failed lookup or read
// says, the ring names kept and cut, the fixed ring names, the time factors and the time base the
// cache trace view reads.
#include "jtrace64_target.h"

#include "drvobj_trace/trace_names.h"
#include "framework/profile.h"
#include "target64/drvobj_trace/jtrace64.h"

#include <gmock/gmock.h>

namespace {

using namespace jtrace64;
using testing::HasSubstr;

// Sets the default -T off and keeps the address of an "ev %d" text for the tests' records.
class JtraceInfo64 : public JtraceViews64 {
public:
    void SetUp() override
    {
        JtraceViews64::SetUp();
        testkit::run("jdefault", "-T off");
        evText = text("ev %d\n");
    }
    std::uint64_t evText = 0;
};

// Describes one way to break the target: breakIt runs after the ring is set up, and expected
// builds the failure text from the fixture because that text holds addresses.
struct FailureCase {
    const char* what;
    void (*breakIt)(JtraceInfo64& t);
    std::string (*expected)(JtraceInfo64& t);
};

class JtraceInfoFailure : public JtraceInfo64, public testing::WithParamInterface<FailureCase> {};

// jtrace, jdefault and jtail each read the driver's information, so each prints only the failure
// text and nothing of the ring.
TEST_P(JtraceInfoFailure, SaysWhyAndEndsTheCommand)
{
    makeRing(0, 4, 0);
    putRecord(0, 0, {at(1), evText, {1}});
    GetParam().breakIt(*this);
    const std::string expected = GetParam().expected(*this);
    EXPECT_EQ(testkit::run("jtrace", "-q"), expected);
    EXPECT_EQ(testkit::run("jdefault", ""), expected);
    EXPECT_EQ(testkit::run("jtail", "-q"), expected);
}

// NoSymbol removes the host's expression lookup so the information's symbol cannot be found; the
// other cases fail reads of the information, of descriptor 3 or of a name. For the name, the read
// fails at kNames + 0x200 + 0xFF, yet the message gives the address where the read started.
INSTANTIATE_TEST_SUITE_P(
    Cases, JtraceInfoFailure,
    testing::Values(
        FailureCase{"NoSymbol", [](JtraceInfo64& t) { testkit::fakeHost().moreExpressions = nullptr; },
                    [](JtraceInfo64&) { return std::string("Please type: !reload jtrace.sys  or check symbols path\n"); }},
        FailureCase{"InformationUnreadable", [](JtraceInfo64& t) { testkit::fakeHost().memory.failReads(t.info(), 8); },
                    [](JtraceInfo64& t) {
                        return printfText("Error reading structure JTRC_info_T at location %llx\n", ull(t.info()));
                    }},
        FailureCase{"DescriptorUnreadable", [](JtraceInfo64& t) { testkit::fakeHost().memory.failReads(t.descriptor(3), 8); },
                    [](JtraceInfo64& t) {
                        return printfText("Reading of info structure of _JTRC_info_T at location 0x%llX failed\n",
                                          ull(t.descriptor(3)));
                    }},
        FailureCase{"NameUnreadable", [](JtraceInfo64& t) { testkit::fakeHost().memory.failReads(kNames + 0x200 + 0xFF, 1); },
                    [](JtraceInfo64&) { return printfText("Can't read string from 0x%llX\n", ull(kNames + 0x200)); }}),
    [](const testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.what); });

TEST_F(JtraceInfo64, ARingWithoutANamePointerKeepsTheNameReadBefore)
{
    // Ring 2 is the ring selected as io here.
    makeRing(2, 4, 0);
    putRecord(2, 0, {at(1), evText, {1}});
    EXPECT_THAT(testkit::run("jtrace", "-q -r io"), HasSubstr("ev 1\n"));
    // With the name pointer zeroed, the ring is still found as io, so the name read by the earlier
    // command is kept.
    ring(2).set("ti_name", 0);
    EXPECT_EQ(testkit::run("jtrace", "-q -r io"), header(2, 0, 4) + "ev 1\n");
    // jdefault -r io stores the ring without printing anything, and a bare jdefault then shows it.
    EXPECT_THAT(testkit::run("jdefault", "-r io"), "");
    EXPECT_THAT(testkit::run("jdefault", ""), HasSubstr("[-r io]"));
}

TEST_F(JtraceInfo64, ANameOf256BytesIsCutAt255Characters)
{
    const std::string full(256, 'n');
    // Two 128-byte texts make 256 'n' bytes with no terminator among them; the shown name stops at
    // 255.
    target->record("TRACE_TEXT", kNames).bytes("text", std::vector<std::uint8_t>(128, 'n'));
    target->record("TRACE_TEXT", kNames + 0x80).bytes("text", std::vector<std::uint8_t>(128, 'n'));
    EXPECT_THAT(testkit::run("jdefault", ""), HasSubstr("[-r " + full.substr(0, 255) + "]\n"));
}

TEST(JtraceNames64, FixedRingNamesAndLabels)
{
    const char* const labels[] = {" std:", "strt:", "  io:", "user:", "traf:", "hcfg:", "redir:",
                                  "elog:", " psm:", " poll:", " xors:", " xor:", " mlu:"};
    for (std::uint32_t r = 0; r < 13; ++r) {
        SCOPED_TRACE(r);
        EXPECT_STREQ(brendl::trace::jtrace_buffer_name(r), kStoredNames[r]);
        EXPECT_STREQ(brendl::trace::jtrace_ring_label(r), labels[r]);
    }
    // Any index from 13 up, including the top-bit and all-ones values, gives "unknown" and an
    // empty label.
    for (std::uint32_t r : {13u, 15u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_STREQ(brendl::trace::jtrace_buffer_name(r), "unknown");
        EXPECT_STREQ(brendl::trace::jtrace_ring_label(r), "");
    }
}

TEST_F(JtraceInfo64, TheTimeBaseStaysZeroUntilATraceCommandLoadsIt)
{
    EXPECT_EQ(brendl::t64::jtrace_time_base().stamp, 0);
    makeRing(0, 4, 0);
    // jtstats is enough to load the base; its output is not checked.
    testkit::run("jtstats", "");
    const brendl::trace::TraceClock& base = brendl::t64::jtrace_time_base();
    EXPECT_EQ(base.stamp, kReference);
    EXPECT_EQ(base.systemTime, referenceTime());
    // With the fixture's frequency one tick is 100 ns, so both factors are 1.
    EXPECT_DOUBLE_EQ(base.ticksPer100ns, 1.0);
    EXPECT_DOUBLE_EQ(base.rounding100ns, 1.0);
}

// Relative times at 3 GHz: (d + 1500.5) / 3000, truncated.
TEST_F(JtraceInfo64, RelativeTimesAtThreeGigahertz)
{
    // 3000000000 Hz is 3000 ticks per microsecond, shown as 3000.000000 in the header.
    setClock(3000000000LL);
    makeRing(0, 8, 3);
    // The gaps from each record to the one before are 1499, 1500 and 4500 ticks: (1499 + 1500.5) /
    // 3000 = 0.99 gives 0, (1500 + 1500.5) / 3000 gives 1 and (4500 + 1500.5) / 3000 gives 2,
    // while the first record shows 0.
    const std::int64_t stamps[] = {kReference, kReference + 1499, kReference + 1499 + 1500, kReference + 2999 + 4500};
    for (std::uint32_t s = 0; s < 4; ++s)
        putRecord(0, s, {stamps[s], evText, {s}});
    EXPECT_EQ(testkit::run("jtrace", "-P"), header(0, 3, 8, "3000.000000") +
                                                "         0 ev 0\n         0 ev 1\n         1 ev 2\n         2 ev 3\n");
}

// A frequency of 0 or below gives no clock: relative times 0, no clock column, no date line.
TEST_F(JtraceInfo64, AFrequencyOfZeroOrBelowGivesNoClock)
{
    for (std::int64_t frequency : {0LL, -5LL}) {
        SCOPED_TRACE(frequency);
        setClock(frequency);
        makeRing(0, 8, 1);
        putRecord(0, 0, {at(0), evText, {0}});
        putRecord(0, 1, {at(500), evText, {1}});
        std::string mhz = frequency == 0 ? "0.000000" : "0.-00005";
        // -T is passed so that the missing date line is seen to come from the missing clock.
        EXPECT_EQ(testkit::run("jtrace", "-T -P"), header(0, 1, 8, mhz) + "         0 ev 0\n         0 ev 1\n");
    }
}

}  // namespace
