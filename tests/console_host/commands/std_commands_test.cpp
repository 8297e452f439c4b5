// The standard commands' dispatcher, values, ranges, ?, help and $<.
#include "dot_commands.h"
#include "fake_target.h"
#include "source_files.h"
#include "std_commands.h"
#include "std_values.h"
#include "../host/support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace std_commands_test {
namespace {

// Every test sees 256 bytes at 0x1000 where each byte equals its offset, except text at 0x40 and a
// float at 0x80; the little-endian layout makes 4 bytes at 0x1004 read as 0x07060504.
class StdCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        target.symbols["VERIDADOR!adm_data"] = 0xFFFFF80001002020ULL;
        // These two symbols show that words that could pass for numbers are still resolved by the
        // target: x gives 0x78 and ffff0000 gives 0x5150.
        target.symbols["x"] = 0x78;
        target.symbols["ffff0000"] = 0x5150;
        std::vector<std::uint8_t> bytes(256);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
        const char text[] = "disk array";
        // std::end takes the terminating NUL too, so the text ends with a 0 at 0x104A.
        std::copy(std::begin(text), std::end(text), bytes.begin() + 0x40);
        const float pi = 3.25f;
        // The float's bytes are stored as the host holds them, which the f, g and e formats of '?'
        // read back.
        std::memcpy(bytes.data() + 0x80, &pi, sizeof pi);
        target.map(0x1000, bytes);
    }
    void TearDown() override { cmdtest::resetCommandState(); }
    cmdtest::FakeTarget target;
};

