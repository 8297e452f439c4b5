/*
 * Prints array-driver sector copies with their checksum and invalid-block stamp, the XOR driver's
 * checksum-error history, the error-simulation table and ioctl log rows. All of it comes from host
 * copies whose offsets are set by the layout arguments. The checksum is the XOR of every data word
 * folded to 16 bits, and raid_sector_checksum tests for a break before each word. The dump and
 * history-entry printers compute it before printing their sector, so a break leaves that part
 * unprinted. History and simulation walks cap record counts at the layout tables' sizes and stop
 * on stickyAbort or the walk guard.
 */
#include "lu_raid/raid_error_print.h"

#include "enclosure/encl_names.h"
#include "framework/abort.h"
#include "framework/getlog_time.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "lu_raid/raid_names.h"

#include <algorithm>
#include <cstddef>
#include <ctime>

namespace brendl {
namespace {

constexpr std::uint32_t kChecksumSeed = 0xAF76;
constexpr std::uint32_t kStampConstant = 0xAF76;
// getlog_time_text's room for a stamp's times.
constexpr std::size_t kTimeTextSize = 80;
constexpr std::uint32_t kDumpWordsPerLine = 4;
constexpr std::uint32_t kRandom = 0xFFFF, kDead = 0xDEAD;
constexpr std::uint32_t kReadOp = 1;
constexpr const char* kBanner = "******************************************************\n";
constexpr const char* kIoctlRule =
    "----------------------------------------------------------------------------------------\n";
// FILETIME: 100-ns units since 1601; the Unix epoch in seconds of it.
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr std::int64_t kUnixEpochSeconds = 11644473600;

// The two metadata words, each as its high half then its low half.
struct Metadata {
    std::uint32_t high1, low1, high2, low2;
};
// Gathers the words in the order meta1, checksum, meta3, meta2; the sector dump prints them in
// that order as two eight-digit groups.
Metadata metadata(const View& sector, const SectorLayout& S) {
    return {sector.word(S.meta1), sector.word(S.checksum), sector.word(S.meta3), sector.word(S.meta2)};
}

void printDataWords(const View& sector, const SectorLayout& S) {
    // Prints data words four per line over count / 4 lines, so 128 words give 32 lines.
    for (std::uint32_t line = 0; line < S.data.count / kDumpWordsPerLine; ++line) {
        std::uint32_t w = line * kDumpWordsPerLine;
        out("  %08X %08X %08X %08X \n", raid_sector_word(sector, S, w), raid_sector_word(sector, S, w + 1),
            raid_sector_word(sector, S, w + 2), raid_sector_word(sector, S, w + 3));
    }
}

void printTime(const char* format, std::uint32_t packed) {
    char text[kTimeTextSize];
    getlog_time_text(packed, text, sizeof text);
    out(format, text);
}

// "%02d/%02d %02d:%02d:%02d" of the FILETIME in local time.
void print_filetime_short(std::uint64_t filetime) {
    // Whole seconds come first, dropping sub-second units, and then the 1601-to-1970 offset is
    // removed. For example, 116444736000000000 gives 0, the Unix epoch.
    std::time_t seconds = static_cast<std::time_t>(filetime / kFileTimeUnitsPerSecond) - kUnixEpochSeconds;
    std::tm local{};
    // A failed conversion leaves a zeroed tm, which prints as 01/00 00:00:00.
    if (localtime_r(&seconds, &local) == nullptr)
        local = std::tm{};
    out("%02d/%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// Pos, Wth and Err Adj; Str Bit and Num Bit.
void printWide(std::uint32_t value) {
    if (value == kRandom)
        out("  RND");
    else if (value == kDead)
        out(" DEAD");
    else
        out("%5x", value);
}
void printNarrow(std::uint32_t value) {
    if (value == kRandom)
        out(" RND");
    else
        out("%4x", value);
}

void printHistoryEntries(const View& history, const XorHistoryLayout& H, const SectorLayout& S, const Table& area,
                         std::uint32_t count, std::uint32_t number) {
    // number counts on with k, so each entry's label is the caller's starting number plus its
    // position. stickyAbort is checked after each entry, so a break ends the list.
    for (std::uint32_t k = 0; k < count; ++k, ++number) {
        out("%s\n", kBanner);
        out("%2d)", number);
        raid_print_xor_history_entry(history.element(area, k), H, S);
        if (stickyAbort)
            return;
    }
}

}  // namespace

std::uint32_t raid_sector_word(const View& sector, const SectorLayout& S, std::uint32_t i) {
    return sector.element(S.data, i).word(u32(0));
}

// Seeds the XOR, rotates it left by one and folds the high half into the low. For example, x 0
// becomes 0xAF76, then 0x15EEC, then 0x5EED.
std::uint16_t raid_checksum_of_xor(std::uint32_t x) {
    x ^= kChecksumSeed;
    x = (x << 1) | (x >> 31);
    return static_cast<std::uint16_t>((x ^ (x >> 16)) & 0xFFFF);
}

std::optional<std::uint16_t> raid_sector_checksum(const View& sector, const SectorLayout& S) {
    std::uint32_t x = 0;
    for (std::uint32_t i = 0; i < S.data.count; ++i) {
        // The break test before each word lets a long sector be stopped; the caller then gets
        // nullopt instead of a partial sum.
        if (abortRequested())
            return std::nullopt;
        x ^= raid_sector_word(sector, S, i);
    }
    return raid_checksum_of_xor(x);
}

void raid_print_sector_dump(const View& sector, const SectorLayout& S) {
    // Layouts without checksumChecked print the data and metadata without computing a sum, so no
    // mismatch text appears and a break cannot cut the dump short.
    if (!S.checksumChecked) {
        printDataWords(sector, S);
        Metadata m = metadata(sector, S);
        out("  %04X%04X %04X%04X\n", m.high1, m.low1, m.high2, m.low2);
        if (sector.word(S.checksum) == kInvalidatedBlock)
            raid_print_invalid_block(sector, S);
        return;
    }
    // The sum is computed before anything prints, so a break leaves the whole dump unprinted.
    std::optional<std::uint16_t> sum = raid_sector_checksum(sector, S);
    if (!sum)
        return;
    printDataWords(sector, S);
    Metadata m = metadata(sector, S);
    std::uint32_t stored = sector.word(S.checksum);
    // The 16-bit sum is compared with the full 32-bit stored word; only an exact match leaves out
    // the mismatch text.
    out(*sum == stored ? "  %04X%04X %04X%04X (calculated crc: 0x%X)\n"
                       : "  %04X%04X %04X%04X (calculated crc: 0x%X) CHECKSUM DOES NOT MATCH\n",
        m.high1, m.low1, m.high2, m.low2, std::uint32_t(*sum));
    if (stored == kInvalidatedBlock)
        raid_print_invalid_block(sector, S);
}

void raid_print_invalid_block(const View& sector, const SectorLayout& S) {
    out("Magic Number: 0x%x\n", sector.word(S.magic));
    out("Pad: 0x%x\n", sector.word(S.pad));
    std::uint32_t constant = sector.word(S.constant);
    // When this word equals kStampConstant it is printed as the constant; any other value is taken
    // as the disk LBA.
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
    // raid::invalid_block_reason gives null for a code it has no text for, and that selects the
    // fallback line.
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

void raid_print_xor_history_entry(const View& entry, const XorHistoryLayout& H, const SectorLayout& S) {
    // The entry's sector is a sub-view of S.size bytes at H.sector, so S's offsets apply to it
    // directly.
    View sector = entry.part(H.sector, S.size);
    out("  First Time: ");
    print_filetime_short(entry.get(H.firstTime));
    out("  Last Time: ");
    print_filetime_short(entry.get(H.lastTime));
    out("\n");
    // This is computed after the time line, so a break leaves only the two times on the output.
    std::optional<std::uint16_t> sum = raid_sector_checksum(sector, S);
    if (!sum)
        return;
    out("     Unit: %d Lba: 0x%I64X hit_count: %d\n", entry.word(H.unit), entry.get(H.lba), entry.word(H.hits));
    out("     Position: %d fru: %d redundancy_group: %d\n", entry.word(H.position), entry.word(H.fru),
        entry.word(H.group));
    out("     actual crc: 0x%04x calculated crc: 0x%04x\n\n", sector.word(S.checksum), std::uint32_t(*sum));
    raid_print_sector_dump(sector, S);
    out("\n");
}

void raid_print_rderr_entry(const View& sim, const ErrorSimLayout& E, std::uint32_t which, std::uint32_t index) {
    // which is a bit mask: kRderrHeader | kRderrEntry prints the header and then entry index in
    // one call.
    if (which & kRderrHeader) {
        out("%s", sim.text(E.title).c_str());
        out("\n\n");
        const char* format = "%4s %4s %4s %2s %8s %3s %6s %3s %3s %3s %4s %3s %3s %3s %4s\r\n";
        out(format, "   ", "   ", "   ", "  ", "   ", "   ", "Err", "Err", "Err", "Err", "Err", "Str", "Num", "Bit",
            "CRC");
        out(format, "Rec", "Pos", "Wth", "OP", "LBA", "Blk", "Type", "Mod", "Cnt", "Lmt", "Adj", "Bit", "Bit", "Adj",
            "Det");
        out("-----------------------------------------------------------------------------\n");
    }
    if (!(which & kRderrEntry))
        return;
    View e = sim.element(E.entries, index);
    out("%4d", index);
    printWide(e.word(E.position));
    printWide(e.word(E.width));
    out(" %2s %08I64X %3x", e.word(E.op) == kReadOp ? "R" : "W", e.get(E.lba), e.word(E.blocks));
    out("%7s %3s %3x %3x", raid::rderr_error_name(e.word(E.errorType)), raid::rderr_mode_name(e.word(E.errorMode)),
        e.word(E.errorCount), e.word(E.errorLimit));
    printWide(e.word(E.errorAdjust));
    printNarrow(e.word(E.startBit));
    printNarrow(e.word(E.numBits));
    std::uint32_t bitAdjust = e.word(E.bitAdjust);
    if (bitAdjust == kRandom)
        out(" RND");
    else
        out("%4s", bitAdjust ? "Yes" : "No");
    std::uint32_t crc = e.word(E.crcDetect);
    if (crc == kRandom)
        out("  RND");
    else if (crc == kDead)
        out(" DEAD");
    else
        out("%5s", crc ? "Yes" : "No");
    out("\n");
}

void raid_print_xor_history(const View& history, const XorHistoryLayout& H, const SectorLayout& S) {
    std::uint32_t total = history.word(H.total);
    std::uint32_t firstCount = history.word(H.firstCount);
    out(kBanner);
    out("The total number of sectors we tried to save is: %d\n", total);
    out("%s\n", kBanner);
    if (total == 0)
        return;
    out(kBanner);
    out("First %d checksum errors:\n", firstCount);
    out("%s\n", kBanner);
    printHistoryEntries(history, H, S, H.first, std::min(firstCount, H.first.count), 0);
    if (total > firstCount && !stickyAbort) {
        // Example: total 20, firstCount 8, and first and last tables of 10 entries. This prints 8
        // first entries numbered 0 to 7, then min(12, 10) = 10 last entries numbered from 10,
        // because numbering resumes at the first table's size rather than at firstCount.
        std::uint32_t lastCount = std::min(total - firstCount, H.last.count);
        out(kBanner);
        out("Last %d checksum errors:\n", lastCount);
        out("%s\n", kBanner);
        printHistoryEntries(history, H, S, H.last, lastCount, H.first.count);
    }
}

void raid_print_rderr_entries(const View& sim, const ErrorSimLayout& E, std::uint32_t first, std::uint32_t last) {
    std::uint32_t top = E.entries.count - 1;
    // Either bound past the last index widens the range to the whole table. For example, first 3
    // and last 500 on a 64-entry table print entries 0 to 63.
    if (first > top || last > top) {
        first = 0;
        last = top;
    }
    out("rderr status               %s\n", sim.word(E.enabled) ? "ENABLED" : "DISABLED");
    raid_print_rderr_entry(sim, E, kRderrHeader, 0);
    // An inverted range prints entry first alone: first 5 with last 2 prints entry 5.
    if (first > last)
        last = first;
    // The guard is sized to the entry count, and the loop also ends as soon as walk.next() returns
    // false.
    WalkGuard walk(last - first + 1);
    for (std::uint32_t i = first; i <= last && walk.next(); ++i)
        raid_print_rderr_entry(sim, E, kRderrEntry, i);
}

void raid_print_ioctl_heading() {
    out(kIoctlRule);
    out("|  #  |           Value                 |        LBA         |    Xtra    | Pos | Unit |\n");
    out(kIoctlRule);
}

void raid_print_ioctl_row(std::uint32_t slot, std::uint32_t code, std::uint64_t lba, std::uint32_t extra) {
    out("| 0x%1x | ", slot);
    out("%s", raid::raid_ioctl_name(code));
    // The LBA prints as its high and low 32-bit halves. extra gives the position from bits 16 to
    // 19 and the unit from its low 16 bits, so 0x00030007 prints Pos 3 and Unit 7.
    out(" 0x%8.8x%8.8x | 0x%8.8x | %3d | %4d |\n", static_cast<std::uint32_t>(lba >> 32),
        static_cast<std::uint32_t>(lba), extra, (extra >> 16) & 0xF, extra & 0xFFFF);
}

}  // namespace brendl
