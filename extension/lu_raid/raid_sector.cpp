// !raid_print_sector, !raid_gen_checksum, !raid_print_sgs: sectors in target memory with their
// checksums.
#include "lu_raid/raid_sector.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/raid_frame.h"

namespace brendl {
namespace {

// Each record pairs a usage text with kTarget32Flavours, and registerHelp hands the whole array to
// the help system during static initialization, so these commands are listed only for those
// flavours.
const HelpRecord kHelp[] = {
    {"!raid_gen_checksum <address> <blocks>\n   Calculate checksum for a sector\n   read using vexa -sb r <fru> <lba> "
     "1\n",
     kTarget32Flavours},
    {"!raid_print_sector [sector ptr]\n   Display a formatted sector\n", kTarget32Flavours},
    {"!raid_print_sgs <dravel bm_memory_id><0-terse | 1-verbose>\n   Display sectors in sg list\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Verbose mode prints the data words four to a line, so the dump covers S.data.count / 4 full
// lines.
constexpr std::uint32_t kDumpWordsPerLine = 4;

// Every helper here takes offsets and sizes from the driver profile's sector layout through this
// call, never from constants in this file.
const SectorLayout& sectorLayout() { return raidDriverLayouts().sector; }

// Callers count data words from 0, and raid_sector_word turns that index into the layout's offset
// and stride.
std::uint32_t dataWord(const View& sector, std::uint32_t i) { return raid_sector_word(sector, sectorLayout(), i); }

// The two metadata words, each as its high half then its low half.
struct Metadata {
    std::uint32_t high1, low1, high2, low2;
};
// The four fields are read in the order meta1, checksum, meta3, meta2, so the stored checksum word
// fills low1 and shows as the second metadata column of the terse line.
Metadata metadata(const View& sector) {
    const SectorLayout& S = sectorLayout();
    return {sector.word(S.meta1), sector.word(S.checksum), sector.word(S.meta3), sector.word(S.meta2)};
}

// The sectors of one SG element. A sector that cannot be read shows its line with the bytes that
// were read and 0 for the rest, and the run goes on.
bool raid_print_sectors(std::uint32_t count, std::uint32_t address, std::uint32_t mode) {
    const SectorLayout& S = sectorLayout();
    // count is a byte length, rounded up to whole sectors. With 520-byte sectors, 1040 bytes give
    // 2 and 1041 give 3, and the 64-bit sum keeps a count near 2^32 from wrapping.
    std::uint64_t sectors = (std::uint64_t(count) + S.size - 1) / S.size;
    if (mode == 0)
        out("   words 0..4  |  metadata: \n");
    Record sector(S.size);
    // The walk guard bounds how many sectors one command prints. When next() refuses, returning
    // false makes the caller drop the rest of the SG list as well.
    WalkGuard walk;
    for (std::uint64_t k = 0; k < sectors; ++k) {
        if (!walk.next())
            return false;
        // The address is kept to 32 bits, so a run past 0xFFFFFFFF wraps to low addresses.
        std::uint32_t at = static_cast<std::uint32_t>(address + k * S.size);
        sector.readBlockKeepingPieces(at, "SECTOR");
        View v = sector.view();
        // In terse mode, a profile that does not check checksums ends the line after the four
        // metadata fields. Otherwise the checksum over the data is computed and compared with the
        // stored checksum word.
        if (mode == 0 && !S.checksumChecked) {
            Metadata m = metadata(v);
            out("   0x%x 0x%x 0x%x 0x%x | 0x%x 0x%x 0x%x 0x%4x\n", dataWord(v, 0), dataWord(v, 1), dataWord(v, 2),
                dataWord(v, 3), m.high1, m.low1, m.high2, m.low2);
        } else if (mode == 0) {
            std::optional<std::uint16_t> sum = raid_sector_checksum(v);
            // A checksum that cannot be computed stops the whole listing, not just this sector.
            if (!sum)
                return false;
            Metadata m = metadata(v);
            out("   0x%x 0x%x 0x%x 0x%x | 0x%x 0x%x 0x%x 0x%4x [0x%x] %s\n", dataWord(v, 0), dataWord(v, 1),
                dataWord(v, 2), dataWord(v, 3), m.high1, m.low1, m.high2, m.low2, std::uint32_t(*sum),
                *sum == v.word(S.checksum) ? "crc ok" : "CHECKSUM ERROR");
        } else {
            for (std::uint32_t line = 0; line < S.data.count / kDumpWordsPerLine; ++line) {
                std::uint32_t w = line * kDumpWordsPerLine;
                out("   0x%x 0x%x 0x%x 0x%x\n", dataWord(v, w), dataWord(v, w + 1), dataWord(v, w + 2),
                    dataWord(v, w + 3));
                // This is checked once per printed line, so a break takes effect inside a sector
                // and not only between sectors.
                if (abortRequested())
                    return false;
            }
            // The verbose dump ends with the checksum word and the meta2 word, both read by their
            // raw offsets.
            out("   0x%x 0x%x\n", v.word(u32(S.checksum.offset)), v.word(u32(S.meta2.offset)));
        }
    }
    out("\n");
    return true;
}

// id is used as the target address of the buffer manager's memory vector. An id of 0, an
// unreadable vector or a null memory pointer prints nothing. From the memory pointer it steps
// through SG elements B.sgElementSize bytes apart, and each element gives a byte count and a data
// address.
void raid_print_sg_sectors(std::uint32_t id, std::uint32_t mode) {
    const BufferManagerLayout& B = raidDriverLayouts().bm;
    if (id == 0)
        return;
    Record vector(B.vectorSize);
    if (!vector.readOnce(id, "BM_MEMORY_VECTOR"))
        return;
    std::uint32_t memory = vector.word(B.vectorMemory);
    if (memory == 0)
        return;
    out("bm memory id:0x%x bm memory ptr:0x%x\n", id, memory);
    Record element(B.sgElementSize);
    WalkGuard walk;
    for (std::uint32_t address = memory;; address += B.sgElementSize) {
        // An element that cannot be read whole ends the list.
        if (!element.readOnce(address, "BM_SG_ELEMENT[]"))
            break;
        std::uint32_t count = element.word(B.sgCount);
        // A zero byte count is the list's terminator and ends the walk normally, with the closing
        // blank line.
        if (count == 0)
            break;
        // When the walk budget is spent, the function returns without the closing blank line.
        if (!walk.next())
            return;
        out("(0x%x 0x%x)\n", count, element.word(B.sgAddress));
        // A sector run that fails, through a break, the budget or an uncomputable checksum, ends
        // the SG walk as well.
        if (!raid_print_sectors(count, element.word(B.sgAddress), mode))
            return;
    }
    out("\n");
}

}  // namespace

// These entry points bind the profile's sector layout to the layout-taking versions from
// raid_error_print.h.
std::optional<std::uint16_t> raid_sector_checksum(const View& sector) {
    return raid_sector_checksum(sector, sectorLayout());
}
void raid_print_sector_dump(const View& sector) { raid_print_sector_dump(sector, sectorLayout()); }
void raid_print_invalid_block(const View& sector) { raid_print_invalid_block(sector, sectorLayout()); }

namespace cmd {

void raid_print_sector(const Call& call) {
    // This only checks that some argument is present; getArgN then evaluates the first argument as
    // the sector address.
    if (*skipBlanks(call.args) == '\0') {
        out("Sector pointer expected\n");
        return;
    }
    Record sector(sectorLayout().size);
    // Unlike readBlockKeepingPieces, a failed readBlock here prints nothing for the sector.
    if (!sector.readBlock(getArgN(call.args, 1), "SECTOR"))
        return;
    raid_print_sector_dump(sector.view());
}

void raid_gen_checksum(const Call& call) {
    const SectorLayout& S = sectorLayout();
    if (*skipBlanks(call.args) == '\0') {
        out("!raid_gen_checksum <sg address>\n");
        return;
    }
    // The abort state is cleared first, so a break left over from an earlier command does not stop
    // this one at its first word.
    clearAbort();
    std::uint32_t address = getArgN(call.args, 1);
    std::uint32_t count = getArgN(call.args, 2);
    WalkGuard walk;
    // left counts down from the requested block count and labels each line, so 3 blocks print as
    // 3), 2), 1). The blocks are taken to lie contiguously, S.size bytes apart.
    for (std::uint32_t left = count; left != 0 && walk.next(); --left, address += S.size) {
        std::uint32_t x = 0;
        // The data words are XORed together, each read separately from the target, and the result
        // is folded by raid_checksum_of_xor. Any failed read ends the command.
        for (std::uint32_t i = 0; i < S.data.count; ++i) {
            if (abortRequested())
                return;
            std::uint32_t word = 0;
            std::uint32_t at = address + S.data.offset + i * S.data.stride;
            if (!readTargetRecord(at, "CRC", &word, sizeof word))
                return;
            x ^= word;
        }
        std::uint32_t stored = 0;
        if (!readTargetRecord(address + S.checksum.offset, "CRC", &stored, sizeof stored))
            return;
        std::uint32_t sum = raid_checksum_of_xor(x);
        // Only the low 16 bits of the stored word are compared, which matches the 16-bit checksum
        // used by raid_print_sectors.
        std::uint32_t actual = stored & 0xFFFF;
        out("%d) 0x%x generated crc = 0x%4X, actual crc = 0x%4X", left, address, sum, actual);
        out(sum == actual ? "\n" : "***** CHECKSUM ERROR *****\n");
    }
}

void raid_print_sgs(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        out("\n!raid_print_sgs <dravel bm_memory_id>\n");
        return;
    }
    // A mode above 1 falls back to 0, so only 0 (terse) or 1 (verbose) reaches the printer.
    std::uint32_t mode = getArgN(call.args, 2);
    raid_print_sg_sectors(getArgN(call.args, 1), mode <= 1 ? mode : 0);
}

}  // namespace cmd
}  // namespace brendl
