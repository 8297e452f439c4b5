// !fcsfpshow and !fcsfpstatus: the short form, the listing of a valid serial-ID image, one with
// bad check codes and another maker's format, each decode's codes as a table, the status words
// with named and unnamed bits, texts that fill their room, and failed reads.
#include "extension_kit.h"
#include "fc_sfp_records.h"
#include "framework/abort.h"
#include "frontend/sfp_decode.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace fc_sfp_test {
namespace {

using testkit::printfText;

// The port record's address given to both views in this file's fixture; the views print it as
// remote_htd_ptr.
constexpr std::uint32_t kHtd = 0x81400000;
// The SFP image lies 9108 bytes into the port record in the default profile, so the views print
// 0x81400000 + 0x2394 = 0x81402394 as remote_sfp_ptr.
constexpr std::uint32_t kSfp = kHtd + 9108;

using Image = std::array<std::uint8_t, 248>;

// Copies the text's bytes with no terminator, so a field filled to its room has no NUL; the caller
// keeps at plus the text's length within the image's 248 bytes.
void put(Image& e, std::size_t at, std::string_view text) { std::copy(text.begin(), text.end(), e.begin() + at); }

// Adds the bytes first to last inclusive, wrapping at 8 bits: 0xFF + 0x02 gives 0x01. This is how
// the check codes at 63 (bytes 0 to 62) and 95 (bytes 64 to 94) are made, and how a bad one's
// calculated value is predicted.
std::uint8_t sum(const Image& e, std::size_t first, std::size_t last) {
    std::uint8_t s = 0;
    for (std::size_t i = first; i <= last; ++i)
        s = static_cast<std::uint8_t>(s + e[i]);
    return s;
}

// A port's SFP with valid check codes and the maker's format 4 area.
Image validImage() {
    // All bytes start at zero, so every field not set below decodes as 0, as the listing's many
    // "data: 0" lines expect.
    Image e{};
    e[0] = 0x03;
    e[1] = 0x04;
    e[2] = 0x07;
    e[7] = 0x40;
    e[8] = 0x40;
    e[9] = 0x0C;
    e[10] = 0x15;
    e[11] = 0x01;
    e[12] = 0x2A;
    e[16] = 0x1E;
    e[17] = 0x0F;
    put(e, 20, "QUILLON OPTIK   ");
    e[38] = 0x17;
    e[39] = 0x6A;
    put(e, 40, "QX-8G-SW-LC     ");
    put(e, 56, "A1  ");
    e[60] = 0x03;
    e[61] = 0x52;
    // The base check code is taken after bytes 0 to 62 are all set; any later change to them makes
    // the listing report a bad checksum.
    e[63] = sum(e, 0, 62);
    e[65] = 0x1A;
    put(e, 68, "QS1234567890    ");
    put(e, 84, "26041201");
    e[92] = 0x68;
    e[93] = 0xF0;
    e[94] = 0x02;
    // Taken only after bytes 65 to 94 are set, for the same reason as byte 63.
    e[95] = sum(e, 64, 94);
    // Format 0x40 makes the listing decode the maker's area field by field; any other value dumps
    // that area in short form instead.
    e[128] = 0x40;
    e[130] = 0x78;
    e[131] = 0x01;
    e[133] = 0x0B;
    put(e, 134, "005049123  ");
    e[145] = 0x03;
    put(e, 146, "A02");
    e[149] = 0x0F;
    // Bytes 165 to 179 hold 1 to 15, so the status field's line reads 0x1 to 0xf in order.
    for (std::uint8_t i = 0; i < 15; ++i)
        e[165 + i] = static_cast<std::uint8_t>(i + 1);
    // In no field: never shown.
    for (std::size_t i = 180; i < 244; ++i)
        e[i] = 0x77;
    // The last four bytes form the checksum row, shown only as raw data "de ad be ef".
    e[244] = 0xDE;
    e[245] = 0xAD;
    e[246] = 0xBE;
    e[247] = 0xEF;
    return e;
}

// The bytes of the fields from first on: bytes first to 179, then 244 to 247.
std::vector<std::uint8_t> fieldBytes(const Image& e, std::size_t first) {
    // For first = 0 this yields 180 + 4 = 184 bytes; for first = 128, 52 + 4 = 56 bytes. Bytes 180
    // to 243 never appear.
    std::vector<std::uint8_t> bytes(e.begin() + static_cast<std::ptrdiff_t>(first), e.begin() + 180);
    bytes.insert(bytes.end(), e.begin() + 244, e.end());
    return bytes;
}

// Keeps printable characters 0x20 to 0x7E and shows every other byte as a dot, as the dump's
// character column does.
std::string chars(const std::uint8_t* b, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += b[i] >= 0x20 && b[i] <= 0x7E ? static_cast<char>(b[i]) : '.';
    return text;
}

// Sixteen bytes to a line, "%2x " each, every line's characters behind it after three blanks, the
// last line's after 24 blanks.
std::string dump(const std::vector<std::uint8_t>& bytes) {
    // line holds the index where the current output line began; a line is closed only when a
    // seventeenth byte arrives.
    std::string text;
    std::size_t line = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Closing a full line adds its 16 characters and starts the next one indented by five
        // blanks. For 184 bytes lines begin at 0, 16, ..., 176, leaving 8 bytes on the last line.
        if (i - line == 16) {
            text += "   " + chars(&bytes[line], 16) + "\n     ";
            line = i;
        }
        text += printfText("%2x ", bytes[i]);
    }
    // The last line always gets 24 blanks before its characters, whatever its byte count, so a
    // short last line's characters do not line up with the full lines' columns.
    return text + std::string(24, ' ') + chars(&bytes[line], bytes.size() - line);
}

