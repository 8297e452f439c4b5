// !raid_print_sector, !raid_gen_checksum, !raid_print_sgs: sectors in target memory with their
// checksums.
#include "lu_raid/raid_sector.h"

#include "enclosure/encl_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/getlog_time.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/raid_frame.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_gen_checksum <address> <blocks>\n   Calculate checksum for a sector\n   read using vexa -sb r <fru> <lba> "
     "1\n",
     kTarget32Flavours},
    {"!raid_print_sector [sector ptr]\n   Display a formatted sector\n", kTarget32Flavours},
    {"!raid_print_sgs <dravel bm_memory_id><0-terse | 1-verbose>\n   Display sectors in sg list\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kChecksumSeed = 0xAF76;
constexpr std::uint32_t kStampConstant = 0xAF76;
// getlog_time_text's room for a stamp's times.
constexpr std::size_t kTimeTextSize = 80;
constexpr std::uint32_t kDumpWordsPerLine = 4;

const SectorLayout& sectorLayout() { return raidDriverLayouts().sector; }

std::uint32_t dataWord(const View& sector, std::uint32_t i) {
    return sector.element(sectorLayout().data, i).word(u32(0));
}

std::uint16_t finishChecksum(std::uint32_t x) {
    x ^= kChecksumSeed;
    x = (x << 1) | (x >> 31);
    return static_cast<std::uint16_t>((x ^ (x >> 16)) & 0xFFFF);
}

// The two metadata words, each as its high half then its low half.
struct Metadata {
    std::uint32_t high1, low1, high2, low2;
};
Metadata metadata(const View& sector) {
    const SectorLayout& S = sectorLayout();
    return {sector.word(S.meta1), sector.word(S.checksum), sector.word(S.meta3), sector.word(S.meta2)};
}

void printTime(const char* format, std::uint32_t packed) {
    char text[kTimeTextSize];
    getlog_time_text(packed, text, sizeof text);
    out(format, text);
}

// The sectors of one SG element.
bool raid_print_sectors(std::uint32_t count, std::uint32_t address, std::uint32_t mode) {
    const SectorLayout& S = sectorLayout();
    std::uint64_t sectors = (std::uint64_t(count) + S.size - 1) / S.size;
    if (mode == 0)
        out("   words 0..4  |  metadata: \n");
    Record sector(S.size);
    WalkGuard walk;
    for (std::uint64_t k = 0; k < sectors; ++k) {
        if (!walk.next())
            return false;
        std::uint32_t at = static_cast<std::uint32_t>(address + k * S.size);
        if (!sector.readBlock(at, "SECTOR"))
            return false;
        View v = sector.view();
        if (mode == 0 && !S.checksumChecked) {
            Metadata m = metadata(v);
            out("   0x%x 0x%x 0x%x 0x%x | 0x%x 0x%x 0x%x 0x%4x\n", dataWord(v, 0), dataWord(v, 1), dataWord(v, 2),
                dataWord(v, 3), m.high1, m.low1, m.high2, m.low2);
        } else if (mode == 0) {
            std::optional<std::uint16_t> sum = raid_sector_checksum(v);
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
                if (abortRequested())
                    return false;
            }
            out("   0x%x 0x%x\n", v.word(u32(S.checksum.offset)), v.word(u32(S.meta2.offset)));
        }
    }
    out("\n");
    return true;
}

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
        if (!element.readOnce(address, "BM_SG_ELEMENT[]"))
            return;
        std::uint32_t count = element.word(B.sgCount);
        if (count == 0)
            break;
        if (!walk.next())
            return;
        out("(0x%x 0x%x)\n", count, element.word(B.sgAddress));
        if (!raid_print_sectors(count, element.word(B.sgAddress), mode))
            return;
    }
    out("\n");
}

}  // namespace

std::optional<std::uint16_t> raid_sector_checksum(const View& sector) {
    std::uint32_t x = 0;
    for (std::uint32_t i = 0; i < sectorLayout().data.count; ++i) {
        if (abortRequested())
            return std::nullopt;
        x ^= dataWord(sector, i);
    }
    return finishChecksum(x);
}

