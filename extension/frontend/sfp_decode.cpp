/*
 * Prints a pluggable transceiver's serial-ID memory image and the port driver's status words for
 * it. kFields lists each field's offset, size and detail flag with its name and description, and
 * ends at a row with a negative offset. sfp_print_listing prints each row's raw bytes and, for
 * rows flagged for detail, calls decode. decode looks for the row's offset first in kDecodes,
 * whose entries are functions of their own, then in kSimpleDecodes, whose entries print one field
 * in one form. sfp_print_short_form and the listing's fallback both use dumpRows for a hexadecimal
 * dump with a character column. sfp_print_status_words prints four status words bit by bit.
 */
#include "frontend/sfp_decode.h"

#include "framework/output.h"

#include <array>
#include <string_view>

namespace brendl {
namespace {

// The seed of the maker's longword XOR over bytes 128 to 243, shown in the last row's description
// (nothing computes that checksum).
constexpr std::uint32_t kVendorChecksumSeed = 0x5AC3E10F;

// Its size also sizes the description array below, so editing the text resizes the array.
constexpr std::string_view kChecksumPrefix = "checksum-derived by LW-XOR of bytes 128-243.Seeded with initial value ";

// The prefix and the seed's eight hexadecimal digits.
constexpr auto kChecksumDescription = [] {
    // Room for the prefix, eight hexadecimal digits and a terminating NUL. The immediately called
    // constexpr lambda builds the text at compile time, so its data() pointer lasts as long as the
    // program.
    std::array<char, kChecksumPrefix.size() + 8 + 1> text{};
    std::size_t n = 0;
    for (char c : kChecksumPrefix)
        text[n++] = c;
    // Shifts 28 down to 0 in steps of 4 give eight nibbles, most significant first; a seed of
    // 0x0000ABCD would give "0000ABCD".
    for (int shift = 28; shift >= 0; shift -= 4)
        text[n++] = "0123456789ABCDEF"[(kVendorChecksumSeed >> shift) & 0xF];
    text[n] = '\0';
    return text;
}();

// Rows run in ascending offset order, and every walk over them stops at the first negative offset,
// so the sentinel must stay last. The Status row ends at byte 179, so bytes 180 to 243 are in no
// row and are never listed or dumped. Rows with a detail flag of 0, such as Wavelength, print only
// their raw bytes.
const SfpField kFields[] = {
    {0, 1, 1, "Identifier", "Type of serial transciever"},
    {1, 1, 1, "Ext. Identifier", "Ext. Id of type of serial transciever"},
    {2, 1, 1, "Connector", "Code for connector type"},
    {3, 8, 1, "Transceiver", "Code for electronic compatibility or optical compatibility"},
    {11, 1, 1, "Encoding", "Code for serial encoding algorithm"},
    {12, 1, 1, "BR, Nominal", "Nominal bit rate, units of 100 MBits/sec"},
    {13, 1, 1, "Reserved", ""},
    {14, 1, 1, "Length(9m)- km", "Link length supported for 9/125 mm fiber, units of km"},
    {15, 1, 1, "Length(9m)", "Link length supported for 9/125 mm fiber, units of 100 m"},
    {16, 1, 1, "Length(50m)", "Link length supported for 50/125 mm fiber, units of 10 m"},
    {17, 1, 1, "Length(62.5m)", "Link length supported for 62.5/125 mm fiber, units of 10 m"},
    {18, 1, 1, "Length(copper)", "Link length supported for copper, units of meters"},
    {19, 1, 1, "Reserved", ""},
    {20, 16, 1, "Vendor name", "SFP transceiver vendor name (ASCII)"},
    {36, 1, 1, "Reserved", ""},
    {37, 3, 1, "Vendor OUI", "SFP transceiver vendor IEEE company id"},
    {40, 16, 1, "Vendor PN", "Part number provided by SFP tranceiver vendor (ASCII)"},
    {56, 4, 1, "Vendor rev", "Revision level for part number provided by vendor (ASCII)"},
    {60, 2, 0, "Wavelength", ""},
    {62, 1, 0, "Reserved", ""},
    {63, 1, 1, "CC_BASE", "Check code for Base ID Fields (addresses 0 to 62)"},
    {64, 2, 1, "Options", "Indicates which optional SFP signals are implemented"},
    {66, 1, 0, "BR, max", "Upper bit rate margin, units of %"},
    {67, 1, 0, "BR, min", "Lower bit rate margin, units of %"},
    {68, 16, 1, "Vendor SN", "Serial number provided by vendor (ASCII)"},
    {84, 8, 1, "Date code", "Vendor's manufacturing date code"},
    {92, 1, 1, "Diagnostic code", "Diagnostic monitoring code"},
    {93, 1, 1, "Enhanced options", "Indicates which optional enhanced features are implemented"},
    {94, 1, 1, "sff-8472 complaince", "Indicates which revsion of sff-8472 the transceiver complies with"},
    {95, 1, 1, "CC_EXT", "Check code for the Extended ID Fields (addresses 64 to 94)"},
    {96, 32, 1, "Vendor Specific", "Vendor Specific information"},
    {128, 1, 1, "Format header", "Describes Data frame format.Defined types 40: Format 4,SFP-Vital Product Data"},
    {129, 2, 1, "Data Length", "Describes the size of the complete frame,including format and length fields"},
    {131, 2, 1, "Memory Length", "Extent of memory"},
    {133, 1, 1, "P_N Length", "Extent of P_N Field"},
    {134, 11, 1, "P_N ", "Identifies Zentha P_N for cable or Loopback"},
    {145, 1, 1, "Revision Length ", "Extent of part revision field"},
    {146, 3, 1, "Part Revision  ", "Zentha part revision."},
    {149, 1, 1, "S/N Length ", "Extent of serial number field."},
    {150, 15, 1, "S/N  ", "Describes Zentha serial number for SFP transceiver.Not utilized.Set to all zeros."},
    {165, 15, 1, "Status ", "Diagnostic status data.  See Extended VPD for SFP EPROM Specification"},
    {244, 4, 1, "Checksum ", kChecksumDescription.data()},
    {-1, 0, 0, "", ""},
};

// Bytes per line of a dump.
constexpr std::uint32_t kDumpLine = 16;

// Both strings start with a newline; the end form adds three more, leaving blank lines after a
// banner.
const char* const kStars = "\n****************************************************************************";
const char* const kStarsEnd = "\n****************************************************************************\n\n\n";

// Printable ASCII, 0x20 through 0x7E. printChars shows every other byte as a dot.
bool printable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

void printChars(const std::uint8_t* bytes, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (printable(bytes[i]))
            out("%c", bytes[i]);
        else
            out(".");
    }
}

// Dumps the bytes of the rows from first to the end row, sixteen to a line, each line followed by
// its characters.
void dumpRows(SfpImage image, std::size_t first) {
    // Holds the bytes of the current line for its character column.
    std::uint8_t line[kDumpLine];
    std::uint32_t used = 0;
    for (std::size_t r = first; kFields[r].offset >= 0; ++r) {
        for (std::int32_t i = 0; i < kFields[r].size; ++i) {
            // A full line is flushed only when a 17th byte arrives, so the last line, full or
            // partial, is always left for the closing print. From row 0 the rows hold 184 bytes:
            // 11 full lines and a last line of 8.
            if (used == kDumpLine) {
                out("   ");
                printChars(line, used);
                out("\n     ");
                used = 0;
            }
            std::uint8_t byte = image[static_cast<std::size_t>(kFields[r].offset + i)];
            out("%2x ", byte);
            line[used++] = byte;
        }
    }
    // The padding is fixed, so a short last line's characters do not line up under the full lines'
    // columns.
    out("                        ");
    printChars(line, used);
}

// A decode's text chosen by a byte value: the rows in order, the first whose range holds the
// value; tail follows the text.
struct CodeText {
    std::uint8_t low, high;
    const char* text;
    const char* tail = "";
};

// The first row whose range holds the value wins, so single codes must come before any wider range
// that holds them. A value that matches no row prints nothing; each table below covers 0 to 255,
// so every value prints one line.
void printCode(std::span<const CodeText> rows, std::uint8_t value) {
    for (const CodeText& row : rows)
        if (value >= row.low && value <= row.high) {
            out("%s%s", row.text, row.tail);
            return;
        }
}

const CodeText kIdentifiers[] = {
    {0, 0, " Unknown or Unspecified\n"},
    {1, 1, "GBIC\n"},
    {2, 2, "Module/connector soldered to motherboard\n"},
    {3, 3, "SFP transceiver\n"},
    {4, 127, "Reserved\n"},
    {128, 255, "Vendor specific\n"},
};

const CodeText kExtendedIdentifiers[] = {
    {0, 0, "GBIC deinfition is not specified or GBIC definition is not compliant with MOD_DEF\n"},
    {1, 1, "GBIC is compliant with MOD_DEF 1\n"},
    {2, 2, "GBIC is compliant with MOD_DEF 2\n"},
    {3, 3, "GBIC is compliant with MOD_DEF 3\n"},
    {4, 4, "GBIC/SFP function is defined by serial ID only.\n"},
    {5, 5, "GBIC is compliant with MOD_DEF 5\n"},
    {6, 6, "GBIC is compliant with MOD_DEF 6\n"},
    {7, 7, "GBIC is compliant with MOD_DEF 7\n"},
    {8, 255, "Values between 0x03 and 0xFF are RESERVED,inclusive\n "},
};

// 0x20, 0x21 and 0x99 come before the 12–127 and 128–255 ranges, which hold them. Placed after
// those ranges, they would never match. The "\n" tail on the two range rows adds a blank line.
const CodeText kConnectors[] = {
    {0, 0, "Unknown or Unspecified\n"},
    {1, 1, "SC\n"},
    {2, 2, "Fibre Channel Style 1 copper connector\n"},
    {3, 3, "HSSDC-I; Fibre Channel Style 2 copper connector\n"},
    {4, 4, "BNC/TNC\n"},
    {5, 5, "Fibre Channel coaxial headers\n"},
    {6, 6, "FibreJack\n"},
    {7, 7, "LC\n"},
    {8, 8, "MT-RJ\n"},
    {9, 9, "MU\n"},
    {10, 10, "SG\n"},
    {11, 11, "Optical pigtail\n"},
    {0x20, 0x20, "HSSDC II\n"},
    {0x21, 0x21, "Copper pigtail\n"},
    {0x99, 0x99, "SFP \n"},
    {12, 127, "Reserved\n", "\n"},
    {128, 255, "Vendor specific\n", "\n"},
};

const CodeText kEncodings[] = {
    {0, 0, "Unspecified\n"}, {1, 1, "8B10B\n"}, {2, 2, "4B5B\n"},           {3, 3, "NRZ\n"},
    {4, 4, "Manchester\n"},  {5, 5, "SONET scrambled\n"}, {6, 255, "Reserved\n"},
};

const CodeText kCompliance[] = {
    {0, 0, "Digital Diagnostic functionality not included or undefined\n"},
    {1, 1, "Digital Diagnostic functionality described in Rev 9.3 of SFF-8472 is implemented\n"},
    {2, 2, "Digital Diagnostic functionality described in Rev 9.4 of SFF-8472 is implemented\n"},
    {3, 255, "Values between 0x03 and 0xFF are RESERVED,inclusive\n"},
};

// A line of the transceiver codes: a header with its byte's value, a line printed always, or a
// bit's line printed when the bit is set.
enum class LineKind { header, always, bit };
// A header's text is a format that takes the byte's value; the other kinds' texts print as they
// stand.
struct TransceiverLine {
    std::uint8_t byte;
    LineKind kind;
    std::uint8_t bit;
    const char* text;
};
constexpr TransceiverLine header(std::uint8_t byte, const char* text) { return {byte, LineKind::header, 0, text}; }
constexpr TransceiverLine always(std::uint8_t byte, const char* text) { return {byte, LineKind::always, 0, text}; }
constexpr TransceiverLine bit(std::uint8_t byte, std::uint8_t b, const char* text) {
    return {byte, LineKind::bit, b, text};
}

// The table's order is the print order. Bytes 4 and 7 each have two headers, and each header
// prints the whole byte's value again.
const TransceiverLine kTransceiverLines[] = {
    header(3, "\n    Byte 3: 0x%x:  \n"),
    always(3, "         Bit 7 is Reserved\n"),
    always(3, "         Bit 6 is Reserved\n"),
    always(3, "         Bit 5 is Reserved\n"),
    always(3, "         Bit 4 is Reserved\n"),
    bit(3, 3, "         Bit 3: 1X SX\n"),
    bit(3, 2, "         Bit 2: 1X LX\n"),
    bit(3, 1, "         Bit 1: 1X copper Active\n"),
    bit(3, 0, "         Bit 0: 1X copper Passive\n"),
    header(4, "\n    Byte 4: 0x%x:  ESCON Compliance Codes\n\n"),
    bit(4, 7, "          Bit 7: ESCON MMF, 1310nm LED\n"),
    bit(4, 6, "          Bit 6: ESCON SMF, 1310nm Laser\n"),
    bit(4, 5, "          Bit 5: Reserved\n"),
    // Bytes 4 and 5 share one header, with byte 4's value.
    header(4, "\n    Byte 4 & 5 : 0x%x  SONET Compliance Codes\n\n"),
    bit(4, 4, "          Bit 4: SONET reach Specifier bit 1\n"),
    bit(4, 3, "          Bit 3: SONET reach Specifier bit 2\n"),
    bit(4, 2, "          Bit 2: OC-48, long reach \n"),
    bit(4, 1, "          Bit 1: OC 48, intermediate reach\n"),
    bit(4, 0, "          Bit 0: OC 48, short reach\n"),
    bit(5, 7, "          Bit 7: Reserved\n"),
    bit(5, 6, "          Bit 6: OC 12, single mode long reach\n"),
    bit(5, 5, "          Bit 5: OC 12, single mode inter. reach\n"),
    bit(5, 4, "          Bit 4: OC 12 multi-mode short reach\n"),
    bit(5, 3, "          Bit 3: Reserved \n"),
    bit(5, 2, "          Bit 2: OC 3, single mode long reach\n"),
    bit(5, 1, "          Bit 1: OC 3, single mode inter reach\n"),
    bit(5, 0, "          Bit 0: OC 3, multi-mode short reach\n"),
    header(6, "    Byte 6: 0x%x: Gigabit Ethernet Compliance\n"),
    bit(6, 7, "          Bit 7: Reserved\n"),
    bit(6, 6, "          Bit 6: Reserved\n"),
    bit(6, 5, "          Bit 5: Reserved\n"),
    bit(6, 4, "          Bit 4: Reserved\n"),
    bit(6, 3, "          Bit 3: 1000BASE-T \n"),
    bit(6, 2, "          Bit 2: 1000BASE-CX\n"),
    bit(6, 1, "          Bit 1: 1000BASE-LX\n"),
    bit(6, 0, "          Bit 0: 1000BASE-SX\n"),
    header(7, "    Byte 7: 0x%x: Fibre Channel link length\n"),
    bit(7, 7, "          Bit 7: very long distance (V)\n"),
    bit(7, 6, "          Bit 6: short distance (S)\n"),
    bit(7, 5, "          Bit 5: intermediate distance (I)\n"),
    bit(7, 4, "          Bit 4: long distance (L)\n"),
    bit(7, 3, "          Bit 3: Reserved \n"),
    bit(7, 2, "          Bit 2: Reserved\n"),
    header(7, "    Byte 7: 0x%x: Fibre Channel transmitter technology\n"),
    bit(7, 1, "          Bit 1: Longwave laser (LC)\n"),
    bit(7, 0, "          Bit 0: Elextrical inter-enclosure(EL)\n"),
    header(8, "    Byte 8: 0x%x: Fibre Channel transmitter technology\n"),
    bit(8, 7, "          Bit 7: Electrical intra-enclosure (EL)\n"),
    bit(8, 6, "          Bit 6: Shortwave laser w/o OFC (SN)\n"),
    bit(8, 5, "          Bit 5: Shortwave laser w/OFC (SL)\n"),
    bit(8, 4, "          Bit 4: Longwave laser (LL)\n"),
    bit(8, 3, "          Bit 3: Copper Active \n"),
    bit(8, 2, "          Bit 2: Copper Passive\n"),
    bit(8, 1, "          Bit 1: Reserved\n"),
    bit(8, 0, "          Bit 0: Reserved\n"),
    header(9, "    Byte 9: 0x%x: Fibre Channel transmission media \n"),
    bit(9, 7, "          Bit 7: Twin Axial Pair (TW)\n"),
    bit(9, 6, "          Bit 6: Shielded Twisted Pair (TP)\n"),
    bit(9, 5, "          Bit 5: Miniature Coax (MI)\n"),
    bit(9, 4, "          Bit 4: Video Coax (TV)\n"),
    bit(9, 3, "          Bit 3: Multi-mode, 62.5m (M6)\n"),
    bit(9, 2, "          Bit 2: Multi-mode, 50m (M5)\n"),
    bit(9, 1, "          Bit 1: Reserved\n"),
    bit(9, 0, "          Bit 0: Single Mode (SM)\n"),
    header(10, "    Byte 10: 0x%x: Fibre Channel speed\n"),
    bit(10, 7, "          Bit 7: Reserved\n"),
    bit(10, 6, "          Bit 6: 800 MBytes/sec\n"),
    bit(10, 5, "          Bit 5: Reserved\n"),
    bit(10, 4, "          Bit 4: 400 MBytes/Sec\n"),
    bit(10, 3, "          Bit 3: Reserved\n"),
    bit(10, 2, "          Bit 2: 200 MBytes/Sec\n"),
    bit(10, 1, "          Bit 1: Reserved\n"),
    bit(10, 0, "          Bit 0: 100 MBytes/Sec\n"),
};

// Option bits of byte 65, each printed when set, bit 7 first.
const char* const kOptionBits[8] = {
    "          Bit 7: Reserved\n",
    "          Bit 6: Reserved\n",
    "          Bit 5: RATE_SELECT is implemented\n",
    "          Bit 4: TX_DISABLE is implemented. Disables  serial output\n",
    "          Bit 3: TX_FAULT signal implemented.\n",
    "          Bit 2: Loss of Signal is implemented. Inverted.\n",
    "          Bit 1: Loss of Signal is implemented. Not Inverted.\n",
    "          Bit 0: Reserved\n",
};

// Bits 7 to 2 of a byte with a line for each state.
struct StateLine {
    const char* set;
    const char* clear;
};

const StateLine kDiagnosticBits[6] = {
    {"\tBit 7: Reserved for legacy Diagnostic implementations\n",
     "\tBit 7: Diagnostic implementations are implemented w.r.t sff-8472\n"},
    {"\tBit 6: Digital Diagnostic implementations are implemented w.r.t sff-8472\n",
     "\tBit 6: Digital Diagnostic implementations are NOT implemented\n"},
    {"\tBit 5: Internally Calibrated\n", "\tBit 5: NOT Internally Calibrated\n"},
    {"\tBit 4: Externally Calibrated\n", "\tBit 4: NOT Externally Calibrated\n"},
    {"\tBit 3: Average power.\n", "\tBit 3: OMA Power Mesurement\n"},
    {"\tBit 2: Address change required.\n", "\tBit 2: Address change NOT required.\n"},
};

const StateLine kEnhancedBits[6] = {
    {"\tBit 7: Optional Alarm/warning flags are implemented for all monitored quantities\n",
     "\tBit 7: Optional Alarm/warning flags are NOT implemented for all monitored quantities\n"},
    {"\tBit 6: Optional Soft TX_DISABLE control and monitoring implemented\n",
     "\tBit 6: Optional Soft TX_DISABLE control and monitoring NOT implemented\n"},
    {"\tBit 5: Optional Soft TX_FAULT monitoring implemented\n",
     "\tBit 5: Optional Soft TX_FAULT monitoring NOT implemented\n"},
    {"\tBit 4: Optional Soft RX_LOS monitoring implemented\n",
     "\tBit 4: Optional Soft RX_LOS monitoring NOT implemented\n"},
    {"\tBit 3: Optional Soft RATE_SELECT control & monitoring implemented\n",
     "\tBit 3: Optional Soft RATE_SELECT control & monitoring NOT implemented\n"},
    {"\tBit 2: Optional Application Select Control implemented per SFF-8079\n",
     "\tBit 2: Optional Application Select Control NOT implemented per SFF-8079\n"},
};

// i = 0 tests bit 7 and i = 5 tests bit 2. For 0x60, bits 6 and 5 print their set lines, and bits
// 7, 4, 3 and 2 print their clear lines. Bits 1 and 0 always print as reserved.
void printStateBits(const StateLine (&lines)[6], std::uint8_t value) {
    for (int i = 0; i < 6; ++i)
        out("%s", (value >> (7 - i)) & 1 ? lines[i].set : lines[i].clear);
    out("\tBit 1: Reserved\n");
    out("\tBit 0: Reserved\n");
}

// The decodes. Each takes the image and the row it decodes.
using Decode = void (*)(SfpImage e, const SfpField& row);

void identifier(SfpImage e, const SfpField&) {
    out("Identifier:");
    printCode(kIdentifiers, e[0]);
}

void extendedIdentifier(SfpImage e, const SfpField&) {
    out("    Byte %d: 0x%x \n", 1, e[1]);
    out("Extended type of serial Transceiver :");
    printCode(kExtendedIdentifiers, e[1]);
}

void connector(SfpImage e, const SfpField&) {
    out("Connector:");
    printCode(kConnectors, e[2]);
}

// The row is not used; the lines themselves name bytes 3 through 10 of the image.
void transceiver(SfpImage e, const SfpField&) {
    for (const TransceiverLine& line : kTransceiverLines) {
        std::uint8_t value = e[line.byte];
        if (line.kind == LineKind::header)
            out(line.text, value);
        else if (line.kind == LineKind::always || (value >> line.bit) & 1)
            out("%s", line.text);
    }
}

void encoding(SfpImage e, const SfpField&) {
    out("Encoding :");
    printCode(kEncodings, e[11]);
}

// The check code over bytes from to row.offset - 1 against the row's byte.
void checkCode(SfpImage e, std::int32_t from, const SfpField& row) {
    // The sum wraps modulo 256: bytes totalling 0x1A3 give 0xA3. The base code sums bytes 0–62
    // against byte 63, and the extended code sums 64–94 against byte 95.
    std::uint8_t sum = 0;
    for (std::int32_t i = from; i < row.offset; ++i)
        sum = static_cast<std::uint8_t>(sum + e[static_cast<std::size_t>(i)]);
    out("Calulated checksum = %02x ", sum);
    out("%s", sum == e[static_cast<std::size_t>(row.offset)] ? "GOOD CHECKSUM\n" : "*** BAD CHECKSUM ***\n");
}
void baseCheckCode(SfpImage e, const SfpField& row) { checkCode(e, 0, row); }
void extendedCheckCode(SfpImage e, const SfpField& row) { checkCode(e, 64, row); }

void options(SfpImage e, const SfpField&) {
    out("    Byte %d: 0x%x Reserved\n", 64, e[64]);
    out("    Byte %d: 0x%x \n", 65, e[65]);
    // kOptionBits[i] belongs to bit 7 − i. For 0x1A, bits 4, 3 and 1 are set, giving the
    // TX_DISABLE, TX_FAULT and non-inverted Loss of Signal lines.
    for (int i = 0; i < 8; ++i)
        if ((e[65] >> (7 - i)) & 1)
            out("%s", kOptionBits[i]);
}

// The date code's eight bytes go out as they are, without the printable test.
void dateCode(SfpImage e, const SfpField&) {
    // The year prints as "20" followed by the first two characters.
    out(" YEAR: 20%c%c  ", e[84], e[85]);
    out(" MONTH: %c%c  ", e[86], e[87]);
    out(" DAY: %c%c  ", e[88], e[89]);
    out(" Optional lot code: %c%c ", e[90], e[91]);
    out("\n");
}

void diagnostic(SfpImage e, const SfpField&) {
    out("    Byte %d: 0x%x \n", 92, e[92]);
    printStateBits(kDiagnosticBits, e[92]);
}

void enhancedOptions(SfpImage e, const SfpField&) {
    out("Enhanced Options: 0x%x \n", e[93]);
    printStateBits(kEnhancedBits, e[93]);
}

void compliance(SfpImage e, const SfpField&) {
    out("sff-8472 compliance :");
    printCode(kCompliance, e[94]);
}

void formatHeader(SfpImage e, const SfpField&) { out("Format header :0x%x \n", e[128]); }

// The decodes that print a label, the field in one form and a newline, or one line with the
// field's byte.
enum class Form { chars, hex, wideHex, value, fixed };
struct SimpleDecode {
    std::int32_t offset;
    Form form;
    const char* text;
};

// Texts in the value form are formats that take the field's first byte. Texts in the fixed form
// print as they stand. The chars, hex and wideHex forms print the label, then row.size bytes.
const SimpleDecode kSimpleDecodes[] = {
    {12, Form::value, "Nominal Bit Rate 0x%x MBits/sec\n"},
    {13, Form::fixed, "This is a reserved byte(1st) \n"},
    {14, Form::value, "Link length supported for 9/125im fiber, units of km is : 0x%x \n"},
    {15, Form::value, "Link length supported for 9/125im fiber, units of 100 m : 0x%x \n"},
    {16, Form::value, "Link length supported for 50/125im fiber, units of 10 m : 0x%x \n"},
    {17, Form::value, "Link length supported for 62.5/125im fiber, units of 10 m : 0x%x \n"},
    {18, Form::value, "Link length supported for copper, units of meters  : 0x%x \n"},
    {19, Form::fixed, "This is a reserved byte (2nd)\n"},
    {20, Form::chars, "Vendor Name:"},
    {36, Form::fixed, "This is a reserved byte(3rd)\n "},
    {37, Form::hex, "Vendor OUI:"},
    {40, Form::chars, "Vendor Part Number:"},
    {56, Form::chars, "Revision level for part number:"},
    {68, Form::chars, "Vendor Serial Number:"},
    {96, Form::chars, "Vendor Specific:"},
    {129, Form::wideHex, "Data Length : "},
    {131, Form::wideHex, "Memory Length : "},
    {133, Form::value, "P/N Length :0x%x \n"},
    {134, Form::chars, "Zentha Part Number:"},
    {145, Form::value, "Revision Length :0x%x \n"},
    {146, Form::chars, "Part Revision:"},
    {149, Form::value, "S/N Length :0x%x \n"},
    {150, Form::chars, "Zentha Serial Number for SFP Transceiver:"},
    {165, Form::hex, "Diagnostic Status Data:"},
    // The maker's checksum is shown only as data.
    {244, Form::fixed, ""},
};

void printSimple(SfpImage e, const SfpField& row, const SimpleDecode& d) {
    // The field's place and its byte count come from the kFields row, not from this table.
    const std::uint8_t* field = e.data() + row.offset;
    auto size = static_cast<std::uint32_t>(row.size);
    switch (d.form) {
    case Form::value:
        out(d.text, field[0]);
        return;
    case Form::fixed:
        out("%s", d.text);
        return;
    case Form::chars:
        out("%s", d.text);
        printChars(field, size);
        break;
    case Form::hex:
    case Form::wideHex:
        out("%s", d.text);
        for (std::uint32_t i = 0; i < size; ++i)
            out(d.form == Form::hex ? " 0x%x" : "  0x%x", field[i]);
        break;
    }
    // The value and fixed forms return before this newline because their texts carry their own.
    out("\n");
}

struct DecodeRow {
    std::int32_t offset;
    Decode decode;
};
const DecodeRow kDecodes[] = {
    {0, identifier},       {1, extendedIdentifier}, {2, connector},          {3, transceiver},
    {11, encoding},        {63, baseCheckCode},     {64, options},           {84, dateCode},
    {92, diagnostic},      {93, enhancedOptions},   {94, compliance},        {95, extendedCheckCode},
    {128, formatHeader},
};

// No offset is in both tables, and each detail row's offset is in one of them. A detail row found
// in neither table would print only its raw bytes.
void decode(SfpImage e, const SfpField& row) {
    for (const DecodeRow& d : kDecodes)
        if (d.offset == row.offset) {
            d.decode(e, row);
            return;
        }
    for (const SimpleDecode& d : kSimpleDecodes)
        if (d.offset == row.offset) {
            printSimple(e, row, d);
            return;
        }
}

// The offset of the Format header row, whose byte chooses between the full listing and the dump.
constexpr std::int32_t kFormatHeader = 128;

}  // namespace