// Star lines framing each banner; kStarsEnd also leaves two blank lines after the banner.
const std::string kStars = "\n****************************************************************************";
const std::string kStarsEnd = "\n****************************************************************************\n\n\n";

// The short form the show view prints first: begin banner, five blanks, the dump of the fields
// from byte 0, two newlines, end banner.
std::string shortForm(const Image& e) {
    return kStars + "\n************************** Short form Display Begin ************************" + kStarsEnd +
           "     " + dump(fieldBytes(e, 0)) + "\n\n" + kStars +
           "\n************************** Short form Display End **************************" + kStarsEnd;
}

std::string repeat(const std::string& s, int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += s;
    return text;
}

// The two address lines every view prints before anything else.
const std::string kAddresses = printfText("remote_htd_ptr: %x\nremote_sfp_ptr: %x\n", kHtd, kSfp);

class FcSfpTest : public testkit::ExtensionTest {
public:
    // Every test in this file, the status tests included, ends by checking that neither view wrote
    // target memory.
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "the view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }
    // Places only the serial-ID image at kSfp and gives the view the port record's address; the
    // view finds the SFP by adding its offset.
    std::string show(const Image& e) {
        testkit::sfpImage(e).place(host.memory, kSfp);
        return testkit::run("fcsfpshow", printfText("%x", kHtd));
    }
};

