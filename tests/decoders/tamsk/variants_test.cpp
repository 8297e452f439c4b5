/*
 * Checks how the tamsk decoder sizes, cuts and prints data records of several variant ids. The two
 * length tests end each dump with a current-format session record. Its SESSION line appears only
 * if the data record before it consumed exactly its own bytes, so a wrong length shows as a
 * missing closing line or an ERROR. Other tests cover unknown ids, the raw byte dump under mask
 * 0x10, and both forms of the background media scan summary, variants 3 and 4.
 */
#include <gtest/gtest.h>

#include <string>

#include "dump_builder.h"

using namespace tamsk_test;

namespace variants_test {
namespace {

const bytes new_session = session_record("DCS2", {}, {2012, 6, 7, 8, 9, 10});
const bytes old_session = session_record("DCS1", {}, {2012, 6, 7, 8, 9, 10});
// This is what new_session prints as the last record under mask 0x01, followed by the end-of-input
// line.
const std::string closing_line = "SESSION: DCS2 00017 00 00:00 00:00 2012/06/07-08:09:10\nhit eof\n";

struct length_case {
    const char* label;
    bytes session;
    // This is the value written to the record's length field. In current sessions it counts 7
    // bytes beyond the data.
    uint16_t length;
    std::size_t data_bytes;  // as written in the dump
};

// The record after the variant decodes only when the variant took exactly its own bytes;
// "D" bytes left over would be read as the start of a magic.
TEST(Variants, FuelGaugeLengthOfOldFormatSessionsCountsTwelveBytesTooMany)
{
    // In an old-format session a length of 220 covers 201 bytes, twelve fewer than the 213 it
    // covers in a current session. A length of 207 still covers 200, so the correction shows only
    // on the longer record.
    const length_case cases[] = {
        {"old format, long record", old_session, 220, 201},
        {"old format, 200 data bytes", old_session, 207, 200},
        {"current format", new_session, 220, 213},
    };
    for (const length_case& c : cases) {
        decoded d = decode(cat({c.session, data_record(2, bytes(c.data_bytes, 'D'), c.length), new_session}), 0x01);
        EXPECT_EQ(d.status, 0) << c.label;
        EXPECT_EQ(d.report.find("ERROR"), std::string::npos) << c.label << "\n" << d.report;
        // Guards the substr below against a report shorter than the closing line.
        ASSERT_GE(d.report.size(), closing_line.size());
        EXPECT_EQ(d.report.substr(d.report.size() - closing_line.size()), closing_line) << c.label;
    }
}

TEST(Variants, LengthAboveTheMaximumIsCutWithAWarning)
{
    // 1993 data bytes plus 7 give the length 2000. The limit 1111 less 7 leaves 1104 bytes shown,
    // indices 0 to 1103.
    bytes data(1993, 0xAA);
    data[1103] = 0x11;  // last byte shown
    data[1104] = 0x22;  // first byte not shown
    // Mask 0x10 prints the shown bytes in hex and 0x01 the closing session line, whose presence
    // shows the remaining 889 bytes were still skipped.
    decoded d = decode(cat({data_record(5, data, 2000), new_session}), 0x10 | 0x01);
    // rfind at position 0 checks that the warning is the first line of the report.
    EXPECT_EQ(d.report.rfind("WARN: data variant greater than max.  Adjusting. 2000 > 1111\n", 0), 0u) << d.report;
    EXPECT_NE(d.report.find("11 "), std::string::npos);
    EXPECT_EQ(d.report.find("22 "), std::string::npos);
    EXPECT_EQ(d.report.substr(d.report.size() - closing_line.size()), closing_line);
    EXPECT_EQ(d.status, 0);
}

TEST(Variants, UnknownIdIsNamedAndWarnedAbout)
{
    // The length shown is 7 plus the data size: 10 for three bytes and 7 for none.
    EXPECT_EQ(decode(data_record(0, bytes{1, 2, 3}), 0x0C).report,
              "    DATA: DATA 00010 UNKNOWN\nWARN: Unknown format for data block.\nhit eof\n");
    EXPECT_EQ(decode(data_record(11, bytes{}), 0x0C).report,
              "    DATA: DATA 00007 UNKNOWN\nWARN: Unknown format for data block.\nhit eof\n");
}

TEST(Variants, RawMaskDumpsTheDataInPlaceOfThePage)
{
    // Bytes 11 00 00 08 carry page 0x11 and length 8, which is the 4-byte parameter header plus 4
    // value bytes. Mask 0x18 prints them in hex with a row of dots instead of the decoded page.
    EXPECT_EQ(decode(data_record(8, log_page(0x11, {{0x0001, {0, 0, 0, 7}}})), 0x18).report,
              "      11 00 00 08 00 01 03 04 00 00 00 07 " + std::string(2 + 12, ' ') +
                  ". . . . . . . . . . . . \n\nhit eof\n");
}

// Background media scan summary: collect time, then little-endian counters.
bytes scan_summary(bool second_form)
{
    // Six time bytes come first, then 16-bit counters. The last two 32-bit counters show as days,
    // their value divided by 1440 and truncated: 8740 gives 6 and 577439 gives 400.
    bytes data = cat({bytes{22, 8, 15, 10, 20, 30}, little_endian(258, 2), little_endian(16, 2), bytes{3, 1},
                      little_endian(5, 2), little_endian(7, 2), little_endian(9, 2),
                      little_endian(3 * 1440 * 2 + 100, 4), little_endian(400 * 1440 + 1439, 4)});
    if (second_form)
        data = cat({data, little_endian(11, 2), little_endian(13, 2)});
    return data;
}

struct scan_case {
    uint8_t variant;
    bool second_form;
    std::string report;
};

TEST(Variants, BackgroundScanSummaryInBothForms)
{
    // Both forms print length:0026d, although the second carries four more bytes. Variant 4 also
    // widens the label column to fit its longer labels.
    const scan_case cases[] = {
        {3, false,
         "    page:15 subpage: 00 length:0026d \n"
         "        Collect time:            2022/08/15-10:20:30 \n"
         "        Number of Scans:         0x00000102 (       258) \n"
         "        Total BMS Entries:       0x00000010 (        16) \n"
         "        Total IRAW Entries:      0x00000003 (         3) \n"
         "        Worst Head:              0x00000001 (         1) \n"
         "        Worst Head Entries:      0x00000005 (         5) \n"
         "        Total BMS 03/xx Entries: 0x00000007 (         7) \n"
         "        Total BMS 01/xx Entries: 0x00000009 (         9) \n"
         "        BMS Entry Range:         0x00000006 (         6) days\n"
         "        Drive Power-On:          0x00000190 (       400) days\n"},
        {4, true,
         "    page:15 subpage: 00 length:0026d \n"
         "        Collect time:                   2022/08/15-10:20:30 \n"
         "        Number of Scans:                0x00000102 (       258) \n"
         "        Total BMS Entries:              0x00000010 (        16) \n"
         "        Total IRAW Entries:             0x00000003 (         3) \n"
         "        Worst Head:                     0x00000001 (         1) \n"
         "        Worst Head Entries:             0x00000005 (         5) \n"
         "        Total BMS 03/xx Entries:        0x00000007 (         7) \n"
         "        Total BMS 01/xx Entries:        0x00000009 (         9) \n"
         "        Total unique BMS 03/xx Entries: 0x0000000b (        11) \n"
         "        Total unique BMS 01/xx Entries: 0x0000000d (        13) \n"
         "        BMS Entry Range:                0x00000006 (         6) days\n"
         "        Drive Power-On:                 0x00000190 (       400) days\n"},
    };
    for (const scan_case& c : cases) {
        EXPECT_EQ(decode(data_record(c.variant, scan_summary(c.second_form)), 0x08).report, c.report + "hit eof\n")
            << "variant " << int(c.variant);
        // Without the listing mask the summary adds nothing to the report.
        EXPECT_EQ(decode(data_record(c.variant, scan_summary(c.second_form)), 0x01).report, "hit eof\n");
    }
}

}  // namespace
}  // namespace variants_test
