/*
 * Checks how the decoder reports SCSI log pages carried inside data records. A table of sample
 * pages drives parameterized tests. These compare the report under print mask 0x08 line by line,
 * check that other mask bits leave the page out, and cross-check each reported code and value
 * against the sg_logs tool reading the same page from a hex file. Separate tests cover odd
 * parameter lengths, values cut off by the page end, an empty variant and vendor page 0x37, whose
 * declared page length decides whether its lifetime counters print.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "dump_builder.h"
#include "regex_text.h"

using namespace tamsk_test;

namespace log_pages_test {
namespace {

// Four-byte counters by default; width 8 gives the 12-byte parameters that the read counters use.
log_parameter counter(uint16_t code, uint64_t value, int width = 4)
{
    return {code, big_endian(value, width)};
}

// One table row. The printed length is the page's body length in decimal: the write counters have
// six 4-byte counters of 8 bytes each and one 8-byte counter of 12, giving 60, while seven 12-byte
// read counters give 84.
struct page_case {
    const char* label;
    // Variant byte of the enclosing data record; name is what the DATA line prints for it.
    uint8_t variant;
    const char* name;
    bytes page;
    std::string report;  // with print mask 0x08
};

// Log pages as drives return them to LOG SENSE.
const page_case pages[] = {
    {"write error counters", 5, "WRITE_ERROR_COUNTERS",
     log_page(0x02, {counter(0, 12), counter(1, 3), counter(2, 7), counter(3, 15), counter(4, 1523),
                     counter(5, 0x00000123456789AB, 8), counter(6, 0)}),
     "    page:02 subpage: 00 length:0060\n"
     "      Param: 0x0000, Value: 0x00000000000c(             12), Errors corrected w/out substantial delay\n"
     "      Param: 0x0001, Value: 0x000000000003(              3), Errors corrected w/ possible delay\n"
     "      Param: 0x0002, Value: 0x000000000007(              7), Total re-writes\n"
     "      Param: 0x0003, Value: 0x00000000000f(             15), Total errors corrected\n"
     "      Param: 0x0004, Value: 0x0000000005f3(           1523), Total times correction algorithm processed\n"
     "      Param: 0x0005, Value: 0x0123456789ab(  1250999896491), Total bytes processed\n"
     "      Param: 0x0006, Value: 0x000000000000(              0), Total uncorrected errors\n"},
    {"read error counters", 6, "READ_ERROR_COUNTERS",
     log_page(0x03, {counter(0, 1021, 8), counter(1, 0, 8), counter(2, 4, 8), counter(3, 1025, 8),
                     counter(4, 1025, 8), counter(5, 0x00000A3B5C1F0000, 8), counter(6, 0, 8)}),
     "    page:03 subpage: 00 length:0084\n"
     "      Param: 0x0000, Value: 0x0000000003fd(           1021), Errors corrected w/out substantial delay\n"
     "      Param: 0x0001, Value: 0x000000000000(              0), Errors corrected w/ possible delay\n"
     "      Param: 0x0002, Value: 0x000000000004(              4), Total re-reads\n"
     "      Param: 0x0003, Value: 0x000000000401(           1025), Total errors corrected\n"
     "      Param: 0x0004, Value: 0x000000000401(           1025), Total times correction algorithm processed\n"
     "      Param: 0x0005, Value: 0x0a3b5c1f0000( 11250064883712), Total bytes processed\n"
     "      Param: 0x0006, Value: 0x000000000000(              0), Total uncorrected errors\n"},
    {"verify error counters", 7, "VERIFY_ERROR_COUNTERS",
     log_page(0x05, {counter(0, 0), counter(1, 0), counter(2, 0), counter(3, 0), counter(4, 0),
                     counter(5, 0x100000000, 8), counter(6, 0), counter(0x8000, 77)}),
     "    page:05 subpage: 00 length:0068\n"
     "      Param: 0x0000, Value: 0x000000000000(              0), Errors corrected w/out substantial delay\n"
     "      Param: 0x0001, Value: 0x000000000000(              0), Errors corrected w/ possible delay\n"
     "      Param: 0x0002, Value: 0x000000000000(              0), Total re-verifies\n"
     "      Param: 0x0003, Value: 0x000000000000(              0), Total errors corrected\n"
     "      Param: 0x0004, Value: 0x000000000000(              0), Total times correction algorithm processed\n"
     "      Param: 0x0005, Value: 0x000100000000(     4294967296), Total bytes processed\n"
     "      Param: 0x0006, Value: 0x000000000000(              0), Total uncorrected errors\n"
     "      Param: 0x8000, Value: 0x00000000004d(             77), \n"},
    {"solid state media", 8, "SSD_MEDIA", log_page(0x11, {counter(1, 7)}),
     "    page:11 subpage: 00 length:0008\n"
     "      Param: 0x0001, Value: 0x000000000007(              7), Percentage Used Endurance Indicator\n"},
    {"informational exceptions", 9, "INFO_EXCEPTIONS",
     log_page(0x2F, {{0x0000, {0x00, 0x00, 38, 65}}, counter(0xC2, 36), counter(0xE9, 0x12345678, 8),
                     counter(0xEA, 0x23456789, 8), counter(0xEB, 0x34567890, 8)}),
     "    page:2f subpage: 00 length:0052\n"
     "      Param: 0x0000, Value: 0x000000002641(           9793), Informational Exceptions General\n"
     "      Param: 0x00c2, Value: 0x000000000024(             36), Samsung - Drive Temp\n"
     "      Param: 0x00e9, Value: 0x000012345678(      305419896), Samsung - Host Sector Writes\n"
     "      Param: 0x00ea, Value: 0x000023456789(      591751049), Samsung - Host Sector Reads\n"
     "      Param: 0x00eb, Value: 0x000034567890(      878082192), Samsung - NAND Writes\n"},
};

class LogPage : public testing::TestWithParam<page_case> {};

TEST_P(LogPage, PrintsEveryParameterWithItsName)
{
    const page_case& c = GetParam();
    EXPECT_EQ(decode(data_record(c.variant, c.page), 0x08).report, c.report + "hit eof\n");
    // Only mask bit 0x08 prints these pages.
    std::string others = decode(data_record(c.variant, c.page), 0xFF & ~0x08 & ~0x10).report;
    // 0xFF with 0x08 and 0x10 cleared leaves 0xE7; the DATA line must still name the variant, so
    // the record is read while its page lines stay out.
    EXPECT_EQ(others.find("page:"), std::string::npos) << others;
    EXPECT_NE(others.find(std::string(" ") + c.name + "\n"), std::string::npos) << others;
}

// Collects the command's whole standard output, or an empty string when popen fails.
std::string command_output(const std::string& command)
{
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char chunk[512];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0)
            out.append(chunk, n);
        pclose(p);
    }
    return out;
}

// The parameter's bytes as sg_logs shows them in hex: code, control, length, value.
bytes sg_logs_parameter(const std::string& hex_file, unsigned code)
{
    // The --filter option limits the hex listing to the parameter with this code.
    std::istringstream lines(command_output("sg_logs --inhex=" + hex_file + " --filter=" +
                                            std::to_string(code) + " -H 2>/dev/null"));
    bytes out;
    // Only lines whose first word is made of lowercase hex digits, the offset column, are kept,
    // and their other words are read as byte values.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string address, word;
        if (!(words >> address) || address.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        while (words >> word)
            out.push_back(uint8_t(std::stoul(word, nullptr, 16)));
    }
    return out;
}

// The decoded form of the parameter, as sg_logs prints it.
std::string sg_logs_decoded(const std::string& hex_file, unsigned code)
{
    return command_output("sg_logs --inhex=" + hex_file + " --filter=" + std::to_string(code) +
                          " 2>/dev/null");
}

// Writes two hex digits per byte and sixteen bytes per line, the form passed to sg_logs with
// --inhex; each nibble is printed as its own digit, so 0x2F becomes 2f.
std::string write_hex(const bytes& page)
{
    std::string path = temp_path("page.hex");
    std::ofstream out(path);
    for (std::size_t i = 0; i < page.size(); ++i)
        out << std::hex << (page[i] >> 4) << (page[i] & 15) << ((i % 16 == 15) ? '\n' : ' ');
    out << '\n';
    return path;
}

TEST_P(LogPage, CodesAndValuesAgreeWithSgLogs)
{
    // If sg_logs is missing the test fails with an install hint instead of comparing against empty
    // output; matching ersion accepts both Version and version.
    ASSERT_NE(command_output("sg_logs --version 2>&1").find("ersion"), std::string::npos)
        << "sg_logs (Debian package sg3-utils) is needed; run scripts/install-deps";
    const page_case& c = GetParam();
    std::string hex_file = write_hex(c.page);
    std::string report = decode(data_record(c.variant, c.page), 0x08).report;
    // Captures the code in hex and the decimal value from each Param line of the report.
    const testkit::Regex param_line("Param: 0x([0-9a-f]{4}), Value: 0x([0-9a-f]{12})\\( *([0-9]+)\\)");
    // Treats a number after = or : at the end of a line, with an optional percent sign or
    // bracketed unit, as sg_logs' decoded counter.
    const testkit::Regex counter(R"((= |: )([0-9]+)( %| \[[^\]]*\])?\n)");
    int seen = 0;
    for (const testkit::RegexMatch& m : param_line.all(report)) {
        ++seen;
        unsigned code = unsigned(std::stoul(m[1], nullptr, 16));
        uint64_t value = std::stoull(m[3]);
        SCOPED_TRACE(c.label + std::string(" parameter ") + m[1]);

        bytes shown = sg_logs_parameter(hex_file, code);
        ASSERT_GE(shown.size(), 4u);
        // sg_logs lists the parameter header first: two code bytes, the control byte, then the
        // value length.
        EXPECT_EQ(unsigned(shown[0] << 8 | shown[1]), code);
        // The bytes after the four-byte header must be exactly the value length.
        ASSERT_EQ(shown.size(), 4u + shown[3]);
        uint64_t theirs = 0;
        // Folds the value bytes big-endian, so 00 00 00 0c gives 12.
        for (std::size_t i = 4; i < shown.size(); ++i)
            theirs = theirs << 8 | shown[i];
        EXPECT_EQ(theirs, value);

        // Counters are also decoded by sg_logs as plain numbers.
        testkit::RegexMatch number;
        std::string decoded_text = sg_logs_decoded(hex_file, code);
        // On every page but 0x2F each parameter must decode to a plain number; on 0x2F some
        // parameters are printed in other forms.
        if (counter.search(decoded_text, &number))
            EXPECT_EQ(std::stoull(number[2]), value) << decoded_text;
        else
            EXPECT_EQ(c.page[0], 0x2F) << decoded_text;
    }
    // Fails if no Param line matched, since the loop would then have checked nothing.
    EXPECT_GT(seen, 0);
    std::remove(hex_file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Pages, LogPage, testing::ValuesIn(pages),
                         [](const testing::TestParamInfo<page_case>& info) { return std::string(info.param.name); });

TEST(LogPage, InformationalExceptionsGeneralParameterHoldsTheTemperature)
{
    // Relies on the fifth table row being the informational exceptions page.
    const page_case& c = pages[4];
    std::string hex_file = write_hex(c.page);
    std::string decoded_text = sg_logs_decoded(hex_file, 0);
    std::remove(hex_file.c_str());
    // Value 0x002641: sense code 0, qualifier 0, temperature 0x26 (38 C).
    EXPECT_NE(decoded_text.find("IE asc = 0x0, ascq = 0x0"), std::string::npos) << decoded_text;
    EXPECT_NE(decoded_text.find("Current temperature = 38 C"), std::string::npos) << decoded_text;
}

TEST(LogPage, UnusualValueLengthsWarnAndShowZero)
{
    // The body length is 6 + 12 + 7 = 25; the 2- and 3-byte values warn and print zero, while the
    // 8-byte value of all 0xFF is expected as 0xffffffff.
    bytes page = log_page(0x02, {{0x0001, {0x12, 0x34}}, {0x0002, bytes(8, 0xFF)}, {0x0006, bytes(3, 0x01)}});
    EXPECT_EQ(decode(data_record(5, page), 0x08).report,
              "    page:02 subpage: 00 length:0025\n"
              "WARN: Unsupported Param Value length. Parameter code:0001h len:02h\n"
              "      Param: 0x0001, Value: 0x000000000000(              0), Errors corrected w/ possible delay\n"
              "      Param: 0x0002, Value: 0x0000ffffffff(     4294967295), Total re-writes\n"
              "WARN: Unsupported Param Value length. Parameter code:0006h len:03h\n"
              "      Param: 0x0006, Value: 0x000000000000(              0), Total uncorrected errors\n"
              "hit eof\n");
}

TEST(LogPage, ValueBytesBeyondTheRecordReadAsZero)
{
    // The page declares a 12-byte body and an 8-byte value, but only 12 34 follow; the report is
    // expected to show the six missing bytes as zero after them.
    bytes page{0x02, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x03, 0x08, 0x12, 0x34};
    EXPECT_EQ(decode(data_record(5, page), 0x08).report,
              "    page:02 subpage: 00 length:0012\n"
              "      Param: 0x0000, Value: 0x1234000000000000(1311673391471656960), "
              "Errors corrected w/out substantial delay\n"
              "hit eof\n");
}

TEST(LogPage, EmptyVariantPrintsOnlyItsHeaderLine)
{
    // A data record with no page bytes still prints a header line, with page 00 and length 0.
    EXPECT_EQ(decode(data_record(5, {}), 0x08).report, "    page:00 subpage: 00 length:0000\nhit eof\n");
}

// Vendor page 0x37: one parameter 0 whose 64 bytes hold the drive's lifetime counters.
bytes vendor_page(uint16_t page_length)
{
    // Parameter 0's value starts at page byte 8, after the 4-byte page header and the 4-byte
    // parameter header, so put takes page offsets and subtracts 8.
    bytes fields(64, 0);
    auto put = [&](std::size_t page_offset, const bytes& b) {
        std::copy(b.begin(), b.end(), fields.begin() + std::ptrdiff_t(page_offset - 8));
    };
    put(8, big_endian(20000, 4));
    put(12, big_endian(0x0000123456789ABC, 8));
    put(20, big_endian(0x00000FEDCBA98765, 8));
    put(28, {60});
    put(33, big_endian(987654321, 8));
    put(41, big_endian(123456789, 8));
    put(52, big_endian(0xFFFFFFFFFFFFFFFF, 8));
    put(60, big_endian(0x8000000000000001, 8));
    bytes page = log_page(0x37, {{0x0000, fields}, {0x0001, big_endian(5, 4)}});
    // The declared page length is overwritten afterwards, so a test can claim a length other than
    // the body's 76 bytes (68 for parameter 0, 8 for parameter 1).
    page[2] = uint8_t(page_length >> 8);
    page[3] = uint8_t(page_length);
    return page;
}

TEST(LogPage, VendorPage37ShowsTheLifetimeCounters)
{
    // TOTAL_HOST_WRITE_COUNT is expected as 0xffffffff although 8 bytes of 0xFF were placed, and
    // TOTAL_NAND_WRITE_COUNT as a signed 64-bit number.
    const std::string expected =
        "    page:37 subpage: 00 length:0076\n"
        "      Param: 0x0000, Value: 0x000000000000(              0), Hitachi SCP - vendor specific\n"
        "         POWER_ON_HOURS                : 0x000000004e20 (          20000)\n"
        "         TOTAL_BYTES_READ              : 0x123456789abc ( 20015998343868)\n"
        "         TOTAL_BYTES_WRITTEN           : 0x0fedcba98765 ( 17513998550885)\n"
        "         MAX_DRIVE_TEMP                : 0x00000000003c (             60)\n"
        "         TOTAL_READ_COMMANDS           : 0x00003ade68b1 (      987654321)\n"
        "         TOTAL_WRITE_COMMANDS          : 0x0000075bcd15 (      123456789)\n"
        "         TOTAL_HOST_WRITE_COUNT        : 0x0000ffffffff (     4294967295)\n"
        "         TOTAL_NAND_WRITE_COUNT        : 0x8000000000000001 (-9223372036854775807)\n"
        "hit eof\n";
    // Mask 0x08 and mask 0x20 each print the page and its counters; 0x01 prints neither.
    EXPECT_EQ(decode(data_record(10, vendor_page(76)), 0x08).report, expected);
    EXPECT_EQ(decode(data_record(10, vendor_page(76)), 0x20).report, expected);
    EXPECT_EQ(decode(data_record(10, vendor_page(76)), 0x01).report, "hit eof\n");
}

TEST(LogPage, VendorPage37ShorterThanTheCountersWarns)
{
    // A declared length of 40 (0x28) is too short for the counters, so only the warning follows
    // parameter 0's line.
    EXPECT_EQ(decode(data_record(10, vendor_page(40)), 0x08).report,
              "    page:37 subpage: 00 length:0040\n"
              "      Param: 0x0000, Value: 0x000000000000(              0), Hitachi SCP - vendor specific\n"
              "         WARN: Not a valid param for Hitachi SSD. page len:0x28\n"
              "hit eof\n");
}

}  // namespace
}  // namespace log_pages_test