TEST_F(FcSfpTest, ValidImageListsEveryField) {
    Image e = validImage();
    std::string listing =
        "Identifier :  Type of serial transciever \n"
        "    offset:0  size:1  data: 3 \n"
        "Identifier:SFP transceiver\n\n"
        "Ext. Identifier :  Ext. Id of type of serial transciever \n"
        "    offset:1  size:1  data: 4 \n"
        "    Byte 1: 0x4 \n"
        "Extended type of serial Transceiver :GBIC/SFP function is defined by serial ID only.\n\n"
        "Connector :  Code for connector type \n"
        "    offset:2  size:1  data: 7 \n"
        "Connector:LC\n\n"
        "Transceiver :  Code for electronic compatibility or optical compatibility \n"
        "    offset:3  size:8  data: 0 0 0 0 40 40 c 15 \n"
        "\n    Byte 3: 0x0:  \n"
        "         Bit 7 is Reserved\n"
        "         Bit 6 is Reserved\n"
        "         Bit 5 is Reserved\n"
        "         Bit 4 is Reserved\n"
        "\n    Byte 4: 0x0:  ESCON Compliance Codes\n\n"
        "\n    Byte 4 & 5 : 0x0  SONET Compliance Codes\n\n"
        "    Byte 6: 0x0: Gigabit Ethernet Compliance\n"
        "    Byte 7: 0x40: Fibre Channel link length\n"
        "          Bit 6: short distance (S)\n"
        "    Byte 7: 0x40: Fibre Channel transmitter technology\n"
        "    Byte 8: 0x40: Fibre Channel transmitter technology\n"
        "          Bit 6: Shortwave laser w/o OFC (SN)\n"
        "    Byte 9: 0xc: Fibre Channel transmission media \n"
        "          Bit 3: Multi-mode, 62.5m (M6)\n"
        "          Bit 2: Multi-mode, 50m (M5)\n"
        "    Byte 10: 0x15: Fibre Channel speed\n"
        "          Bit 4: 400 MBytes/Sec\n"
        "          Bit 2: 200 MBytes/Sec\n"
        "          Bit 0: 100 MBytes/Sec\n\n"
        "Encoding :  Code for serial encoding algorithm \n"
        "    offset:11  size:1  data: 1 \n"
        "Encoding :8B10B\n\n"
        "BR, Nominal :  Nominal bit rate, units of 100 MBits/sec \n"
        "    offset:12  size:1  data: 2a \n"
        "Nominal Bit Rate 0x2a MBits/sec\n\n"
        "Reserved :   \n"
        "    offset:13  size:1  data: 0 \n"
        "This is a reserved byte(1st) \n\n"
        "Length(9m)- km :  Link length supported for 9/125 mm fiber, units of km \n"
        "    offset:14  size:1  data: 0 \n"
        "Link length supported for 9/125im fiber, units of km is : 0x0 \n\n"
        "Length(9m) :  Link length supported for 9/125 mm fiber, units of 100 m \n"
        "    offset:15  size:1  data: 0 \n"
        "Link length supported for 9/125im fiber, units of 100 m : 0x0 \n\n"
        "Length(50m) :  Link length supported for 50/125 mm fiber, units of 10 m \n"
        "    offset:16  size:1  data: 1e \n"
        "Link length supported for 50/125im fiber, units of 10 m : 0x1e \n\n"
        "Length(62.5m) :  Link length supported for 62.5/125 mm fiber, units of 10 m \n"
        "    offset:17  size:1  data: f \n"
        "Link length supported for 62.5/125im fiber, units of 10 m : 0xf \n\n"
        "Length(copper) :  Link length supported for copper, units of meters \n"
        "    offset:18  size:1  data: 0 \n"
        "Link length supported for copper, units of meters  : 0x0 \n\n"
        "Reserved :   \n"
        "    offset:19  size:1  data: 0 \n"
        "This is a reserved byte (2nd)\n\n"
        "Vendor name :  SFP transceiver vendor name (ASCII) \n"
        "    offset:20  size:16  data: 51 55 49 4c 4c 4f 4e 20 4f 50 54 49 4b 20 20 20 \n"
        "Vendor Name:QUILLON OPTIK   \n\n"
        "Reserved :   \n"
        "    offset:36  size:1  data: 0 \n"
        "This is a reserved byte(3rd)\n \n"
        "Vendor OUI :  SFP transceiver vendor IEEE company id \n"
        "    offset:37  size:3  data: 0 17 6a \n"
        "Vendor OUI: 0x0 0x17 0x6a\n\n"
        "Vendor PN :  Part number provided by SFP tranceiver vendor (ASCII) \n"
        "    offset:40  size:16  data: 51 58 2d 38 47 2d 53 57 2d 4c 43 20 20 20 20 20 \n"
        "Vendor Part Number:QX-8G-SW-LC     \n\n"
        "Vendor rev :  Revision level for part number provided by vendor (ASCII) \n"
        "    offset:56  size:4  data: 41 31 20 20 \n"
        "Revision level for part number:A1  \n\n"
        "Wavelength :   \n"
        "    offset:60  size:2  data: 3 52 \n\n"
        "Reserved :   \n"
        "    offset:62  size:1  data: 0 \n\n"
        "CC_BASE :  Check code for Base ID Fields (addresses 0 to 62) \n" +
        printfText("    offset:63  size:1  data: %x \n", e[63]) +
        printfText("Calulated checksum = %02x GOOD CHECKSUM\n\n", e[63]) +
        "Options :  Indicates which optional SFP signals are implemented \n"
        "    offset:64  size:2  data: 0 1a \n"
        "    Byte 64: 0x0 Reserved\n"
        "    Byte 65: 0x1a \n"
        "          Bit 4: TX_DISABLE is implemented. Disables  serial output\n"
        "          Bit 3: TX_FAULT signal implemented.\n"
        "          Bit 1: Loss of Signal is implemented. Not Inverted.\n\n"
        "BR, max :  Upper bit rate margin, units of % \n"
        "    offset:66  size:1  data: 0 \n\n"
        "BR, min :  Lower bit rate margin, units of % \n"
        "    offset:67  size:1  data: 0 \n\n"
        "Vendor SN :  Serial number provided by vendor (ASCII) \n"
        "    offset:68  size:16  data: 51 53 31 32 33 34 35 36 37 38 39 30 20 20 20 20 \n"
        "Vendor Serial Number:QS1234567890    \n\n"
        "Date code :  Vendor's manufacturing date code \n"
        "    offset:84  size:8  data: 32 36 30 34 31 32 30 31 \n"
        " YEAR: 2026   MONTH: 04   DAY: 12   Optional lot code: 01 \n\n"
        "Diagnostic code :  Diagnostic monitoring code \n"
        "    offset:92  size:1  data: 68 \n"
        "    Byte 92: 0x68 \n"
        "\tBit 7: Diagnostic implementations are implemented w.r.t sff-8472\n"
        "\tBit 6: Digital Diagnostic implementations are implemented w.r.t sff-8472\n"
        "\tBit 5: Internally Calibrated\n"
        "\tBit 4: NOT Externally Calibrated\n"
        "\tBit 3: Average power.\n"
        "\tBit 2: Address change NOT required.\n"
        "\tBit 1: Reserved\n"
        "\tBit 0: Reserved\n\n"
        "Enhanced options :  Indicates which optional enhanced features are implemented \n"
        "    offset:93  size:1  data: f0 \n"
        "Enhanced Options: 0xf0 \n"
        "\tBit 7: Optional Alarm/warning flags are implemented for all monitored quantities\n"
        "\tBit 6: Optional Soft TX_DISABLE control and monitoring implemented\n"
        "\tBit 5: Optional Soft TX_FAULT monitoring implemented\n"
        "\tBit 4: Optional Soft RX_LOS monitoring implemented\n"
        "\tBit 3: Optional Soft RATE_SELECT control & monitoring NOT implemented\n"
        "\tBit 2: Optional Application Select Control NOT implemented per SFF-8079\n"
        "\tBit 1: Reserved\n"
        "\tBit 0: Reserved\n\n"
        "sff-8472 complaince :  Indicates which revsion of sff-8472 the transceiver complies with \n"
        "    offset:94  size:1  data: 2 \n"
        "sff-8472 compliance :Digital Diagnostic functionality described in Rev 9.4 of SFF-8472 is implemented\n\n"
        "CC_EXT :  Check code for the Extended ID Fields (addresses 64 to 94) \n" +
        printfText("    offset:95  size:1  data: %x \n", e[95]) +
        printfText("Calulated checksum = %02x GOOD CHECKSUM\n\n", e[95]) +
        "Vendor Specific :  Vendor Specific information \n"
        "    offset:96  size:32  data: " + repeat("0 ", 32) + "\n"
        "Vendor Specific:" + repeat(".", 32) + "\n\n"
        "Format header :  Describes Data frame format.Defined types 40: Format 4,SFP-Vital Product Data \n"
        "    offset:128  size:1  data: 40 \n"
        "Format header :0x40 \n\n"
        "Data Length :  Describes the size of the complete frame,including format and length fields \n"
        "    offset:129  size:2  data: 0 78 \n"
        "Data Length :   0x0  0x78\n\n"
        "Memory Length :  Extent of memory \n"
        "    offset:131  size:2  data: 1 0 \n"
        "Memory Length :   0x1  0x0\n\n"
        "P_N Length :  Extent of P_N Field \n"
        "    offset:133  size:1  data: b \n"
        "P/N Length :0xb \n\n"
        "P_N  :  Identifies Zentha P_N for cable or Loopback \n"
        "    offset:134  size:11  data: 30 30 35 30 34 39 31 32 33 20 20 \n"
        "Zentha Part Number:005049123  \n\n"
        "Revision Length  :  Extent of part revision field \n"
        "    offset:145  size:1  data: 3 \n"
        "Revision Length :0x3 \n\n"
        "Part Revision   :  Zentha part revision. \n"
        "    offset:146  size:3  data: 41 30 32 \n"
        "Part Revision:A02\n\n"
        "S/N Length  :  Extent of serial number field. \n"
        "    offset:149  size:1  data: f \n"
        "S/N Length :0xf \n\n"
        "S/N   :  Describes Zentha serial number for SFP transceiver.Not utilized.Set to all zeros. \n"
        "    offset:150  size:15  data: " + repeat("0 ", 15) + "\n"
        "Zentha Serial Number for SFP Transceiver:" + repeat(".", 15) + "\n\n"
        "Status  :  Diagnostic status data.  See Extended VPD for SFP EPROM Specification \n"
        "    offset:165  size:15  data: 1 2 3 4 5 6 7 8 9 a b c d e f \n"
        "Diagnostic Status Data: 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x9 0xa 0xb 0xc 0xd 0xe 0xf\n\n";
    // The whole expected text before the checksum row is compared at once: addresses, short form,
    // then every listed field.
    std::string out = show(e);
    EXPECT_EQ(out.substr(0, kAddresses.size() + shortForm(e).size() + listing.size()),
              kAddresses + shortForm(e) + listing);
    // The last row: its description ends in eight hexadecimal digits of the seed.
    const std::string head = "Checksum  :  checksum-derived by LW-XOR of bytes 128-243.Seeded with initial value ";
    // The checksum row's closing: its data line shows the four raw bytes, then the row's empty
    // line.
    const std::string tail = " \n    offset:244  size:4  data: de ad be ef \n\n";
    // The min keeps substr from throwing when the output is shorter than the expected prefix, so
    // the size check below reports it instead.
    std::string last = out.substr(std::min(out.size(), kAddresses.size() + shortForm(e).size() + listing.size()));
    // Only the eight seed digits' length and hexadecimal form are checked, not their value.
    ASSERT_EQ(last.size(), head.size() + 8 + tail.size()) << last;
    EXPECT_EQ(last.substr(0, head.size()), head);
    EXPECT_EQ(last.substr(head.size() + 8), tail);
    EXPECT_EQ(last.substr(head.size(), 8).find_first_not_of("0123456789abcdefABCDEF"), std::string::npos);
}

