/*
 * Checks how the decoder finds record headers in a byte stream and how it reports damaged or
 * truncated dumps. A table of dumps, mostly a valid session record with bytes added, cut or
 * altered, is decoded with the default print mask, and each report and return status is compared.
 * Status 0 goes with reaching the end of input and 1 with a corruption error. Further tests check
 * the per-byte header trace and which byte values may take part in a magic.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dump_builder.h"
#include "dump_records.h"
#include "scanner.h"

using namespace tamsk_test;

namespace scanner_test {
namespace {

const stamp when{2021, 3, 4, 5, 6, 7};
const bytes session = session_record("DCS2", {1, 2, 3, 4, 5}, when);
const std::string session_line = "SESSION: DCS2 00017 01 02:03 04:05 2021/03/04-05:06:07\n";
const std::string corrupt = "ERROR: Bad header type. File is corrupt\n";

bytes first(const bytes& b, std::size_t n)
{
    return bytes(b.begin(), b.begin() + std::ptrdiff_t(n));
}

bytes filled(std::size_t n, uint8_t value)
{
    return bytes(n, value);
}

struct scan_case {
    const char* label;
    bytes dump;
    std::string report;
    int status;
};

TEST(Scanner, FindsRecordsAndReportsDamagedDumps)
{
    // The session record without its four magic bytes, so cases can spell out the magic with other
    // bytes in between.
    const bytes session_rest(session.begin() + 4, session.end());
    // A and 0 are header characters, so each starts a header whose next characters, the D and C of
    // the following magic, do not match; bytes that are not header characters are skipped.
    const scan_case cases[] = {
        {"empty input", {}, "hit eof\n", 0},
        {"one record", session, session_line + "hit eof\n", 0},
        {"bytes that cannot start a magic between records",
         cat({session, bytes{0x00, 0xFF, 'x', '\n', 0x80}, session}),
         session_line + session_line + "hit eof\n", 0},
        {"stray A between records", cat({session, text_bytes("A"), session}),
         session_line + "ERROR: Header bytes do not match valid one, found A,D,C\n" + corrupt, 1},
        {"stray 0 between records", cat({session, text_bytes("0"), session}),
         session_line + "ERROR: Header bytes do not match valid one, found 0,D,C\n" + corrupt, 1},
        {"zero bytes around the magic's characters",
         cat({bytes{0, 'D', 0, 'C', 0, 'S', 0, '2'}, session_rest}), session_line + "hit eof\n", 0},
        {"other bytes between the magic's characters",
         cat({bytes{'D', 0xFF, 'C', 'x', 'S', 0x7F, '2'}, session_rest}), session_line + "hit eof\n", 0},
        {"unknown magic", text_bytes("DATE"),
         "ERROR: Header bytes do not match valid one, found D,A,T\n" + corrupt, 1},
        {"end inside a magic", text_bytes("DC"), "ERROR: File is too short\n" + corrupt, 1},
        {"end inside a magic after zero bytes", bytes{'D', 0, 'C', 0, 'S', 0},
         "ERROR: File is too short\n" + corrupt, 1},
        {"end inside a session header", first(session, 10), "ERROR: File end found\n" + corrupt, 1},
        {"end inside a data header", bytes{'D', 'A', 'T', 'A', 0}, "ERROR: File end found\n" + corrupt, 1},
        {"end inside an over-provisioning header", bytes{'B', 'R', 'O', 'P', 0, 3, 0x77},
         "ERROR: File end found\n" + corrupt, 1},
        {"fuel-gauge text without its third newline", time_record(std::string("\0a\nb\n", 5)),
         "ERROR: Unexpected end of file found\n" + corrupt, 1},
        {"fuel-gauge text longer than the buffer", cat({text_bytes("TIME"), filled(3000, 'x')}),
         "ERROR: Unexpected end of file found\n" + corrupt, 1},
        {"data length shorter than the data header", data_record(5, {}, 6),
         "    DATA: DATA 00006 WRITE_ERROR_COUNTERS\nERROR: Data variant corrupt\n", 1},
        {"data record that the input ends inside", data_record(99, filled(3, 0), 20),
         "    DATA: DATA 00020 UNKNOWN\n"
         "ERROR: unexpected size mismatch. Exp: 13, Rcv: 3\n"
         "WARN: Unknown format for data block.\n"
         "ERROR: Data variant corrupt\n",
         1},
        {"over-long data record followed by another record",
         cat({data_record(99, filled(1200, 'D')), session}),
         "    DATA: DATA 01207 UNKNOWN\n"
         "WARN: data variant greater than max.  Adjusting. 1207 > 1111\n"
         "WARN: Unknown format for data block.\n" +
             session_line + "hit eof\n",
         0},
        {"over-long data record that the input ends inside", data_record(99, filled(1150, 'D'), 1207),
         "    DATA: DATA 01207 UNKNOWN\n"
         "WARN: data variant greater than max.  Adjusting. 1207 > 1111\n"
         "WARN: Unknown format for data block.\n"
         "ERROR: unexpected size mismatch. Exp: 1200, Rcv: 1150\n"
         "ERROR: Data variant corrupt\n",
         1},
        {"over-provisioning text that the input ends inside",
         brisca_record({2019, 5, 6, 7, 8, 9}, "abc", 10),
         "  BROP: 2019/05/06-07:08:09 length:10\n"
         "      <BROP_OUTPUT>\n"
         "abc\n"
         "      </BROP_OUTPUT>\n"
         "ERROR: Brisca Over Provisioning corrupt\n",
         1},
    };
    // In the data cases the expected count is the record length less its 7 header bytes: length 20
    // expects 13 and length 1207 expects 1200; the over-long record warns but is read through, so
    // the session after it is still found.
    for (const scan_case& c : cases) {
        decoded d = decode(c.dump, tamsk::default_print_mask);
        EXPECT_EQ(d.report, c.report) << c.label;
        EXPECT_EQ(d.status, c.status) << c.label;
    }
}

TEST(Scanner, TraceShowsEveryHeaderByteWithItsPosition)
{
    std::string expected;
    for (std::size_t i = 0; i < session.size(); ++i)
        expected += "chr " + std::to_string(i) + " is (0x" +
                    (std::ostringstream() << std::hex << int(session[i])).str() + ")\n";
    // The two leading zero bytes give no trace lines, positions count from the magic's first byte,
    // and each value is printed in hex without padding.
    decoded d = decode(cat({bytes{0, 0}, session}), 0x100);
    EXPECT_EQ(d.report, expected + "hit eof\n");
}

TEST(Scanner, HeaderCharactersAreThoseOfTheMagicsAndZeroDigit)
{
    const std::string accepted = "DCS2DCS1FRU1DATATIMEBROP0";
    // Every byte value is checked: only characters of the six magics and the digit 0 count, and
    // EOF does not.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(tamsk::is_header_char(c), c != 0 && accepted.find(char(c)) != std::string::npos)
            << "character " << c;
    EXPECT_FALSE(tamsk::is_header_char(EOF));
}

}  // namespace
}  // namespace scanner_test
