/*
 * Exercises the msfmt formatter. fmt32 and fmt64 pass C varargs to vformatString with a 32-bit or
 * 64-bit pointer width, and formatArgs and formatArgsString take tagged Arg lists instead. The
 * tests cover the size prefixes I64, I32, I, l, ll, h and w, the %p and %S forms, and widths and
 * precisions given inline or by "*". They also check that %n writes nothing, that widths are
 * clamped to kMaxFieldWidth, and that output is cut to the buffer size with a terminator. With
 * tagged arguments, a conversion whose Arg has the wrong kind or is missing is copied out as
 * literal text.
 */
#include "msfmt/msfmt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Passes the varargs on with a 32-bit pointer width, which governs %p and %I.
std::string fmt32(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = msfmt::vformatString(format, args, {msfmt::PointerWidth::Bits32});
    va_end(args);
    return s;
}

// The same with a 64-bit pointer width.
std::string fmt64(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = msfmt::vformatString(format, args, {msfmt::PointerWidth::Bits64});
    va_end(args);
    return s;
}

struct Case {
    std::string got;
    const char* want;
};

TEST(Msfmt, Conversions) {
    const std::uint64_t big = 0x123456789ABCDEF0ull;
    const std::uint16_t wide[] = {'d', 'i', 's', 'k', 0};
    // Traces: "l" is 32 bits, so %lu takes 4000000000 without eating the 7. %hx keeps the low 16
    // bits, 5678, and %hd reads 0xFFFF as -1. A 32-bit %p always prints eight digits, ignoring
    // "-12". 2.25 with one decimal prints 2.2. An unknown %y is copied out unchanged.
    const Case cases[] = {
        {fmt32("%x", 0xBEEFu), "beef"},
        {fmt32("%08x", 0x1234u), "00001234"},
        {fmt32("%X", 0xabcu), "ABC"},
        {fmt32("%I64x", big), "123456789abcdef0"},
        {fmt32("%I64X", big), "123456789ABCDEF0"},
        {fmt32("%I64d", static_cast<std::int64_t>(-5)), "-5"},
        {fmt32("%llx", big), "123456789abcdef0"},
        // "%I64lx" takes one 64-bit argument; the next conversion gets its own.
        {fmt32("%I64lx %s", big, "next"), "123456789abcdef0 next"},
        // "l" is 32 bits: a following argument must not be swallowed.
        {fmt32("%lu %lu", 4000000000u, 7u), "4000000000 7"},
        {fmt32("%ld", -3), "-3"},
        {fmt32("%lx %s", 0xFFFFFFFFu, "next"), "ffffffff next"},
        {fmt32("%I32x", 0x10u), "10"},
        {fmt32("%d", -42), "-42"},
        {fmt32("%u", 3000000000u), "3000000000"},
        {fmt32("%s", "text"), "text"},
        {fmt32("%s", static_cast<const char*>(nullptr)), "(null)"},
        {fmt32("%.*s", 3, "abcdef"), "abc"},
        {fmt32("%c%c", 'o', 'k'), "ok"},
        {fmt32("%p", 0x1234u), "00001234"},
        {fmt64("%p", big), "123456789abcdef0"},
        {fmt64("%p", std::uint64_t{0xFF}), "ff"},
        // A 64-bit "%p" prints as "%I64x" with the same flags and width.
        {fmt64("[%08p]", std::uint64_t{0xFF}), "[000000ff]"},
        {fmt64("[%-6p]", std::uint64_t{0xFF}), "[ff    ]"},
        {fmt64("%#p", std::uint64_t{0xFF}), "0xff"},
        {fmt32("[%-12p]", 0x1234u), "[00001234]"},
        {fmt32("100%%", 0), "100%"},
        {fmt32("[%-6d]", 12), "[12    ]"},
        {fmt32("[%6s]", "ab"), "[    ab]"},
        {fmt32("[%*d]", 4, 7), "[   7]"},
        {fmt32("[%-20s]", "help"), "[help                ]"},
        {fmt32("0x%02X  ", 0xAu), "0x0A  "},
        {fmt32("%hx", 0x12345678u), "5678"},
        {fmt32("%hd", 0xFFFFu), "-1"},
        {fmt32("%S", wide), "disk"},
        {fmt32("%ws", wide), "disk"},
        {fmt32("%Ix", 0xFFu), "ff"},
        {fmt64("%Ix", big), "123456789abcdef0"},
        {fmt32("%5.1f", 2.25), "  2.2"},
        {fmt32("%y"), "%y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Msfmt, APrecisionBoundsTheTextRead) {
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    // A precision of 4 stops reading after four characters, so an array without a terminator is
    // never read past.
    EXPECT_EQ(fmt32("[%.4s]", unterminated), "[abcd]");
    EXPECT_EQ(fmt32("[%.*s]", 2, unterminated), "[ab]");
}

TEST(Msfmt, RefusesPercentN) {
    int target = 12345;
    // %n produces no text and leaves its target untouched.
    EXPECT_EQ(fmt32("a%nb", &target), "ab");
    EXPECT_EQ(target, 12345);
}

TEST(Msfmt, ClampsWidthAndPrecision) {
    // A width of 99999 is clamped, so the output is exactly kMaxFieldWidth characters.
    std::string wide = fmt32("%99999d", 1);
    EXPECT_EQ(wide.size(), static_cast<std::size_t>(msfmt::kMaxFieldWidth));
    std::string star = fmt32("%*s", 1 << 30, "x");
    EXPECT_EQ(star.size(), static_cast<std::size_t>(msfmt::kMaxFieldWidth));
}

TEST(Msfmt, StarWidthOfIntMinIsClampedLeftAligned) {
    // A negative "*" width means "-" and its size; the most negative int has no positive twin.
    EXPECT_EQ(fmt32("[%*d]", INT_MIN, 7), "[7" + std::string(msfmt::kMaxFieldWidth - 1, ' ') + "]");
    EXPECT_EQ(fmt32("[%*d]", -3, 7), "[7  ]");
    // A negative precision counts as none.
    EXPECT_EQ(fmt32("[%.*s]", INT_MIN, "abc"), "[abc]");
}

TEST(Msfmt, TaggedArgumentsServeOnlyTheirKind) {
    using msfmt::Arg;
    // The string_view length bounds the text, so no terminator is needed.
    const char raw[] = {'d', 'i', 's', 'k'};  // no terminator: the view bounds it
    // U+0100 has no single-byte form and prints as '?'.
    const std::u16string_view wide = u"sp\u0100a";
    const struct {
        const char* format;
        std::vector<Arg> args;
        const char* want;
    } cases[] = {
        {"x=%x\n", {Arg::num(0x1234)}, "x=1234\n"},
        {"%I64X %I32x", {Arg::num(0x123456789ABCDEF0ull), Arg::num(0x123456789ABCDEF0ull)},
         "123456789ABCDEF0 9abcdef0"},
        {"%-6s|%.2s|", {Arg::str(std::string_view(raw, sizeof raw)), Arg::str("abc")}, "disk  |ab|"},
        {"%s", {Arg::str(std::string_view("ab\0cd", 5))}, "ab"},
        {"%S %ws %ls", {Arg::wstr(wide), Arg::wstr(u"x"), Arg::wstr(u"y")}, "sp?a x y"},
        {"[%*d]", {Arg::num(4), Arg::num(7)}, "[   7]"},
        {"%p", {Arg::num(0xFFFFF80000001000ull)}, "fffff80000001000"},
        {"%c", {Arg::num('k')}, "k"},
        // A number where a text belongs is never read as an address; the next conversion keeps
        // its own argument.
        {"%s=%d", {Arg::num(0xFFFFF80000001000ull), Arg::num(5)}, "%s=5"},
        {"%d %S", {Arg::str("t"), Arg::str("u")}, "%d %S"},
        {"%x %x", {Arg::num(1)}, "1 %x"},
        {"[%*d]", {Arg::str("w"), Arg::num(7)}, "[%*d]"},
        {"%5.1f|%d", {Arg::num(2), Arg::num(3)}, "%5.1f|3"},
        {"a%nb%d", {Arg::num(0), Arg::num(9)}, "ab9"},
        {"100%%", {}, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(msfmt::formatArgsString(c.format, c.args), c.want);
    }
}

TEST(Msfmt, TaggedArgumentsNeverWritePastBuffer) {
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    const msfmt::Arg args[] = {msfmt::Arg::str("abcdef"), msfmt::Arg::num(0x1234)};
    // A buffer of size 8 takes 7 characters plus the terminator. The return value is the count
    // written, and buf[8] keeps its 'Z'.
    EXPECT_EQ(msfmt::formatArgs(buf, 8, "%s-%08x", args), 7u);
    EXPECT_STREQ(buf, "abcdef-");
    EXPECT_EQ(buf[8], 'Z');
    const msfmt::Arg pointer[] = {msfmt::Arg::num(0x1234)};
    // A tagged %p with a 32-bit width pads to eight digits like the varargs form.
    EXPECT_EQ(msfmt::formatArgsString("%p", pointer, {msfmt::PointerWidth::Bits32}), "00001234");
}

TEST(Msfmt, NeverWritesPastBuffer) {
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    std::size_t n = msfmt::format(buf, 8, "%s-%08x", "abcdef", 0x1234u);
    EXPECT_EQ(n, 7u);
    EXPECT_STREQ(buf, "abcdef-");
    EXPECT_EQ(buf[8], 'Z');

    char one[1] = {'Z'};
    // A one-byte buffer holds only the terminator, so nothing is written and 0 is returned.
    EXPECT_EQ(msfmt::format(one, 1, "%s", "abc"), 0u);
    EXPECT_EQ(one[0], '\0');
}

TEST(Msfmt, TrailingPercentEndsText) {
    // A % at the end of the format, even after a flag, ends the text and adds nothing.
    EXPECT_EQ(fmt32("abc%"), "abc");
    EXPECT_EQ(fmt32("abc%-"), "abc");
}

}  // namespace
