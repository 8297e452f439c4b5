// The record formatter: record kinds, format texts from the target and their conversions, the
// prefix fields, date lines and a counter without frequency.
#include "trace_fixture.h"

#include <string>

namespace {

using namespace tracetest;

// FormatTest adds one helper to the TraceTest fixture. It builds a ring whose only printing record
// sits in slot 0 and hands back just the text that the record formats to, so each case compares
// one message.
class FormatTest : public TraceTest {
protected:
    // The message of one record, alone in a ring of four, without clock, time or thread.
    std::string message(const Rec& rec) {
        // Slots 1 to 3 get records with a zero stamp and a zero format word, and only slot 0 holds
        // the record under test. The "-T off" default that follows must be set before jtrace runs,
        // because jtrace reads the kept defaults; it leaves neither a date line nor a time column
        // ahead of the message.
        makeRing(0, 4, 0);
        for (std::uint32_t s = 1; s < 4; ++s)
            putRecord(0, s, {0, 0});
        putRecord(0, 0, rec);
        testkit::run("jdefault", "-T off");
        std::string out = testkit::run("jtrace", "-q -a");
        // The three header lines for ring 0 are checked with a non-fatal EXPECT, and then cut
        // away. If the output is shorter than the header, the whole output is returned, so the
        // caller's comparison fails and shows what was printed.
        std::string head = header(0, 0, 4);
        EXPECT_EQ(out.substr(0, head.size()), head);
        return out.size() >= head.size() ? out.substr(head.size()) : out;
    }
};

// One expected message line for one record kind word, with the argument words held fixed.
struct KindCase {
    std::uint32_t kind;
    std::string want;
};

// The same four words go to every kind. Kinds 7 to 12 join the first two into a 64-bit LBA, high
// word first (0x00000001 and 0x00002345 give 0x0000000100002345). They print the third word as the
// block count in decimal and the fourth as eight hex digits. Kinds 3 to 6 print fixed text with no
// arguments. Kind 13 has no kind text, so the record falls back to the slot line, with the id and
// the words in hexadecimal.
TEST_F(FormatTest, RecordKinds) {
    const std::uint32_t lba[4] = {0x1, 0x2345, 16, 0xABC};
    const KindCase cases[] = {
        {3, "Transaction File Open Write\n"},
        {4, "Transaction File Open Read\n"},
        {5, "Transaction File Start Close\n"},
        {6, "Transaction File Done Close\n"},
        {7, "TCD: LBA 0x0000000100002345  Blks   16  KLU/Cmd 0x00000ABC.\n"},
        {8, "PSM: LBA 0x0000000100002345  Blks   16  KLU/Cmd 0x00000ABC.\n"},
        {9, "LUN: LBA 0x0000000100002345  Blks   16  KLU/Cmd 0x00000ABC.\n"},
        {10, "FRU: LBA 0x0000000100002345  Blks   16  FRU/Cmd 0x00000ABC.\n"},
        {11, "DBE: LBA 0x0000000100002345  Blks   16  FRU/Cmd 0x00000ABC.\n"},
        {12, "SFE: LBA 0x0000000100002345  Blks   16  KLU/Cmd 0x00000ABC.\n"},
        {13, "slot=0 id=       d         1,     2345,       10      abc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(message({at(1), c.kind, {lba[0], lba[1], lba[2], lba[3]}}), c.want);
    }
}

TEST_F(FormatTest, SystemTimeAndDumpRecords) {
    // At 10000 ticks per millisecond, 1234 * 10000 ticks is 1.234 s after the reference. Kinds 1
    // and 2 take this 64-bit time as its low word followed by its high word.
    std::uint64_t t = referenceTime() + 1234 * 10000;  // 1.234 s later
    auto lowT = static_cast<std::uint32_t>(t), highT = static_cast<std::uint32_t>(t >> 32);
    std::uint32_t where = text("sched.c");
    // Kind 1 appends "  file:line" only when its third word is the address of a readable text. A
    // zero, or the same unreadable address that other cases use, drops the whole suffix, and the
    // line number 42 with it.
    EXPECT_EQ(message({at(1), 1, {lowT, highT, where, 42}}), "2024/03/05 12:00:01.234  sched.c:42\n");
    EXPECT_EQ(message({at(1), 1, {lowT, highT, 0, 42}}), "2024/03/05 12:00:01.234\n");
    EXPECT_EQ(message({at(1), 1, {lowT, highT, 0x70000000, 42}}), "2024/03/05 12:00:01.234\n");
    // Kind 2 prints the time, then "DUMP" and its third word in decimal.
    EXPECT_EQ(message({at(1), 2, {lowT, highT, 7, 0}}), "2024/03/05 12:00:01.234  DUMP 7\n");
    // A file time with bit 63 set does not convert: zero fields.
    EXPECT_EQ(message({at(1), 2, {0, 0x80000000, 7, 0}}), "   0/00/00 00:00:00.000  DUMP 7\n");
}

// One format-text case: a name for SCOPED_TRACE, the format placed in the target, the four
// argument words and the expected line.
struct TextCase {
    const char* name;
    std::string format;
    std::uint32_t args[4];
    std::string want;
};

TEST_F(FormatTest, FormatTexts) {
    // X fills the argument words that a format should not use, so any such word that does get
    // printed shows up as deadbeef.
    constexpr std::uint32_t X = 0xDEADBEEF;
    // Some rules the cases pin down. A missing trailing newline is added, and blanks after the
    // last newline are dropped. A '\r' inside the text becomes a blank, and one at the end becomes
    // the newline. Conversions past the fourth word end the line with '#'. A conversion the
    // formatter does not take (star width, %f, I64) prints "?%" and its letter, then the raw
    // format. "%hx" keeps the low 16 bits (0x12345 gives 2345). Plain text with argument words
    // gets them appended in columns.
    const TextCase cases[] = {
        {"two numbers and a newline", "a %d b %d\n", {3, 4, X, X}, "a 3 b 4\n"},
        {"newline appended", "a %d b %d", {3, 4, X, X}, "a 3 b 4\n"},
        {"six conversions", "%d %d %d %d %d %d\n", {1, 2, 3, 4}, "1 2 3 4 #\n"},
        {"n and p in hexadecimal", "n=%n p=%p\n", {0xAB, 0xCD, X, X}, "n=ab p=cd\n"},
        {"percent sign", "100%% of %u\n", {5, X, X, X}, "100% of 5\n"},
        {"flags, width, precision", "[%-4d|%04x|%.3u|%hx]\n", {7, 0x2A, 9, 0x12345}, "[7   |002a|009|2345]\n"},
        {"star width", "x %*d\n", {1, 2, 3, 4}, "?%*:80900000: x %*d\n\n"},
        {"floating point", "v %f", {1, 2, 3, 4}, "?%f:80900000: v %f\n"},
        {"I64 prefix", "v %I64x", {1, 2, 3, 4}, "?%I:80900000: v %I64x\n"},
        {"plain, no arguments", "hello", {X, X, X, X}, "hello\n"},
        {"plain with arguments", "hello", {1, 2, 3, X},
         "hello" + std::string(17 + 1 + 7, ' ') + "1,        2,        3, deadbeef\n"},
        {"blanks after the newline", "done\n   ", {1, 2, 3, 4}, "done\n"},
        {"text after the newline", "one\ntwo", {1, 2, 3, 4}, "one\ntwo"},
        {"carriage return inside", "a\rb\n", {X, X, X, X}, "a b\n"},
        {"carriage return at the end", "line\r", {X, X, X, X}, "line\n"},
        {"conversion after a blank-only tail", "n %d\n  ", {9, X, X, X}, "n 9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // textAt goes back to kTexts before each case, so every format is placed at the same spot
        // and the cases do not pile up in target memory.
        textAt = kTexts;
        std::uint32_t f = text(c.format);
        EXPECT_EQ(message({at(1), f, {c.args[0], c.args[1], c.args[2], c.args[3]}}), c.want);
    }
}

TEST_F(FormatTest, TextArguments) {
    std::uint32_t f = text("%s and %s!\n");
    std::uint32_t disk = text("disk0");
    // %s prints the text at its argument address when that text can be read. The unreadable
    // address is printed instead as eight hex digits.
    EXPECT_EQ(message({at(1), f, {disk, 0x70000000, 0, 0}}), "disk0 and 70000000!\n");

    // A text of 200 characters shows its first 95.
    std::uint32_t longText = text(std::string(95, 'y') + std::string(105, 'z'));
    EXPECT_EQ(message({at(1), f, {longText, disk, 0, 0}}), std::string(95, 'y') + " and disk0!\n");

    // Wide texts, by "S" or by a wide mark.
    std::uint32_t wide = textAt;
    const char16_t chars[] = u"Wide";
    host.memory.map(wide, 0x100);
    host.memory.put(wide, chars, sizeof chars);
    textAt += 0x100;
    std::uint32_t g = text("[%S|%ls|%ws]\n");
    // The same wide address is read through all three spellings, and each prints as narrow text.
    EXPECT_EQ(message({at(1), g, {wide, wide, wide, 0}}), "[Wide|Wide|Wide]\n");
    // A format text that cannot be read gives the slot line.
    EXPECT_EQ(message({at(1), 0x70000000, {1, 2, 3, 4}}), "slot=0 id=70000000         1,        2,        3        4\n");
}

// The format is 96 characters long: 94 dots, then "%d". Reading stops after 95, so the text ends
// in a bare '%'. That conversion has no letter, so the line falls back to "?%:" and the raw 95
// characters.
TEST_F(FormatTest, AFormatTextIsReadNoFurtherThan95Characters) {
    // 94 characters, then a conversion the cut leaves without its letter.
    std::uint32_t f = text(std::string(94, '.') + "%d");
    EXPECT_EQ(message({at(1), f, {5, 6, 7, 8}}), "?%:80900000: " + std::string(94, '.') + "%\n");
}

// Each "%200s" right-aligns "xxxxx" in 200 columns, which is 195 blanks and then the text. Three
// fields already make 600 characters, so the output stops at 575 with no newline, and the fourth
// %s never appears.
TEST_F(FormatTest, TheLineIsCutAt575Characters) {
    std::uint32_t f = text("%200s%200s%200s%s");
    std::uint32_t x = text("xxxxx");
    std::string field = std::string(195, ' ') + "xxxxx";
    EXPECT_EQ(message({at(1), f, {x, x, x, x}}), (field + field + field).substr(0, 575));
}

// Both stamps are moved by 0x0100000000 ticks. Between them lie 350 - 100 = 250 us, which show as
// 0x...6424 - 0x...5a60 = 0x9C4 = 2500 ticks, so 10 ticks per microsecond. The elapsed column
// counts from the first record: 0 and then 250. 2^32 ticks are about 429.4967 s, so 12:00:00
// becomes 12:07:09.496 and then .497.
TEST_F(FormatTest, PrefixFieldsInOrder) {
    makeRing(0, 4, 1);
    std::uint32_t f = text("ev %d\n");
    putRecord(0, 0, {at(100) + 0x0100000000LL, f, {1, 2, 3, 4}});
    putRecord(0, 1, {at(350) + 0x0100000000LL, f, {5, 6, 7, 8}});
    std::string out = testkit::run("jtrace", "-n -t -C -4 -l -a");
    // The stamps are 2^32 ticks (429496729.6 us) after the reference, plus 100 and 350 us.
    std::string want = header(0, 1, 4) + "DATE: 2024/03/05 12:07:09.496\n" +
                       "00000: 0112345a60 12:07:09.496          0 81234508 3        1,        2,        3,        4  "
                       "80900000: std:ev 1\n"
                       "00001: 0112346424 12:07:09.497        250 81234508 3        5,        6,        7,        8  "
                       "80900000: std:ev 5\n";
    EXPECT_EQ(out, want);

    // Quiet: no elapsed time, thread or CPU; ring 9 has no label; -P hides the thread.
    out = testkit::run("jtrace", "-q -C -P -a");
    EXPECT_EQ(out, header(0, 1, 4) + "DATE: 2024/03/05 12:07:09.496\n12:07:09.496 ev 1\n12:07:09.497 ev 5\n");
    // Without -q and with -P, the elapsed column stays but the thread column is gone.
    out = testkit::run("jtrace", "-P -a");
    EXPECT_EQ(out, header(0, 1, 4) + "DATE: 2024/03/05 12:07:09.496\n12:07:09.496          0 ev 1\n"
                                  "12:07:09.497        250 ev 5\n");
}

// The middle record has format word 0 but a stamp, and it prints nothing. The last record's
// elapsed value is 130 - 100 = 30, not 130 - 120 = 10, so a slot that prints nothing does not
// become the reference. "-P 3" asks for the last three records.
TEST_F(FormatTest, AnEmptySlotPrintsNothingAndKeepsTheElapsedTimesReference) {
    makeRing(0, 4, 2);
    std::uint32_t f = text("ev %d\n");
    putRecord(0, 0, {at(100), f, {1}});
    putRecord(0, 1, {at(120), 0, {2}});  // format word 0, stamp set
    putRecord(0, 2, {at(130), f, {3}});
    testkit::run("jdefault", "-T off");
    EXPECT_EQ(testkit::run("jtrace", "-P 3"), header(0, 2, 4) + "         0 ev 1\n        30 ev 3\n");
}

// With the reference at 12:00 on the 5th, 11 hours later is 23:00 and 13 hours later is 01:00 on
// the 6th. A date line comes before the first record of each new day, and records of the same day
// share it.
TEST_F(FormatTest, OneDateLinePerDayAndEmptySlots) {
    makeRing(0, 8, 4);
    std::uint32_t f = text("ev %d\n");
    const std::int64_t hour = 3600LL * 1000000;
    putRecord(0, 0, {at(11 * hour), f, {1}});                // 23:00 on the 5th
    putRecord(0, 1, {at(11 * hour + 30 * 60 * 1000000LL), f, {2}});
    putRecord(0, 2, {at(13 * hour), f, {3}});                // 01:00 on the 6th
    putRecord(0, 3, {at(36 * hour + 30 * 60 * 1000000LL), f, {4}});  // 00:30 on the 7th
    putRecord(0, 4, {at(37 * hour), f, {5}});                // 01:00 on the 7th
    // Slots 5-7 hold no record and print nothing.
    std::string out = testkit::run("jtrace", "-q -a");
    EXPECT_EQ(out, header(0, 4, 8) + "DATE: 2024/03/05 23:00:00.000\n23:00:00.000 ev 1\n23:30:00.000 ev 2\n"
                                  "DATE: 2024/03/06 01:00:00.000\n01:00:00.000 ev 3\n"
                                  "DATE: 2024/03/07 00:30:00.000\n00:30:00.000 ev 4\n01:00:00.000 ev 5\n");
    // The ring header forgets the day: the next display starts with its date line again.
    out = testkit::run("jtrace", "-q 1");
    // "-q 1" shows only the last record. Its day matches the previous display's last day, but a
    // date line is still printed.
    EXPECT_EQ(out, header(0, 4, 8) + "DATE: 2024/03/07 01:00:00.000\n01:00:00.000 ev 5\n");
}

// A frequency of zero or below cannot turn ticks into time. Every elapsed value prints as 0, with
// no time column and no date line, while the thread column stays. The header shows the MHz text
// for each frequency exactly as given.
TEST_F(FormatTest, ACounterWithoutFrequencyShowsNoTime) {
    for (std::int64_t frequency : {0LL, -5LL}) {
        SCOPED_TRACE(frequency);
        setClock(frequency);
        makeRing(0, 4, 1);
        std::uint32_t f = text("ev %d\n");
        putRecord(0, 0, {at(100), f, {1}});
        putRecord(0, 1, {at(200), f, {2}});
        std::string mhz = frequency == 0 ? "0.000000" : "0.-00005";
        std::string out = testkit::run("jtrace", "-a");
        EXPECT_EQ(out, header(0, 1, 4, 0, mhz) + "         0 81234508 ev 1\n         0 81234508 ev 2\n");
    }
}

}  // namespace
