// !getprominfo of the 64-bit-target flavour: the configuration manager's copy of one resume PROM of
// a disk enclosure or of the processor enclosure, with the status of its last read.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/status_shared.h"
#include "target64/backend_cm/cm_state64.h"
#include "target64/enclosure/env_names64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>

namespace brendl {
namespace t64 {
namespace {

// Prints the configuration manager's copy of one resume PROM. The command checks the enclosure (-1
// for the processor enclosure, else 0-63) and the PROM id against that kind's bound.
// getprominfo_read_prom or getprominfo_read_encl_prom then locates the CM_RESUME_PROM_DESC slot
// for the id and reads its error_code. A valid slot prints a heading, then its 2048-byte image
// through getprominfo_print_prom, which walks kImageLines by byte offset and cell kind. Any other
// status prints a checksum or unaccessible line from that kind's SlotTexts; the processor path
// first refreshes the kept SimOddFlag copy.
const HelpRecord kHelp[] = {
    {"!getprominfo <encl_addr> <fru_prom_id>\n"
     "  Display prom information for a device on the specified encl. -1 for PE\n"
     " ON VDX - FRU_PROM_ID:\n"
     "   1 : LCC A Resume PROM \n"
     "   2 : LCC B Resume PROM \n"
     "   3 : Power Supply A Resume PROM \n"
     "   4 : Power Supply B Resume PROM \n"
     "   5 : Display Board Resume PROM \n"
     " ON PE - FRU_PROM_ID: \n"
     "   1 : Local SP Resume PROM \n"
     "  2 : Power Supply A Resume PROM \n"
     "  3 : Power Supply B Resume PROM \n"
     "  4 : Midplane Resume PROM \n"
     "  5 : Peer SP Resume PROM \n"
     "  6 : SPA Management PROM \n"
     "  7 : SPA Annex PROM \n"
     "  8 : SPA IO 0 PROM \n"
     "  9 : SPA IO 1 PROM \n"
     " 10 : SPB Management PROM \n"
     " 11 : SPB Annex PROM \n"
     " 12 : SPB IO 0 PROM \n"
     " 13 : SPB IO 1 PROM \n"
     " 14 : UNUSED  \n"
     " 15 : SPA IO 2 PROM \n"
     " 16 : SPA IO 3 PROM \n"
     " 17 : SPA IO 4 PROM \n"
     " 18 : SPA IO 5 PROM \n"
     " 19 : SPB IO 2 PROM \n"
     " 20 : SPB IO 3 PROM \n"
     " 21 : SPB IO 4 PROM \n"
     " 22 : SPB IO 5 PROM \n"
     " 23 : SPA Power Supply 1 \n"
     " 24 : SPB Power Supply 1 \n",
     kCmState64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kEnclosureTable = "VERIDADOR!cm_vdx_rp_global";
constexpr const char* kPeSymbol = "VERIDADOR!cm_pe_smb_global";
constexpr const char* kSimOddFlag = "VERIDADOR!SimOddFlag";
constexpr const char* kDesc = "CM_RESUME_PROM_DESC";
constexpr const char* kImage = "CM_RESUME_PROM_INFO";
// Command bounds: -1 is the processor enclosure and 0-63 a disk enclosure; ids run 1-5 on a disk
// enclosure and 1-24 on the processor enclosure.
constexpr std::int32_t kProcessorEnclosure = -1;
constexpr std::int32_t kLastEnclosure = 63;
constexpr std::uint32_t kLastEnclosureId = 5, kLastPeId = 24;
// Slot error_code values: only kValid prints the image, kChecksumError prints its own line, and
// any other value prints the unaccessible line with the status name.
constexpr std::uint64_t kValid = 3, kChecksumError = 5;
constexpr std::uint32_t kImageBytes = 2048;
constexpr std::uint32_t kCountAt = 512;
// The count is the byte at 512; entry k starts at 528 + 16k, with an 8-byte name and a 4-byte
// revision. At most 16 entries print, so the last ends at 528 + 240 + 12 = 780, inside the image.
constexpr std::uint32_t kProgrammablesAt = 528, kProgrammableStride = 16, kMaxProgrammables = 16;

// How a line of the image takes its bytes.
enum class Cell { text, byte, word, fourBytes, programmables };
struct ImageLine {
    // Byte offset into the 2048-byte image.
    std::uint32_t at;
    Cell cell;
    const char* format;  // a text cell's precision is its width
};
// Lines print in table order, not offset order, so the product fields at 89-121 come last. Every
// offset plus width stays inside the image: the text at 2014 with %.16s reads no further than byte
// 2029.
const ImageLine kImageLines[] = {
    {0, Cell::text, "Zentha TLA Part Number      : %.16s\n"},
    {16, Cell::text, "Zentha TLA Artwork Revision : %.3s\n"},
    {19, Cell::text, "Zentha TLA Assembly Revision: %.3s\n"},
    {32, Cell::text, "Zentha TLA Serial Number    : %.16s\n"},
    {128, Cell::text, "Vendor Part Number        : %.32s\n"},
    {160, Cell::text, "Vendor Artwork Revision   : %.3s\n"},
    {163, Cell::text, "Vendor Assembly Revision  : %.3s\n"},
    {166, Cell::text, "Vendor Unique Revision    : %.4s\n"},
    {170, Cell::text, "Vendor ACDC Input Type    : %.2s\n"},
    {176, Cell::text, "Vendor Serial Number      : %.32s\n"},
    {256, Cell::text, "Vendor Name               : %.32s\n"},
    {288, Cell::text, "Manfacture Location       : %.32s\n"},
    {320, Cell::text, "Year of Manufacture       : %.4s\n"},
    {324, Cell::text, "Month of Manufacture      : %.2s\n"},
    {326, Cell::text, "Day of Manufacture        : %.2s\n"},
    {336, Cell::text, "Assembly Name             : %.32s\n"},
    {kCountAt, Cell::programmables, "Num. of Progammables      : %d\n"},
    {1884, Cell::word, "WWN Seed                 : 0x%08x\n"},
    {1888, Cell::fourBytes, "SAS Address              : 0x%02X 0x%02X 0x%02X 0x%02X\n"},
    {1909, Cell::text, "PCBA Part Number         : %.16s\n"},
    {1925, Cell::text, "PCBA Assembly Revision   : %.3s\n"},
    {1928, Cell::text, "PCBA Serial Number       : %.16s\n"},
    {1946, Cell::byte, "Configuration Type       : 0x%02X\n"},
    {1950, Cell::text, "Zentha Alternate MB Part #  : %.16s\n"},
    {1970, Cell::byte, "Channel Speed            : 0x%02X\n"},
    {1972, Cell::byte, "System Type              : 0x%02X\n"},
    {1974, Cell::byte, "Enclosure ID             : 0x%02X\n"},
    {1975, Cell::byte, "Rack ID                  : 0x%02X\n"},
    {1976, Cell::byte, "Slot ID                  : 0x%02X\n"},
    {1982, Cell::byte, "Drive SpinUp Select      : 0x%02X\n"},
    {1984, Cell::fourBytes, "SP Family FRU ID         : 0x%02X 0x%02X 0x%02X 0x%02X\n"},
    {1988, Cell::byte, "System Orientation       : 0x%02X\n"},
    {1992, Cell::text, "Zentha Part Number          : %.16s\n"},
    {2008, Cell::text, "Zentha Artwork Revision     : %.3s\n"},
    {2011, Cell::text, "Zentha Assembly Revision    : %.3s\n"},
    {2014, Cell::text, "Zentha Serial Number        : %.16s\n"},
    {89, Cell::text, "Product Part Number       : %.16s\n"},
    {105, Cell::text, "Product Serial Number     : %.16s\n"},
    {121, Cell::text, "Product Revision          : %.3s\n"},
};

// The texts of a slot whose image is not valid, per enclosure kind.
struct SlotTexts {
    const char* checksum;
    // The two kinds differ only in this wording; both checksum texts take just the PROM name.
    const char* unaccessible;
};
const SlotTexts kEnclosureTexts = {"%s Resume PROM has Checksum error \n", "%s Resume PROM is unaccessible. Error: %s\n"};
const SlotTexts kPeTexts = {"%s Resume PROM has Checksum error \n", "%s resume PROM unaccessible. Error: %s\n"};

// The image of a valid slot at desc, after its heading (already printed).
void printImageOf(std::uint64_t desc) {
    std::uint32_t offset = 0;
    // The image is embedded in the descriptor at rp_info; if the offset lookup fails, nothing
    // follows the heading.
    if (fieldOffset(kDesc, "rp_info", &offset))
        getprominfo_print_prom(desc + offset);
}

void printInvalidSlot(std::uint64_t status, const char* name, const SlotTexts& texts) {
    if (status == kChecksumError)
        out(texts.checksum, name);
    else
        out(texts.unaccessible, name, prom_read_status_name(low32(status)));
}

// The kept SimOddFlag copy as the target has it now; an unreadable flag leaves the copy.
void refreshLocalSp() {
    const std::uint64_t at = host::getExpression(kSimOddFlag);
    std::uint32_t flag = 0, done = 0;
    // The copy changes only when the symbol resolves and all four bytes arrive.
    if (at != 0 && host::readMemory(at, &flag, sizeof flag, &done) && done == sizeof flag)
        sim_odd_flag_copy = flag;
}

// Assembles the value in little-endian order on any host without an unaligned load: bytes 78 56 34
// 12 give 0x12345678.
std::uint32_t le32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

void getprominfo_print_prom(std::uint64_t address) {
    // An image that cannot be read whole shows the bytes read, after the failure text.
    std::uint8_t image[kImageBytes] = {};
    readBytes(address, kImage, image, kImageBytes);
    // The zero-filled buffer makes unread bytes print as empty texts and zero values.
    const auto* text = reinterpret_cast<const char*>(image);
    for (const ImageLine& line : kImageLines) {
        const std::uint8_t* at = image + line.at;
        switch (line.cell) {
        case Cell::text:
            // The precision bounds the read, so a field with no terminating zero stops at its
            // width.
            out(line.format, text + line.at);
            break;
        case Cell::byte:
            out(line.format, at[0]);
            break;
        case Cell::word:
            out(line.format, le32(at));
            break;
        case Cell::fourBytes:
            out(line.format, at[0], at[1], at[2], at[3]);
            break;
        case Cell::programmables:
            out(line.format, at[0]);
            // The count line shows the raw byte, but only 16 entries can print: a count of 20
            // prints 20, then 16 entries.
            for (std::uint32_t k = 0; k < std::min<std::uint32_t>(at[0], kMaxProgrammables); ++k) {
                const std::uint32_t entry = kProgrammablesAt + kProgrammableStride * k;
                out("\tProg. Name           : %.8s\n", text + entry);
                out("\tProg. Revision       : %.4s\n", text + entry + 8);
            }
            break;
        }
    }
}

void getprominfo_read_encl_prom(std::int32_t encl, std::uint32_t id) {
    // The global is a table of CM_VDX_RESUME_PROM pointers indexed by encl; the id then indexes
    // that record's rp_desc slots.
    const std::uint64_t table = resolveSymbol(kEnclosureTable);
    if (table == 0)
        return;
    // Each table entry is as wide as the target's pointer type, capped at 8 bytes so the read fits
    // record: encl 3 with 8-byte pointers is read at table + 24. A size of 0 is reported as a
    // failed read.
    const std::uint32_t width = std::min<std::uint32_t>(GetTypeSize("CM_VDX_RESUME_PROM *"), sizeof(std::uint64_t));
    const std::uint64_t entry = table + static_cast<std::uint64_t>(encl) * width;
    std::uint64_t record = 0;
    if (width == 0) {
        out("Read %s @ 0x%p failed.\n", kEnclosureTable, entry);
        return;
    }
    if (!readBytes(entry, kEnclosureTable, &record, width))
        return;
    // A null table entry means the enclosure is absent.
    if (record == 0) {
        out("Encl: %d, is not present\n", encl);
        return;
    }
    std::uint32_t slots = 0;
    if (!fieldOffset("CM_VDX_RESUME_PROM", "rp_desc", &slots))
        return;
    // The slot lies id descriptor sizes past rp_desc: id 2 with a 48-byte descriptor is at record
    // + offset + 96.
    const std::uint64_t desc = record + slots + static_cast<std::uint64_t>(id) * GetTypeSize(kDesc);
    // A slot that cannot be read reads its status as 0 and is shown as not accessible.
    if (!startRecord(desc, kDesc))
        out("Reading of CM_RESUME_PROM_DESC at %p failed\n", desc);
    const std::uint64_t status = fieldValue("error_code");
    const char* name = encl_prom_fru_name(id);
    if (status == kValid) {
        out("Resume PROM information for %s on Encl: %d\n", name, encl);
        printImageOf(desc);
        return;
    }
    printInvalidSlot(status, name, kEnclosureTexts);
}

void getprominfo_read_prom(std::uint32_t id) {
    std::uint32_t resume = 0, slots = 0;
    // The processor enclosure's slots sit in one global: its CM_PE_SMBUS_XFER holds a
    // CM_PE_RESUME_PROM at cm_pe_resume, whose rp_desc array is indexed by id.
    if (!fieldOffset("CM_PE_SMBUS_XFER", "cm_pe_resume", &resume))
        return;
    const std::uint64_t global = resolveSymbol(kPeSymbol);
    if (global == 0 || !fieldOffset("CM_PE_RESUME_PROM", "rp_desc", &slots))
        return;
    const std::uint64_t desc = global + resume + slots + static_cast<std::uint64_t>(id) * GetTypeSize(kDesc);
    if (!startRecord(desc, kDesc))
        out("Reading of CM_RESUME_PROM_DESC at %p failed\n", desc);
    std::uint32_t status = 0;
    // Unlike the enclosure path, the status has its own read, and a failure there ends the
    // printout.
    if (GetFieldData(desc, kDesc, "error_code", sizeof status, &status) != 0) {
        printFieldDataFailure(kDesc, "error_code", desc);
        return;
    }
    // The kept SimOddFlag copy is brought up to date before the name lookup and the printout.
    refreshLocalSp();
    const char* name = pe_prom_fru_name(id);
    if (status == kValid) {
        out("Resume PROM Information for %s on PE: \n", name);
        printImageOf(desc);
        return;
    }
    printInvalidSlot(status, name, kPeTexts);
}

}  // namespace t64

namespace cmd {

void getprominfo(const Call& call) {
    clearAbort();
    // The value is cast to a signed 32-bit value so that -1 is in range.
    const auto encl = static_cast<std::int32_t>(getArgN(call.args, 1));
    const std::uint32_t id = getArgN(call.args, 2);
    if (encl < t64::kProcessorEnclosure || encl > t64::kLastEnclosure) {
        out("Enter a value for encl_addr between -1 and %d\n", t64::kLastEnclosure);
        return;
    }
    // The id bound follows the enclosure kind: 24 for -1, otherwise 5. Id 0 is rejected for both.
    const std::uint32_t last = encl == t64::kProcessorEnclosure ? t64::kLastPeId : t64::kLastEnclosureId;
    if (id < 1 || id > last) {
        out("Enter a value for fru_prom_id between 1 and %d\n", last);
        return;
    }
    if (encl == t64::kProcessorEnclosure)
        t64::getprominfo_read_prom(id);
    else
        t64::getprominfo_read_encl_prom(encl, id);
}

}  // namespace cmd
}  // namespace brendl
