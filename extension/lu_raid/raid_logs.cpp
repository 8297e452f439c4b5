// !raid_ioctl_log, !raid_error_tracing, !raid_print_rderr, !raid_print_xor_epu_tracing: what the
// RAID-group and XOR drivers log: a group's recent ioctls, the sectors that failed their
// checksum, the read-error simulation table and the XOR engine's error tracing.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/raid_frame.h"
#include "lu_raid/raid_sector.h"

#include <ctime>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_error_tracing [sector ptr]\n   Display a formatted sector\n", kTarget32Flavours},
    {"!raid_ioctl_log <group>\n   Print ioctl log for the given Raid group\n", kTarget32Flavours},
    {"!raid_print_rderr\n   Display Raid Driver information on rderr\n", kNewerSourceLevel},
    {"!raid_print_xor_epu_tracing\n   Display xor driver epu tracing\n", kNewerSourceLevel},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kHistorySymbol = "VERIDADOR!xor_sector_history_gb";
constexpr const char* kErrorSimSymbol = "VERIDADOR!rg_error_sim";
constexpr const char* kEpuSymbol = "VERIDADOR!xor_epu_tracing";
constexpr const char* kBanner = "******************************************************\n";
constexpr const char* kIoctlRule =
    "----------------------------------------------------------------------------------------\n";
constexpr std::uint32_t kRandom = 0xFFFF, kDead = 0xDEAD;
constexpr std::uint32_t kReadOp = 1;
constexpr std::uint32_t kPrintHeader = 0x1, kPrintEntry = 0x2;
// FILETIME: 100-ns units since 1601; the Unix epoch in seconds of it.
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr std::int64_t kUnixEpochSeconds = 11644473600;

