// !crccorrupt and !fedtracking as one table: the show form, the set form that writes only 0 or 1,
// refused values and texts, an unresolved switch and a write-protected target.
#include "extension_kit.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using testkit::printfText;

// Address the switch symbol resolves to in every case; writes and reads are checked there.
constexpr std::uint32_t kSwitch = 0x80700010;

// One row per command. Both commands run through the same kCases, so they must share the show, set
// and refuse behaviour.
struct SwitchCommand {
    const char* command;
    const char* symbol;
    const char* statePrefix;  // the state line up to its state
    // Printed in full whenever the argument is refused.
    const char* usage;
};

const SwitchCommand kCommands[] = {
    {"crccorrupt", "VERIDADOR!ntfeLuInvalidateCRCSupported", "CRC Corruption Support is ",
     "!crccorrupt\n  Display state of CRC corruption support.\n!crccorrupt 1\n  Turn CRC corruption support ON.\n"
     "!crccorrupt 0\n  Turn CRC corruption support OFF.\n\n"
     "You must execute '.write_enable' for this command to work in 'set' mode.\n"},
    {"fedtracking", "VERIDADOR!fedTrackingEnabled", "FED Tracking is ",
     "!fedtracking\n  Display state of FED tracking.\n!fedtracking 1\n  Turn FED tracking ON.\n"
     "!fedtracking 0\n  Turn FED tracking OFF.\n\n"
     "You must execute '.write_enable' for this command to work in 'set' mode.\n"},
};

// The commands need no symbols beyond the one each case resolves, so the fixture adds nothing.
class SwitchTest : public testkit::ExtensionTest {};

// What the switch holds before the command; what the command is given; what it prints; the one
// write it makes (none: -1) and what the switch holds afterwards.
struct Case {
    const char* what;
    std::uint32_t before;
    const char* args;
    // State prints statePrefix followed by state. Usage prints the command's usage. Silent prints
    // nothing at all.
    enum { State, Usage, Silent } prints;
    const char* state;  // for State
    // Signed 64-bit so that -1 can mean "no write" while 0 and 1 stay valid written values.
    std::int64_t written;
    std::uint32_t after;
};

// Only a first token that reads fully as 0 or 1, in decimal or 0x form, writes. Anything else
// prints usage and leaves the switch alone. For example, "xyz" reads as 0 yet is refused, and a
// show treats 0x100 as on.
const Case kCases[] = {
    {"show, off", 0, "", Case::State, "DISABLED", -1, 0},
    {"show, on", 1, "", Case::State, "ENABLED", -1, 1},
    {"show, any nonzero is on", 0x100, "", Case::State, "ENABLED", -1, 0x100},
    {"blanks only show", 1, " \t ", Case::State, "ENABLED", -1, 1},
    {"set 1", 0, "1", Case::Silent, nullptr, 1, 1},
    {"set 0", 0x55, "0", Case::Silent, nullptr, 0, 0},
    {"set 0x1", 0, "0x1", Case::Silent, nullptr, 1, 1},
    {"set after leading blanks, later tokens ignored", 0, "  1 7", Case::Silent, nullptr, 1, 1},
    {"a value other than 0 or 1", 0, "5", Case::Usage, nullptr, -1, 0},
    {"a negative value", 0, "-1", Case::Usage, nullptr, -1, 0},
    {"text that reads as 0", 1, "xyz", Case::Usage, nullptr, -1, 1},
    {"digits with trailing text", 1, "1z", Case::Usage, nullptr, -1, 1},
    {"a bare prefix", 1, "0x", Case::Usage, nullptr, -1, 1},
};

TEST_F(SwitchTest, ShowSetAndRefuseAsOneTable) {
    for (const SwitchCommand& s : kCommands) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(s.command) + ": " + c.what);
            // Each case begins from a reset host holding only this command's symbol and its before
            // value.
            host.reset();
            host.resolve(s.symbol, kSwitch);
            host.memory.put32(kSwitch, c.before);
            std::string want = c.prints == Case::State   ? std::string(s.statePrefix) + c.state + "\n"
                               : c.prints == Case::Usage ? std::string(s.usage)
                                                         : std::string();
            EXPECT_EQ(testkit::run(s.command, c.args), want);
            if (c.written < 0) {
                EXPECT_TRUE(host.writes.empty());
            } else {
                // A set must make exactly one write: a four-byte BOOL at kSwitch, with the value
                // in its low byte. For example, "0x1" gives bytes 1 0 0 0.
                ASSERT_EQ(host.writes.size(), 1u);
                EXPECT_EQ(host.writes[0].address, kSwitch);
                std::uint32_t value = static_cast<std::uint32_t>(c.written);
                EXPECT_EQ(host.writes[0].bytes,
                          std::vector<std::uint8_t>({static_cast<std::uint8_t>(value), 0, 0, 0}));
                EXPECT_TRUE(host.writes[0].ok);
            }
            // Checked for every case, including refused ones: before and after differ only when a
            // write happened.
            EXPECT_EQ(host.memory.get32(kSwitch), c.after);
        }
    }
}

