// !getlog -n of the 64-bit-target flavour over the fixture module's non-volatile image: the six
// entries of its ring, newest first, from the head word.
#include "drvobj64_target.h"

#include "framework/abort.h"
#include "target64/drvobj_trace/getlog64.h"

#include <gmock/gmock.h>

namespace getlog_nv64_test {
namespace {

using namespace drvobj64;

// Every -n listing begins with this heading, and when the head word lies off the ring the heading
// is all that is printed.
const std::string kHeading = std::string("\t ") + "Event Date    " + "    CRU  \tEvent  (Message) \t\t\tExtended Status\n";
// Byte offset of the head word inside the non-volatile image; head() stores it most significant
// byte first through word().
constexpr std::uint32_t kHeadWord = 52;
// The ring follows the head word: six 24-byte entries at ring offsets 0 to 120, and these tests
// treat head values from 0 to 144 in steps of 24 as lying on it.
constexpr std::uint32_t kRing = 56;
// 12/07/2027 00:00:00, packed; an entry adds its number of seconds.
constexpr std::uint32_t kTime = 12u << 28 | 7u << 23 | (2027u - 1994u) << 17;
// The SP words of the six entries and the SP names they give.
constexpr std::uint32_t kSpWords[] = {0x602, 0x603, 0x604, 0, 0x602, 0x603};
// These are printed with %5s, so the blank names keep the SP column five wide; the words 0x604 and
// 0 both give blanks.
const char* const kSpNames[] = {"SP B", "SP A", "     ", "     ", "SP B", "SP A"};

// Builds the six-entry ring once per test; each test then moves the head word or overwrites
// entries and compares the listing.
class GetlogNv64 : public DrvObjViews64 {
protected:
    void SetUp() override
    {
        DrvObjViews64::SetUp();
        // Every ring and head write is made relative to the resolved address of the image symbol.
        image = symbol("VERIDADOR!NVimage");
        // Entry index i = e/24 gets CRU i, code 0x601, i seconds added to kTime, text e and status
        // 0x100+e, so each line can be told apart; for example, e = 48 gives CRU 2, 2 seconds,
        // text 48 and status 0x130.
        for (std::uint32_t e = 0; e <= 120; e += 24)
            entry(e, e / 24, 1, 0x601, kTime | e / 24, e, 0x100 + e, kSpWords[e / 24]);
        // Clears what the host recorded during setup, so each test sees only its own command's
        // output.
        host.clearLogs();
    }

    // Stores value most significant byte first: 0x01020304 lands as bytes 01, 02, 03, 04 from
    // image+at onwards.
    void word(std::uint32_t at, std::uint32_t value)
    {
        for (std::uint32_t k = 0; k < 4; ++k)
            host.memory.put8(image + at + k, static_cast<std::uint8_t>(value >> (24 - 8 * k)));
    }
    void head(std::uint32_t value) { word(kHeadWord, value); }
    // The entry at ring offset e; the bytes not shown are set so that they are seen to be left out.
    void entry(std::uint32_t e, std::uint32_t cru, std::uint32_t kind, std::uint32_t code, std::uint32_t time,
               std::uint32_t text, std::uint32_t status, std::uint32_t sp, std::uint32_t byte = 0x5A)
    {
        // The kind goes in the top byte, the 0xAB filler in the next byte and the CRU in the low
        // 16 bits; every CRU used here stays below 0x10000.
        word(kRing + e, kind << 24 | 0xAB0000 | cru);
        // The code goes in the top 16 bits and the low byte is the status byte, which LineForms
        // shows for kind 9 as 0x5a.
        word(kRing + e + 4, code << 16 | 0xCD00 | byte);
        word(kRing + e + 8, time);
        word(kRing + e + 12, text);
        word(kRing + e + 16, status);
        word(kRing + e + 20, sp);
    }
    // The line of the entry at e as SetUp wrote it, numbered number: its time is shown five hours
    // earlier.
    static std::string line(std::uint32_t number, std::uint32_t e)
    {
        // The seconds and the CRU both come from the entry index e/24, the text is e and the
        // status is 0x100+e, matching what SetUp wrote.
        return printfText("%4u. 12/06/2027 19:00:%02u  0_%u %5s 0x601  (SP Powerup; Rev 0x%08x)    0x%08x\n", number,
                          e / 24, e / 24, kSpNames[e / 24], e, 0x100 + e);
    }

