/*
 * Checks how the decoder's print mask selects report lines for each record kind, and checks the
 * raw hex dump helper. A five-record dump, one record of each kind, is built once and decoded
 * under several masks, and each report is compared with the expected lines for each record. Other
 * tests cover the byte trace bit, drive text fields at full width, long over-provisioning text, a
 * fuel-gauge entry without its separators, and the hex and character columns of raw_dump.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dump_builder.h"
#include "dump_records.h"
#include "raw_dump.h"

using namespace tamsk_test;

namespace records_test {
namespace {

std::string blanks(int n)
{
    return std::string(std::size_t(n), ' ');
}

// One record of each kind, and the report lines each gives.
const bytes session = session_record("DCS1", {10, 11, 12, 13, 14}, {2009, 1, 2, 3, 4, 5});
// Location 0,1,5 prints as 0_01_005; the zero-padded text fields print in fixed columns.
const bytes drive = drive_record({7, {0, 1, 5}, "SN0001", "005102003", "REV1", {2020, 12, 31, 23, 59, 58}});
// The data record's length is 7 + 12 = 19, as its line shows.
const bytes counters = data_record(6, log_page(0x03, {{0x0000, big_endian(5, 4)}}));
const bytes brisca = brisca_record({2019, 5, 6, 7, 8, 9}, "OP: 28%");
// A leading zero byte, then three newline-ended lines, of which the report joins the first two.
const bytes fuel_gauge = time_record(std::string(1, '\0') + "2009-01-02 03:04\nlife 97%\nrest\n");
const bytes dump = cat({session, drive, counters, brisca, fuel_gauge});

const std::string session_line = "SESSION: DCS1 00017 10 11:12 13:14 2009/01/02-03:04:05\n";
const std::string drive_line = "  FRU: FRU1 00063    7 0_01_005" + blanks(16) + "SN0001" + blanks(5) +
                               "005102003" + blanks(7) + "REV1 2020/12/31-23:59:58\n";
const std::string data_line = "    DATA: DATA 00019 READ_ERROR_COUNTERS\n";
const std::string page_lines =
    "    page:03 subpage: 00 length:0008\n"
    "      Param: 0x0000, Value: 0x000000000005(              5), Errors corrected w/out substantial delay\n";
// With mask bit 0x10 the page bytes print as a raw dump in place of the decoded lines.
const std::string page_raw = "      03 00 00 08 00 00 03 04 00 00 00 05 " + blanks(2 + 12) +
                             ". . . . . . . . . . . . \n\n";
const std::string brisca_line = "  BROP: 2019/05/06-07:08:09 length:7\n";
const std::string brisca_open = "      <BROP_OUTPUT>\n";
const std::string brisca_text = "OP: 28%";
const std::string brisca_raw = "      4f 50 3a 20 32 38 25 " + blanks(2 + 27) + "O P :   2 8 % \n\n";
const std::string brisca_close = "\n      </BROP_OUTPUT>\n";
const std::string fuel_gauge_line = "OLD_FUEL_GAUGE entry TIME 2009-01-02 03:04 life 97%\n";
const std::string eof = "hit eof\n";

struct mask_case {
    unsigned mask;
    std::string report;
};

TEST(Records, PrintMaskSelectsTheLines)
{
    // 79 is 0x4F and 87 is 0x57, the same bits with 0x10 in place of 0x08; the BROP markers print
    // under every mask, even 0.
    const mask_case cases[] = {
        {79, session_line + drive_line + data_line + page_lines + brisca_line + brisca_open + brisca_text +
                 brisca_close + fuel_gauge_line + eof},
        {0, brisca_open + brisca_close + eof},
        {0x01, session_line + brisca_open + brisca_close + fuel_gauge_line + eof},
        {0x02, drive_line + brisca_open + brisca_close + eof},
        {0x04, data_line + brisca_open + brisca_close + eof},
        {0x08, page_lines + brisca_open + brisca_text + brisca_close + eof},
        {0x40, brisca_line + brisca_open + brisca_close + eof},
        {87, session_line + drive_line + data_line + page_raw + brisca_line + brisca_open + brisca_raw +
                 brisca_close + fuel_gauge_line + eof},
    };
    for (const mask_case& c : cases) {
        decoded d = decode(dump, c.mask);
        EXPECT_EQ(d.report, c.report) << "mask " << c.mask;
        EXPECT_EQ(d.status, 0) << "mask " << c.mask;
    }
}

TEST(Records, TraceMaskAddsOnlyTheByteTrace)
{
    std::string traced = decode(dump, 0x100).report;
    std::string untraced;
    // Splits the report into lines and keeps only those not starting with chr, which must leave
    // exactly the untraced report.
    for (std::size_t at = 0, end; at < traced.size(); at = end + 1) {
        end = traced.find('\n', at);
        if (traced.compare(at, 4, "chr ") != 0)
            untraced += traced.substr(at, end - at + 1);
    }
    EXPECT_EQ(untraced, decode(dump, 0).report);
    EXPECT_NE(traced.find("chr 62 is (0x3a)\n"), std::string::npos);  // last byte of the drive header
}

TEST(Records, FullLengthTextFieldsStopAtTheirFieldEnd)
{
    // Every text field is given at its full width, so none carries a terminating zero; the line
    // must show each field whole and nothing from the next.
    bytes full = drive_record({4294967295u, {9, 99, 255}, "ABCDEFGHIJKLMNOPQRSTU", "0051020031234", "0123456789",
                               {2000, 1, 1, 0, 0, 0}});
    EXPECT_EQ(decode(full, 0x02).report,
              "  FRU: FRU1 00063 4294967295 9_99_255 ABCDEFGHIJKLMNOPQRSTU 0051020031234 0123456789 "
              "2000/01/01-00:00:00\nhit eof\n");
}

TEST(Records, OverProvisioningTextIsCopiedInChunksAndMarkedWhateverTheMask)
{
    // Distinct characters at 2047 and 2048 make a lost or repeated byte there show up in the
    // comparison.
    std::string long_text(3000, 'o');
    long_text[2047] = 'X';
    long_text[2048] = 'Y';
    EXPECT_EQ(decode(brisca_record({2019, 5, 6, 7, 8, 9}, long_text), 0x08).report,
              brisca_open + long_text + brisca_close + eof);
    EXPECT_EQ(decode(brisca_record({2019, 5, 6, 7, 8, 9}, ""), 0).report, brisca_open + brisca_close + eof);
}

TEST(Records, OldFuelGaugeEntryWithoutItsSeparatorsPrintsWhatItHas)
{
    // With a first byte other than zero the text still prints, newlines kept, followed by a line
    // of two spaces.
    EXPECT_EQ(decode(time_record(" one\ntwo\nthree\n"), 0x01).report,
              "OLD_FUEL_GAUGE entry TIME one\ntwo\nthree\n  \n" + eof);
}

// Captures raw_dump's output, with > as the line prefix, as a string.
std::string raw(const bytes& b)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    tamsk::raw_dump(b, ">", f);
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(Records, RawDumpShowsHexAndPrintableCharacters)
{
    // A full 16-byte line is followed by a line holding only the prefix; a partial line is padded
    // with 3 blanks per missing byte plus 2 and followed by an empty line; 0x00 and 0x7F show as
    // dots.
    EXPECT_EQ(raw(text_bytes("0123456789abcdef")),
              ">30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66   0 1 2 3 4 5 6 7 8 9 a b c d e f \n>\n");
    EXPECT_EQ(raw({0x41, 0x00, 0x7F}), ">41 00 7f " + blanks(2 + 39) + "A . . \n\n");
    EXPECT_EQ(raw(text_bytes("0123456789abcdefgh")),
              ">30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66   0 1 2 3 4 5 6 7 8 9 a b c d e f \n"
              ">67 68 " + blanks(2 + 42) + "g h \n\n");
    EXPECT_EQ(raw({}), ">\n");
}

}  // namespace
}  // namespace records_test
