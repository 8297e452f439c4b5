// !fru and !frutbl of the 64-bit-target flavour: one drive of the array database's FRU table as a
// readable block, its fields read by name, its stability, obituary, partition and group blocks
// read whole and decoded at their positions.
#include "target64/adm_tables/adm_views64.h"

#include "cmdb/fru_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/record.h"
#include "framework/state.h"
#include "framework/walk.h"
#include "lu_raid/lu_names.h"
#include "target64/args64.h"
#include "target64/enclosure/env_names64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!fru <FRU>\n  Display FRU information for specified FRU\n", kAdmViews64},
    {"!frutbl <FRU>\n  Display FRU information for specified FRU\n!frutbl -1\n  Display FRU information for ALL FRUs\n",
     kAdmViews64},
};
const HelpRegistration registerHelp(kHelp);

// The 0xFFFFFFFF value marks no hot FRU, an unused partition slot and the end of the private group
// list. For !frutbl, the -1 argument cut to 32 bits selects all drives.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kIndent = 8;
constexpr const char* kFruType = "FRU";

// The stability block: interval and deaths per fault type, then keep_dead.
constexpr std::uint32_t kStabilitySize = 36;
constexpr std::uint32_t kFaultTypes = 2;
// Positions within the 36 bytes that GetFieldData reads for fru_stability: fault type t has its
// interval at 16 + 4t and its deaths at 24 + 4t.
constexpr Field kInterval[kFaultTypes] = {u32(16), u32(20)}, kDeaths[kFaultTypes] = {u32(24), u32(28)};
constexpr Field kKeepDead = u32(32);

// The obituary block: death reason, device-handler error, 20 characters of serial number.
constexpr std::uint32_t kObituarySize = 28;
constexpr Field kDeathReason = u32(0), kDhErrorCode = u32(4);
constexpr TextField kSerialNumber{8, 20};

// Slots in one FRU's partition_table, all read in one block.
constexpr std::uint32_t kPartitions = 272;
// An entry type larger than this is not read: the partition lines show the zeroed storage.
constexpr std::uint32_t kMaxPartitionStride = 4096;
// group_id entries: entry 0 is the user group and entries 1 to 7 are private groups.
constexpr std::uint32_t kGroupEntries = 8;

// What the first complete call looked up; kept for the rest of the load, and only once every
// lookup succeeded.
struct FruLookups {
    bool filled = false;
    // adm is the ADM_DATA address; fruTable and unitTable are the entry-0 addresses read from its
    // fru_tabl and glut_tabl fields.
    std::uint64_t adm = 0, fruTable = 0, unitTable = 0;
    std::uint32_t fruSize = 0, partitionSize = 0, unitSize = 0, fruInfoSize = 0, uint32Size = 0;
    // Offsets found by lookupOffset: pd, obituary, partition and group within FRU, lun and index
    // within FRU_TBL_PARTITION_TABLE, and fruInfo within LOGICAL_UNIT.
    std::uint32_t pdOffset = 0, obituaryOffset = 0, partitionOffset = 0, lunOffset = 0, indexOffset = 0;
    std::uint32_t groupOffset = 0, fruInfoOffset = 0, checkpointOffset = 0, flagsOffset = 0;
};
FruLookups lookups;
// The reset empties the lookups, so the next call looks everything up again.
const ResetHook resetLookups([] { lookups = FruLookups{}; });