TEST_F(StdCommands, WordsGoWhereTheTableSays)
{
    // The expected db line for the single byte 0 at 0x1000: the byte, 46 spaces of padding, then
    // '.' for the unprintable byte.
    const std::string oneByte = "0x0000000000001000 00 " + std::string(46, ' ') + "\".\"\n";
    // The table splits words two ways: some print "unsupported command", others "unknown command",
    // and "help x" prints nothing. Only the letter after d selects the unit, so dbx acts as db,
    // and d alone uses 4-byte units. A range whose second word does not resolve is still displayed
    // with no end, while a third word is refused as extra.
    const struct {
        const char* line;
        std::string printed;
    } cases[] = {
        {"qq", "Trelvo -- unsupported command\n"},
        {"quit", "Trelvo -- unsupported command\n"},
        {"bp 0x1000", "Trelvo -- unsupported command\n"},
        {"k", "Trelvo -- unsupported command\n"},
        {"zork", "Trelvo -- unsupported command\n"},
        {"f", "Trelvo -- unsupported command\n"},
        {"fi", "Trelvo -- unknown command\n"},
        {"#", "Trelvo -- unsupported command\n"},
        {"%", "Trelvo -- unsupported command\n"},
        {"?.", "Trelvo -- unsupported command\n"},
        {"$$ note", "Trelvo -- unsupported command\n"},
        {"version", "Trelvo -- unknown command\n"},
        {"a", "Trelvo -- unknown command\n"},
        {"dc 0x1000", "Trelvo -- unknown command\n"},
        {"dz 0x1000", "Trelvo -- unknown command\n"},
        {"ei 0x1000 1", "Trelvo -- unknown command\n"},
        {"helpme", "Trelvo -- unknown command\n"},
        {"help x", ""},
        {"dbx 0x1000", oneByte},  // only the letter after "d" counts
        {"d 0x1004", "0x0000000000001004 07060504 " + std::string(28, ' ') + "\"....\"\n"},
        {"db 0x1000 junk", "Trelvo -- symbol not found 'junk'\n" + oneByte},  // the range goes on without an end
        {"db 0x1000 0x1001 junk", "Trelvo -- extraneous characters on command line\n"},
        {"db nosuch", "Trelvo -- symbol not found 'nosuch'\nTrelvo -- invalid range specification\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(cmdtest::typeLine(c.line), c.printed) << c.line;
}

TEST_F(StdCommands, OptionalBangRunsUnknownWordsAsExtensionCommands)
{
    // With the option on, words the dispatcher does not know go to the extension manager; "help x"
    // is still handled before that and prints nothing.
    trelvo::Jt_optionalBang = true;
    // No extension is loaded: the extension manager answers for both kinds of word.
    EXPECT_EQ(cmdtest::typeLine("version"), "Trelvo -- extension command not found\n");
    EXPECT_EQ(cmdtest::typeLine("zork"), "Trelvo -- extension command not found\n");
    EXPECT_EQ(cmdtest::typeLine("help x"), "");
}

TEST_F(StdCommands, HelpSummary)
{
    EXPECT_EQ(cmdtest::typeLine("help"),
              "? <SYMBOL>      -- display SYMBOL value\n"
              ".<CMD> [<ARGS>] -- execute dot command\n"
              "!<CMD> {<ARGS>} -- execute extension command\n"
              "d<X> <RANGE>    -- display memory contents\n"
              "dt <SYMBOL>     -- dump symbolic type information\n"
              "e<X> <RANGE>    -- enter memory contents\n"
              "help            -- help\n"
              "q               -- quit debugger\n");
}

TEST_F(StdCommands, Values)
{
    // JtStd_eval returns 1 with the value set, or 0 with a message and the value untouched. 0x and
    // 0X read hex, 0n decimal, 0t and 0o octal, 0y binary, and anything else decimal, so 010 is
    // ten. Reading stops at the first character of no number (0y102 gives 2, 12abc gives 12),
    // backquotes between digits are skipped, and a leading minus negates in 64 bits: -0x10 gives
    // ~15.
    const struct {
        const char* text;
        int result;
        std::uint64_t value;
        const char* printed;
    } cases[] = {
        {"1000", 1, 1000, ""},
        {"0x10", 1, 16, ""},
        {"0X10", 1, 16, ""},
        {"0n10", 1, 10, ""},
        {"0t17", 1, 15, ""},
        {"0o17", 1, 15, ""},
        {"0y101", 1, 5, ""},
        {"0y102", 1, 2, ""},          // reading stops at the first character of no number
        {"0", 1, 0, ""},
        {"010", 1, 10, ""},           // a "0" before another character is dropped
        {"-1", 1, ~std::uint64_t(0), ""},
        {"-0x10", 1, ~std::uint64_t(15), ""},
        {"0x1122`3344`5566`7788", 1, 0x1122334455667788ULL, ""},
        {"12abc", 1, 12, ""},
        {"x", 1, 0x78, ""},
        {"-x", 1, ~std::uint64_t(0x77), ""},
        {"ffff0000", 1, 0x5150, ""},  // hexadecimal that starts with a letter is a symbol
        {"0x", 0, 0, "Trelvo -- logic error strtoul()[2] in JtStd_eval()\n"},
        {"0xg", 0, 0, "Trelvo -- logic error strtoul()[2] in JtStd_eval()\n"},
        {"nosuch", 0, 0, "Trelvo -- symbol not found 'nosuch'\n"},
    };
    for (const auto& c : cases) {
        // A sentinel that shows a failed evaluation leaves the value as it was.
        std::uint64_t value = 0xAAAA;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(trelvo::JtStd_eval(c.text, &value), c.result) << c.text;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.text;
        if (c.result) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        else EXPECT_EQ(value, 0xAAAAu) << c.text;
    }
}

TEST_F(StdCommands, Values32)
{
    // JtStd_eval32 keeps the low 32 bits, of a symbol's value too: 0xFFFFF80001002020 gives
    // 0x01002020. It takes no 0n or 0y prefix, so the text after the 0 is looked up as a symbol.
    const struct {
        const char* text;
        int result;
        std::uint32_t value;
        const char* printed;
    } cases[] = {
        {"0x12345", 1, 0x12345, ""},
        {"0x1122334455667788", 1, 0x55667788, ""},  // the lowest 32 bits
        {"0t10", 1, 10, ""},
        {"0o17", 1, 15, ""},
        {"-1", 1, 0xFFFFFFFF, ""},
        {"0n10", 0, 0, "Trelvo -- symbol not found 'n10'\n"},  // no "n" prefix here
        {"0y1", 0, 0, "Trelvo -- symbol not found 'y1'\n"},
        {"VERIDADOR!adm_data", 1, 0x01002020, ""},
    };
    for (const auto& c : cases) {
        std::uint32_t value = 0xAAAA;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(trelvo::JtStd_eval32(c.text, &value), c.result) << c.text;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.text;
        if (c.result) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST_F(StdCommands, Ranges)
{
    // getStd_range parses into the global range and returns the rest of the text, or nullptr on
    // error. L or l takes a count; a second address is an exclusive end, so 0x1000 to 0x1010 is 16
    // bytes and equal addresses give 0. A count of 200 is capped at 128 by getStd_rangeLimits, and
    // a range with neither end nor count is one unit.
    const struct {
        const char* text;
        bool ok;
        const char* left;
        std::uint64_t first;
        bool lastSet, countSet;
        std::uint64_t last;
        std::uint32_t count;
        std::uint32_t bytes;  // getStd_rangeLimits(128, 1)
        const char* printed;
    } cases[] = {
        {"0x1000", true, "", 0x1000, false, false, 0, 0, 1, ""},
        {"0x1000 L10", true, "", 0x1000, false, true, 0, 10, 10, ""},
        {"0x1000 L 0x10", true, "", 0x1000, false, true, 0, 16, 16, ""},
        {"0x1000 l200", true, "", 0x1000, false, true, 0, 200, 128, ""},
        {"0x1000 0x1010", true, "", 0x1000, true, false, 0x1010, 0, 16, ""},
        {"0x1000 0x1000", true, "", 0x1000, true, false, 0x1000, 0, 0, ""},
        {"0x1000 0x0ff0", false, nullptr, 0x1000, true, false, 0x0ff0, 0, 0,
         "Trelvo -- bad range specification -- last < first\n"},
        {"0x1000 L", false, nullptr, 0x1000, false, false, 0, 0, 0,
         "Trelvo -- '0x1000 L' specified without token following 'L'\n"},
        {"0x2000 L4 more text", true, "more text", 0x2000, false, true, 0, 4, 4, ""},
        {"0x3000 nosuch", true, "", 0x3000, false, false, 0, 0, 1, "Trelvo -- symbol not found 'nosuch'\n"},
        {"", true, "", 0x3000, false, false, 0, 0, 1, ""},  // continues at the current address
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // The global range is not reset between cases: the empty last case keeps 0x3000, the first
        // address of the case before it, so the cases' order matters.
        const char* left = trelvo::getStd_range(c.text, &trelvo::range);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.text;
        ASSERT_EQ(left != nullptr, c.ok) << c.text;
        if (left) {
            EXPECT_STREQ(left, c.left) << c.text;
        }
        EXPECT_EQ(trelvo::range.first, c.first) << c.text;
        EXPECT_EQ(trelvo::range.lastSet, c.lastSet) << c.text;
        EXPECT_EQ(trelvo::range.countSet, c.countSet) << c.text;
        if (c.lastSet) {
            EXPECT_EQ(trelvo::range.last, c.last) << c.text;
        }
        if (c.countSet) {
            EXPECT_EQ(trelvo::range.count, c.count) << c.text;
        }
        if (c.ok) {
            // getStd_rangeLimits returns units, capped at the maximum divided by the unit; with a
            // unit of 1 units and bytes are the same.
            EXPECT_EQ(trelvo::getStd_rangeLimits(128, 1, &trelvo::range), c.bytes) << c.text;
        }
    }
}

TEST_F(StdCommands, EmptyRangeBeforeAnyAddress)
{
    // With no address given yet, an empty range is refused outright.
    EXPECT_EQ(cmdtest::typeLine("db"),
              "Trelvo -- first range specification can not be empty\nTrelvo -- invalid range specification\n");
    trelvo::StdRange r{};
    r.countSet = true;
    r.count = 3;
    // Three units of 8 bytes fit in 128, so all three come back.
    EXPECT_EQ(trelvo::getStd_rangeLimits(128, 8, &r), 3u);
    r.count = 0x40000000;  // count × unit beyond 32 bits is still capped
    // 0x40000000 × 8 is 2^33, beyond 32 bits, yet the result is still capped at 128 / 8 = 16.
    EXPECT_EQ(trelvo::getStd_rangeLimits(128, 8, &r), 16u);
}

TEST_F(StdCommands, QuestionMark)
{
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"? 10", "0x000000000000000A\n"},
        {"? 0x10,d", "16\n"},
        {"? -1,u", "4294967295\n"},
        {"? -1,D", "-1\n"},
        {"? -1,i", "-1\n"},
        {"? 0y101,x", "0x00000005\n"},
        {"? 8,o", "0o00000000010\n"},
        {"? 0x141,c", "'A'\n"},
        {"? 0x1122334455667788,I", "0x1122334455667788\n"},
        {"? 0x10 , d", "16\n"},
        {"? ,x", "0x0000000000000078\n"},  // leading commas are skipped: the symbol x
        {"?", "Trelvo -- symbol name not specified\n"},
        {"? *", "Trelvo -- symbol name not specified\n"},
        {"? 1,h", "Trelvo -- length modifiers are unsupported\n"},
        {"? 1,L", "Trelvo -- length modifiers are unsupported\n"},
        {"? 1,z", "Trelvo -- unknown format specifier\n"},
        {"? nosuch,z", "Trelvo -- symbol not found 'nosuch'\n"},
        {"? 1,s", "Trelvo -- format 's' needs '*' before the expression\n"},
        {"? 1,f", "Trelvo -- format 'f' needs '*' before the expression\n"},
        {"? 1,e", "Trelvo -- format 'e' needs '*' before the expression\n"},
        {"? 1,G", "Trelvo -- format 'G' needs '*' before the expression\n"},
        {"? *0x1041,c", "'i'\n"},
        {"? *0x1004,x", "0x07060504\n"},
        {"? *0x1008", "0x0F0E0D0C0B0A0908\n"},
        {"? * 0x1004,d", "117835012\n"},
        {"? *0x1040,s", "\"disk array\"\n"},
        {"? *0x1080,f", "3.250000\n"},
        {"? *0x1080,g", "3.25\n"},
        {"? *0x1080,e", "3.250000e+00\n"},
        {"? *0x10FF,x", "Trelvo -- failure executing '?' command\n"},
        {"? *0x1090,s", "Trelvo -- failure executing '?' command\n"},  // 128 bytes run off the end
        {"?10", "Trelvo -- symbol name not specified\n"},  // the word is "?10": nothing after it
    };
    for (const auto& c : cases) EXPECT_EQ(cmdtest::typeLine(c.line), c.printed) << c.line;
}

TEST_F(StdCommands, StoredTextIsCutAt127Characters)
{
    std::vector<std::uint8_t> text(200, 'z');
    target.map(0x5000, text);
    // Even with 200 bytes of 'z' mapped and no NUL among them, the printed text stops at 127
    // characters.
    EXPECT_EQ(cmdtest::typeLine("? *0x5000,s"), "\"" + std::string(127, 'z') + "\"\n");
}

TEST_F(StdCommands, CommandFileFromTheWord)
{
    hosttest::TempDir dir;
    std::string path = dir.write("cmds.txt", "help x\n");
    // The path ends at the first space, so the words after it are ignored; the file's "help x"
    // prints nothing.
    EXPECT_EQ(cmdtest::typeLine("$<" + path + " ignored words"), "");
    EXPECT_TRUE(trelvo::Jt_source);
    // The command file stays open as source slot 0 after the line; TearDown's reset closes it.
    EXPECT_EQ(trelvo::srcShareIndex, 0);
}

}  // namespace
}  // namespace std_commands_test