// Check codes that do not match, and a maker's area in another format: dumped in place of its
// listing, without the format header's empty line.
TEST_F(FcSfpTest, BadCheckCodesAndAnotherFormat) {
    Image e = validImage();
    // Adding one makes the stored base code differ from the sum; the line expected prints the
    // calculated sum, not the stored byte.
    e[63] = static_cast<std::uint8_t>(e[63] + 1);
    // Flipping every bit never leaves the byte as it was, so the extended code always mismatches.
    e[95] = static_cast<std::uint8_t>(e[95] ^ 0xFF);
    // A format other than 0x40 sends the maker's area to the short-form dump.
    e[128] = 0x41;
    std::string out = show(e);
    EXPECT_NE(out.find(printfText("Calulated checksum = %02x *** BAD CHECKSUM ***\n\n", sum(e, 0, 62))),
              std::string::npos);
    EXPECT_NE(out.find(printfText("Calulated checksum = %02x *** BAD CHECKSUM ***\n\n", sum(e, 64, 94))),
              std::string::npos);
    // The dumped area covers bytes 128 to 179 and 244 to 247: 56 bytes, three full lines and an
    // 8-byte last line. Unlike the first short form, no extra newline comes between the dump and
    // the end banner's stars.
    const std::string vendorArea =
        "    offset:128  size:1  data: 41 \nFormat header :0x41 \n" + kStars +
        "\n******************************DATA IN SHORT FORM BEGIN**********************" + kStarsEnd + "     " +
        dump(fieldBytes(e, 128)) + kStars +
        "\n******************************DATA IN SHORT FORM END************************" + kStarsEnd;
    // Guards substr against an output shorter than the expected tail.
    ASSERT_GE(out.size(), vendorArea.size());
    EXPECT_EQ(out.substr(out.size() - vendorArea.size()), vendorArea);
    // The opening short form reflects the changed bytes too, since it dumps the image as placed.
    EXPECT_EQ(out.substr(0, kAddresses.size() + shortForm(e).size()), kAddresses + shortForm(e));
}

// What the listing prints between a field's data line and the next field's header.
std::string decodeOf(const std::string& out, std::size_t row) {
    // Finds a field's data line after the short form's end banner, so the dump's bytes cannot
    // match first, then the next field's header line. It returns what lies between, or a marker
    // naming which line was missing.
    auto fields = brendl::sfp_fields();
    std::string data = printfText("    offset:%d  size:%d  data: ", fields[row].offset, fields[row].size);
    std::size_t at = out.find(data, out.find("Short form Display End"));
    if (at == std::string::npos)
        return "no data line";
    at = out.find('\n', at) + 1;
    std::string next = printfText("%s :  %s \n", fields[row + 1].name, fields[row + 1].description);
    std::size_t end = out.find(next, at);
    if (end == std::string::npos)
        return "no next row";
    // Dropping the last newline removes the empty line between rows: "Identifier:SFP
    // transceiver\n\n" yields "Identifier:SFP transceiver\n".
    return out.substr(at, end - 1 - at);  // less the empty line between rows
}

// row indexes the listing's fields, not bytes: byte 11 is row 4 and byte 94 row 28, since
// multi-byte fields take one row each.
struct DecodeCase {
    std::size_t offset;
    std::uint8_t value;
    std::size_t row;
    std::string decode;
};