// "%02d/%02d %02d:%02d:%02d" of the FILETIME in local time.
void print_filetime_short(std::uint64_t filetime) {
    std::time_t seconds = static_cast<std::time_t>(filetime / kFileTimeUnitsPerSecond) - kUnixEpochSeconds;
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        local = std::tm{};
    out("%02d/%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void raid_print_xor_history_entry(const View& entry) {
    const XorHistoryLayout& H = raidDriverLayouts().xorHistory;
    const SectorLayout& S = raidDriverLayouts().sector;
    View sector = entry.part(H.sector, S.size);
    out("  First Time: ");
    print_filetime_short(entry.get(H.firstTime));
    out("  Last Time: ");
    print_filetime_short(entry.get(H.lastTime));
    out("\n");
    std::optional<std::uint16_t> sum = raid_sector_checksum(sector);
    if (!sum)
        return;
    out("     Unit: %d Lba: 0x%I64X hit_count: %d\n", entry.word(H.unit), entry.get(H.lba), entry.word(H.hits));
    out("     Position: %d fru: %d redundancy_group: %d\n", entry.word(H.position), entry.word(H.fru),
        entry.word(H.group));
    out("     actual crc: 0x%04x calculated crc: 0x%04x\n\n", sector.word(S.checksum), std::uint32_t(*sum));
    raid_print_sector_dump(sector);
    out("\n");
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

void raid_print_rderr_entry(const View& sim, std::uint32_t which, std::uint32_t index) {
    const ErrorSimLayout& E = raidDriverLayouts().errorSim;
    if (which & kPrintHeader) {
        out("%s", sim.text(E.title).c_str());
        out("\n\n");
        const char* format = "%4s %4s %4s %2s %8s %3s %6s %3s %3s %3s %4s %3s %3s %3s %4s\r\n";
        out(format, "   ", "   ", "   ", "  ", "   ", "   ", "Err", "Err", "Err", "Err", "Err", "Str", "Num", "Bit",
            "CRC");
        out(format, "Rec", "Pos", "Wth", "OP", "LBA", "Blk", "Type", "Mod", "Cnt", "Lmt", "Adj", "Bit", "Bit", "Adj",
            "Det");
        out("-----------------------------------------------------------------------------\n");
    }
    if (!(which & kPrintEntry))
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

void raid_print_rderr_table(std::uint32_t first, std::uint32_t last) {
    const ErrorSimLayout& E = raidDriverLayouts().errorSim;
    std::uint32_t top = E.entries.count - 1;
    if (first > top || last > top) {
        first = 0;
        last = top;
    }
    Record sim(E.size);
    if (!sim.readBlock(std::uint32_t(host::getExpression(kErrorSimSymbol)), "RG_ERROR_SIM_GB*"))
        return;
    out("rderr status               %s\n", sim.word(E.enabled) ? "ENABLED" : "DISABLED");
    raid_print_rderr_entry(sim.view(), kPrintHeader, 0);
    if (first > last)
        last = first;
    WalkGuard walk(last - first + 1);
    for (std::uint32_t i = first; i <= last && walk.next(); ++i)
        raid_print_rderr_entry(sim.view(), kPrintEntry, i);
}

void raid_print_xor_epu_trace() {
    const EpuTracingLayout& T = raidDriverLayouts().epu;
    Record epu(T.size);
    if (!epu.readOnce(std::uint32_t(host::getExpression(kEpuSymbol)), "XOR_EPU_TRACING_GLOBAL*"))
        return;
    std::uint32_t loops = epu.word(T.loopCount);
    out("b_initialized: %d loop_count: %d\n", epu.word(T.initialized), loops);
    for (std::uint32_t r = 0; r <= loops && r < T.records.count; ++r) {
        View record = epu.view().element(T.records, r);
        for (std::uint32_t i = 0; i < T.masks.count; ++i) {
            std::uint32_t mask = record.element(T.masks, i).word(u32(0));
            for (std::uint32_t b = 0; b < 32; ++b)
                if (mask & (1u << b))
                    out("Error type: %d instance: %d bit: (0x%x)\n", i, b, 1u << b);
        }
    }
}

void printHistoryEntries(const Record& history, const Table& area, std::uint32_t count, std::uint32_t number) {
    for (std::uint32_t k = 0; k < count; ++k, ++number) {
        out("%s\n", kBanner);
        out("%2d)", number);
        raid_print_xor_history_entry(history.view().element(area, k));
        if (stickyAbort)
            return;
    }
}

}  // namespace

namespace cmd {

void raid_ioctl_log(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        out("\n!raid_ioctl_log <group>\n");
        return;
    }
    clearAbort();
    const RaidDriverLayouts& R = raidDriverLayouts();
    const IoctlLogLayout& L = R.ioctlLog;
    Record rgdb = rgdbRecord();
    std::uint32_t address = raid_read_rgdb(rgdb, getArgN(call.args, 1));
    Record log(L.size);
    if (!log.readOnce(address + R.rgdb.ioctlLog, "RAID_IOCTL_LOG"))
        return;
    out(kIoctlRule);
    out("|  #  |           Value                 |        LBA         |    Xtra    | Pos | Unit |\n");
    out(kIoctlRule);
    std::uint32_t slots = L.entries.count;
    std::uint32_t slot = raid_ring_newest(log.word(L.next), slots);
    WalkGuard walk(slots);
    for (std::uint32_t i = 0; i < slots && walk.next(); ++i) {
        View e = log.view().element(L.entries, slot);
        std::uint64_t lba = e.get(L.lba);
        std::uint32_t extra = e.word(L.extra);
        out("| 0x%1x | ", slot);
        out("%s", raid::raid_ioctl_name(e.word(L.code)));
        out(" 0x%8.8x%8.8x | 0x%8.8x | %3d | %4d |\n", static_cast<std::uint32_t>(lba >> 32),
            static_cast<std::uint32_t>(lba), extra, (extra >> 16) & 0xF, extra & 0xFFFF);
        slot = slot == 0 ? slots - 1 : slot - 1;
    }
}

void raid_error_tracing(const Call&) {
    const XorHistoryLayout& H = raidDriverLayouts().xorHistory;
    Record history(H.size);
    if (!history.readBlock(std::uint32_t(host::getExpression(kHistorySymbol)), "XOR_SECTOR_HISTORY_GB"))
        return;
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
    printHistoryEntries(history, H.first, std::min(firstCount, H.first.count), 0);
    if (total > firstCount && !stickyAbort) {
        std::uint32_t lastCount = std::min(total - firstCount, H.last.count);
        out(kBanner);
        out("Last %d checksum errors:\n", lastCount);
        out("%s\n", kBanner);
        printHistoryEntries(history, H.last, lastCount, H.first.count);
    }
}

void raid_print_rderr(const Call& call) {
    const ErrorSimLayout& E = raidDriverLayouts().errorSim;
    if (*skipBlanks(call.args) == '\0')
        raid_print_rderr_table(0, E.entries.count - 1);
    else
        raid_print_rderr_table(getArgN(call.args, 1), getArgN(call.args, 2));
}

void raid_print_xor_epu_tracing(const Call&) { raid_print_xor_epu_trace(); }

}  // namespace cmd
}  // namespace brendl
