// The argument readers: ArgToken numbers, the switch parser, keyword abbreviations.
#include "extension_kit.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/profile.h"

#include <cstring>
#include <string>
#include <vector>

namespace args_test {
namespace {

using testkit::ExtensionTest;

struct ArgCase {
    const char* text;
    int n;
    std::uint32_t want;
};

TEST_F(ExtensionTest, GetArgNReadsArgTokens) {
    const ArgCase cases[] = {
        {"10 0x10 010 0n10 a", 1, 10},
        {"10 0x10 010 0n10 a", 2, 16},
        {"10 0x10 010 0n10 a", 3, 8},
        {"10 0x10 010 0n10 a", 4, 10},
        {"10 0x10 010 0n10 a", 5, 10},
        {"10 0x10 010 0n10 a", 6, 0},
        {"10 0x10 010 0n10 a", 0, 10},  // 0 means the first token too
        {"65535", 1, 65535},
        {"65536", 1, 0x65536},
        {"100000", 1, 0x100000},
        {"415029", 1, 0x415029},  // its hexadecimal reading is above 0x65536: stays hexadecimal
        {"65535a", 1, 0x65535A},
        {"-20", 1, static_cast<std::uint32_t>(-20)},
        {"-0x10", 1, static_cast<std::uint32_t>(-16)},
        {"12g", 1, 0},
        {"0x1g", 1, 0},
        {"0x", 1, 0},
        {"0XfF", 1, 0xFF},
        {"0n12x", 1, 12},  // decimal reading stops at the first non-digit
        {"0N12", 1, 0},    // only a lower-case n means decimal; "0N" is read as octal 0
        {"0778", 1, 63},
        {"07a", 1, 0x7A},
        {"09", 1, 0},
        {"0", 1, 0},
        {"", 1, 0},
        {" 5", 1, 0},  // token 1 is the empty text before the blank
        {" 5", 2, 5},
        {"1   \t  2", 2, 2},
        {"1\t2", 2, 2},
        {"ffffffff", 1, 0xFFFFFFFF},
        {"1ffffffff", 1, 0xFFFFFFFF},  // 32-bit wrap-around
        {"1`0", 1, 0},                 // no backquote in this flavour's numbers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' token " + std::to_string(c.n));
        EXPECT_EQ(brendl::getArgN(c.text, c.n), c.want);
    }
}

TEST_F(ExtensionTest, GetArgNLeavesTheTextAndReadsAtMost1023Characters) {
    std::string text(1023, '1');
    text += " 7";  // beyond the copy
    std::string before = text;
    EXPECT_EQ(brendl::getArgN(text.c_str(), 2), 0u);
    EXPECT_EQ(text, before);
    std::string fits = std::string(1020, ' ').replace(0, 1, "1") + " 7";
    EXPECT_EQ(brendl::getArgN(fits.c_str(), 2), 7u);
}

TEST(ParseValue64, ReadsOneTokenIn64Bits) {
    const struct {
        const char* token;
        std::uint64_t want;
    } cases[] = {
        {"0x10000000000", 1ull << 40},
        {"-0n5", static_cast<std::uint64_t>(-5)},
        {"019", 0x19},
        {"018", 0x18},
        {"09", 9},
        {"017", 15},
        {"01a", 0x1A},
        {"10", 10},
        {"65536", 0x65536},
        {"123456789abc", 0x123456789ABCull},
        {"100000000", 0x100000000ull},  // no 32-bit wrap: hexadecimal above the threshold
        {"12 34", 0},                   // a blank is an invalid character in a hexadecimal reading
        {"0x1 2", 0},
        {"0n12 3", 12},                 // ... and ends decimal and octal readings
        {"017 1", 15},
        {"", 0},
        {"zz", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(brendl::parseValue64(c.token), c.want);
    }
}

// One strOpt call's outcome: its return, the letter and the value left behind.
struct OptStep {
    int result;
    char letter;
    const char* value;  // nullptr: optValue is null
};

struct OptCase {
    const char* text;
    const char* options;
    std::vector<OptStep> steps;
};

TEST_F(ExtensionTest, StrOptWalksSwitchesAndValues) {
    const OptCase cases[] = {
        {"-g 12 -c rest", "g:c", {{'g', 'g', "12"}, {'c', 'c', nullptr}, {-1, 0, "rest"}}},
        {"", "g:c", {{-1, 0, ""}}},
        {"-", "g:c", {{'?', 0, nullptr}, {-1, 0, ""}}},  // a lone "-" once, then the scan ends
        {"-c -", "c", {{'c', 'c', nullptr}, {'?', 0, nullptr}, {-1, 0, ""}}},
        {"-x", "c", {{'?', 'x', nullptr}}},
        {"-f", "f:", {{':', 'f', nullptr}}},
        {"-f", "f::", {{'f', 'f', nullptr}}},
        {"-f -5", "f:", {{':', 'f', nullptr}}},
        {"-f a-b", "f:b", {{'f', 'f', "a"}, {'b', 'b', nullptr}, {-1, 0, ""}}},
        {"-cA", "cA", {{'c', 'c', nullptr}, {-1, 0, "A"}}},
        {"-g12", "g:", {{'g', 'g', "12"}, {-1, 0, ""}}},
        {"  -c  \t tail text", "-c", {{'c', 'c', nullptr}, {-1, 0, "tail text"}}},
        {"-:", "a:", {{'?', ':', nullptr}}},  // ":" is never an option letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' with '" + c.options + "'");
        brendl::resetOptionParser();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const OptStep& step = c.steps[i];
            EXPECT_EQ(brendl::strOpt(c.text, c.options), step.result);
            EXPECT_EQ(brendl::optLetter, step.letter);
            if (step.value)
                EXPECT_STREQ(brendl::optValue, step.value);
            else
                EXPECT_EQ(brendl::optValue, nullptr);
        }
    }
}

TEST_F(ExtensionTest, StrOptCutsALongValueAndGoesOnAfterIt) {
    std::string text = "-f " + std::string(100, 'v') + " -c";
    brendl::resetOptionParser();
    EXPECT_EQ(brendl::strOpt(text.c_str(), "f:c"), 'f');
    EXPECT_EQ(std::string(brendl::optValue), std::string(79, 'v'));
    EXPECT_EQ(brendl::strOpt(text.c_str(), "f:c"), 'c');
}

// The parse of one command must not carry into the next: the host frees each argument text
// after its command (the kit does, so a stale position shows under the address sanitizer).
std::vector<int> seen;
void stopsAtUnknownSwitch(const brendl::Call& call) { seen.push_back(brendl::strOpt(call.args, "a")); }
void readsAllSwitches(const brendl::Call& call) {
    for (int r; (r = brendl::strOpt(call.args, "a")) != -1;)
        seen.push_back(r);
    seen.push_back(-1);
}

TEST_F(ExtensionTest, EveryCommandStartsWithAFreshOptionParser) {
    seen.clear();
    std::string first = "-z -a";
    brendl::runCommand("first", stopsAtUnknownSwitch, {nullptr, nullptr, 0, 0, first.c_str()});
    first.assign(64, '#');  // the host reuses its buffer
    std::string second = "-a";
    brendl::runCommand("second", readsAllSwitches, {nullptr, nullptr, 0, 0, second.c_str()});
    EXPECT_EQ(seen, (std::vector<int>{'?', 'a', -1}));
}

TEST(MatchAbbrev, AcceptsFromTheMarkUpToTheWholeKeyword) {
    const struct {
        const char* word;
        const char* pattern;
        int want;
    } cases[] = {
        {"c", "c|lear", 1},    {"cl", "c|lear", 1},  {"clear", "c|lear", 1}, {"", "c|lear", 0},
        {"clears", "c|lear", 0}, {"cx", "c|lear", 0}, {"C", "c|lear", 0},     {"se", "se|t", 1},
        {"s", "se|t", 0},      {"set", "se|t", 1},   {"list", "list", 0},     {"l", "list", 0},
        {"sh", "sh|ow", 1},    {"show", "sh|ow", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " ~ " + c.pattern);
        EXPECT_EQ(brendl::matchAbbrev(c.word, c.pattern), c.want);
    }
}

}  // namespace
}  // namespace args_test