TEST_F(FcSfpTest, DecodesByCode) {
    const std::string extended = "Extended type of serial Transceiver :";
    // Each case changes one byte of a valid image. That breaks a check code, but decodeOf reads
    // only the chosen row, which ends before any check code row.
    const DecodeCase cases[] = {
        {0, 0, 0, "Identifier: Unknown or Unspecified\n"},
        {0, 1, 0, "Identifier:GBIC\n"},
        {0, 2, 0, "Identifier:Module/connector soldered to motherboard\n"},
        {0, 4, 0, "Identifier:Reserved\n"},
        {0, 127, 0, "Identifier:Reserved\n"},
        {0, 128, 0, "Identifier:Vendor specific\n"},
        {0, 255, 0, "Identifier:Vendor specific\n"},
        {1, 0, 1, "    Byte 1: 0x0 \n" + extended +
                      "GBIC deinfition is not specified or GBIC definition is not compliant with MOD_DEF\n"},
        {1, 1, 1, "    Byte 1: 0x1 \n" + extended + "GBIC is compliant with MOD_DEF 1\n"},
        {1, 3, 1, "    Byte 1: 0x3 \n" + extended + "GBIC is compliant with MOD_DEF 3\n"},
        {1, 5, 1, "    Byte 1: 0x5 \n" + extended + "GBIC is compliant with MOD_DEF 5\n"},
        {1, 7, 1, "    Byte 1: 0x7 \n" + extended + "GBIC is compliant with MOD_DEF 7\n"},
        {1, 8, 1, "    Byte 1: 0x8 \n" + extended + "Values between 0x03 and 0xFF are RESERVED,inclusive\n "},
        {1, 255, 1, "    Byte 1: 0xff \n" + extended + "Values between 0x03 and 0xFF are RESERVED,inclusive\n "},
        {2, 0, 2, "Connector:Unknown or Unspecified\n"},
        {2, 1, 2, "Connector:SC\n"},
        {2, 3, 2, "Connector:HSSDC-I; Fibre Channel Style 2 copper connector\n"},
        {2, 11, 2, "Connector:Optical pigtail\n"},
        {2, 12, 2, "Connector:Reserved\n\n"},
        {2, 31, 2, "Connector:Reserved\n\n"},
        {2, 0x20, 2, "Connector:HSSDC II\n"},
        {2, 0x21, 2, "Connector:Copper pigtail\n"},
        {2, 0x22, 2, "Connector:Reserved\n\n"},
        {2, 127, 2, "Connector:Reserved\n\n"},
        {2, 128, 2, "Connector:Vendor specific\n\n"},
        {2, 0x99, 2, "Connector:SFP \n"},
        {2, 255, 2, "Connector:Vendor specific\n\n"},
        {11, 0, 4, "Encoding :Unspecified\n"},
        {11, 2, 4, "Encoding :4B5B\n"},
        {11, 3, 4, "Encoding :NRZ\n"},
        {11, 4, 4, "Encoding :Manchester\n"},
        {11, 5, 4, "Encoding :SONET scrambled\n"},
        {11, 6, 4, "Encoding :Reserved\n"},
        {11, 255, 4, "Encoding :Reserved\n"},
        {94, 0, 28, "sff-8472 compliance :Digital Diagnostic functionality not included or undefined\n"},
        {94, 1, 28,
         "sff-8472 compliance :Digital Diagnostic functionality described in Rev 9.3 of SFF-8472 is implemented\n"},
        {94, 3, 28, "sff-8472 compliance :Values between 0x03 and 0xFF are RESERVED,inclusive\n"},
        {94, 255, 28, "sff-8472 compliance :Values between 0x03 and 0xFF are RESERVED,inclusive\n"},
        {92, 0, 26,
         "    Byte 92: 0x0 \n"
         "\tBit 7: Diagnostic implementations are implemented w.r.t sff-8472\n"
         "\tBit 6: Digital Diagnostic implementations are NOT implemented\n"
         "\tBit 5: NOT Internally Calibrated\n"
         "\tBit 4: NOT Externally Calibrated\n"
         "\tBit 3: OMA Power Mesurement\n"
         "\tBit 2: Address change NOT required.\n"
         "\tBit 1: Reserved\n\tBit 0: Reserved\n"},
        {92, 0xFF, 26,
         "    Byte 92: 0xff \n"
         "\tBit 7: Reserved for legacy Diagnostic implementations\n"
         "\tBit 6: Digital Diagnostic implementations are implemented w.r.t sff-8472\n"
         "\tBit 5: Internally Calibrated\n"
         "\tBit 4: Externally Calibrated\n"
         "\tBit 3: Average power.\n"
         "\tBit 2: Address change required.\n"
         "\tBit 1: Reserved\n\tBit 0: Reserved\n"},
        {93, 0, 27,
         "Enhanced Options: 0x0 \n"
         "\tBit 7: Optional Alarm/warning flags are NOT implemented for all monitored quantities\n"
         "\tBit 6: Optional Soft TX_DISABLE control and monitoring NOT implemented\n"
         "\tBit 5: Optional Soft TX_FAULT monitoring NOT implemented\n"
         "\tBit 4: Optional Soft RX_LOS monitoring NOT implemented\n"
         "\tBit 3: Optional Soft RATE_SELECT control & monitoring NOT implemented\n"
         "\tBit 2: Optional Application Select Control NOT implemented per SFF-8079\n"
         "\tBit 1: Reserved\n\tBit 0: Reserved\n"},
        {93, 0x0C, 27,
         "Enhanced Options: 0xc \n"
         "\tBit 7: Optional Alarm/warning flags are NOT implemented for all monitored quantities\n"
         "\tBit 6: Optional Soft TX_DISABLE control and monitoring NOT implemented\n"
         "\tBit 5: Optional Soft TX_FAULT monitoring NOT implemented\n"
         "\tBit 4: Optional Soft RX_LOS monitoring NOT implemented\n"
         "\tBit 3: Optional Soft RATE_SELECT control & monitoring implemented\n"
         "\tBit 2: Optional Application Select Control implemented per SFF-8079\n"
         "\tBit 1: Reserved\n\tBit 0: Reserved\n"},
        {65, 0xFF, 21,
         "    Byte 64: 0x0 Reserved\n"
         "    Byte 65: 0xff \n"
         "          Bit 7: Reserved\n"
         "          Bit 6: Reserved\n"
         "          Bit 5: RATE_SELECT is implemented\n"
         "          Bit 4: TX_DISABLE is implemented. Disables  serial output\n"
         "          Bit 3: TX_FAULT signal implemented.\n"
         "          Bit 2: Loss of Signal is implemented. Inverted.\n"
         "          Bit 1: Loss of Signal is implemented. Not Inverted.\n"
         "          Bit 0: Reserved\n"},
        // Bytes 0x00 and 0x80 of a text field show as dots.
        {22, 0x80, 13, "Vendor Name:QU.LLON OPTIK   \n"},
    };
    for (const DecodeCase& c : cases) {
        // A fresh valid image per case, so only this case's byte differs from the sound listing.
        Image e = validImage();
        e[c.offset] = c.value;
        EXPECT_EQ(decodeOf(show(e), c.row), c.decode) << "byte " << c.offset << " = " << int(c.value);
    }
}

