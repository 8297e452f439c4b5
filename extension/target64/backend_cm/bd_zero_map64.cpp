// !bd_zero_map, !bd_lba, !bd_physical_lba, !bd_chunk_state of the 64-bit-target flavour: a unit's
// zero map, one page as a bitmap or one chunk by its logical LBA, its physical LBA or its number.
#include "target64/backend_cm/bd_views64.h"

#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "lu_raid/bd_args.h"
#include "lu_raid/bd_lines.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/backend64.h"
#include "target64/typed_lines.h"
#include "target64/lu_raid/bd_requests64.h"
#include "target64/typed_read.h"


namespace brendl {
namespace t64 {
namespace {

// Help text for the four chunk and zero-map commands, registered on the next line under
// kBindViews64.
const HelpRecord kHelp[] = {
    {"!bd_chunk_state <unit> <chunk>\n   Displays the state for the specified chunk.\n", kBindViews64},
    {"!bd_lba <unit> <LBA>\n   Displays the chunk and state for the specified LBA.\n", kBindViews64},
    {"!bd_physical_lba <unit> <Physical LBA>\n   Displays the chunk and state for the specified Physical LBA.\n   "
     "The Physical LBA must include the address offset.\n",
     kBindViews64},
    {"!bd_zero_map <unit> <page>\n   Display the specified zero map for a Bind Driver unit.\n   If no page is "
     "specified, the first page will be displayed.\n",
     kBindViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kDb = "BIND_DRIVER_DB";
constexpr const char* kPage = "BD_ZM_PAGE";
constexpr const char* kSector = "BD_ZM_SECTOR";
constexpr std::uint32_t kZeroingOnDemand = 0x2;
// A chunk_size of all ones marks a unit with no chunk geometry, so bd_lba_to_chunk reports no
// chunk.
constexpr std::uint32_t kNoChunkSize = 0xFFFFFFFF;
// Out-of-sync bit in the RAID_COMMON flags at the head of a BD_ZM_PAGE; when it is set, the page's
// RAM copy is shown with "(?)" marks, and chunk lookups refuse to answer.
constexpr std::uint32_t kPageOutOfSync = 0x1;
// A sector's map: 508 bytes of chunk bits; 8 sectors a page.
constexpr std::uint32_t kMapBytes = 508;
constexpr std::uint32_t kBitsPerByte = 8;
constexpr std::uint32_t kSectorsPerPage = 8;
constexpr std::uint32_t kChunksPerSector = kMapBytes * kBitsPerByte;         // 4064
constexpr std::uint32_t kChunksPerPage = kChunksPerSector * kSectorsPerPage;  // 32512
// 8 map bytes per printed line, which is 64 chunk bits.
constexpr std::uint32_t kBytesPerLine = 8;

// Prints the not-opened line itself, so callers only need to test for 0.
std::uint64_t openedBddb(std::uint32_t unit) {
    const std::uint64_t bddb = bd_bddb_ptr(unit);
    if (bddb == 0)
        out("The unit 0x%x has not been opened.\n", unit);
    return bddb;
}

// The unit, the number after it and the unit's BDDB; false after the usage text or the unit's
// not-opened line.
bool openUnit(const char* args, const char* usage, std::uint32_t& unit, std::uint64_t& value, std::uint64_t& bddb) {
    // On a parse failure the caller's usage text is printed and bddb is left untouched.
    if (!bd_unit_and_value(args, unit, value)) {
        out("%s", usage);
        return false;
    }
    bddb = openedBddb(unit);
    return bddb != 0;
}

// The page's entry of the zero-map table.
std::uint64_t pageAddress(std::uint64_t table, std::uint32_t page) {
    // The zero-map table is an array of page pointers. For example, with 8-byte pointers, page 2
    // is read from table + 16. A 0 entry means the page is not in memory.
    return readTargetPointer(table + page * static_cast<std::uint64_t>(GetTypeSize("BD_ZM_PAGE *")), kPage);
}

// The out-of-sync bit of the page's header; false when a lookup or the read failed.
bool pageOutOfSync(std::uint64_t page, bool& outOfSync) {
    std::uint32_t common = 0, flagsOffset = 0, flags = 0;
    // Both offset lookups must succeed before the flags read; any failure returns false, and
    // outOfSync keeps its prior value.
    if (!fieldOffset(kPage, "common", &common) || !fieldOffset("RAID_COMMON", "flags", &flagsOffset) ||
        !readFieldReported(page + common, "RAID_COMMON", "flags", flags))
        return false;
    outOfSync = (flags & kPageOutOfSync) != 0;
    return true;
}

// The page's sector array; false when bitmap has no offset.
bool sectorArray(std::uint64_t page, std::uint64_t& sectors) {
    std::uint32_t offset = 0;
    if (!fieldOffset(kPage, "bitmap", &offset))
        return false;
    // bitmap holds a pointer to the page's BD_ZM_SECTOR array, not the array itself.
    sectors = readTargetPointer(page + offset, kPage);
    return true;
}

bool readSectorMap(std::uint64_t sector, std::uint8_t (&map)[kMapBytes]) {
    // GetFieldData returns 0 on success; anything else prints the field's failure text.
    if (GetFieldData(sector, kSector, "zeroMap", sizeof map, map) == 0)
        return true;
    printFieldDataFailure(kSector, "zeroMap", sector);
    return false;
}

// The zero-map table's address, read by name; false after the offset's or the read's failure
// text (nothing was read, so no table can be told absent).
bool zeroMapTable(std::uint64_t bddb, std::uint64_t& table) {
    std::uint32_t offset = 0;
    table = 0;
    // && stops at a failed offset lookup, so the field is read only when the type has it; table
    // stays 0 on failure.
    return fieldOffset(kDb, "zero_map_table", &offset) && readFieldReported(bddb, kDb, "zero_map_table", table);
}

void bd_zero_map_print(std::uint64_t bddb, std::uint32_t pageNumber) {
    std::uint64_t table = 0;
    // A 0 table prints nothing here, unlike bd_print_chunk_state, which reports "No Zero Map
    // exists".
    if (!zeroMapTable(bddb, table) || table == 0)
        return;
    // A page past the table would read beyond it.
    std::uint32_t pages = 0;
    if (!readFieldReported(bddb, kDb, "zero_map_table_size", pages))
        return;
    if (pageNumber >= pages) {
        out("Calculated page index (0x%x) is out of range for the unit.\n", pageNumber);
        return;
    }
    const std::uint64_t page = pageAddress(table, pageNumber);
    if (page == 0) {
        out("Page not in memory\n");
        return;
    }
    bool outOfSync = false;
    if (!pageOutOfSync(page, outOfSync))
        return;
    if (outOfSync)
        out("\nPage %d is OUT OF SYNC,  Displaying RAM contents.\n\n", pageNumber);
    // zero_map_chunk_index caps the bits shown. counter counts chunks from the page's start across
    // all 8 sectors, and printing ends right after bit number limit. For example, limit 10 prints
    // 11 marks.
    std::uint32_t limit = 0;
    std::uint64_t sectors = 0;
    if (!readFieldReported(bddb, kDb, "zero_map_chunk_index", limit) || !sectorArray(page, sectors))
        return;
    const std::uint64_t stride = GetTypeSize(kSector);
    std::uint32_t counter = 0;
    for (std::uint32_t s = 0; s < kSectorsPerPage; ++s) {
        out("Page %d, Sector %d:\n", pageNumber, s);
        std::uint8_t map[kMapBytes];
        if (!readSectorMap(sectors + s * stride, map))
            return;
        for (std::uint32_t j = 0; j < kMapBytes; ++j) {
            // Each line starts with the chunk number of its first bit within the page. For
            // example, sector 0's second line shows 0x0040, and sector 1 starts at 0x0fe0 (4064).
            if (j % kBytesPerLine == 0) {
                if (j != 0)
                    out("\n");
                out("0x%4.4x: ", counter);
                if (outOfSync)
                    out("(?) ");
            } else {
                out(" ");
            }
            for (std::uint32_t b = 0; b < kBitsPerByte; ++b) {
                // Bits are shown low bit first, '+' for set (initialised) and '-' for clear.
                out((map[j] >> b) & 1 ? "+" : "-");
                if (++counter > limit) {
                    out("\n");
                    return;
                }
            }
        }
        out("\n\n");
    }
}

}  // namespace

std::uint32_t bd_lba_to_chunk(std::uint64_t bddb, std::uint64_t lba, bool user) {
    if (bddb == 0) {
        out("ERROR: No BDDB exists.\n");
        return kNoChunk64;
    }
    std::uint32_t flags = 0, chunkSize = 0, drives = 0;
    if (!readFieldReported(bddb, kDb, "flags", flags) || !readFieldReported(bddb, kDb, "chunk_size", chunkSize) ||
        !readFieldReported(bddb, kDb, "data_drives", drives))
        return kNoChunk64;
    // No text is printed for a unit that is not on-demand zeroing or has no chunk size; showChunk
    // turns kNoChunk64 into its "not ZOD" line.
    if ((flags & kZeroingOnDemand) == 0 || chunkSize == kNoChunkSize)
        return kNoChunk64;
    // Worked example: chunk size 0x800 and 4 data drives. User LBA 0x5000 / 0x2000 gives chunk 2;
    // the same value taken as physical gives 0x5000 / 0x800 = chunk 0xA.
    const std::uint32_t divisor = user ? chunkSize * drives : chunkSize;
    if (divisor == 0)  // a unit without a chunk geometry has no chunks either
        return kNoChunk64;
    return static_cast<std::uint32_t>(lba / divisor);
}

void bd_print_chunk_state(std::uint64_t bddb, std::uint32_t chunk) {
    if (bddb == 0) {
        out("ERROR: No BDDB exists.\n");
        return;
    }
    std::uint32_t flags = 0, userChunk = 0, checkpoint = 0, total = 0, pages = 0;
    std::uint64_t zeroMapLba = 0;
    if (!readFieldReported(bddb, kDb, "flags", flags) || !readFieldReported(bddb, kDb, "user_data_chunk", userChunk) ||
        !readFieldReported(bddb, kDb, "zero_checkpoint_chunk_index", checkpoint) ||
        !readFieldReported(bddb, kDb, "total_chunks", total) ||
        !readFieldReported(bddb, kDb, "zero_map_table_size", pages) ||
        !readFieldReported(bddb, kDb, "zero_map_lba", zeroMapLba))
        return;
    std::uint32_t page = kNoChunk64, sector = kNoChunk64, bit = kNoChunk64;
    if (chunk != kNoChunk64) {
        // Worked example: chunk 40000 is page 1 (40000 - 32512 = 7488), sector 1 (7488 / 4064),
        // bit 3424 (7488 - 4064).
        page = chunk / kChunksPerPage;
        const std::uint32_t rest = chunk % kChunksPerPage;
        sector = rest / kChunksPerSector;
        bit = rest % kChunksPerSector;
    }
    // Each page holds 8 map sectors on disk after zero_map_lba, so the example chunk 40000 lives
    // at zero_map_lba + 9.
    const std::uint64_t lba = zeroMapLba + static_cast<std::uint32_t>(page * kSectorsPerPage) + sector;
    // The lead lines are printed first; a false return ends the output before any map lookup.
    if (!bd_print_chunk_lead(lba, bit, flags, chunk, userChunk, checkpoint, total))
        return;
    std::uint64_t table = 0;
    if (!zeroMapTable(bddb, table))
        return;
    if (table == 0) {
        out("No Zero Map exists for the unit.\n");
        return;
    }
    if (page >= pages) {
        out("Calculated page index (0x%x) is out of range for the unit.\n", page);
        return;
    }
    const std::uint64_t address = pageAddress(table, page);
    if (address == 0) {
        out("Containing page (0x%x) is not in memory.\n", page);
        return;
    }
    bool outOfSync = false;
    if (!pageOutOfSync(address, outOfSync))
        return;
    if (outOfSync) {
        out("Containing page (0x%x) is out of sync.\n", page);
        return;
    }
    std::uint64_t sectors = 0;
    if (!sectorArray(address, sectors))
        return;
    bool set = false;
    // A page with no sector array is reported as Uninitialized without reading any bits.
    if (sectors != 0) {
        std::uint8_t map[kMapBytes];
        if (!readSectorMap(sectors + sector * static_cast<std::uint64_t>(GetTypeSize(kSector)), map))
            return;
        // Bit 3424 of the example is byte 428, bit 0.
        set = (map[bit / kBitsPerByte] >> (bit % kBitsPerByte)) & 1;
    }
    out(set ? "Initialized.\n" : "Uninitialized.\n");
}

namespace {

// The chunk of a logical (user) or physical LBA and its state, or the unit's not-ZOD line.
void showChunk(std::uint32_t unit, std::uint64_t bddb, std::uint64_t lba, bool user) {
    // A failed read inside bd_lba_to_chunk also returns kNoChunk64, so its failure text is
    // followed by the "not ZOD" line.
    const std::uint32_t chunk = bd_lba_to_chunk(bddb, lba, user);
    if (chunk == kNoChunk64) {
        out("Unit 0x%x is not ZOD, all addresses are initialized\n", unit);
        return;
    }
    out(user ? "Unit 0x%x, LBA 0x%I64x, Chunk 0x%x:\n" : "Unit 0x%x, Physical LBA 0x%I64x, Chunk 0x%x:\n", unit, lba,
        chunk);
    bd_print_chunk_state(bddb, chunk);
}

}  // namespace
}  // namespace t64

namespace cmd {

void bd_zero_map(const Call& call) {
    using namespace t64;
    // Only a fully blank argument is refused here; the unit and page are then parsed whether or
    // not a page was given.
    if (*skipBlanks(call.args) == '\0') {
        out("Please specify a unit and page number.\n");
        return;
    }
    const std::uint32_t unit = static_cast<std::uint32_t>(getArgN64(call.args, 1));
    const std::uint32_t page = static_cast<std::uint32_t>(getArgN64(call.args, 2));
    if (const std::uint64_t bddb = openedBddb(unit))
        bd_zero_map_print(bddb, page);
}

void bd_lba(const Call& call) {
    using namespace t64;
    std::uint32_t unit = 0;
    std::uint64_t lba = 0, bddb = 0;
    if (openUnit(call.args, "Please specify a unit and an LBA.\n", unit, lba, bddb))
        showChunk(unit, bddb, lba, true);
}

void bd_physical_lba(const Call& call) {
    using namespace t64;
    std::uint32_t unit = 0;
    std::uint64_t physical = 0, bddb = 0;
    if (!openUnit(call.args, "Please specify a unit and a Physical LBA.\n", unit, physical, bddb))
        return;
    // The array database's address: a short read leaves no record to index.
    const std::uint64_t symbol = host::getExpression("VERIDADOR!adm_data_ptr");
    const std::uint32_t width = GetTypeSize("ADM_DATA*");
    std::uint64_t adm = 0;
    std::uint32_t done = 0;
    if (width == 0 || width > sizeof adm || !host::readMemory(symbol, &adm, width, &done) || done != width) {
        printPointerReadFailure(symbol, "ADM_DATA");
        return;
    }
    std::uint32_t glut = 0;
    if (!fieldOffset("ADM_DATA", "glut_tabl", &glut))
        return;
    // glut_tabl is an inline array of LOGICAL_UNIT records, indexed by unit number.
    const std::uint64_t lu = adm + glut + unit * static_cast<std::uint64_t>(GetTypeSize("LOGICAL_UNIT"));
    std::uint64_t offset = 0;
    if (!readFieldReported(lu, "LOGICAL_UNIT", "address_offset", offset))
        return;
    // The offset is subtracted before the chunk lookup, so a physical LBA below it is refused
    // rather than wrapped.
    if (offset > physical) {
        out("The address offset 0x%I64x is greater than the Physical LBA 0x%I64x\n", offset, physical);
        return;
    }
    showChunk(unit, bddb, physical - offset, false);
}

void bd_chunk_state(const Call& call) {
    using namespace t64;
    std::uint32_t unit = 0;
    std::uint64_t chunk = 0, bddb = 0;
    if (!openUnit(call.args, "Please specify a unit and a chunk index.\n", unit, chunk, bddb))
        return;
    // The parsed chunk is cut to 32 bits both for the heading and for the lookup.
    out("Unit 0x%x, chunk 0x%x:\n", unit, static_cast<std::uint32_t>(chunk));
    bd_print_chunk_state(bddb, static_cast<std::uint32_t>(chunk));
}

}  // namespace cmd
}  // namespace brendl