// In the driver's order; false after the first offset that cannot be found.
bool lookUp(FruLookups& l)
{
    // The ADM_DATA pointer is read before any offset lookup, and its result is not tested here.
    l.adm = readTargetPointer(host::getExpression("VERIDADOR!adm_data_ptr"), "ADM_DATA");
    std::uint32_t offset = 0;
    if (!lookupOffset("ADM_DATA", "fru_tabl", &offset))
        return false;
    l.fruSize = GetTypeSize(kFruType);
    // The 8 bytes at ADM_DATA + the fru_tabl offset give the address of FRU entry 0.
    l.fruTable = readAdmValue(l.adm + offset, 8);
    std::uint32_t stability = 0;
    // Evaluation stops at the first failing lookup, leaving the later offsets 0 in a copy the
    // caller then discards.
    if (!lookupOffset(kFruType, "fru_stability", &stability) || !lookupOffset(kFruType, "fru_pd", &l.pdOffset) ||
        !lookupOffset(kFruType, "disk_obit", &l.obituaryOffset) ||
        !lookupOffset(kFruType, "partition_table", &l.partitionOffset) ||
        !lookupOffset("FRU_TBL_PARTITION_TABLE", "lun", &l.lunOffset))
        return false;
    l.partitionSize = GetTypeSize("FRU_TBL_PARTITION_TABLE");
    if (!lookupOffset("FRU_TBL_PARTITION_TABLE", "lun_fru_info_index", &l.indexOffset) ||
        !lookupOffset("ADM_DATA", "glut_tabl", &offset))
        return false;
    l.unitTable = readAdmValue(l.adm + offset, 8);
    l.unitSize = GetTypeSize("LOGICAL_UNIT");
    if (!lookupOffset("LOGICAL_UNIT", "fru_info", &l.fruInfoOffset))
        return false;
    l.fruInfoSize = GetTypeSize("GLUT_FRU_INFO");
    if (!lookupOffset(kFruType, "group_id", &l.groupOffset))
        return false;
    l.uint32Size = GetTypeSize("UINT_32");
    // Only the last two lookups decide the result; every earlier failure has already returned
    // false.
    return lookupOffset("GLUT_FRU_INFO", "checkpoint", &l.checkpointOffset) &&
           lookupOffset("GLUT_FRU_INFO", "flags", &l.flagsOffset);
}

// Address 0 reads the named field of the record last set up with kShortRecord: the FRU entry in
// fru_print_entry, then PD_FRU_INFO once printProbation has run.
std::uint64_t field(const char* name) { return GetShortField(0, name, kShortField); }
std::uint32_t word(const char* name) { return static_cast<std::uint32_t>(field(name)); }
std::int32_t number(const char* name) { return static_cast<std::int32_t>(word(name)); }

// size bytes at address into the zeroed buffer; false when the read failed or came back short.
bool readRaw(std::uint64_t address, void* buffer, std::uint32_t size)
{
    // Zeroed first, so a failed or short read leaves zeros that decode as 0.
    std::fill_n(static_cast<std::uint8_t*>(buffer), size, std::uint8_t{0});
    std::uint32_t done = 0;
    return host::readMemory(address, buffer, size, &done) && done == size;
}

// The UINT_32 type's size, at most a word's.
std::uint32_t wordSize() { return std::min<std::uint32_t>(lookups.uint32Size, sizeof(std::uint32_t)); }

void printStability(const View& s)
{
    // keep_dead is printed first although it lies last in the block.
    out("    Stability: keep_dead %d\n", static_cast<std::int32_t>(s.word(kKeepDead)));
    for (std::uint32_t t = 0; t < kFaultTypes; ++t) {
        out("    %s: num_deaths %d \t ", fru_stability_fault_name(t), static_cast<std::int32_t>(s.word(kDeaths[t])));
        const auto interval = static_cast<std::int32_t>(s.word(kInterval[t]));
        // An interval of 0 prints as N/A instead of 0 seconds.
        if (interval != 0)
            out("interval %d sec\n", interval);
        else
            out("interval N/A\n");
    }
}

// False when the entry ends.
bool printProbation(std::uint64_t entry)
{
    const std::uint64_t pd = entry + lookups.pdOffset;
    // Makes PD_FRU_INFO at entry + fru_pd the record the following word() calls read. A failure
    // ends the whole entry, so the obituary, partitions and groups are skipped.
    if (GetShortField(pd, "PD_FRU_INFO", kShortRecord) != 0) {
        out("reading of   PD_FRU_INFO at %p failed\n", pd);
        return false;
    }
    char state[kPdStateTextRoom] = {};
    out("    Probational State: %s\n", pd_state_text(word("pd_state"), state));
    out("    Probational Sniff Count: %d\n", number("pd_sniff_count"));
    out("    CM Element related to PD: 0x%x\n", word("pd_cm_element"));
    // Only the low byte of pd_flags is shown.
    out("    Probational Flags: 0x%x\n", word("pd_flags") & 0xFF);
    out("    Probational Reason: 0x%x\n", word("pd_reason"));
    return true;
}

