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
#include "lu_raid/raid_error_print.h"
#include "lu_raid/raid_frame.h"

namespace brendl {
namespace {

// The rderr and EPU tracing rows are listed only for the newer-source flavours; the other two rows
// are listed for every 32-bit-target flavour.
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

// Reads the whole RG_ERROR_SIM_GB at its symbol with readBlock and passes entries first..last to
// the shared entry printer. After a failed read nothing more is printed here.
void raid_print_rderr_table(std::uint32_t first, std::uint32_t last) {
    const ErrorSimLayout& E = raidDriverLayouts().errorSim;
    Record sim(E.size);
    if (!sim.readBlock(std::uint32_t(host::getExpression(kErrorSimSymbol)), "RG_ERROR_SIM_GB*"))
        return;
    raid_print_rderr_entries(sim.view(), E, first, last);
}

void raid_print_xor_epu_trace() {
    const EpuTracingLayout& T = raidDriverLayouts().epu;
    Record epu(T.size);
    if (!epu.readOnce(std::uint32_t(host::getExpression(kEpuSymbol)), "XOR_EPU_TRACING_GLOBAL*"))
        return;
    std::uint32_t loops = epu.word(T.loopCount);
    out("b_initialized: %d loop_count: %d\n", epu.word(T.initialized), loops);
    // Records 0 through loop_count are shown, capped at the size of the record table: loop_count 2
    // with 8 records shows records 0, 1 and 2. Within a record, mask word i belongs to error type
    // i and each set bit b is one instance, so a mask of 0x5 on type 1 prints bits 0x1 and 0x4.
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
    // The group argument is taken as the RGDB minor, and the ioctl log is read at its offset
    // inside that RGDB.
    std::uint32_t address = raid_read_rgdb(rgdb, getArgN(call.args, 1));
    Record log(L.size);
    if (!log.readOnce(address + R.rgdb.ioctlLog, "RAID_IOCTL_LOG"))
        return;
    raid_print_ioctl_heading();
    std::uint32_t slots = L.entries.count;
    // The walk starts at the newest slot and steps backwards, wrapping from 0 to the last slot.
    // With 8 slots and the newest at 1, the order is 1, 0, 7, 6 … 2, each slot once unless the
    // walk guard stops it early.
    std::uint32_t slot = raid_ring_newest(log.word(L.next), slots);
    WalkGuard walk(slots);
    for (std::uint32_t i = 0; i < slots && walk.next(); ++i) {
        View e = log.view().element(L.entries, slot);
        raid_print_ioctl_row(slot, e.word(L.code), e.get(L.lba), e.word(L.extra));
        slot = slot == 0 ? slots - 1 : slot - 1;
    }
}

void raid_error_tracing(const Call&) {
    const XorHistoryLayout& H = raidDriverLayouts().xorHistory;
    Record history(H.size);
    if (!history.readBlock(std::uint32_t(host::getExpression(kHistorySymbol)), "XOR_SECTOR_HISTORY_GB"))
        return;
    raid_print_xor_history(history.view(), H, raidDriverLayouts().sector);
}

void raid_print_rderr(const Call& call) {
    const ErrorSimLayout& E = raidDriverLayouts().errorSim;
    // With no argument every simulation entry from 0 to count-1 is printed; otherwise the first
    // and second arguments give the first and last entry.
    if (*skipBlanks(call.args) == '\0')
        raid_print_rderr_table(0, E.entries.count - 1);
    else
        raid_print_rderr_table(getArgN(call.args, 1), getArgN(call.args, 2));
}

void raid_print_xor_epu_tracing(const Call&) { raid_print_xor_epu_trace(); }

}  // namespace cmd
}  // namespace brendl
