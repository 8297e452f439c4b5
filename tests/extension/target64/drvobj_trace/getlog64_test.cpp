// !getlog of the 64-bit-target flavour over the fixture module's ten log pages, and the event texts
// and unit names of its lines.
#include "drvobj64_target.h"

#include "framework/abort.h"
#include "target64/drvobj_trace/getlog64.h"

#include <gmock/gmock.h>

namespace getlog64_test {
namespace {

using namespace drvobj64;

constexpr std::uint64_t kPages = 0xFFFFF80050000000ULL;
const std::string kHeading = "\t Event Date     CRU  Event  (Message) \t\t\tExtended Status\n";

// A packed event time: month, day, year, hour, minute and second; the view shows it five hours
// earlier.
constexpr std::uint32_t stamp(std::uint32_t month, std::uint32_t day, std::uint32_t year, std::uint32_t hour,
                              std::uint32_t minute, std::uint32_t second)
{
    return month << 28 | day << 23 | (year - 1994) << 17 | hour << 12 | minute << 6 | second;
}

// The log: page 3 is the newest (age 0, index 13), its newest pass ending after record 5 (entries
// 195-200); pages 2 and 1 (indexes 12 and 11) are full and in use; page 0 (index 10) is not in use;
// pages 4-9 carry indexes no entry asks for.
class GetlogPages64 : public DrvObjViews64 {
protected:
    void SetUp() override
    {
        DrvObjViews64::SetUp();
        host.memory.put64(symbol("VERIDADOR!ulogPages"), kPages);
        page(0, 10, 0, 3);
        page(1, 11, 1, 2);
        page(2, 12, 2, 1);
        page(3, 13, 1, 0);
        for (std::uint32_t i = 4; i < 10; ++i)
            page(i, 100 + i, 0, 9);
        for (std::uint32_t p = 0; p < 4; ++p)
            for (std::uint32_t r = 0; r < 15; ++r)
                entry(p, r, (10 + p) * 15 + r, 500 + r);
        // The records of page 3 after the newest pass are the previous pass's.
        for (std::uint32_t r = 6; r < 15; ++r)
            record(3, r).set(".ringWord4", 100 + r).set(".eventCode", 0x602);
        host.clearLogs();
    }

