/*
 * Checks the report text the tamsk decoder gives for a 512-byte SMART data structure in data
 * variant 1 and for log page 0x31 in variant 2. The fixture bytes are built once at namespace
 * scope with the dump_builder helpers and are shared by all tests. Each test decodes a
 * concatenation of records under a report mask. Mask 0x08 gives the page listing and 0x20 the host
 * and NAND write-count lines, and with both set no write-count lines appear. Variant 1 gives write
 * counts only after a drive record with the tabrik part number, and the session record's magic
 * decides how variant 2 lists parameter 0x8FFE.
 */
#include <gtest/gtest.h>

#include <string>

#include "dump_builder.h"

using namespace tamsk_test;

namespace smart_page_test {
namespace {

// Fields follow the order of the report's status line. 600 shows as time:22530d because its
// little-endian bytes 58 02 are read as 0x5802, and 0x0003 shows as cap word 0300 the same way.
const smart_status status{0x82, 0x00, 600, 0x00, 0x7B, 0x0003, 0x01, 0x00, 2, 45};

// SMART data of a flash drive: the usual health attributes and its host (0xF7) and
// NAND (0xF8) write counters.
const std::vector<smart_attribute> attributes = {
    {0x01, 0x000F, 100, 100, 0},
    {0x05, 0x0033, 100, 100, 2},
    {0x09, 0x0032, 99, 98, 12345},
    {0x0C, 0x0032, 100, 100, 87},
    {0xF7, 0x0032, 100, 100, 20971520},
    {0xF8, 0x0032, 100, 100, 163840},
};

// Revision 0x0010 prints as rev:10,00, and the returned 512 bytes sum to zero modulo 256 with 0x20
// in the last byte, which the listing prints as chksum 20.
const bytes smart = smart_data(0x0010, attributes, status);

// Only the part number varies, so in the amplification cases it alone decides whether write counts
// appear.
bytes drive(const std::string& part_number)
{
    return drive_record({3, {0, 0, 4}, "SN", part_number, "A1", {2020, 1, 1, 0, 0, 0}});
}

// The two part numbers differ in one digit, and only the first makes variant 1 print write-count
// lines.
const std::string tabrik = "005102003";
const std::string not_tabrik = "005101003";

TEST(SmartPage, StructureIsTheStandardSizeWithAZeroSum)
{
    ASSERT_EQ(smart.size(), 512u);
    unsigned sum = 0;
    for (uint8_t b : smart)
        sum += b;
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_EQ(smart[511], 0x20);
}

// Attributes print in stored order with current and worst in hex, so 0x09 with 99 and 98 shows 63
// 62.
TEST(SmartPage, PrintsRevisionAttributesAndStatus)
{
    // Attribute columns: id, entry bytes 2-3 as one big-endian number, current, worst, raw value.
    // The status line reads the collection time (a little-endian word) big-endian as stored dumps do.
    EXPECT_EQ(decode(data_record(1, smart_page(smart)), 0x08).report,
              "    page:30 subpage: 00 length:0512d rev:10,00\n"
              "      attr# 01 (  1)  0064 64 64 0x000000000000 (              0)\n"
              "      attr# 05 (  5)  0064 64 64 0x000000000002 (              2)\n"
              "      attr# 09 (  9)  0063 63 62 0x000000003039 (          12345)\n"
              "      attr# 0c ( 12)  0064 64 64 0x000000000057 (             87)\n"
              "      attr# f7 (247)  0064 64 64 0x000001400000 (       20971520)\n"
              "      attr# f8 (248)  0064 64 64 0x000000028000 (         163840)\n"
              "      offl:82 selfexe:00 time:22530d, vend:00 cap:7b,0300 errlog:01 selfchkpt:00 2min 45min "
              "chksum 20\n"
              "hit eof\n");
}

TEST(SmartPage, FirstEntryIsAlwaysShownAndEmptyOnesNever)
{
    // The all-zero entry in slot 0 is printed while the zeroed slots after 0x05 are not, and the
    // default status {} leaves every status field zero, so the checksum becomes ee.
    bytes sparse = smart_data(0x0010, {{0, 0, 0, 0, 0}, {0x05, 0x0033, 100, 100, 2}}, {});
    EXPECT_EQ(decode(data_record(1, smart_page(sparse)), 0x08).report,
              "    page:30 subpage: 00 length:0512d rev:10,00\n"
              "      attr# 00 (  0)  0000 00 00 0x000000000000 (              0)\n"
              "      attr# 05 (  5)  0064 64 64 0x000000000002 (              2)\n"
              "      offl:00 selfexe:00 time:00000d, vend:00 cap:00,0000 errlog:00 selfchkpt:00 0min 0min "
              "chksum ee\n"
              "hit eof\n");
}

TEST(SmartPage, EmptyVariantShowsTheClearedBuffer)
{
    // With no data bytes the page is shown from a zeroed buffer, so the header, the checksum and
    // the one forced first attribute line are all zero.
    EXPECT_EQ(decode(data_record(1, {}), 0x08).report,
              "    page:00 subpage: 00 length:0000d rev:00,00\n"
              "      attr# 00 (  0)  0000 00 00 0x000000000000 (              0)\n"
              "      offl:00 selfexe:00 time:00000d, vend:00 cap:00,0000 errlog:00 selfchkpt:00 0min 0min "
              "chksum 00\n"
              "hit eof\n");
}

// Holds one dump, a report mask and the expected write-count text, which excludes the closing hit
// eof line.
struct amplification_case {
    const char* label;
    bytes dump;
    unsigned mask;
    std::string lines;
};

TEST(SmartPage, WriteAmplificationOnlyForTabrikDrives)
{
    // The values 320 and 40 equal the raw 0xF7 and 0xF8 values, 20971520 and 163840, divided by
    // 65536 and 4096.
    const std::string host = "      HOST_WRITES_32MB: 0x000000000140(            320)\n";
    const std::string nand = "      NAND_WRITES_32MB: 0x000000000028(             40)\n";
    const bytes page = data_record(1, smart_page(smart));
    // There are two 0xF7 entries and no 0xF8. The host line shows 320 from the second entry rather
    // than 1 from 65536, and NAND gets a warning.
    bytes twice = smart_data(0x0010, {{0xF7, 0x32, 100, 100, 65536}, {0xF7, 0x32, 100, 100, 20971520}}, status);
    const amplification_case cases[] = {
        {"Tabrik drive", cat({drive(tabrik), page}), 0x20, host + nand},
        {"other drive", cat({drive(not_tabrik), page}), 0x20, ""},
        {"before any drive record", page, 0x20, ""},
        {"formatted contents win", cat({drive(tabrik), page}), 0x28, ""},
        {"later entry replaces an earlier one, NAND writes missing",
         cat({drive(tabrik), data_record(1, smart_page(twice))}), 0x20, host + "      WARN: nand writes not found\n"},
        {"no counters", cat({drive(tabrik), data_record(1, {})}), 0x20,
         "      WARN: host writes not found\n      WARN: nand writes not found\n"},
    };
    for (const amplification_case& c : cases) {
        std::string report = decode(c.dump, c.mask).report;
        // With the listing mask the whole report differs, so only the absence of write-count lines
        // is checked.
        if (c.mask & 0x08)
            EXPECT_EQ(report.find("WRITES_32MB"), std::string::npos) << c.label;
        else
            EXPECT_EQ(report, c.lines + "hit eof\n") << c.label;
    }
}

// The length is 20: two 4-byte parameter headers plus 8 and 4 value bytes, as length:0020d shows.
const bytes fuel_gauge = log_page(0x31, {{0x8FF8, big_endian(0x1234, 8)}, {0x8FF9, big_endian(0x56, 4)}});

TEST(FuelGauge, ListsEveryParameter)
{
    EXPECT_EQ(decode(data_record(2, fuel_gauge), 0x08).report,
              "    page:31 subpage: 00 length:0020d\n"
              "      Parameter code:8ff8h 03h 08 Value: 0x000000001234h (           4660)\n"
              "      Parameter code:8ff9h 03h 04 Value: 0x000000000056h (             86)\n"
              "hit eof\n");
}

TEST(FuelGauge, WriteCountsForAnyDrive)
{
    const std::string lines = "      HOST_WRITES_32MB: 0x000000001234(           4660)\n"
                              "      NAND_WRITES_32MB: 0x000000000056(             86)\n";
    // Variant 2 prints the values unscaled (0x1234 is 4660) and needs no tabrik drive.
    EXPECT_EQ(decode(cat({drive(not_tabrik), data_record(2, fuel_gauge)}), 0x20).report, lines + "hit eof\n");
    // With only 0x8FF8 and no drive record, the host line stands alone and no NAND warning
    // follows.
    EXPECT_EQ(decode(data_record(2, log_page(0x31, {{0x8FF8, big_endian(7, 4)}})), 0x20).report,
              "      HOST_WRITES_32MB: 0x000000000007(              7)\nhit eof\n");
}

TEST(FuelGauge, OldFormatSessionsEndTheListingAtTheTruncationMarker)
{
    // Three 4-byte parameters give length 24, with 0x8FFE placed between the host and NAND codes.
    bytes page = log_page(0x31, {{0x8FF8, big_endian(1, 4)}, {0x8FFE, big_endian(2, 4)}, {0x8FF9, big_endian(3, 4)}});
    const std::string head = "    page:31 subpage: 00 length:0024d\n"
                             "      Parameter code:8ff8h 03h 04 Value: 0x000000000001h (              1)\n";
    auto listing = [&](const char* magic) {
        std::string report = decode(cat({session_record(magic, {}, {2010, 1, 1, 0, 0, 0}), data_record(2, page)}), 0x08).report;
        return report;
    };
    // Under a DCS1 session, 0x8FFE prints Data Truncated. and ends the listing, so 0x8FF9 is
    // dropped. Under DCS2 it is listed like any other parameter.
    EXPECT_EQ(listing("DCS1"), head + "      Parameter code:8ffeh 03h 04 Data Truncated.\nhit eof\n");
    EXPECT_EQ(listing("DCS2"), head +
                                   "      Parameter code:8ffeh 03h 04 Value: 0x000000000002h (              2)\n"
                                   "      Parameter code:8ff9h 03h 04 Value: 0x000000000003h (              3)\n"
                                   "hit eof\n");
}

}  // namespace
}  // namespace smart_page_test
