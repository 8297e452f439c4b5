// The flag printer with 64-bit name callbacks and the indentation helpers.
#include "t64_fixture.h"
#include "target64/printers64.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace brendl::t64;
using t64test::T64Test;

// Each call of bitName appends its value here; cleared for each case, it shows which bits the
// printer looked up and in what order.
std::vector<std::uint64_t> asked;  // the values the name function was called with

// Names three bits; any other value gets the generic name, which the printer prints like any
// other.
const char* bitName(std::uint64_t value) {
    asked.push_back(value);
    switch (value) {
    case 0x1:
        return "BIT0";
    case 0x2:
        return "BIT1";
    case 0x80000000:
        return "BIT31";
    default:
        return "Unknown flag";
    }
}

TEST_F(T64Test, FlagBitsArePrintedHighestFirstFromTheLow32Bits) {
    // Only the low 32 bits are looked at: bit 32 of 0x100000001 is dropped and 0xFFFFFFFF00000000
    // prints nothing; set bits go highest first, one line each after the indent's blanks.
    const struct {
        std::uint32_t indent;
        std::uint64_t flags;
        const char* want;
        std::vector<std::uint64_t> asked;
    } cases[] = {
        {8, 0, "", {}},
        {8, 0x100000001, "        BIT0\n", {0x1}},
        {8, 0xFFFFFFFF00000000, "", {}},
        {0, 0x3, "BIT1\nBIT0\n", {0x2, 0x1}},
        {2, 0x80000010, "  BIT31\n  Unknown flag\n", {0x80000000, 0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        host.clearLogs();
        asked.clear();
        printFlagBits64(c.indent, bitName, c.flags);
        EXPECT_EQ(host.output, c.want);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(T64Test, EachBlankOfTheIndentIsOneOutputCall) {
    // An indent of 3 before one name: three single-blank output calls, then the name with its
    // newline.
    printFlagBits64(3, bitName, 0x1);
    EXPECT_EQ(host.outputCalls, (std::vector<std::string>{" ", " ", " ", "BIT0\n"}));
}

TEST_F(T64Test, IndentationLevelsAreTwoBlanksEachUpTo19) {
    for (std::uint32_t level : {0u, 1u, 7u, 19u}) {
        SCOPED_TRACE(level);
        host.clearLogs();
        const char* text = indentString(level);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), std::string(2 * level, ' '));
        printIndent(level);
        EXPECT_EQ(host.output, std::string(2 * level, ' '));
    }
    // From level 20 up, the largest value included, there is no string and printIndent prints
    // nothing.
    for (std::uint32_t level : {20u, 21u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(level);
        host.clearLogs();
        EXPECT_EQ(indentString(level), nullptr);
        printIndent(level);
        EXPECT_TRUE(host.outputCalls.empty());
    }
}

}  // namespace
