// !raid_error_tracing, and the bodies behind !raid_print_rderr and !raid_print_xor_epu_tracing, of
// the 64-bit-target flavour: the XOR driver's checksum-error history and the RAID driver's
// read-error simulation table read whole, the XOR driver's EPU tracing global by field name.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/strings.h"
#include "lu_raid/raid_error_print.h"
#include "target64/cache/cache64.h"
#include "target64/lu_raid/raid_records64.h"
#include "target64/lu_raid/raid_views64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_error_tracing\n   Display the xor driver's checksum error log.\n   This log contains a history of "
     "checksum errors encountered on this system.\n",
     kRaidViews64},
    {"!raid_print_rderr\n   Display Raid Driver information on rderr\n", kRaidViews64},
    {"!raid_print_xor_epu_tracing\n   Display xor driver epu tracing\n", kRaidViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kHistorySymbol = "VERIDADOR!xor_sector_history_gb";
constexpr const char* kErrorSimSymbol = "VERIDADOR!rg_error_sim";
constexpr const char* kEpuSymbol = "VERIDADOR!xor_epu_tracing";
constexpr const char* kEpuType = "XOR_EPU_TRACING_GLOBAL";
constexpr std::uint32_t kPiece = 1024;
// The EPU record: 150 words, 29 a loop, so five whole loops.
constexpr std::uint32_t kEpuWords = 150;
constexpr std::uint32_t kEpuTypes = 29;
constexpr std::uint32_t kEpuLoops = kEpuWords / kEpuTypes;

// The library's copy of the simulation table: the last one read whole, zeros before the first.
std::array<std::uint8_t, kErrorSim64.size> simTable{};
const ResetHook resetSimTable([] { simTable.fill(0); });

// The history in pieces of 1024 bytes, a break tested before each full piece; a failed piece
// names the history at its start.
bool readHistory(std::uint64_t address, std::uint8_t* buffer, std::uint32_t size) {
    for (std::uint32_t at = 0; at < size; at += kPiece) {
        const std::uint32_t piece = std::min(kPiece, size - at);
        if (piece == kPiece && abortRequested())
            return false;
        std::uint32_t done = 0;
        if (!host::readMemory(address + at, buffer + at, piece, &done) || done != piece) {
            out("Read %s @ 0x%p failed.\n", "XOR_SECTOR_HISTORY_GB", address);
            return false;
        }
    }
    return true;
}

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

}  // namespace

void raid_print_rderr_table(std::uint32_t first, std::uint32_t last) {
    const std::uint64_t address = host::getExpression(kErrorSimSymbol);
    std::array<std::uint8_t, kErrorSim64.size> fresh{};
    std::uint32_t done = 0;
    if (host::readMemory(address, fresh.data(), kErrorSim64.size, &done) && done == kErrorSim64.size)
        simTable = fresh;
    raid_print_rderr_entries(View(simTable.data(), kErrorSim64.size, address), kErrorSim64, first, last);
}

void raid_print_xor_epu_trace() {
    const std::uint64_t address = host::getExpression(kEpuSymbol);
    std::uint32_t initialized = 0, loops = 0;
    if (!cache::readWord32(address, kEpuType, "b_initialized", initialized) ||
        !cache::readWord32(address, kEpuType, "loop_count", loops))
        return;
    out("b_initialized: %d loop_count: %d\n", initialized, loops);
    std::array<std::uint8_t, kEpuWords * 4> record{};
    if (GetFieldData(address, kEpuType, "record", record.size(), record.data()) != 0) {
        printFieldDataFailure(kEpuType, "record", address);
        return;
    }
    // Loop p has words 29p to 29p + 28 of the record; the record holds five loops.
    for (std::uint32_t p = 0; p <= loops && p < kEpuLoops; ++p) {
        if (abortRequested())
            return;
        for (std::uint32_t t = 0; t < kEpuTypes; ++t) {
            const std::uint32_t word = le32(record.data() + 4 * (p * kEpuTypes + t));
            for (std::uint32_t b = 0; b < 32; ++b)
                if (word & (1u << b))
                    out("Loop Count: %d Error type: %d instance: %d bit: (0x%x)\n", p, t, b, 1u << b);
        }
    }
}

}  // namespace t64

namespace cmd {

void raid_error_tracing(const Call&) {
    const std::uint64_t address = host::getExpression(t64::kHistorySymbol);
    std::array<std::uint8_t, t64::kXorHistory64.size> history{};
    if (!t64::readHistory(address, history.data(), t64::kXorHistory64.size))
        return;
    raid_print_xor_history(View(history.data(), t64::kXorHistory64.size, address), t64::kXorHistory64,
                           t64::kSector64);
}

void raid_print_rderr(const Call& call) {
    if (*skipBlanks(call.args) == '\0')
        t64::raid_print_rderr_table(0xFFFFFFFF, 0xFFFFFFFF);
    else
        t64::raid_print_rderr_table(getArgN(call.args, 1), getArgN(call.args, 2));
}

void raid_print_xor_epu_tracing(const Call&) { t64::raid_print_xor_epu_trace(); }

}  // namespace cmd
}  // namespace brendl
