// The unit event log view (!getlog): the in-memory log pages and the non-volatile event ring, the
// event-code texts and the unit names.
#include "process_fixture.h"

#include "drvobj_trace/getlog_events.h"
#include "framework/abort.h"

#include <gtest/gtest.h>

namespace getlog_test {
namespace {

using namespace processtest;
using testkit::run;

// The symbol word that holds the page array's address, the page array itself, and the non-volatile
// image.
constexpr std::uint32_t kPagesSymbol = 0x80600000, kPages = 0x82000000, kImage = 0x83000000;
// 03/15/2005 12:30:00 plus seconds; shown five hours earlier.
constexpr std::uint32_t kTime = 3u << 28 | 15u << 23 | 11u << 17 | 12u << 12 | 30u << 6;
// An all-ones time marks a record with no time, and timeText shows it as a zero date.
constexpr std::uint32_t kNoTime = 0xFFFFFFFF;
constexpr const char* kRebuild = "(CRU Unit Rebuild Started. 0x%08x)";  // code 0x603

// Only the seconds, taken from the low six bits, vary between the expected times; for example,
// kTime + 12 shows as 07:30:12.
std::string timeText(std::uint32_t time) {
    return time == kNoTime ? "00/00/00 00:00:00" : f("03/15/2005 07:30:%02d", time & 0x3F);
}

// One event line: number, time, unit, code, text, then the status by kind.
std::string eventLine(std::uint32_t n, std::uint32_t time, const char* unit, std::uint32_t code,
                      const std::string& text, std::uint32_t kind, std::uint32_t status1, std::uint32_t status2,
                      std::uint32_t statusByte) {
    // Kind 1 shows status1, and kind 2 shows status1 and status2, the second without 0x. Any other
    // kind shows only the status byte; for example, kind 0 with byte 0xAD shows "       0xad".
    std::string status = kind == 1   ? f("0x%08x", status1)
                         : kind == 2 ? f("0x%08x     %x", status1, status2)
                                     : f("       0x%02x", statusByte);
    // The number takes four columns, the unit four, and the code three hex digits.
    return f("%4u. %s %4s 0x%03x  %s", n, timeText(time).c_str(), unit, code, text.c_str()) + status + "\n";
}

std::string heading() { return "\t Event Date     CRU  Event  (Message) \t\t\tExtended Status\n"; }

// Sets the page-array symbol word to kPages and maps U.pages pages there.
class GetlogTest : public ProcessViewTest {
protected:
    void SetUp() override {
        ProcessViewTest::SetUp();
        word("VERIDADOR!ulogPages", kPagesSymbol, kPages);
        host.memory.map(kPages, std::uint64_t{U.pageSize} * U.pages);
    }
    std::uint32_t pageAt(std::uint32_t p) const { return kPages + U.pageSize * p; }
    // Copies only 12 bytes, starting at the index field, so record slots already written are left
    // alone.
    void page(std::uint32_t p, std::int32_t index, std::int32_t status, std::int32_t age) {
        RecordImage image = testkit::ulogPageImage();
        image.set(U.pageIndex, static_cast<std::uint32_t>(index)).set(U.pageStatus, static_cast<std::uint32_t>(status));
        image.set(U.pageAge, static_cast<std::uint32_t>(age));
        host.memory.put(pageAt(p) + U.pageIndex.offset, image.data().data() + U.pageIndex.offset, 12);
    }
    // Record slot s of page p: the unit and argument from its absolute index, a kind by index mod 3.
    void record(std::uint32_t p, std::uint32_t s, std::uint32_t index, std::uint32_t time, std::uint16_t code = 0x603) {
        // Only slot s's stride is copied out of a fresh page image. For index 107 the kind is 2,
        // the status byte 0xAB and status1 0x106B.
        RecordImage image = testkit::ulogPageImage();
        RecordImage r = image.element(U.records, s);
        r.set(U.cru, index).set(U.kind, index % 3).set(U.statusByte, 0xA0 + index % 16).set(U.code, code);
        r.set(U.time, time).set(U.argument, index).set(U.status1, 0x1000 + index).set(U.status2, 0x2000 + index);
        host.memory.put(pageAt(p) + U.records.stride * s, image.data().data() + U.records.stride * s, U.records.stride);
    }
    // The unit splits the index by 15, so 44 gives " 2_14" and 107 gives " 7_2".
    static std::string line(std::uint32_t index, std::uint32_t time) {
        std::string unit = f("%2d_%d", int(index / 15), int(index % 15));
        return eventLine(index, time, unit.c_str(), 0x603, f(kRebuild, index), index % 3, 0x1000 + index, 0x2000 + index,
                         0xA0 + index % 16);
    }
    // Page 3 is being written (its slots 0-6 hold records 105-111, slots 7-20 the lap before);
    // page 0 holds records 84-104.
    void log() {
        // A page's index times its 21 slots gives its first record: page 3's 5 gives 105, and page
        // 0's 4 gives 84.
        page(3, 5, 1, 0);
        page(0, 4, 2, 1);
        for (std::uint32_t s = 0; s < 21; ++s) {
            record(0, s, 84 + s, kNoTime);
            // Slots 7-20 of page 3 carry indices 112-125 with times before slot 0's. The end index
            // is therefore 112, and those slots are not expected in the listing.
            record(3, s, 105 + s, s < 7 ? kTime + 10 + s : kTime + s - 7);
        }
    }
    // Expected lines for the range [from, to). Records below 105 have no time, and the rest count
    // up from kTime + 10.
    std::string lines(std::uint32_t from, std::uint32_t to) const {
        std::string all;
        for (std::uint32_t i = from; i < to; ++i)
            all += line(i, i < 105 ? kNoTime : kTime + 10 + (i - 105));
        return all;
    }
    // The -v dump: pages 0 and 3 show what page() wrote, and every other page shows zeros.
    std::string pageLines() const {
        std::string all;
        for (std::uint32_t p = 0; p < U.pages; ++p) {
            std::int32_t index = p == 3 ? 5 : p == 0 ? 4 : 0, status = p == 3 ? 1 : p == 0 ? 2 : 0, age = p == 0;
            all += f("%d: pageIndex %d; pageStatus %d; pageAge %d\n", p, index, status, age);
        }
        return all;
    }

