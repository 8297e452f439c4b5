// Ring names and labels by flavour, record kinds and the hexadecimal text of an address.
#include "drvobj_trace/trace_names.h"
#include "trace_fixture.h"

#include "framework/profile.h"

#include <string>

namespace {

using namespace tracetest;
using brendl::trace::jtrace_buffer_name;
using brendl::trace::jtrace_ring_label;

// Each 32-bit target flavour is checked over rings 0 to 8. Labels are five characters wide, padded
// on the left ("  io:"), except "redir:". Ring 6 is the one that depends on the flavour: o1 and o2
// give "hport" and "port:", and the others give "redir" and "redir:".
TEST(TraceNames, RingNamesAndLabelsByFlavour) {
    const char* const names[] = {"std", "start", "io", "user", "traffic", "hcfg", nullptr, "eventlog", "psm"};
    const char* const labels[] = {" std:", "strt:", "  io:", "user:", "traf:", "hcfg:", nullptr, "elog:", " psm:"};
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        bool older = p.flavour == brendl::Flavour::o1 || p.flavour == brendl::Flavour::o2;
        for (std::uint32_t r = 0; r < 9; ++r) {
            SCOPED_TRACE(r);
            if (r == 6) {
                EXPECT_STREQ(jtrace_buffer_name(r), older ? "hport" : "redir");
                EXPECT_STREQ(jtrace_ring_label(r), older ? "port:" : "redir:");
            } else {
                EXPECT_STREQ(jtrace_buffer_name(r), names[r]);
                EXPECT_STREQ(jtrace_ring_label(r), labels[r]);
            }
        }
        // Any ring number above 8, up to 0xFFFFFFFF, gives the name "unknown" and an empty label.
        for (std::uint32_t r : {9u, 10u, 0xFFFFFFFFu}) {
            EXPECT_STREQ(jtrace_buffer_name(r), "unknown");
            EXPECT_STREQ(jtrace_ring_label(r), "");
        }
    });
}

// Kind 13 has no text, and it returns nullptr rather than an empty string. The formatter then
// prints the slot line for such a record. jtrace_hex8 writes eight uppercase hex digits and a
// terminator, so the buffer needs nine chars.
TEST(TraceNames, KindsAndHex8) {
    EXPECT_STREQ(brendl::trace::jtrace_kind_text(0), "NULL trace entry");
    EXPECT_STREQ(brendl::trace::jtrace_kind_text(6), "Transaction File Done Close");
    EXPECT_EQ(brendl::trace::jtrace_kind_text(13), nullptr);
    char text[9];
    brendl::trace::jtrace_hex8(0x0BADF00D, text);
    EXPECT_STREQ(text, "0BADF00D");
    brendl::trace::jtrace_hex8(0xFFFFFFFF, text);
    EXPECT_STREQ(text, "FFFFFFFF");
}

class RingLabelTest : public TraceTest {};

// The older source level's label of ring 6 is five characters wide like the others.
TEST_F(RingLabelTest, RingSixInAMergedDisplay) {
    std::uint32_t f = text("ev %d\n");
    for (std::uint32_t r : {0u, 6u}) {
        makeRing(r, 4, 0);
        // The records are stamped at(0) and at(6), so in the merged display ring 0's record comes
        // before ring 6's.
        putRecord(r, 0, {at(static_cast<std::int64_t>(r)), f, {r}});
    }
    testkit::run("jdefault", "-T off");
    EXPECT_EQ(testkit::run("jtrace", "-q -l -r std -r redir"), " std:ev 0\nredir:ev 6\n");
    // Profile 1 runs the same command and still selects ring 6 with "-r redir", but its label
    // prints as "port:".
    EXPECT_EQ(testkit::runUnder(*testkit::kTarget32Profiles[1], "jtrace", "-q -l -r std -r redir"),
              " std:ev 0\nport:ev 6\n");
}

}  // namespace