    std::uint64_t pageAt(std::uint32_t i) const { return kPages + i * typeSize("ULOG_PAGE"); }
    void page(std::uint32_t i, std::uint32_t index, std::uint32_t status, std::int32_t age)
    {
        rec("ULOG_PAGE", pageAt(i))
            .set("pageIndex", index)
            .set("pageStatus", status)
            .set("pageAge", static_cast<std::uint32_t>(age))
            .set("signature", 0x5A5A);
    }
    // Record r of page p, its fields named with a leading ".".
    struct Record {
        testkit::RecordBuilder page;
        std::string path;
        Record& set(const std::string& field, std::uint64_t value)
        {
            page.set(path + field, value);
            return *this;
        }
    };
    Record record(std::uint32_t p, std::uint32_t r)
    {
        return Record{rec("ULOG_PAGE", pageAt(p)), "pageRecords[" + std::to_string(r) + "]"};
    }
    // Entry n as a power-up event of unit n with its argument n and one status word.
    void entry(std::uint32_t p, std::uint32_t r, std::uint32_t n, std::uint32_t order)
    {
        record(p, r)
            .set(".cru", n)
            .set(".extKind", 1)
            .set(".extByte", 0xEE)
            .set(".eventCode", 0x601)
            .set(".eventTime", stamp(12, 13, 2026, 15, 30, n % 60))
            .set(".textValue", n)
            .set(".extWord1", 0x1000 + n)
            .set(".extWord2", 0x2000 + n)
            .set(".ringWord4", order);
    }
    static std::string line(std::uint32_t n)
    {
        std::string unit = printfText("%2u_%u", n / 15, n % 15);
        return printfText("%4u. 12/13/2026 10:30:%02u %4s 0x601  (SP Powerup; Rev 0x%08x)    0x%08x\n", n, n % 60,
                          unit.c_str(), n, 0x1000 + n);
    }
    static std::string lines(std::uint32_t first, std::uint32_t end)
    {
        std::string s;
        for (std::uint32_t n = first; n < end; ++n)
            s += line(n);
        return s;
    }
    std::string pageDump() const
    {
        const std::uint32_t index[] = {10, 11, 12, 13, 104, 105, 106, 107, 108, 109};
        const std::uint32_t status[] = {0, 1, 2, 1, 0, 0, 0, 0, 0, 0};
        const std::uint32_t age[] = {3, 2, 1, 0, 9, 9, 9, 9, 9, 9};
        std::string s;
        for (std::uint32_t l = 0; l < 10; ++l)
            s += printfText("%u: pageIndex %u; pageStatus %u; pageAge %u\n", l, index[l], status[l], age[l]);
        return s + "newest page 3\n";
    }
};

TEST_F(GetlogPages64, OptionsChooseTheCountAndThePageDump)
{
    // Entries 165-200 exist: page 0's are not in use and the entries before them have no page.
    const struct {
        const char* args;
        std::string want;
    } rows[] = {
        {"", kHeading + lines(181, 201)},
        {"-5", kHeading + lines(196, 201)},
        {"-0", kHeading + lines(165, 201)},
        {"-151", kHeading + lines(165, 201)},
        {"-x", kHeading + lines(165, 201)},
        {"-", kHeading + lines(165, 201)},
        {"30", kHeading + lines(181, 201)},
        {"-v -30", pageDump() + "oldest_rec 6; index 171; end_index 201\n" + kHeading + lines(171, 201)},
        {"-v5", pageDump() + "oldest_rec 6; index 181; end_index 201\n" + kHeading + lines(181, 201)},
        {"-v\t -150", pageDump() + "oldest_rec 6; index 51; end_index 201\n" + kHeading + lines(165, 201)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(testkit::run("getlog", row.args), row.want) << row.args;
}

TEST_F(GetlogPages64, AFullNewestPageEndsAfterItsLastRecord)
{
    for (std::uint32_t r = 6; r < 15; ++r)
        entry(3, r, 195 + r, 500 + r);
    EXPECT_EQ(testkit::run("getlog", "-5"), kHeading + lines(205, 210));
    // Equal time words do not end the pass either.
    for (std::uint32_t r = 0; r < 15; ++r)
        record(3, r).set(".ringWord4", 7);
    EXPECT_EQ(testkit::run("getlog", "-v -3"),
              pageDump() + "oldest_rec 15; index 207; end_index 210\n" + kHeading + lines(207, 210));
}

TEST_F(GetlogPages64, FewerEntriesThanAskedStartAtEntryZero)
{
    page(3, 0, 2, 0);
    for (std::uint32_t r = 0; r < 15; ++r)
        entry(3, r, r, r < 4 ? 10 + r : r);
    EXPECT_EQ(testkit::run("getlog", ""), kHeading + lines(0, 4));
    // A drop at record 1 still shows record 0.
    record(3, 1).set(".ringWord4", 0);
    EXPECT_EQ(testkit::run("getlog", "-9"), kHeading + lines(0, 1));
}

TEST_F(GetlogPages64, EntriesLeftOutKeepTheirNumbers)
{
    record(2, 3).set(".eventCode", 0);  // entry 183
    page(1, 11, 3, 2);                  // entries 165-179: a page not in use
    EXPECT_EQ(testkit::run("getlog", "-36"), kHeading + lines(180, 183) + lines(184, 201));
}

TEST_F(GetlogPages64, LineForms)
{
    const std::string base = "12/13/2026 10:30:20";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::uint64_t>> fields;
        std::string want;
    } rows[] = {
        {"two status words",
         {{".extKind", 2}},
         printfText("%4u. %s 13_5 0x601  (SP Powerup; Rev 0x%08x)    0x%08x     %x\n", 200, base.c_str(), 200,
                    0x1000 + 200, 0x2000 + 200)},
        {"the status byte",
         {{".extKind", 7}},
         printfText("%4u. %s 13_5 0x601  (SP Powerup; Rev 0x%08x)           0xee\n", 200, base.c_str(), 200)},
        {"all-ones time",
         {{".eventTime", 0xFFFFFFFF}},
         " 200. 00/00/00 00:00:00 13_5 0x601  (SP Powerup; Rev 0x000000c8)    0x000010c8\n"},
        {"a code with its top bits set",
         {{".eventCode", 0x1601}},
         " 200. 12/13/2026 10:30:20 13_5 0x1601  (SP Powerup; Rev 0x000000c8)    0x000010c8\n"},
        {"the last key of class 6",
         {{".eventCode", 0x6FF}},
         " 200. 12/13/2026 10:30:20 13_5 0x6ff  (System Type is invalid)    0x000010c8\n"},
        {"no text", {{".eventCode", 0x607}}, " 200. 12/13/2026 10:30:20 13_5 0x607  (Unknown)                   0x000010c8\n"},
        {"a decimal argument",
         {{".eventCode", 0x7B8}, {".textValue", 0xFFFFFFFE}},
         " 200. 12/13/2026 10:30:20 13_5 0x7b8  (An SP reboot has been initiated. SP: -2)0x000010c8\n"},
        {"an SP unit", {{".cru", 1538}}, " 200. 12/13/2026 10:30:20 SP B 0x601  (SP Powerup; Rev 0x000000c8)    0x000010c8\n"},
        {"the unit's low twelve bits",
         {{".cru", 0x1005}},
         " 200. 12/13/2026 10:30:20  0_5 0x601  (SP Powerup; Rev 0x000000c8)    0x000010c8\n"},
        // The page log names the unit of a fan key as any other.
        {"a fan key",
         {{".eventCode", 0x962}, {".extKind", 0}},
         " 200. 12/13/2026 10:30:20 13_5 0x962  (xPE Multiple Fans Faulted)          0xee\n"},
    };
    for (const auto& row : rows) {
        entry(3, 5, 200, 505);
        for (const auto& [field, value] : row.fields)
            record(3, 5).set(field, value);
        EXPECT_EQ(testkit::run("getlog", "-1"), kHeading + row.want) << row.name;
    }
}

TEST_F(GetlogPages64, AnEmptyEntryPrintsNothing)
{
    record(3, 5).set(".eventCode", 0);
    EXPECT_EQ(testkit::run("getlog", "-2"), kHeading + line(199));
}

TEST_F(GetlogPages64, FailuresAndBounds)
{
    // No page of age 0 in use: the heading alone.
    page(3, 13, 0, 0);
    EXPECT_EQ(testkit::run("getlog", ""), kHeading);
    EXPECT_EQ(testkit::run("getlog", "-v"), kHeading);
    page(3, 13, 1, 0);
    // A page table that cannot be read.
    const std::uint64_t nowhere = 0xFFFFF800AA000000ULL;
    host.memory.put64(symbol("VERIDADOR!ulogPages"), nowhere);
    EXPECT_EQ(testkit::run("getlog", ""), printfText("The Reading of ULOG_PAGE at %llx failed\n", ull(nowhere)));
    host.resolve("VERIDADOR!ulogPages", 0);
    EXPECT_EQ(testkit::run("getlog", "-v"), "Veridador not loaded or symbol files incorrect..Exiting\n");
}

TEST_F(GetlogPages64, APageThatCannotBeReadLaterSkipsEachEntry)
{
    // The newest page is page 4 now, so that the search for it stops before page 5.
    page(3, 99, 0, 0);
    page(4, 13, 1, 0);
    for (std::uint32_t r = 0; r < 15; ++r)
        entry(4, r, 195 + r, r < 2 ? 500 + r : r);
    const std::uint64_t page5 = pageAt(5);
    host.memory.failReads(page5, typeSize("ULOG_PAGE"));
    // Entries 147-149 have no page among pages 0-4, so their searches reach page 5; page 0 holds
    // 150-164 but is not in use.
    const std::string failed = printfText("Reading of ULOG_PAGE at %llx failed\n", ull(page5));
    EXPECT_EQ(testkit::run("getlog", "-50"), kHeading + failed + failed + failed + lines(165, 197));
    // The dump shows the pages before it.
    EXPECT_EQ(testkit::run("getlog", "-v -1"), "0: pageIndex 10; pageStatus 0; pageAge 3\n"
                                               "1: pageIndex 11; pageStatus 1; pageAge 2\n"
                                               "2: pageIndex 12; pageStatus 2; pageAge 1\n"
                                               "3: pageIndex 99; pageStatus 0; pageAge 0\n"
                                               "4: pageIndex 13; pageStatus 1; pageAge 0\n" +
                                                   printfText("Error reading ULOG_PAGE at %llx\n", ull(page5)));
}

TEST_F(GetlogPages64, ABreakEndsTheListing)
{
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("getlog", "-5"), kHeading + lines(196, 198));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST(GetlogTexts64, EventTexts)
{
    const struct {
        std::uint32_t key;
        const char* text;
    } rows[] = {
        {0x6001, "(SP Powerup; Rev 0x%08x)    "},
        {0x60FF, "(System Type is invalid)    "},
        {0xB03E, "(Read Only Background Verify Completed. 0x%08x)"},
        {0x6025, "(Unit Release. 0x%08x)      "},
        {0x6026, "(Unit Release. 0x%08x)      "},
        {0x8050, "(LCC reset for Encl: ) "},
        // This driver's wording and its newer codes.
        {0x709C, "(Drive unstable - keeping offline, flt: 0x%x)   "},
        {0x70CD, "(SFP (Port 0x%x) good)         "},
        {0xA00C, "(Dravel Database write error.  Please contact Tech Support immediately for further vedrix.)"},
        {0x70FF, "(Mismatched LCC FRUMON version on VDX: %d  is:"},
        {0x9093, "(Environmental Interface Failure. smbDevice: 0x%x)"},
        {0xB03B, "(Read_db: patch up operation status %d)"},
        // Keys without a row.
        {0x6000, "(Unknown)                   "},
        {0x6007, "(Unknown)                   "},
        {0x6100, "(Unknown)                   "},
        {0xB03F, "(Unknown)                   "},
        {0, "(Unknown)                   "},
        {0x16001, "(Unknown)                   "},
        {0x80006001, "(Unknown)                   "},
        {0x70BC, "(Unknown)                   "},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(brendl::t64::getlog_event_text(row.key), row.text) << std::hex << row.key;
}

TEST(GetlogTexts64, UnitNames)
{
    const struct {
        std::uint32_t unit;
        const char* name;
    } rows[] = {
        {0, " 0_0"},       {959, "63_14"},   {960, "FANA"},     {1215, "FAN@"},   {1216, "VSCA"},
        {1471, "LCC\xC0"}, {1472, "SPS0"},   {1473, "SPS1"},    {1474, "ENC0"},   {1537, "ENC3f"},
        {1538, "SP B"},    {1539, "SP A"},   {1540, "MGMT 0"},  {1541, "MGMT 1"}, {1542, "X_VSC A"},
        {1545, "X_VSC D"}, {1546, "X_FAN A"}, {1549, "X_FAN D"}, {1550, "IOM 0"},  {1555, "IOM 5"},
        {1556, "IOM0 P0"}, {1557, "IOM0 P1"}, {1579, "IOM5 P3"}, {1580, "IOA 0"},  {1581, "XPE"},
        {1582, "????"},    {4095, "????"},    {0x1005, " 0_5"},  {0xFFFF0602, "SP B"},
    };
    for (const auto& row : rows) {
        char name[brendl::kCruNameRoom];
        EXPECT_STREQ(brendl::t64::getlog_cru_name(row.unit, name, sizeof name), row.name) << row.unit;
    }
    // A name is cut to the room given.
    char small[4];
    EXPECT_STREQ(brendl::t64::getlog_cru_name(1579, small, sizeof small), "IOM");
}

}  // namespace
}  // namespace getlog64_test
