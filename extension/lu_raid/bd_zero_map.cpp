// !bd_zero_map, !bd_lba, !bd_physical_lba, !bd_chunk_state: the bind driver's zero map, one page
// as a bitmap or one chunk by its logical LBA, its physical LBA or its number.
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/bd_args.h"
#include "lu_raid/bd_lines.h"
#include "lu_raid/bd_requests.h"
#include "lu_raid/lu_layouts.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/raid_frame.h"


namespace brendl {
namespace {

// One record per command; the physical LBA command is registered under two names, each for its own
// source level flavour set.
const HelpRecord kHelp[] = {
    {"!bd_chunk_state <unit> <chunk>\n   Displays the state for the specified chunk.\n", kTarget32Flavours},
    {"!bd_lba <unit> <LBA>\n   Displays the chunk and state for the specified LBA.\n", kTarget32Flavours},
    {"!bd_physical_lba <unit> <Physical LBA>\n   Displays the chunk and state for the specified Physical LBA.\n   "
     "The Physical LBA must include the address offset.\n",
     kNewerSourceLevel},
    // The older driver's record names the command by its short name.
    {"!bd_pba <unit> <Physical LBA>\n   Displays the chunk and state for the specified Physical LBA.\n   "
     "The Physical LBA must include the address offset.\n",
     kOlderSourceLevel},
    {"!bd_zero_map <unit> <page>\n   Display the specified zero map for a Bind Driver unit.\n   If no page is "
     "specified, the first page will be displayed.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// kNoChunk is what bd_lba_to_chunk returns for no chunk and what fills page, sector and bit in
// bd_print_chunk_state when no chunk is given; kNoChunkSize in the chunk size field marks a unit
// without chunks.
constexpr std::uint32_t kNoChunk = 0xFFFFFFFF;
constexpr std::uint32_t kNoChunkSize = 0xFFFFFFFF;
constexpr std::uint32_t kZeroingOnDemand = 0x2;
constexpr std::uint8_t kPageOutOfSync = 0x01;
constexpr std::uint32_t kPointerSize = 4;
constexpr std::uint32_t kBitsPerByte = 8;
constexpr std::uint32_t kBytesPerLine = 8;

// Each bitmap byte holds eight chunk bits, so a sector covers bitmap.count * 8 chunks and a page
// sectorsPerPage times that.
std::uint32_t chunksPerSector() {
    return bindDriverLayouts().zeroMap.bitmap.count * kBitsPerByte;
}
std::uint32_t chunksPerPage() { return chunksPerSector() * bindDriverLayouts().zeroMap.sectorsPerPage; }

// block picks raid_read_block over readTargetRecord; value is zeroed before the read.
bool readWord(std::uint32_t bddb, Field field, std::uint32_t& value, bool block) {
    value = 0;
    return block ? raid_read_block(bddb + field.offset, "UINT_32", &value, sizeof value)
                 : readTargetRecord(bddb + field.offset, "UINT_32", &value, sizeof value);
}

// Reports an unopened unit here so each command only has to return on 0.
std::uint32_t openedBddb(std::uint32_t unit) {
    std::uint32_t bddb = bd_bddb_ptr(unit);
    if (bddb == 0)
        out("The unit 0x%x has not been opened.\n", unit);
    return bddb;
}

}  // namespace

std::uint32_t bd_lba_to_chunk(std::uint32_t bddb, std::uint64_t lba, bool user) {
    const BindDriverDbLayout& D = bindDriverLayouts().db;
    if (bddb == 0) {
        out("ERROR: No BDDB exists.\n");
        return kNoChunk;
    }
    std::uint32_t flags = 0, chunkSize = 0, drives = 0;
    // Read with raid_read_block; any failed read returns kNoChunk, the same as a unit that is not
    // zeroing on demand.
    if (!readWord(bddb, D.flags, flags, true) || !readWord(bddb, D.chunkSize, chunkSize, true) ||
        !readWord(bddb, D.dataDrives, drives, true))
        return kNoChunk;
    if (!(flags & kZeroingOnDemand) || chunkSize == kNoChunkSize)
        return kNoChunk;
    // A user LBA spans all data drives, so its chunk is lba / (chunkSize * drives): chunkSize 0x80
    // with 4 drives gives divisor 0x200, and LBA 0x1000 falls in chunk 8. A drive-relative LBA is
    // divided by chunkSize alone, and the quotient is cut to 32 bits.
    std::uint32_t divisor = user ? chunkSize * drives : chunkSize;
    if (divisor == 0)  // a unit without a chunk geometry has no chunks either
        return kNoChunk;
    return static_cast<std::uint32_t>(lba / divisor);
}

void bd_print_chunk_state(std::uint32_t bddb, std::uint32_t chunk) {
    const BindDriverLayouts& L = bindDriverLayouts();
    const BindDriverDbLayout& D = L.db;
    if (bddb == 0) {
        out("ERROR: No BDDB exists.\n");
        return;
    }
    std::uint32_t flags, userChunk, checkpoint, total, pages;
    std::uint64_t zeroMapLba = 0;
    // Every field is read before anything is printed; one failed read ends the view silently.
    if (!readWord(bddb, D.flags, flags, false) || !readWord(bddb, D.userDataChunk, userChunk, false) ||
        !readWord(bddb, D.zeroCheckpointChunk, checkpoint, false) || !readWord(bddb, D.totalChunks, total, false) ||
        !readWord(bddb, D.zeroMapTableSize, pages, false) ||
        !readTargetRecord(bddb + D.zeroMapLba.offset, "LBA_T", &zeroMapLba, sizeof zeroMapLba))
        return;
    std::uint32_t page = kNoChunk, sector = kNoChunk, bit = kNoChunk;
    if (chunk != kNoChunk) {
        // Worked with 64 bitmap bytes and 8 sectors per page: 512 chunks a sector and 4096 a page,
        // so chunk 5000 gives page 1, rest 904, sector 1 and bit 392.
        page = chunk / chunksPerPage();
        std::uint32_t rest = chunk % chunksPerPage();
        sector = rest / chunksPerSector();
        bit = rest % chunksPerSector();
    }
    // The sector's LBA: the zero map's start plus sectorsPerPage for each page plus the sector, so
    // with the figures above zeroMapLba + 9.
    std::uint64_t lba = zeroMapLba + static_cast<std::uint32_t>(L.zeroMap.sectorsPerPage * page) + sector;
    // A false return from bd_print_chunk_lead ends the view before the zero map table is read.
    if (!bd_print_chunk_lead(lba, bit, flags, chunk, userChunk, checkpoint, total))
        return;
    std::uint32_t table = 0;
    if (!readTargetRecord(bddb + D.zeroMapTable.offset, "BD_ZM_PAGE **", &table, sizeof table))
        return;
    if (table == 0) {
        out("No Zero Map exists for the unit.\n");
        return;
    }
    // A page past the table size is refused before its pointer is read.
    if (page >= pages) {
        out("Calculated page index (0x%x) is out of range for the unit.\n", page);
        return;
    }
    std::uint32_t pageAddress = 0;
    if (!readTargetRecord(table + kPointerSize * page, "BD_ZM_PAGE *", &pageAddress, sizeof pageAddress))
        return;
    if (pageAddress == 0) {
        out("Containing page (0x%x) is not in memory.\n", page);
        return;
    }
    Record zmPage(L.zeroMap.pageSize);
    if (!zmPage.readOnce(pageAddress, "BD_ZM_PAGE"))
        return;
    // An out of sync page's bitmap is not read for a single chunk.
    if (zmPage.word(L.zeroMap.pageFlags) & kPageOutOfSync) {
        out("Containing page (0x%x) is out of sync.\n", page);
        return;
    }
    Record sectorRecord(L.zeroMap.sectorSize);
    std::uint32_t sectorAddress = zmPage.word(L.zeroMap.sectors) + L.zeroMap.sectorSize * sector;
    if (!sectorRecord.readOnce(sectorAddress, "BD_ZM_SECTOR"))
        return;
    // Bit number bit of the sector lives in bitmap byte bit / 8 at position bit % 8, counted from
    // the low bit; bit 392 is byte 49, position 0.
    std::uint32_t byte = sectorRecord.view().element(L.zeroMap.bitmap, bit / kBitsPerByte).word(u8(0));
    out((byte >> (bit % kBitsPerByte)) & 1 ? "Initialized.\n" : "Uninitialized.\n");
}

void bd_zero_map_print(std::uint32_t bddb, std::uint32_t pageNumber) {
    const BindDriverLayouts& L = bindDriverLayouts();
    const ZeroMapLayout& Z = L.zeroMap;
    std::uint32_t table = 0;
    // A failed read of the table pointer or a null table prints nothing.
    if (!readTargetRecord(bddb + L.db.zeroMapTable.offset, "BD_ZM_PAGE **", &table, sizeof table) || table == 0)
        return;
    std::uint32_t pageAddress = 0;
    if (!readTargetRecord(table + kPointerSize * pageNumber, "BD_ZM_PAGE *", &pageAddress, sizeof pageAddress))
        return;
    if (pageAddress == 0) {
        out("Page not in memory\n");
        return;
    }
    Record page(Z.pageSize);
    if (!page.readOnce(pageAddress, "BD_ZM_PAGE"))
        return;
    // An out of sync page is still shown, with each bitmap line marked "(?)".
    bool outOfSync = page.word(Z.pageFlags) & kPageOutOfSync;
    if (outOfSync)
        out("\nPage %d is OUT OF SYNC,  Displaying RAM contents.\n\n", pageNumber);
    // limit is the BDDB's zeroMapChunk; printing stops once more than limit bits have been shown,
    // so limit + 1 marks appear, 11 for a limit of 10.
    std::uint32_t limit = 0;
    if (!readWord(bddb, L.db.zeroMapChunk, limit, false))
        return;
    std::uint32_t counter = 0;
    Record sector(Z.sectorSize);
    WalkGuard walk(Z.sectorsPerPage);
    // Each sector prints its bitmap eight bytes a line, each line led by the number of its first
    // bit and each bit as "+" when set and "-" when clear, low bit first; the bit counter runs on
    // across the page's sectors.
    for (std::uint32_t s = 0; s < Z.sectorsPerPage && walk.next(); ++s) {
        out("Page %d, Sector %d:\n", pageNumber, s);
        if (!sector.readOnce(page.word(Z.sectors) + Z.sectorSize * s, "BD_ZM_SECTOR"))
            return;
        for (std::uint32_t i = 0; i < Z.bitmap.count; ++i) {
            if (i % kBytesPerLine == 0) {
                if (i != 0)
                    out("\n");
                out("0x%4.4x: ", counter);
                if (outOfSync)
                    out("(?) ");
            } else {
                out(" ");
            }
            std::uint32_t byte = sector.view().element(Z.bitmap, i).word(u8(0));
            for (std::uint32_t b = 0; b < kBitsPerByte; ++b) {
                out((byte >> b) & 1 ? "+" : "-");
                if (++counter > limit) {
                    out("\n");
                    return;
                }
            }
        }
        out("\n\n");
    }
}

namespace cmd {

void bd_zero_map(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        out("Please specify a unit and page number.\n");
        return;
    }
    std::uint32_t unit = getArgN(call.args, 1);
    std::uint32_t page = getArgN(call.args, 2);
    // A unit that is not open is reported by openedBddb and nothing else is printed.
    if (std::uint32_t bddb = openedBddb(unit))
        bd_zero_map_print(bddb, page);
}

void bd_lba(const Call& call) {
    std::uint32_t unit = 0;
    std::uint64_t lba = 0;
    if (!bd_unit_and_value(call.args, unit, lba)) {
        out("Please specify a unit and an LBA.\n");
        return;
    }
    std::uint32_t bddb = openedBddb(unit);
    if (bddb == 0)
        return;
    // Without zeroing on demand, a chunk geometry or a readable BDDB the unit is reported as all
    // initialized.
    std::uint32_t chunk = bd_lba_to_chunk(bddb, lba, true);
    if (chunk == kNoChunk) {
        out("Unit 0x%x is not ZOD, all addresses are initialized\n", unit);
        return;
    }
    out("Unit 0x%x, LBA 0x%I64x, Chunk 0x%x:\n", unit, lba, chunk);
    bd_print_chunk_state(bddb, chunk);
}

void bd_physical_lba(const Call& call) {
    std::uint32_t unit = 0;
    std::uint64_t physical = 0;
    if (!bd_unit_and_value(call.args, unit, physical)) {
        out("Please specify a unit and a Physical LBA.\n");
        return;
    }
    std::uint32_t bddb = openedBddb(unit);
    if (bddb == 0)
        return;
    Record lu = logicalUnitRecord();
    if (!get_logical_unit(unit, lu))
        return;
    // The physical LBA is made relative to the unit by subtracting its address offset: offset
    // 0x800 and physical 0x1800 give 0x1000, which is divided by chunkSize alone, and the printed
    // LBA is this relative one.
    std::uint64_t offset = lu.get(luRaidLayouts().unit.addressOffset);
    if (offset > physical) {
        out("The address offset 0x%I64x is greater than the Physical LBA 0x%I64x\n", offset, physical);
        return;
    }
    std::uint64_t relative = physical - offset;
    std::uint32_t chunk = bd_lba_to_chunk(bddb, relative, false);
    if (chunk == kNoChunk) {
        out("Unit 0x%x is not ZOD, all addresses are initialized\n", unit);
        return;
    }
    out("Unit 0x%x, Physical LBA 0x%I64x, Chunk 0x%x:\n", unit, relative, chunk);
    bd_print_chunk_state(bddb, chunk);
}

void bd_chunk_state(const Call& call) {
    std::uint32_t unit = 0;
    std::uint64_t chunk = 0;
    if (!bd_unit_and_value(call.args, unit, chunk)) {
        out("Please specify a unit and a chunk index.\n");
        return;
    }
    std::uint32_t bddb = openedBddb(unit);
    if (bddb == 0)
        return;
    // The chunk is cut to 32 bits, and 0xFFFFFFFF is then taken by bd_print_chunk_state as no
    // chunk.
    out("Unit 0x%x, chunk 0x%x:\n", unit, static_cast<std::uint32_t>(chunk));
    bd_print_chunk_state(bddb, static_cast<std::uint32_t>(chunk));
}

}  // namespace cmd
}  // namespace brendl