// The whole table, sentinel row included.
std::span<const SfpField> sfp_fields() { return kFields; }

void sfp_print_short_form(SfpImage image) {
    out("%s", kStars);
    out("\n************************** Short form Display Begin ************************");
    out("%s", kStarsEnd);
    out("     ");
    // From row 0: 184 bytes.
    dumpRows(image, 0);
    out("\n\n%s", kStars);
    out("\n************************** Short form Display End **************************");
    out("%s", kStarsEnd);
}

void sfp_print_listing(SfpImage image) {
    for (std::size_t r = 0; kFields[r].offset >= 0; ++r) {
        const SfpField& row = kFields[r];
        out("%s :  %s \n", row.name, row.description);
        out("    offset:%d  size:%d  data: ", row.offset, row.size);
        for (std::int32_t i = 0; i < row.size; ++i)
            out("%x ", image[static_cast<std::size_t>(row.offset + i)]);
        out("\n");
        // The decode prints after the raw-bytes line and before the blank line that ends each row.
        if (row.detail)
            decode(image, row);
        // The maker's area in another format is dumped in place of its listing.
        if (row.offset == kFormatHeader && image[kFormatHeader] != kSfpVendorFormat) {
            out("%s", kStars);
            out("\n******************************DATA IN SHORT FORM BEGIN**********************");
            out("%s", kStarsEnd);
            out("     ");
            dumpRows(image, r);
            out("%s", kStars);
            out("\n******************************DATA IN SHORT FORM END************************");
            out("%s", kStarsEnd);
            return;
        }
        out("\n");
    }
}