    std::uint64_t image = 0;
};

TEST_F(GetlogNv64, TheRingNewestFirstFromTheHeadWord)
{
    // Each row pairs a head value with the ring offsets expected newest first: the walk starts at
    // the entry just before the head and goes backwards with wrap, so heads of 0 and 144 both
    // start at 120.
    const struct {
        std::uint32_t head;
        std::vector<std::uint32_t> order;
    } rows[] = {
        {72, {48, 24, 0, 120, 96, 72}},
        {0, {120, 96, 72, 48, 24, 0}},
        {144, {120, 96, 72, 48, 24, 0}},
        {24, {0, 120, 96, 72, 48, 24}},
    };
    for (const auto& row : rows) {
        head(row.head);
        std::string want = kHeading;
        for (std::uint32_t i = 0; i < row.order.size(); ++i)
            want += line(i + 1, row.order[i]);
        EXPECT_EQ(testkit::run("getlog", "-n"), want) << row.head;
    }
}

TEST_F(GetlogNv64, TheNonVolatileSwitchWinsWhereverItStands)
{
    head(24);
    const std::string want = kHeading + line(1, 0) + line(2, 120) + line(3, 96) + line(4, 72) + line(5, 48) +
                             line(6, 24);
    // Combined letters (-nx), other switches, a bare number and a tab before the next switch all
    // still give the full six-entry listing.
    for (const char* args : {"-n", "-v -n", "-n 5", "-5 -nx -v", "-n\t-3"})
        EXPECT_EQ(testkit::run("getlog", args), want) << args;
}

TEST_F(GetlogNv64, AnEntryWithoutCodeEndsTheListing)
{
    head(0);
    // With head 0 the walk runs 120, 96, 72, and a zero code at 72 stops it after two lines.
    entry(72, 9, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(testkit::run("getlog", "-n"), kHeading + line(1, 120) + line(2, 96));
    // A zero code in the newest entry leaves no lines, so the empty-listing message follows the
    // heading.
    entry(120, 9, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(testkit::run("getlog", "-n"), kHeading + "There are no entries to display.\n");
}

TEST_F(GetlogNv64, AHeadWordOffTheRingShowsTheHeadingAlone)
{
    // 30 and 143 are not multiples of 24, 168 lies past 144, and 0xFFFFFFE8 is far beyond the
    // ring.
    for (std::uint32_t value : {30u, 168u, 143u, 0xFFFFFFE8u}) {
        head(value);
        EXPECT_EQ(testkit::run("getlog", "-n"), kHeading) << value;
    }
}

TEST_F(GetlogNv64, LineForms)
{
    // Head 24 makes the entry at offset 0 the newest, so each row rewrites that entry and its line
    // comes first.
    head(24);
    const struct {
        const char* name;
        std::uint32_t cru, kind, code, time, text, sp;
        std::string want;
    } rows[] = {
        {"two status words: the image holds no second", 3, 2, 0x601, 0xFFFFFFFF, 7, 0x603,
         "   1. 00/00/00 00:00:00  0_3  SP A 0x601  (SP Powerup; Rev 0x00000007)    0x00000100     0\n"},
        {"the status byte", 1581, 9, 0x601, 0xFFFFFFFF, 7, 0x602,
         "   1. 00/00/00 00:00:00  XPE  SP B 0x601  (SP Powerup; Rev 0x00000007)           0x5a\n"},
        {"a fan key of class 9", 1538, 1, 0x962, 0xFFFFFFFF, 7, 0x601,
         "   1. 00/00/00 00:00:00 FAN        0x962  (xPE Multiple Fans Faulted)   0x00000100\n"},
        {"a fan key of class 7", 1538, 1, 0x768, 0xFFFFFFFF, 7, 0,
         "   1. 00/00/00 00:00:00 FAN        0x768  (xPE Single Fan Faulted)  0x00000100\n"},
        {"no fan key", 1538, 1, 0x701, 0xFFFFFFFF, 7, 0,
         "   1. 00/00/00 00:00:00 SP B       0x701  (Unknown)                   0x00000100\n"},
    };
    for (const auto& row : rows) {
        entry(0, row.cru, row.kind, row.code, row.time, row.text, 0x100, row.sp);
        std::string got = testkit::run("getlog", "-n");
        // Only the heading and the first line are compared; the other five entries follow
        // unchanged.
        EXPECT_EQ(got.substr(0, kHeading.size() + row.want.size()), kHeading + row.want) << row.name;
    }
}

TEST_F(GetlogNv64, WordIndexesOutsideTheImageReadAsAllOnes)
{
    head(0);
    // The command runs once first, and its output is then cleared so that only the messages of the
    // direct reads are checked.
    testkit::run("getlog", "-n");
    host.clearLogs();
    // 0x151FC is the last index in range, four below the 0x15200 limit that the message names; it
    // reads back the stored word and logs nothing.
    word(0x151FC, 0x01020304);
    EXPECT_EQ(brendl::t64::read_non_vol_word(0x151FC), 0x01020304u);
    EXPECT_EQ(host.output, "");
    // 0x15200 is the first index off the end, and 0xFFFFFFFC is the largest aligned 32-bit index.
    for (std::uint32_t i : {0x15200u, 0xFFFFFFFCu}) {
        host.clearLogs();
        EXPECT_EQ(brendl::t64::read_non_vol_word(i), 0xFFFFFFFFu) << i;
        EXPECT_EQ(host.output, printfText("read_non_vol_word 0x%x > 0x15200\n", i));
    }
}

TEST_F(GetlogNv64, AnUnresolvedImageEndsTheCommand)
{
    // When the image symbol resolves to zero, only the failure text is printed, without the
    // heading.
    host.resolve("VERIDADOR!NVimage", 0);
    EXPECT_EQ(testkit::run("getlog", "-n"), "GetExpression(VERIDADOR!NVimage) failed.\n");
}

TEST_F(GetlogNv64, ABreakEndsTheListing)
{
    head(0);
    // Two entries are printed before the break is seen, and stickyAbort then reads 1.
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("getlog", "-n"), kHeading + line(1, 120) + line(2, 96));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

}  // namespace
}  // namespace getlog_nv64_test