// Every transceiver code bit set: every bit line, bit 7 first.
TEST_F(FcSfpTest, TransceiverCodesAllSet) {
    Image e = validImage();
    // Bytes 3 to 10 all 0xFF set every transceiver bit. The listing splits byte 7 between link
    // length (bits 7 to 2) and transmitter technology (bits 1 and 0), and lists byte 4's bits 4 to
    // 0 before byte 5's under the SONET heading.
    std::fill(e.begin() + 3, e.begin() + 11, 0xFF);
    EXPECT_EQ(decodeOf(show(e), 3),
              "\n    Byte 3: 0xff:  \n"
              "         Bit 7 is Reserved\n"
              "         Bit 6 is Reserved\n"
              "         Bit 5 is Reserved\n"
              "         Bit 4 is Reserved\n"
              "         Bit 3: 1X SX\n"
              "         Bit 2: 1X LX\n"
              "         Bit 1: 1X copper Active\n"
              "         Bit 0: 1X copper Passive\n"
              "\n    Byte 4: 0xff:  ESCON Compliance Codes\n\n"
              "          Bit 7: ESCON MMF, 1310nm LED\n"
              "          Bit 6: ESCON SMF, 1310nm Laser\n"
              "          Bit 5: Reserved\n"
              "\n    Byte 4 & 5 : 0xff  SONET Compliance Codes\n\n"
              "          Bit 4: SONET reach Specifier bit 1\n"
              "          Bit 3: SONET reach Specifier bit 2\n"
              "          Bit 2: OC-48, long reach \n"
              "          Bit 1: OC 48, intermediate reach\n"
              "          Bit 0: OC 48, short reach\n"
              "          Bit 7: Reserved\n"
              "          Bit 6: OC 12, single mode long reach\n"
              "          Bit 5: OC 12, single mode inter. reach\n"
              "          Bit 4: OC 12 multi-mode short reach\n"
              "          Bit 3: Reserved \n"
              "          Bit 2: OC 3, single mode long reach\n"
              "          Bit 1: OC 3, single mode inter reach\n"
              "          Bit 0: OC 3, multi-mode short reach\n"
              "    Byte 6: 0xff: Gigabit Ethernet Compliance\n"
              "          Bit 7: Reserved\n"
              "          Bit 6: Reserved\n"
              "          Bit 5: Reserved\n"
              "          Bit 4: Reserved\n"
              "          Bit 3: 1000BASE-T \n"
              "          Bit 2: 1000BASE-CX\n"
              "          Bit 1: 1000BASE-LX\n"
              "          Bit 0: 1000BASE-SX\n"
              "    Byte 7: 0xff: Fibre Channel link length\n"
              "          Bit 7: very long distance (V)\n"
              "          Bit 6: short distance (S)\n"
              "          Bit 5: intermediate distance (I)\n"
              "          Bit 4: long distance (L)\n"
              "          Bit 3: Reserved \n"
              "          Bit 2: Reserved\n"
              "    Byte 7: 0xff: Fibre Channel transmitter technology\n"
              "          Bit 1: Longwave laser (LC)\n"
              "          Bit 0: Elextrical inter-enclosure(EL)\n"
              "    Byte 8: 0xff: Fibre Channel transmitter technology\n"
              "          Bit 7: Electrical intra-enclosure (EL)\n"
              "          Bit 6: Shortwave laser w/o OFC (SN)\n"
              "          Bit 5: Shortwave laser w/OFC (SL)\n"
              "          Bit 4: Longwave laser (LL)\n"
              "          Bit 3: Copper Active \n"
              "          Bit 2: Copper Passive\n"
              "          Bit 1: Reserved\n"
              "          Bit 0: Reserved\n"
              "    Byte 9: 0xff: Fibre Channel transmission media \n"
              "          Bit 7: Twin Axial Pair (TW)\n"
              "          Bit 6: Shielded Twisted Pair (TP)\n"
              "          Bit 5: Miniature Coax (MI)\n"
              "          Bit 4: Video Coax (TV)\n"
              "          Bit 3: Multi-mode, 62.5m (M6)\n"
              "          Bit 2: Multi-mode, 50m (M5)\n"
              "          Bit 1: Reserved\n"
              "          Bit 0: Single Mode (SM)\n"
              "    Byte 10: 0xff: Fibre Channel speed\n"
              "          Bit 7: Reserved\n"
              "          Bit 6: 800 MBytes/sec\n"
              "          Bit 5: Reserved\n"
              "          Bit 4: 400 MBytes/Sec\n"
              "          Bit 3: Reserved\n"
              "          Bit 2: 200 MBytes/Sec\n"
              "          Bit 1: Reserved\n"
              "          Bit 0: 100 MBytes/Sec\n");
}