// Without the symbol, the set form stops at GetExpression. The show form prints a read failure at
// 0.
TEST_F(SwitchTest, UnresolvedSwitchIsNeitherReadNorWritten) {
    for (const SwitchCommand& s : kCommands) {
        SCOPED_TRACE(s.command);
        host.reset();
        // Address 0 holds a readable 1. The show form's failure line therefore does not come from
        // a host read, and host.reads stays empty.
        host.memory.put32(0, 1);
        EXPECT_EQ(testkit::run(s.command, "1"), printfText("GetExpression(%s) failed.\n", s.symbol));
        EXPECT_EQ(testkit::run(s.command, ""), "Read BOOL @ 0x00000000 failed.\n");
        EXPECT_TRUE(host.writes.empty());
        EXPECT_TRUE(host.reads.empty());
    }
}

TEST_F(SwitchTest, RefusedWritePrintsItsFailureLine) {
    for (const SwitchCommand& s : kCommands) {
        SCOPED_TRACE(s.command);
        host.reset();
        host.resolve(s.symbol, kSwitch);
        host.memory.put32(kSwitch, 0);
        // A protected target rejects the write; the switch keeps 0 and the failure line names the
        // BOOL.
        host.writeProtected = true;
        EXPECT_EQ(testkit::run(s.command, "1"), printfText("Write BOOL @ 0x%08x failed.\n", kSwitch));
        EXPECT_EQ(host.memory.get32(kSwitch), 0u);
        host.writeProtected = false;
        // After shortenWrites(kSwitch + 2, 2) the set form prints the same failure line.
        host.memory.shortenWrites(kSwitch + 2, 2);
        EXPECT_EQ(testkit::run(s.command, "1"), printfText("Write BOOL @ 0x%08x failed.\n", kSwitch));
    }
}

TEST_F(SwitchTest, FailedShowReadNamesTheBool) {
    for (const SwitchCommand& s : kCommands) {
        SCOPED_TRACE(s.command);
        host.reset();
        host.resolve(s.symbol, kSwitch);
        // The show form reads the BOOL only to print it. A failed read prints its line and writes
        // nothing.
        host.memory.failReads(kSwitch, 4);
        EXPECT_EQ(testkit::run(s.command), printfText("Read BOOL @ 0x%08x failed.\n", kSwitch));
        EXPECT_TRUE(host.writes.empty());
    }
}

}  // namespace

namespace {

// The older and second-platform flavours read these records as the newest does.
TEST_F(SwitchTest, EveryTarget32FlavourHasTheSwitchesAndViews) {
    // Only fedtracking's symbol is resolved, since it is the only switch command run here.
    host.resolve("VERIDADOR!fedTrackingEnabled", kSwitch);
    host.memory.put32(kSwitch, 1);
    // The first word, 0x60, is the next field. The 20 mapped bytes after it supply five more zero
    // words, so the six printed fields span 24 bytes.
    host.memory.put32(0x88000000, 0x60);
    host.memory.map(0x88000004, 20);
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        EXPECT_EQ(testkit::runUnder(p, "fedtracking"), "FED Tracking is ENABLED\n");
        EXPECT_EQ(testkit::runUnder(p, "cmirb", "0x88000000"),
                  "CMI RB INFO:\n\tAddr: 0x88000000\n\tnext: 0x00000060\n\topcode: 0x00000000\n"
                  "\txfer cnt: 0x00000000\n\tsg_ptr: 0x00000000\n\tbuff_id 0x00000000\n\tcm_req_id: 0x00000000\n");
    });
    EXPECT_TRUE(host.writes.empty());
}

}  // namespace
