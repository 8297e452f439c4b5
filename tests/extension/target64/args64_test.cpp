// 64-bit argument tokens, with and without the backquote between an address's halves.
#include "framework/args.h"
#include "framework/flavour_sets.h"
#include "framework/names.h"
#include "t64_fixture.h"
#include "target64/args64.h"

#include <cstdint>
#include <span>
#include <string>

namespace {

using brendl::t64::getArgN64;
using brendl::t64::getArgN64Strict;
using t64test::T64Test;

constexpr std::uint64_t kAllBits = ~std::uint64_t{0};

struct TokenCase {
    const char* token;
    std::uint64_t loose;   // getArgN64
    std::uint64_t strict;  // getArgN64Strict
};

// Each token alone as the argument text, read by both forms.
void expectTokens(std::span<const TokenCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(getArgN64(c.token, 1), c.loose);
        EXPECT_EQ(getArgN64Strict(c.token, 1), c.strict);
    }
}

TEST(GetArgN64, WorkedValues) {
    const TokenCase cases[] = {
        {"10", 10, 10},
        {"65535", 65535, 65535},
        {"65536", 0x65536, 0x65536},
        {"ff", 0xFF, 0xFF},
        {"0x10", 0x10, 0x10},
        {"0n99", 99, 99},
        {"0n12ab", 12, 12},
        {"010", 8, 8},
        {"019", 1, 1},
        {"01f", 0x1F, 0x1F},
        {"-1", kAllBits, kAllBits},
        {"12g", 0, 0},
        {"100000000", 0x100000000, 0x100000000},
        {"fffff800`00000000", 0xFFFFF80000000000, 0},
        {"1`0", 1, 0},
    };
    expectTokens(cases);
}

TEST(GetArgN64, TokenEdges) {
    const TokenCase cases[] = {
        {"-0x10", ~std::uint64_t{0xF}, ~std::uint64_t{0xF}},
        {"-", 0, 0},
        {"-12g", 0, 0},
        {"0", 0, 0},
        {"0x", 0, 0},
        {"0n", 0, 0},
        {"0789", 7, 7},
        {"0N5", 0, 0},
        {"0x1`2", 0x12, 0},
        {"99999", 0x99999, 0x99999},
        {"123456789abcdef01", 0x23456789ABCDEF01, 0x23456789ABCDEF01},  // 17 digits keep the last 16
        {"0xFFFFFFFFFFFFFFFF", kAllBits, kAllBits},
        {"0a`b", 0xAB, 0},  // a letter ends the octal run: the whole token is hexadecimal
        {"-fffff800`00000000", 0x0000080000000000, 0},
    };
    expectTokens(cases);
}

TEST(GetArgN64, SelectingTheToken) {
    const struct {
        const char* text;
        unsigned n;
        std::uint64_t want;
    } cases[] = {
        {"", 1, 0},
        {"", 3, 0},
        {"  5", 1, 0},
        {"  5", 2, 5},
        {"a\t\t b", 2, 0xB},
        {"a b", 0, 0xA},
        {"a b", 1, 0xA},
        {"a b", 3, 0},
        {"a b", 1000, 0},
        {"10 0x10 010 0n10 a fffff800`00000001", 6, 0xFFFFF80000000001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "] " + std::to_string(c.n));
        EXPECT_EQ(getArgN64(c.text, c.n), c.want);
        EXPECT_EQ(getArgN64Strict(c.text, c.n), c.want == 0xFFFFF80000000001 ? 0 : c.want);
    }
}

TEST(GetArgN64, TheTextIsLeftUnchanged) {
    const std::string original = "fffff800`00001000 12 -3";
    std::string text = original;
    EXPECT_EQ(getArgN64(text.c_str(), 2), 12u);
    EXPECT_EQ(getArgN64(text.c_str(), 1), 0xFFFFF80000001000u);
    EXPECT_EQ(text, original);
}

// This flavour's 32-bit reader skips the backquote too and keeps the low half.
TEST_F(T64Test, GetArgNSkipsTheBackquoteAndKeepsTheLowHalf) {
    EXPECT_EQ(brendl::getArgN("fffff800`00001000", 1), 0x1000u);
    EXPECT_EQ(brendl::getArgN("0x1`2", 1), 0x12u);
}

TEST_F(T64Test, GetArgNSkipsBackquotesInHexadecimal) {
    const struct {
        const char* text;
        int n;
        std::uint32_t want;
    } cases[] = {
        {"fffff800`00000000", 1, 0},        // low 32 bits of 0xFFFFF80000000000
        {"fffff800`12345678", 1, 0x12345678},
        {"0x1`2", 1, 0x12},
        {"1`0", 1, 1},                      // 0x10 is small and has no letter: decimal up to the backquote
        {"01`7", 1, 1},                     // the backquote ends an octal run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(brendl::getArgN(c.text, c.n), c.want);
    }
}

// A name row of some 32-bit-target flavours is no row of this flavour.
TEST_F(T64Test, NameRowsOfTheTarget32FlavoursAreNotThisFlavours) {
    const brendl::NameRow rows[] = {
        {1, "everywhere"},
        {2, "second platform", brendl::kSecondPlatform},
        {2, "first platform", brendl::kFirstPlatform},
    };
    EXPECT_STREQ(brendl::nameOf(rows, 1, "Unknown"), "everywhere");
    EXPECT_STREQ(brendl::nameOf(rows, 2, "Unknown"), "Unknown");
}

}  // namespace