// No number (a switch too) reads the SFP at 0 + 9108, which fails here.
TEST_F(FcSfpTest, AddressIsTheFirstTokenAndAFailedReadEndsTheView) {
    // An empty argument, a switch and a non-number all give address 0, so both views read the SFP
    // at 0 + 9108 = 0x2394, which is not mapped.
    for (const char* args : {"", "-h", "zz"}) {
        for (const char* command : {"fcsfpshow", "fcsfpstatus"})
            EXPECT_EQ(testkit::run(command, args),
                      "remote_htd_ptr: 0\nremote_sfp_ptr: 2394\nRead FC_SFP @ 0x00002394 failed.\n")
                << command << " " << args;
    }
}

// Takes the parent's TearDown, so the status views are also checked never to write.
class FcSfpStatusTest : public FcSfpTest {};

TEST_F(FcSfpStatusTest, WordsWithNamedAndUnnamedBitsAndTheItrTexts) {
    // The table text is given 132 characters and then more; only the first 132 print, so a text's
    // room is 132 bytes.
    const std::string fullTable(132, 'T');
    const brendl::FcLayouts& fc = brendl::fcLayouts();
    // A whole port record is placed here, since the status view reads the iTR texts from it after
    // the SFP words.
    brendl::RecordImage(fc.htdSize)
        .text(fc.hwItr, "ITR-HW-A")
        .text(fc.tableItr, fullTable + "beyond")
        .place(host.memory, kHtd);
    // The vendor text of 140 characters prints as 132. The condition word 0x1F29 sets eight bits
    // (0, 3, 5 and 8 to 12) but only seven named flags show 1, so a set bit without a name prints
    // nothing. Of alarms 0xC181, five set bits give four names. unqual_summary 0x45 sets three
    // bits, matching its three flags at 1.
    testkit::sfpStatusImage({.vendor = std::string(140, 'V'),
                             .partNumber = "005049123",
                             .conditionSummary = 0x00001F29,
                             .unqualSummary = 0x45,
                             .alarms = 0x0000C181,
                             .warnings = 0})
        .place(host.memory, kSfp);
    EXPECT_EQ(testkit::run("fcsfpstatus", printfText("%x", kHtd)),
              kAddresses + " Vendor: " + std::string(132, 'V') + "  \n" +
                  " Zentha PN: 005049123  \n"
                  " condition_summary: 0x00001f29\n"
                  " --- inserted: ....... 1 \n"
                  " --- removed: ........ 0 \n"
                  " --- tx_fault: ....... 0 \n"
                  " --- chksum: ......... 1 \n"
                  " --- i2c: ............ 0 \n"
                  " --- unqual_part: .... 1 \n"
                  " --- spdexcd: ........ 1 \n"
                  " --- cop_sfp_speed: .. 1 \n"
                  " --- cop_auto: ....... 1 \n"
                  " --- not4gopt: ....... 1 \n"
                  " --- \n"
                  " unqual_summary: 0x00000045\n"
                  " --- sfp_speed: .......... 1 \n"
                  " --- sfp_connector: ...... 0 \n"
                  " --- sfp_length: ......... 1 \n"
                  " --- sfp_zentha_vpd: ........ 0 \n"
                  " --- sfp_be_opt: ......... 0 \n"
                  " --- sfp_fe_cop_not_3m: .. 0 \n"
                  " --- sfp_cop_fe: ......... 1 \n"
                  " --- \n"
                  " alarms: 0x0000c181\n"
                  " --- TX_POWER_LO\n"
                  " --- TEMP_HI\n"
                  " --- RX_POWER_LO\n"
                  " --- RX_POWER_HI\n"
                  " --- \n"
                  " warnings: 0x00000000\n"
                  " --- \n"
                  " --- \n"
                  " HW iTR: ITR-HW-A  \n"
                  " Table iTR: " +
                  fullTable + "  \n");
}

