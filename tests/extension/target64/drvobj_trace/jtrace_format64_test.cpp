// The record formatter of the 64-bit-target jtrace: messages expanded from the target's format
// texts with the record's four 64-bit arguments, the record kinds, the prefix pieces and the
// filter.
#include "jtrace64_target.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

using namespace jtrace64;
using testing::HasSubstr;

// An address at which no record is written, used wherever a read of the target must fail.
constexpr std::uint64_t kUnreadable = 0xFFFFF800DEAD0000ULL;

class JtraceFormat64 : public JtraceViews64 {
public:
    void SetUp() override
    {
        JtraceViews64::SetUp();
        // Output then starts right after the ring header, with no date line unless a test passes
        // -T.
        testkit::run("jdefault", "-T off");
        // Ring 0 has four slots and slot 0 as its newest, matching header(0, 0, 4).
        makeRing(0, 4, 0);
    }
    // The message of one record at slot 0, shown alone and quiet.
    std::string message(std::uint64_t format, std::vector<std::uint64_t> args)
    {
        // Missing arguments become 0, since a record always carries four.
        args.resize(4);
        putRecord(0, 0, {at(1), format, {args[0], args[1], args[2], args[3]}});
        std::string got = testkit::run("jtrace", "-q");
        std::string head = header(0, 0, 4);
        EXPECT_EQ(got.substr(0, head.size()), head);
        // If the output is shorter than the header, the whole output is returned so the mismatch
        // shows in the test.
        return got.size() >= head.size() ? got.substr(head.size()) : got;
    }
};

struct TextCase {
    const char* text;
    std::vector<std::uint64_t> args;
    const char* expected;  // null: computed in the test
};