namespace {

struct StatusBit {
    std::uint8_t bit;
    const char* line;
};

// One line per bit with its value.
const StatusBit kConditionBits[] = {
    {0, " --- inserted: ....... %x \n"},    {1, " --- removed: ........ %x \n"},
    {2, " --- tx_fault: ....... %x \n"},    {3, " --- chksum: ......... %x \n"},
    {4, " --- i2c: ............ %x \n"},    {8, " --- unqual_part: .... %x \n"},
    {9, " --- spdexcd: ........ %x \n"},    {10, " --- cop_sfp_speed: .. %x \n"},
    {11, " --- cop_auto: ....... %x \n"},   {12, " --- not4gopt: ....... %x \n"},
};
const StatusBit kUnqualBits[] = {
    {0, " --- sfp_speed: .......... %x \n"},     {1, " --- sfp_connector: ...... %x \n"},
    {2, " --- sfp_length: ......... %x \n"},     {3, " --- sfp_zentha_vpd: ........ %x \n"},
    {4, " --- sfp_be_opt: ......... %x \n"},     {5, " --- sfp_fe_cop_not_3m: .. %x \n"},
    {6, " --- sfp_cop_fe: ......... %x \n"},
};
// A line per set bit; alarms and warnings share the bits.
const StatusBit kAlarmBits[] = {
    {0, " --- TX_POWER_LO\n"}, {1, " --- TX_POWER_HI\n"}, {2, " --- TX_BIAS_LO\n"},     {3, " --- TX_BIAS_HI\n"},
    {4, " --- VCC_LO\n"},      {5, " --- VCC_HI\n"},      {6, " --- TEMP_LO\n"},        {7, " --- TEMP_HI\n"},
    {14, " --- RX_POWER_LO\n"}, {15, " --- RX_POWER_HI\n"},
};

void printBitValues(std::span<const StatusBit> bits, std::uint32_t word) {
    for (const StatusBit& b : bits)
        out(b.line, (word >> b.bit) & 1u);
    out(" --- \n");
}

void printSetBits(std::span<const StatusBit> bits, std::uint32_t word) {
    for (const StatusBit& b : bits)
        if ((word >> b.bit) & 1u)
            out("%s", b.line);
    out(" --- \n");
}

}  // namespace

void sfp_print_status_words(const SfpStatusWords& words) {
    // Each word prints as eight hexadecimal digits before its bits. Alarms and warnings go through
    // the same bit table, and a final separator closes the block.
    out(" condition_summary: 0x%08x\n", words.conditionSummary);
    printBitValues(kConditionBits, words.conditionSummary);
    out(" unqual_summary: 0x%08x\n", words.unqualSummary);
    printBitValues(kUnqualBits, words.unqualSummary);
    out(" alarms: 0x%08x\n", words.alarms);
    printSetBits(kAlarmBits, words.alarms);
    out(" warnings: 0x%08x\n", words.warnings);
    printSetBits(kAlarmBits, words.warnings);
    out(" --- \n");
}

}  // namespace brendl