// Zero words and empty texts, after a sound run with both iTR texts. A failed iTR text read prints
// its failure line, and both closing lines follow, each with what was read of its text; a break
// during a text read ends the view without a further line.
TEST_F(FcSfpStatusTest, EmptyTextsAndZeroWordsThenAFailedItrRead) {
    const brendl::FcLayouts& fc = brendl::fcLayouts();
    // Absolute addresses of the two iTR texts, where the failing reads are placed.
    const std::uint32_t hw = kHtd + fc.hwItr.offset, table = kHtd + fc.tableItr.offset;
    const std::string words =
        " Vendor:   \n"
        " Zentha PN:   \n"
        " condition_summary: 0x00000000\n"
        " --- inserted: ....... 0 \n"
        " --- removed: ........ 0 \n"
        " --- tx_fault: ....... 0 \n"
        " --- chksum: ......... 0 \n"
        " --- i2c: ............ 0 \n"
        " --- unqual_part: .... 0 \n"
        " --- spdexcd: ........ 0 \n"
        " --- cop_sfp_speed: .. 0 \n"
        " --- cop_auto: ....... 0 \n"
        " --- not4gopt: ....... 0 \n"
        " --- \n"
        " unqual_summary: 0x00000000\n"
        " --- sfp_speed: .......... 0 \n"
        " --- sfp_connector: ...... 0 \n"
        " --- sfp_length: ......... 0 \n"
        " --- sfp_zentha_vpd: ........ 0 \n"
        " --- sfp_be_opt: ......... 0 \n"
        " --- sfp_fe_cop_not_3m: .. 0 \n"
        " --- sfp_cop_fe: ......... 0 \n"
        " --- \n"
        " alarms: 0x00000000\n"
        " --- \n"
        " warnings: 0x0000ffff\n"
        " --- TX_POWER_LO\n"
        " --- TX_POWER_HI\n"
        " --- TX_BIAS_LO\n"
        " --- TX_BIAS_HI\n"
        " --- VCC_LO\n"
        " --- VCC_HI\n"
        " --- TEMP_LO\n"
        " --- TEMP_HI\n"
        " --- RX_POWER_LO\n"
        " --- RX_POWER_HI\n"
        " --- \n"
        " --- \n";
    // failSize 0 marks the run with no failing read; closing holds the expected lines after the
    // status words.
    const struct {
        const char* what;
        std::uint64_t failFrom, failSize;
        std::string closing;
    } cases[] = {
        {"sound", 0, 0, " HW iTR: HW-ITR-1  \n Table iTR: TABLE-ITR-2  \n"},
        {"hardware text from its fourth byte", hw + 3, 1,
         printfText("Read FC_HTD @ 0x%08x failed.\n", hw) + " HW iTR: HW-  \n Table iTR: TABLE-ITR-2  \n"},
        {"table text", table, 1,
         " HW iTR: HW-ITR-1  \n" + printfText("Read FC_HTD @ 0x%08x failed.\n", table) + " Table iTR:   \n"},
        {"whole port record", kHtd, 9108,
         printfText("Read FC_HTD @ 0x%08x failed.\n", hw) + " HW iTR:   \n" +
             printfText("Read FC_HTD @ 0x%08x failed.\n", table) + " Table iTR:   \n"},
    };
    // A fresh memory per run, so one case's failing range does not reach the next.
    auto place = [&] {
        host.memory = testkit::SparseMemory();
        brendl::RecordImage(fc.htdSize)
            .text(fc.hwItr, "HW-ITR-1")
            .text(fc.tableItr, "TABLE-ITR-2")
            .place(host.memory, kHtd);
        // Empty vendor and part texts print as "Vendor:   "; warnings 0xFFFF sets sixteen bits but
        // names only ten.
        testkit::sfpStatusImage({.vendor = "", .partNumber = "", .warnings = 0xFFFF}).place(host.memory, kSfp);
    };
    for (const auto& c : cases) {
        place();
        // The hardware text failing at its fourth byte still shows the three bytes read before it
        // ("HW-"), with the failure line naming the text's start.
        if (c.failSize != 0)
            host.memory.failReads(c.failFrom, c.failSize);
        EXPECT_EQ(testkit::run("fcsfpstatus", printfText("%x", kHtd)), kAddresses + words + c.closing) << c.what;
    }
    // The SFP's nine full pieces, then the hardware text's nine bytes with its NUL, then a break at
    // the table text's third byte.
    place();
    // The last case fails the port record's first 9108 bytes, ending exactly where the SFP begins,
    // so the status words still print and only both texts fail. This run instead counts polls:
    // nine SFP pieces, nine bytes of "HW-ITR-1" with its NUL, and two more into the table text.
    host.breakAfterPolls(9 + 9 + 2);
    EXPECT_EQ(testkit::run("fcsfpstatus", printfText("%x", kHtd)), kAddresses + words + " HW iTR: HW-ITR-1  \n");
    // The break is recorded once as a sticky abort, and the table text's line is never printed.
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// The SFP lies at 9,108 in the newest driver's port record and at 9,096 in every other flavour's;
// the iTR texts at 312 and 444, or 308 and 440.
TEST_F(FcSfpStatusTest, EachFlavourFindsTheSfpAndTheItrTextsInItsPortRecord) {
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        bool newest = std::string(p.name) == "n1";
        // Nothing is mapped at 0x1000, so the show view's read fails at the flavour's SFP address,
        // proving which offset it added.
        std::uint32_t port = 0x1000;
        std::uint32_t sfp = port + (newest ? 9108 : 9096);
        std::string lines = printfText("remote_htd_ptr: %x\nremote_sfp_ptr: %x\n", port, sfp);
        EXPECT_EQ(testkit::runUnder(p, "fcsfpshow", "0x1000"),
                  lines + printfText("Read FC_SFP @ 0x%08x failed.\n", sfp)) << p.name;

        // Both texts begin with four filler bytes. Reading 4 bytes later, at 312 and 444, the
        // newest flavour skips them and prints "HW-ITR"; the others read from 308 and 440 and
        // print "AAAAHW-ITR".
        host.memory.put(kHtd + 308, "AAAAHW-ITR", 11);
        host.memory.put(kHtd + 440, "BBBBTABLE-ITR", 14);
        // The status image sits at the flavour's own SFP offset, so each flavour reads its words
        // from a placed image.
        testkit::sfpStatusImage({.vendor = "V", .partNumber = "P"}).place(host.memory, kHtd + (newest ? 9108 : 9096));
        std::string out = testkit::runUnder(p, "fcsfpstatus", printfText("%x", kHtd));
        std::string itr = newest ? " HW iTR: HW-ITR  \n Table iTR: TABLE-ITR  \n"
                                 : " HW iTR: AAAAHW-ITR  \n Table iTR: BBBBTABLE-ITR  \n";
        // Guards substr, as the iTR lines must end the output.
        ASSERT_GE(out.size(), itr.size()) << p.name;
        EXPECT_EQ(out.substr(out.size() - itr.size()), itr) << p.name;
        EXPECT_NE(out.find(" Vendor: V  \n Zentha PN: P  \n"), std::string::npos) << p.name;
    });
}

}  // namespace
}  // namespace fc_sfp_test