    const brendl::UnitLogLayouts& U = D.unitLog;
};

// An argument of -N counts back from end index 112, so -5 starts at 107. No argument and a bare 50
// both start at 92, twenty back. -0, "-", "-x", -112 and -300 start at 0 or below, which is
// clipped to 84, the first record a page holds. Of "-20 -3", the last argument wins.
TEST_F(GetlogTest, CountsFromTheEndIndex) {
    log();
    struct Case {
        const char* args;
        std::uint32_t from;
    } cases[] = {
        {"", 92}, {"-5", 107}, {"-300", 0}, {"-0", 0}, {"-", 0}, {"-x", 0}, {"50", 92}, {"-112", 0}, {"-20 -3", 109},
    };
    for (const Case& c : cases) {
        // Before record 84 no page holds the index: those records are left out.
        EXPECT_EQ(run("getlog", c.args), heading() + lines(c.from < 84 ? 84 : c.from, 112)) << c.args;
    }
    // -v adds the page dump, the newest page, and the oldest slot with its start index and end
    // index before the listing.
    EXPECT_EQ(run("getlog", "-v -5"), pageLines() + "newest page 3\n" + "oldest_rec 7; index 107; end_index 112\n" +
                                          heading() + lines(107, 112));
}

TEST_F(GetlogTest, EmptyRecordsPagesNotInUseAndNoNewestPage) {
    log();
    record(3, 2, 107, kTime + 12, 0);
    page(0, 4, 3, 1);
    // A zero code in slot 2 (record 107) drops that record. Page 0's status of 3 drops its records
    // 84-104, even with -30.
    EXPECT_EQ(run("getlog", "-30"), heading() + lines(105, 107) + lines(108, 112));
    // No page being written: only the heading (after the page lines with -v).
    page(3, 5, 1, 2);
    EXPECT_EQ(run("getlog"), heading());
    // With status 0 as well, -v still prints the page dump before the empty listing.
    page(3, 5, 0, 0);
    EXPECT_EQ(run("getlog", "-v"), [&] {
        std::string all;
        for (std::uint32_t p = 0; p < U.pages; ++p)
            all += f("%d: pageIndex %d; pageStatus %d; pageAge %d\n", p, p == 3 ? 5 : p == 0 ? 4 : 0, p == 0 ? 3 : 0,
                     p == 0 ? 1 : 0);
        return all;
    }() + heading());
}

// Records 44 and 45 carry fan event codes. This listing still shows their units as numbers, "
// 2_14" and " 3_0", and numbers its lines from 0.
TEST_F(GetlogTest, FanKeysAreNamedOnlyInTheNonVolatileListing) {
    page(0, 0, 1, 0);
    record(0, 0, 44, kTime, 0x962);
    record(0, 1, 45, kTime, 0x768);
    EXPECT_EQ(run("getlog"), heading() + eventLine(0, kTime, " 2_14", 0x962, "(xPE Multiple Fans Faulted)   ", 2, 0x1000 + 44, 0x2000 + 44, 0) +
                                 eventLine(1, kTime, " 3_0", 0x768, "(xPE Single Fan Faulted)  ", 0, 0, 0, 0xA0 + 45 % 16));
}

TEST_F(GetlogTest, BreaksAndFailures) {
    log();
    // Five polls for the page array's pieces, then one a record: the eighth is the break.
    host.breakAfterPolls(7);
    EXPECT_EQ(run("getlog", "-3"), heading() + lines(109, 111));
    // After the view returns, the break is still recorded in stickyAbort.
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // A failed word in page 9 fails the whole array read, which is reported at the array's base.
    host.memory.failReads(pageAt(9), 4);
    EXPECT_EQ(run("getlog"), readFailed("ulogPages", kPages));
    // When the symbol word itself fails, the message names the symbol.
    host.memory.failReads(kPagesSymbol, 4);
    EXPECT_EQ(run("getlog"), readFailed("VERIDADOR!ulogPages", kPagesSymbol));
    // After reset the symbol no longer resolves, and the view says so.
    host.reset();
    EXPECT_EQ(run("getlog"), "GetExpression(VERIDADOR!ulogPages) failed.\n");
}

// Resolves NVimage and maps the image's full size there.
class NvLogTest : public ProcessViewTest {
protected:
    void SetUp() override {
        ProcessViewTest::SetUp();
        host.resolve("VERIDADOR!NVimage", kImage);
        host.memory.map(kImage, U.nvImageSize);
    }
    // Writes the value most significant byte first, so 0x12345678 becomes 12 34 56 78.
    void be32(std::uint32_t pos, std::uint32_t value) {
        std::uint8_t b[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                             std::uint8_t(value)};
        host.memory.put(kImage + pos, b, 4);
    }
    // The record at ring position p: five big-endian words.
    void nvRecord(std::uint32_t p, std::uint32_t cru, std::uint32_t kind, std::uint32_t code, std::uint32_t time,
                  std::uint32_t argument, std::uint32_t status1, std::uint32_t statusByte = 0) {
        // A record starts at byte 56 plus its ring position and takes 20 bytes. The kind sits in
        // the top byte of the first word, and the code in the upper half of the second.
        be32(56 + p, kind << 24 | cru);
        be32(60 + p, code << 16 | statusByte);
        be32(64 + p, time);
        be32(68 + p, argument);
        be32(72 + p, status1);
    }
    const brendl::UnitLogLayouts& U = D.unitLog;
};

TEST_F(NvLogTest, AFullRingNewestFirst) {
    // Slot p holds the record written p/20-th; the next one goes to 60, so 40 is the newest.
    for (std::uint32_t p = 0; p <= 140; p += 20)
        nvRecord(p, p, p == 40 ? 2 : 1, 0x603, kTime + p / 20, p, 0x300 + p);
    // Sets the next-record word to 60.
    be32(52, 60);
    std::string want = heading();
    std::uint32_t n = 1;
    // The listing runs back from 40 through 0, wraps to 140 and ends at 60, numbered from 1.
    for (std::uint32_t p : {40u, 20u, 0u, 140u, 120u, 100u, 80u, 60u}) {
        std::string unit = f("%2d_%d", int(p / 15), int(p % 15));
        // The ring has no second status word: a kind-2 line shows 0 there.
        want += eventLine(n++, kTime + p / 20, unit.c_str(), 0x603, f(kRebuild, p), p == 40 ? 2 : 1, 0x300 + p, 0, 0);
    }
    // -n anywhere in the arguments selects the ring, and counts, -v or trailing words do not
    // change the output.
    for (const char* args : {"-n", "-5 -n", "-v -n", "-nothing more"})
        EXPECT_EQ(run("getlog", args), want) << args;
}

TEST_F(NvLogTest, StartPositionsEmptyRingsAndFans) {
    // A next-record word of 0 starts at 140.
    nvRecord(140, 555, 0, 0x962, kNoTime, 0, 0, 0x5A);
    nvRecord(120, 554, 0, 0x768, kNoTime, 0, 0, 0x5B);
    // For fan codes the unit shows as FAN here, although 555 and 554 have other names in CruNames.
    // Only two lines follow, because the walk stops at the empty slot at 100.
    EXPECT_EQ(run("getlog", "-n"), heading() +
                                       eventLine(1, kNoTime, "FAN ", 0x962, "(xPE Multiple Fans Faulted)   ", 0, 0, 0, 0x5A) +
                                       eventLine(2, kNoTime, "FAN ", 0x768, "(xPE Single Fan Faulted)  ", 0, 0, 0, 0x5B));
    // The walk now starts at 100, an empty slot, so nothing prints even though 140 and 120 hold
    // records.
    be32(52, 120);
    EXPECT_EQ(run("getlog", "-n"), heading() + "There are no entries to display.\n");
}

TEST_F(NvLogTest, ADamagedNextRecordWordEndsAfterEightLines) {
    // A start far outside the image: every word reads as all ones and says so.
    be32(52, 0x20000);
    std::string want = heading();
    // All five words of each record lie past the image, so each read prints a line with its offset
    // and the limit and yields all ones. The ring's eight slots end the listing after eight
    // records.
    std::uint32_t p = 0x20000 - 20;
    for (std::uint32_t n = 1; n <= 8; ++n, p -= 20) {
        for (std::uint32_t w = 0; w < 5; ++w)
            want += f("read_non_vol_word 0x%x > 0x%x\n", 56 + p + 4 * w, 0x15200);
        // All-ones fields show as an unknown unit, code 0xFFFF, kind 0xFF and status byte 0xFF.
        want += eventLine(n, kNoTime, "????", 0xFFFF, "(Unknown)                   ", 0xFF, 0, 0, 0xFF);
    }
    EXPECT_EQ(run("getlog", "-n"), want);
}

TEST_F(NvLogTest, BreaksAndFailures) {
    for (std::uint32_t p = 0; p <= 140; p += 20)
        nvRecord(p, 1, 1, 0x603, kNoTime, 0, 0);
    // 84 polls for the image's pieces, then one a line: the 86th is the break.
    host.breakAfterPolls(85);
    EXPECT_EQ(run("getlog", "-n"), heading() + eventLine(1, kNoTime, " 0_1", 0x603, f(kRebuild, 0), 1, 0, 0, 0));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // A failing word inside the image fails the whole image read, which is reported at the image's
    // base.
    host.memory.failReads(kImage + 0x15000, 4);
    EXPECT_EQ(run("getlog", "-n"), readFailed("VERIDADOR!NVimage", kImage));
    host.reset();
    EXPECT_EQ(run("getlog", "-n"), "GetExpression(VERIDADOR!NVimage) failed.\n");
}

// Keys with no text get the padded "(Unknown)", and neighbouring keys may share a text, as 0x6025
// and 0x6026 do. Key 0x0603 itself has no text: event code 0x603 maps to key 0x6003, as 0xF603
// does.
TEST(EventTexts, KeysGapsAndSharedTexts) {
    struct Case {
        std::uint32_t key;
        const char* text;
    } cases[] = {
        {0x6001, "(SP Powerup; Rev 0x%08x)    "},
        {0x6007, "(Unknown)                   "},
        {0x6025, "(Unit Release. 0x%08x)      "},
        {0x6026, "(Unit Release. 0x%08x)      "},
        {0x6101, "(Unknown)                   "},
        {0x9077, "(Power Supply A Faulted.)"},
        {0x907D, "(Power Supply A Faulted.)"},
        {0xB01A, "(Disk firmware download has started.)"},
        {0xB03C, "(Read Only Background Verify Started. 0x%08x)"},
        {0xB03D, "(Read Only Background Verify Aborted. 0x%08x)"},
        {0xB03E, "(Read Only Background Verify Completed. 0x%08x)"},
        {0x70FC, "(LCC FRUMON upgrade is in progress. So zarlcmd commit command is blocked)"},
        {0xA002, "(SCSI Bus Dead)             "},
        {0x0603, "(Unknown)                   "},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(brendl::getlog_event_text(c.key), c.text) << std::hex << c.key;
    // An event code's bits 12-15 are not part of its key.
    EXPECT_EQ(brendl::getlog_event_key(0xF603), 0x6003u);
    EXPECT_EQ(brendl::getlog_event_key(0x962), 0x9062u);
    // The database write error has a text of its own.
    EXPECT_STRNE(brendl::getlog_event_text(0xA00C), "(Unknown)                   ");
    EXPECT_NE(std::string(brendl::getlog_event_text(0xA00C)).find("Database"), std::string::npos);
}

// Units below 480 print as n/15 and n%15, so 479 gives "31_14". 1068 and 0xFC00 | 480 give the
// same names as 44 and 480, so bits from 10 up are ignored. Fan letters run from 'A' at 480 to '`'
// at 511, and 556 and 1023 have no name.
TEST(EventTexts, CruNames) {
    struct Case {
        std::uint32_t cru;
        const char* name;
    } cases[] = {
        {0, " 0_0"},  {44, " 2_14"}, {479, "31_14"}, {480, "FANA"}, {511, "FAN`"}, {512, "VSCA"},  {528, "LCCA"},
        {544, "SPS0"}, {545, "SPS1"}, {546, "ENC0"},  {553, "ENC7"}, {554, "SP B"}, {555, "SP A"}, {556, "????"},
        {1023, "????"}, {1068, " 2_14"}, {0xFC00 | 480, "FANA"},
    };
    for (const Case& c : cases) {
        // The caller supplies a buffer of kCruNameRoom bytes, and the returned text is compared by
        // content.
        char buffer[brendl::kCruNameRoom];
        EXPECT_STREQ(brendl::getlog_cru_name(c.cru, buffer, sizeof buffer), c.name) << c.cru;
    }
}

}  // namespace
}  // namespace getlog_test