// The cases show that %x prints all 64 bits while %I32x keeps the low 32, and that a fifth
// conversion with only four arguments prints '#'. They also show that a missing final newline is
// added, that "\r\n" becomes a space and a newline, and that a trailing "\r" or spaces after the
// last newline are dropped.
TEST_F(JtraceFormat64, FormatTexts)
{
    // The address of this text is passed as the %s argument, and the formatter reads the string
    // from the target.
    const std::uint64_t disk = text("disk0");
    const TextCase cases[] = {
        {"x=%x\n", {0x1234}, "x=1234\n"},
        {"x=%x\n", {0x500001234ULL}, "x=500001234\n"},
        {"x=%I32x\n", {0x500001234ULL}, "x=1234\n"},
        {"x=%I64x y=%lX\n", {0xABCDEF0123ULL, 0x1234567890ULL}, "x=abcdef0123 y=1234567890\n"},
        {"%d %d %d %d %d\n", {1, 2, 3, 4}, "1 2 3 4 #\n"},
        {"100%% done\n", {}, "100% done\n"},
        {"%-6d|%04x|%c\n", {static_cast<std::uint64_t>(-3), 0xAB, 'A'}, "-3    |00ab|A\n"},
        {"p=%p\n", {0xFFFFF80012345678ULL}, "p=FFFFF80012345678\n"},
        {"name=%s!\n", {disk}, "name=disk0!\n"},
        {"no newline %d", {7}, "no newline 7\n"},
        {"two\r\n", {}, "two \n"},
        {"tail\r", {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF}, "tail\n"},
        {"tail\n   ", {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF}, "tail\n"},
        {"hello", {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF}, "hello\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(message(text(c.text), c.args), c.expected);
    }
}

TEST_F(JtraceFormat64, TextsWhoseLinesDependOnAddresses)
{
    std::uint64_t rate = text("rate %f\n");
    // %f is not expanded: the line shows the conversion, the text's own address in 16 hex digits
    // and the raw text, so the expectation depends on where text() placed it.
    EXPECT_EQ(message(rate, {}), printfText("rate ?%%f:%16llX: rate %%f\n\n", ull(rate)));
    // A %s pointer that cannot be read is printed as its 16-digit address instead.
    EXPECT_EQ(message(text("name=%s!\n"), {kUnreadable}), printfText("name=%16llX!\n", ull(kUnreadable)));
    // Unlike the "hello" case above, whose arguments are all 0xDEADBEEF, these arguments make the
    // text padded to 22 columns and followed by all four arguments in hex.
    EXPECT_EQ(message(text("hello"), {1, 2, 3, 4}), printfText("%-22s %16llX, %16llX, %16llX, %16llX\n", "hello",
                                                               1ULL, 2ULL, 3ULL, 4ULL));
    // 127 characters that end inside a conversion.
    const std::string cut = std::string(125, 'a') + "%5";
    // 125 characters plus "%5" make 127; the cut conversion is replaced by "[MAX 128]".
    EXPECT_EQ(message(text(cut), {1}), std::string(125, 'a') + "[MAX 128]\n");
    // A 16-bit text.
    std::uint64_t wide = textAt;
    // Moving textAt on keeps the next text() call from landing on the wide string.
    textAt += 0x100;
    // These are the little-endian 16-bit characters of "disk"; %S and %ls both read this form.
    target->record("TRACE_TEXT", wide).bytes("text", {'d', 0, 'i', 0, 's', 0, 'k', 0});
    EXPECT_EQ(message(text("wide=%S %ls\n"), {wide, wide}), "wide=disk disk\n");
    // An unreadable format text, and a kind without a text.
    for (std::uint64_t format : {kUnreadable, std::uint64_t{17}})
        EXPECT_EQ(message(format, {1, 2, 3, 4}), printfText("slot=%d id=%16llx, %16llX, %16llX, %16llX, %16llX\n", 0,
                                                            ull(format), 1ULL, 2ULL, 3ULL, 4ULL));
}

// Widths that ask for more than the line holds: the line is cut at 767 characters.
TEST_F(JtraceFormat64, ALongLineIsCutAt767Characters)
{
    // Each %0500d gives 500 characters: the first is 499 zeros and "1", and 267 zeros of the
    // second fill the line to 767, so the rest, the "2" and the newline are dropped.
    EXPECT_EQ(message(text("%0500d%0500d\n"), {1, 2}), std::string(499, '0') + "1" + std::string(267, '0'));
}

// A format text inside the ring's own storage is shown unchanged.
TEST_F(JtraceFormat64, ATextInsideTheRingIsShownUnchanged)
{
    makeRing(0, 8, 0);
    // The address of slot 5 inside ring 0's 8 * 56 bytes of storage.
    std::uint64_t inside = ringAddress(0) + 56 * 5;
    target->record("TRACE_TEXT", inside).text("text", "a %d b");
    putRecord(0, 0, {at(1), inside, {1}});
    // The "%d" is left as it is, although the record carries argument 1.
    EXPECT_EQ(testkit::run("jtrace", "-q 1"), header(0, 0, 8) + "a %d b\n");
}

TEST_F(JtraceFormat64, RecordKinds)
{
    const std::uint64_t boot = referenceTime();
    // Kinds 1 and 2 take the low 32 bits of the time from argument 0 and the high 32 from argument
    // 1; the first case's extra 0x7 above bit 32 of argument 0 leaves the date unchanged.
    const std::uint64_t lo = boot & 0xFFFFFFFF, hi = boot >> 32;
    const std::uint64_t file = text("file.c");
    struct KindCase {
        std::uint64_t kind;
        std::vector<std::uint64_t> args;
        std::string expected;
    };
    // Kind 1 adds "file:line" only when argument 2 points at readable text. For kinds 9, 11 and 16
    // the LBA takes argument 0's low half as its high half and its high half as its low half, so
    // 0x0000000100000002 gives 0x0000000200000001. Argument 1's low half is the block count and
    // its high half the command value.
    const KindCase cases[] = {
        {1, {lo | 0x700000000ULL, hi, file, 42}, "2024/03/05 12:00:00.000  file.c:42\n"},
        {1, {lo, hi, 0, 42}, "2024/03/05 12:00:00.000\n"},
        {1, {lo, hi, kUnreadable, 42}, "2024/03/05 12:00:00.000\n"},
        {2, {lo, hi, 5}, "2024/03/05 12:00:00.000  DUMP 5\n"},
        {3, {}, "Transaction File Open Write\n"},
        {6, {}, "Transaction File Done Close\n"},
        {9, {0x0000000100000002ULL, 0x0000ABCD00000010ULL}, "LUN: LBA 0x0000000200000001  Blks   16  FLU/Cmd 0x0000ABCD.\n"},
        {11, {0x2, 0x500000007ULL}, "DBE: LBA 0x0000000200000000  Blks    7  FRU/Cmd 0x00000005.\n"},
        {16, {0x1, 0x200000003ULL}, "MLU: LBA 0x0000000100000000  Blks    3  LU/Cmd  0x00000002.\n"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(message(c.kind, c.args), c.expected);
    }
}

// An empty slot prints nothing and leaves the reference stamp where it was.
TEST_F(JtraceFormat64, AnEmptySlotPrintsNothing)
{
    makeRing(0, 4, 2);
    std::uint64_t ev = text("ev %d\n");
    putRecord(0, 0, {at(0), ev, {0}});
    // Format 0 makes slot 1 an empty slot.
    putRecord(0, 1, {at(40), 0, {1}});
    putRecord(0, 2, {at(100), ev, {2}});
    // Slot 2 shows 100, measured from slot 0 at 0 us, so the empty slot at 40 us did not become
    // the reference.
    EXPECT_EQ(testkit::run("jtrace", "-P 3"), header(0, 2, 4) + "         0 ev 0\n       100 ev 2\n");
}

TEST_F(JtraceFormat64, EveryPrefixPieceAndQuietMode)
{
    std::uint64_t ev = text("ev %d\n");
    const std::int64_t stamp = at(1500);
    putRecord(0, 0, {stamp, ev, {9, 8, 7, 6}});
    // -t prints the stamp's low 40 bits: bits 32 to 39 as two hex digits, then the low 32 bits as
    // eight.
    const std::string stamp40 = printfText("%02x%08x ", static_cast<unsigned>((stamp >> 32) & 0xFF),
                                           static_cast<unsigned>(stamp));
    // 1500 us after the boot time shows as .001, because the milliseconds are truncated.
    const std::string date = "DATE: 2024/03/05 12:00:00.001\n";
    EXPECT_EQ(testkit::run("jtrace", "-n -t -T -C"),
              header(0, 0, 4) + date + "00000: " + stamp40 + "12:00:00.001          0 " +
                  printfText("%16llX ", ull(kThread & ~7ULL)) + "7 ev 9\n");
    // Quiet drops the columns between the clock time and the message; -4 and -l add the four
    // arguments in hex, the format address and the ring's label.
    EXPECT_EQ(testkit::run("jtrace", "-q -n -t -T -C -4 -l"),
              header(0, 0, 4) + date + "00000: " + stamp40 + "12:00:00.001 " +
                  printfText("%16llX, %16llX, %16llX, %16llX  %16llX:", 9ULL, 8ULL, 7ULL, 6ULL, ull(ev)) + " std:ev 9\n");
}

// The pattern's report goes through the output; a date line is printed even for a line the
// filter then suppresses.
TEST_F(JtraceFormat64, TheFilterAndItsReport)
{
    putRecord(0, 0, {at(1), text("ev %d\n"), {1}});
    // jselect reports the stored pattern through the same output as the trace commands.
    EXPECT_EQ(testkit::run("jselect", "-x nomatch"), "Success for pattern  \"nomatch\"\n");
    // Under the -x pattern the record's line is suppressed, yet -T's date line is still printed.
    EXPECT_EQ(testkit::run("jtrace", "-T"), header(0, 0, 4) + "DATE: 2024/03/05 12:00:00.000\n");
    EXPECT_EQ(testkit::run("jselect", "-v \"EV 1\""), "Success for pattern  \"EV 1\"\n");
    // Under the -v pattern the line is shown.
    EXPECT_EQ(testkit::run("jtrace", "-q"), header(0, 0, 4) + "ev 1\n");
    // With -i the pattern's report is printed before the header and the line is suppressed.
    EXPECT_EQ(testkit::run("jtrace", "-q -i"), "Success for pattern  \"EV 1\"\n" + header(0, 0, 4));
    // Only the ending of the report for the pattern "(" is checked.
    EXPECT_THAT(testkit::run("jselect", "-x ("), HasSubstr("for pattern \"(\"\n"));
}

}  // namespace