void printObituary(std::uint64_t entry)
{
    out("    Disk Obituary: \n");
    std::array<std::uint8_t, kObituarySize> bytes{};
    // The read's result is not checked: a failed read prints the zeroed block, with death reason 0
    // and an empty serial number.
    readRaw(entry + lookups.obituaryOffset, bytes.data(), kObituarySize);
    const View obit(bytes.data(), kObituarySize, entry + lookups.obituaryOffset);
    const std::uint32_t reason = obit.word(kDeathReason);
    out("          Death Reason: %s (0x%08x)\n", drive_death_reason_name(reason), reason);
    out("          dh error code: 0x%x\n", obit.word(kDhErrorCode));
    // Never past its 20 characters.
    const std::string serial = obit.text(kSerialNumber);
    out("          disk serial number: %s\n", serial.c_str());
}

// The unit's GLUT_FRU_INFO word at E + offset; the storage stays 0 after the failure line.
std::uint64_t unitInfoWord(std::uint64_t info, std::uint32_t offset, std::uint32_t size)
{
    // size is 8 for the checkpoint and at most 4 for the flags (wordSize), so the read never
    // exceeds the 64-bit storage.
    std::uint64_t value = 0;
    if (!readRaw(info + offset, &value, size))
        out("ERrror reading GLUT_FRU_INFO at %p\n", info);
    return value;
}

void printPartitions(std::uint64_t entry)
{
    const std::uint32_t stride = lookups.partitionSize;
    // Each slot gets at most 4096 bytes. A stride of 40 reads 272 × 40 = 10880 bytes in one read,
    // whereas a stride above 4096 reads nothing and leaves every lun 0.
    std::vector<std::uint8_t> block(std::size_t(kPartitions) * std::min(stride, kMaxPartitionStride));
    if (stride <= kMaxPartitionStride)
        readRaw(entry + lookups.partitionOffset, block.data(), static_cast<std::uint32_t>(block.size()));
    const View table(block.data(), static_cast<std::uint32_t>(block.size()), entry + lookups.partitionOffset);
    const Table slots{0, std::min(stride, kMaxPartitionStride), kPartitions};
    for (std::uint32_t p = 0; p < kPartitions; ++p) {
        const View slot = table.element(slots, p);
        // lun and lun_fru_info_index are read as 32-bit words at their looked-up offsets within
        // the slot.
        const std::uint32_t lun = slot.word(u32(lookups.lunOffset));
        if (lun == kNone)
            continue;
        const std::uint32_t position = slot.word(u32(lookups.indexOffset));
        out(" Partition: %d\n", static_cast<std::int32_t>(p));
        out("       Lun:           %d (0x%x)\n", static_cast<std::int32_t>(lun), lun);
        out("   FRU_Pos:           %d \n", static_cast<std::int32_t>(position));
        // The unit's GLUT_FRU_INFO address, computed in 64 bits: unit 5 at position 2 lies at
        // unitTable + 5 × unitSize + fruInfoOffset + 2 × fruInfoSize.
        const std::uint64_t info = lookups.unitTable + std::uint64_t(lun) * lookups.unitSize + lookups.fruInfoOffset +
                                   std::uint64_t(position) * lookups.fruInfoSize;
        const std::uint64_t checkpoint = unitInfoWord(info, lookups.checkpointOffset, sizeof checkpoint);
        // Only the low 32 bits of the checkpoint are printed.
        out("   checkPoint:        0x%x \n", static_cast<std::uint32_t>(checkpoint));
        const auto flags = static_cast<std::uint32_t>(unitInfoWord(info, lookups.flagsOffset, wordSize()));
        out("   Flags:         0x%08x\n", flags);
        printFlagBits(kIndent, fru_partition_flag_name, flags);
    }
}

void printGroups(std::uint64_t entry)
{
    out("   Set of raid groups that use this fru:\n");
    const std::uint64_t address = entry + lookups.groupOffset;
    // Each group id takes wordSize() bytes. With a 4-byte UINT_32 the read covers 8 × 4 = 32
    // bytes, and the Field's width follows the same size.
    const std::uint32_t size = wordSize();
    std::array<std::uint8_t, kGroupEntries * sizeof(std::uint32_t)> bytes{};
    if (!readRaw(address, bytes.data(), kGroupEntries * size))
        out("ERrror reading group_id at %p\n", address);
    const View groups(bytes.data(), static_cast<std::uint32_t>(bytes.size()), address);
    const Table entries{0, size, kGroupEntries};
    const Field id{0, static_cast<std::uint8_t>(size)};
    // Entry 0 is printed only when in use, whereas the private list stops at its first unused
    // entry.
    const std::uint32_t user = groups.element(entries, 0).word(id);
    if (user != kNone)
        out("      User raid group:      0x%08x\n", user);
    for (std::uint32_t k = 1; k < kGroupEntries; ++k) {
        const std::uint32_t group = groups.element(entries, k).word(id);
        if (group == kNone)
            break;
        out("      Private raid group:   0x%08x\n", group);
    }
    out("\n");
}

}  // namespace

