// The command helpers: usage from the help record, the switch parser's lines, the checked write and
// the typed-number check.
#include "extension_kit.h"
#include "framework/args.h"
#include "framework/command_helpers.h"
#include "framework/output.h"

#include <string>
#include <vector>

namespace command_helpers_test {
namespace {

using testkit::ExtensionTest;

// The help record of "redirect", as helpRecordOf returns it; printUsage and reportSwitch print it
// followed by one more newline.
const std::string kRedirectRecord =
    "!redirect [file.txt]\n  Redirect debugger output to file.txt,\n  or close and revert to screen display.\n";

// What fn printed through the Output slot.
template <class Fn>
std::string printed(Fn fn) {
    // Only the text appended after this mark is returned, so output left by earlier steps of a
    // test does not count.
    std::size_t mark = testkit::fakeHost().output.size();
    fn();
    return testkit::fakeHost().output.substr(mark);
}

TEST_F(ExtensionTest, UsageIsTheCommandsOwnHelpRecord) {
    ASSERT_NE(brendl::helpRecordOf("redirect"), nullptr);
    EXPECT_EQ(brendl::helpRecordOf("redirect"), kRedirectRecord);
    EXPECT_EQ(printed([] { brendl::printUsage("redirect"); }), kRedirectRecord + "\n");
    // helpRecordOf matches the whole command name only; a command without a record prints no usage
    // at all.
    EXPECT_EQ(brendl::helpRecordOf("redirec"), nullptr) << "a prefix names no command";
    EXPECT_EQ(brendl::helpRecordOf("devstack"), nullptr) << "a command without a record";
    EXPECT_EQ(printed([] { brendl::printUsage("devstack"); }), "");
}

TEST_F(ExtensionTest, UsageFollowsTheFlavour) {
    // The peer boot view is the newest flavour's only.
    EXPECT_NE(brendl::helpRecordOf("cmpbinfo"), nullptr);
    // The record for cmpbinfo exists in flavour n1 only, so every other 32-bit flavour gets null.
    testkit::forEachTarget32Flavour([](const brendl::Profile& p) {
        EXPECT_EQ(brendl::helpRecordOf("cmpbinfo") != nullptr, p.flavour == brendl::Flavour::n1);
    });
}

// With "a:b", an unknown "-x" makes strOpt return '?' and a bare "-a" returns ':'; reportSwitch
// turns each into its line plus the usage. The letter is shown in octal: 'x' is 120, written 0170.
TEST_F(ExtensionTest, SwitchParserLines) {
    const struct {
        const char* text;
        std::string want;
    } cases[] = {
        {"-x", "Unknown switch: '-x' (0170)\n" + kRedirectRecord + "\n"},
        {"-a", "Missing value for switch -a:\n" + kRedirectRecord + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text is parsed from a fresh position, so the previous case's scan cannot carry
        // over.
        brendl::resetOptionParser();
        int result = brendl::strOpt(c.text, "a:b");
        EXPECT_EQ(printed([&] { brendl::reportSwitch(result, "redirect"); }), c.want);
    }
    // 'b' is a valid option letter, which reportSwitch does not expect; it prints the value in hex
    // ('b' is 0x62) and no usage.
    EXPECT_EQ(printed([] { brendl::reportSwitch('b', "redirect"); }),
              "Unexpected return value from strOpt() -- 0x00000062\n")
        << "no usage after an unexpected result";
    brendl::resetOptionParser();
    int result = brendl::strOpt("-q", "a");
    // With a null command name the unknown-switch line ('q' is 0161 in octal) appears without any
    // usage.
    EXPECT_EQ(printed([&] { brendl::reportSwitch(result, nullptr); }), "Unknown switch: '-q' (0161)\n");
}

class CheckedWriteTest : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        // Only 16 bytes exist, so a 4-byte write at kBase + 14 runs past the end and counts as
        // unmapped.
        host.memory.map(kBase, 16);
    }
    static constexpr std::uint64_t kBase = 0x80001000;
};

TEST_F(CheckedWriteTest, AWholeWritePrintsNothing) {
    const std::uint32_t value = 0x11223344;
    EXPECT_EQ(printed([&] { EXPECT_TRUE(brendl::checkedWrite(kBase + 4, &value, 4, "flag")); }), "");
    EXPECT_EQ(host.memory.get32(kBase + 4), value);
    ASSERT_EQ(host.writes.size(), 1u) << "through the host's write callback";
}

TEST_F(CheckedWriteTest, RefusedFailedAndShortWritesPrintTheFailureLine) {
    const struct {
        const char* what;
        std::uint64_t address;
        void (*arrange)(testkit::FakeHost&);
    } cases[] = {
        {"refused", kBase + 8, [](testkit::FakeHost& h) { h.memory.refuseWrites(kBase + 10, 1); }},
        {"short", kBase + 8, [](testkit::FakeHost& h) { h.memory.shortenWrites(kBase + 10, 6); }},
        {"write-protected", kBase + 8, [](testkit::FakeHost& h) { h.writeProtected = true; }},
        {"unmapped", kBase + 14, [](testkit::FakeHost&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the fixture's set-up again, so each case remaps the 16 bytes before arranging its
        // failure.
        SetUp();
        c.arrange(host);
        const std::uint32_t value = 0xAABBCCDD;
        char want[64];
        // The failure line carries the name given to checkedWrite and the address as eight hex
        // digits, e.g. 0x80001008.
        std::snprintf(want, sizeof want, "Write ntfePanic @ 0x%08x failed.\n", static_cast<unsigned>(c.address));
        EXPECT_EQ(printed([&] { EXPECT_FALSE(brendl::checkedWrite(c.address, &value, 4, "ntfePanic")); }), want);
    }
}

TEST_F(CheckedWriteTest, AShortWriteMovesTheBytesBeforeTheShortenedRange) {
    // Bytes kBase+2 and kBase+3 are refused, so only the low two bytes of the little-endian value
    // (0xDD, 0xCC) land.
    host.memory.shortenWrites(kBase + 2, 2);
    const std::uint32_t value = 0xAABBCCDD;
    brendl::checkedWrite(kBase, &value, 4, "x");
    EXPECT_EQ(host.memory.bytes(kBase, 4), (std::vector<std::uint8_t>{0xDD, 0xCC, 0, 0}));
}

TEST(CheckNumber, InsideTheBoundsOrTheLine) {
    testkit::resetAll();
    testkit::load();
    const struct {
        std::int64_t value;
        bool ok;
    } cases[] = {{0, true}, {7, true}, {8, false}, {-1, false}, {0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        bool ok = true;
        std::string shown = printed([&] { ok = brendl::checkNumber("slot", c.value, 0, 7); });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(shown, c.ok ? "" : "Enter a value for slot between 0 and 7\n");
    }
}

}  // namespace
}  // namespace command_helpers_test