void raid_print_sector_dump(const View& sector) {
    const SectorLayout& S = sectorLayout();
    if (!S.checksumChecked) {
        for (std::uint32_t line = 0; line < S.data.count / kDumpWordsPerLine; ++line) {
            std::uint32_t w = line * kDumpWordsPerLine;
            out("  %08X %08X %08X %08X \n", dataWord(sector, w), dataWord(sector, w + 1), dataWord(sector, w + 2),
                dataWord(sector, w + 3));
        }
        Metadata m = metadata(sector);
        out("  %04X%04X %04X%04X\n", m.high1, m.low1, m.high2, m.low2);
        if (sector.word(S.checksum) == kInvalidatedBlock)
            raid_print_invalid_block(sector);
        return;
    }
    std::optional<std::uint16_t> sum = raid_sector_checksum(sector);
    if (!sum)
        return;
    for (std::uint32_t line = 0; line < S.data.count / kDumpWordsPerLine; ++line) {
        std::uint32_t w = line * kDumpWordsPerLine;
        out("  %08X %08X %08X %08X \n", dataWord(sector, w), dataWord(sector, w + 1), dataWord(sector, w + 2),
            dataWord(sector, w + 3));
    }
    Metadata m = metadata(sector);
    std::uint32_t stored = sector.word(S.checksum);
    out(*sum == stored ? "  %04X%04X %04X%04X (calculated crc: 0x%X)\n"
                       : "  %04X%04X %04X%04X (calculated crc: 0x%X) CHECKSUM DOES NOT MATCH\n",
        m.high1, m.low1, m.high2, m.low2, std::uint32_t(*sum));
    if (stored == kInvalidatedBlock)
        raid_print_invalid_block(sector);
}

void raid_print_invalid_block(const View& sector) {
    const SectorLayout& S = sectorLayout();
    out("Magic Number: 0x%x\n", sector.word(S.magic));
    out("Pad: 0x%x\n", sector.word(S.pad));
    std::uint32_t constant = sector.word(S.constant);
    if (constant == kStampConstant)
        out("Constant:  0x%x\n", constant);
    else
        out("Disk Lba 0x%x\n", constant);
    printTime("Time: %s\n", sector.word(S.time));
    std::uint32_t platform = sector.word(S.platform);
    out("Platform Type: %d(%s)\n", platform, platform_type_name(platform));
    out("SP: %s\n", sector.word(S.sp) ? "SPB" : "SPA");
    out("Constant (dravel_rev): 0x%x\n", sector.word(S.dravelRev));
    out("Constant (prom_rev): 0x%x\n", sector.word(S.promRev));
    std::uint32_t reason = sector.word(S.reason);
    out("Reason: 0x%x ", reason);
    if (const char* text = raid::invalid_block_reason(reason))
        out("%s", text);
    else
        out("Unknown Reason (0x%x", reason);
    out("\n");
    out("Constant (why): 0x%x\n", sector.word(S.why));
    // The older driver's stamp ends here.
    if (present(S.created))
        printTime("The date/time invalid block was first created: %s\n", sector.word(S.created));
    if (present(S.detections))
        out(" %d times invalid block was detected: \n", sector.word(S.detections));
}

namespace cmd {

void raid_print_sector(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        out("Sector pointer expected\n");
        return;
    }
    Record sector(sectorLayout().size);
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
    clearAbort();
    std::uint32_t address = getArgN(call.args, 1);
    std::uint32_t count = getArgN(call.args, 2);
    WalkGuard walk;
    for (std::uint32_t left = count; left != 0 && walk.next(); --left, address += S.size) {
        std::uint32_t x = 0;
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
        std::uint32_t sum = finishChecksum(x);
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
    std::uint32_t mode = getArgN(call.args, 2);
    raid_print_sg_sectors(getArgN(call.args, 1), mode <= 1 ? mode : 0);
}

}  // namespace cmd
}  // namespace brendl