void fru_print_entry(std::uint32_t n)
{
    // Lookups run once per load. They are filled into fresh, so a failed lookup leaves lookups
    // unchanged and filled false, and the next call tries again.
    if (!lookups.filled) {
        FruLookups fresh;
        if (!lookUp(fresh))
            return;
        lookups = fresh;
        lookups.filled = true;
    }
    // n is not checked against a drive count: n 3 with fruSize 0x400 reads at fruTable + 0xC00.
    const std::uint64_t entry = lookups.fruTable + std::uint64_t(n) * lookups.fruSize;
    // Makes this FRU entry the record that the following word() and number() calls read.
    if (GetShortField(entry, kFruType, kShortRecord) != 0) {
        out("Initing of FRU at %p failed\n", entry);
        return;
    }
    out("    Enclosure %d, Slot %d, Bus %d, Device id: %d\n", number("enclosure"),
        static_cast<std::int32_t>(fru_slot_of_mask(word("slot_mask"))), number("bus"), number("deviceID"));
    const std::uint32_t hotFru = word("hot_fru");
    if (hotFru != kNone)
        out("    Real FRU %d (0x%x), type %s\n", static_cast<std::int32_t>(hotFru), hotFru,
            hot_fru_type_name(word("hot_fru_type")));
    const std::uint32_t state = word("state");
    out("    State:              0x%08x\n", state);
    printIndentedName(kIndent, fru_state_name, state);
    const std::uint32_t flags = word("fru_flags");
    out("    Flags:              0x%08x\n", flags);
    printFlagBits(kIndent, fru_flag_name, flags);
    out("    Num Luns: %d, Capacity: %d sectors\n", number("num_luns"), number("capacity"));
    out("    Dead in Progress: %d, Zero Marked: %d\n", number("fru_deads_in_progress"), number("zeroed_mark"));
    out("    Revision: 0x%x, Powerup cm_request: 0x%x\n", word("rev_num"), word("cm_element"));
    out("                    Rebuild cm_request: 0x%x\n", word("rebuild_cm_element"));
    std::array<std::uint8_t, kStabilitySize> stability{};
    // A failure here ends the entry after the failure line, before max_speed and the later blocks.
    if (GetFieldData(entry, kFruType, "fru_stability", kStabilitySize, stability.data()) != 0) {
        printFieldDataFailure(kFruType, "fru_stability", entry);
        return;
    }
    printStability(View(stability.data(), kStabilitySize, entry));
    out("    Max. Speed :0x%02x\n", word("max_speed"));
    // From here on, the short-field record is PD_FRU_INFO, so no FRU field is read by name after
    // this point.
    if (!printProbation(entry))
        return;
    printObituary(entry);
    printPartitions(entry);
    printGroups(entry);
}

}  // namespace t64

namespace cmd {

void fru(const Call& call) { t64::fru_print_entry(getArgN(call.args, 1)); }

void frutbl(const Call& call)
{
    clearAbort();
    // Read as 64 bits and cut to 32: an argument of -1 becomes 0xFFFFFFFF, which selects every
    // drive.
    const auto n = static_cast<std::uint32_t>(t64::getArgN64(call.args, 1));
    if (n != t64::kNone) {
        t64::fru_print_entry(n);
        return;
    }
    // Every drive of the run-time count, a break test before each.
    const std::uint32_t drives = t64::ccr_platform_fru_count();
    // walk.next() is tested before each drive, so a break stops the loop before the next entry is
    // printed.
    WalkGuard walk(drives);
    for (std::uint32_t i = 0; i < drives && walk.next(); ++i)
        t64::fru_print_entry(i);
}

}  // namespace cmd
}  // namespace brendl
