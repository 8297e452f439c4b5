// !vpstat and !vpsniff of the 64-bit-target flavour: the background verifies and sniffs of the
// units, from the array database's unit and group tables and the driver's verify database
// VERIDADOR!vp_db, every field read by type and field name (a unit's verify results copied whole).
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "lu_raid/service_names.h"
#include "lu_raid/status_shared.h"
#include "lu_raid/unit_listing.h"
#include "msfmt/msfmt.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/status64.h"
#include "target64/rebuild/rebuild64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace brendl {
namespace t64 {
namespace {

// Each record pairs a command's help text with the flavour set it belongs to, and registerHelp
// below hands the whole table to the help framework when this file's statics are built.
const HelpRecord kHelp[] = {
    {"!vpstat\n  Display verify information for LUNs.\n", kRebuildViews64},
    {"!vpsniff\n  Display sniff verify request for LUNs.\n", kRebuildViews64},
};
const HelpRegistration registerHelp(kHelp);

// Filled with the command's name by parseUnitSwitchesUpTo when the switches cannot be parsed.
constexpr const char* kUsage = "%s [-mb] [-sp [a|b]] [-rg [GROUP]] [-c] [-s] [-vr]\n";
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// A global sniff rate read as all ones leaves each unit's own rate in force; see
// vpstat_sniff_rate.
constexpr std::uint32_t kGlobalRateUnset = 0xFFFFFFFF;
constexpr std::uint32_t kLuUnbound = 0, kLuBind = 1, kLuPeerBind = 12;
constexpr std::uint32_t kHotSpare = 0x20000, kLuGeneral = 0x100000;
constexpr std::uint32_t kSniffRateHotSpare = 254, kSniffRateGeneral = 10;
constexpr std::uint32_t kSniffControlled = 0x8, kSniffingEnabled = 0x40;
constexpr std::uint32_t kBvRunning = 0x1, kSniffRunning = 0x2, kPeerVerifyRunning = 0x4, kPeerVerifyIsBv = 0x8;
// Read-only background verify is recognised only when both of these bits are set in the unit's
// flags.
constexpr std::uint32_t kReadOnlyBv = 0x2 | 0x1000;
// A unit whose attribute word has none of these low 16 bits set is listed in a storage-processor
// pass.
constexpr std::uint32_t kOwnerBits = 0xFFFF;

// The verify-results record: four report entries of twelve 32-bit words.
constexpr std::uint32_t kVrBytes = 192, kVrEntryWords = 12, kVrEntries = 4;
// Word indexes within one twelve-word report entry; word 0 is not named here, and word 11 is the
// last, so entry 3's last word ends at byte (3*12+11)*4+4 = 192, the record's size.
enum VrWord : std::uint32_t {
    kPasses = 1,
    kChecksumCorrected, kChecksumUncorrectable,
    kWriteStampCorrected, kWriteStampUncorrectable,
    kTimeStampCorrected, kTimeStampUncorrectable,
    kShedStampCorrected, kShedStampUncorrectable,
    kCoherencyCorrected, kCoherencyUncorrectable,
};

// The field offsets every run looks up, in lookup order.
enum Offset : std::uint32_t {
    // The order here is the lookup order and the index into kOffsetRows and VerifyState::offsets,
    // so a new field must be added in both places at the same position, before kOffsets.
    kSysConfig, kVpTable, kVrTable, kCharacteristics, kCapacity, kUnitType, kAttributes, kGroupId,
    kVerifyCheckpoint, kSectorsPerElement, kSniffTime, kVerifyTime, kFlags, kVpLun, kVpFlags, kOffsets
};
struct OffsetRow {
    const char* type;
    const char* field;
};
// One row per Offset value, in the same order; kOffsets, 15, sizes the array.
const OffsetRow kOffsetRows[kOffsets] = {
    {"ADM_DATA", "sys_config"},
    {"VP_DB", "VP_table_ptr"},
    {"VP_DB", "VR_table_ptr"},
    {"SYSCONFIG", "dravel_characteristics_flags"},
    {"LOGICAL_UNIT", "capacity"},
    {"LOGICAL_UNIT", "unit_type"},
    {"LOGICAL_UNIT", "lu_attributes"},
    {"LOGICAL_UNIT", "group_id"},
    {"LOGICAL_UNIT", "chkpt_verify_checkpoint"},
    {"LOGICAL_UNIT", "sectors_per_element"},
    {"LOGICAL_UNIT", "vp_sniff_time"},
    {"LOGICAL_UNIT", "chkpt_verify_time"},
    {"LOGICAL_UNIT", "flags"},
    {"RAID_GROUP", "vp_lun"},
    {"RAID_GROUP", "vp_flags"},
};

// What each run reads before anything else.
struct VerifyState {
    // Shared by every run of both commands and never cleared whole: each run resets the table
    // addresses and refills sizes, offsets and the verify database address, while sniffRate is
    // refreshed only by !vpstat.
    std::uint64_t units = 0, groups = 0, vpDb = 0;
    std::uint32_t unitSize = 0, groupSize = 0, vpTeSize = 0, vrTeSize = 0;
    std::uint32_t offsets[kOffsets] = {};
    std::uint32_t found = 0;  // the offsets this run found, from the first
    std::uint32_t sniffRate = kGlobalRateUnset;
};
// The single instance every helper below reads, so startVerifyView must run before any of them.
VerifyState vp;

const NameRow kVerifyStates[] = {
    {1, "NONVOL Verify Running"},
    {2, "Background Verify Running"},
    {3, "Sniff Verify Running"},
    {4, "Read Only Background Verify Running"},
};
// Keys are whole hours of the unit's verify time; bv_priority_name looks them up, so 6 hours reads
// "High".
const NameRow kBvPriorities[] = {{0, "ASAP"}, {6, "High"}, {12, "Medium"}, {18, "Low"}};
constexpr std::uint32_t kHighestPriorityHours = 254;

// The first offset that cannot be found ends the lookups; it and those after it stay unfound.
void vp_cache_offsets()
{
    // Cleared first so a field left unfound never keeps an offset from an earlier run.
    std::fill(std::begin(vp.offsets), std::end(vp.offsets), 0);
    vp.found = 0;
    for (std::uint32_t i = 0; i < kOffsets; ++i) {
        if (!lookupOffset(kOffsetRows[i].type, kOffsetRows[i].field, &vp.offsets[i])) {
            vp.offsets[i] = 0;
            return;
        }
        // found counts the successful lookups from the first. For example, if the unit_type lookup
        // fails, found is 5: sys_config through capacity are readable and every later field reads
        // as 0.
        vp.found = i + 1;
    }
}

// A field whose offset this run did not find is not read: its value is 0.
bool found(Offset field) { return field < vp.found; }

std::uint64_t unitField(std::uint32_t n, Offset field, std::uint32_t width)
{
    if (!found(field))
        return 0;
    // Units are an array of unitSize records from glut_tabl, so unit n's field is at units +
    // n*unitSize + offset.
    return readAdmValue(vp.units + std::uint64_t(n) * vp.unitSize + vp.offsets[field], width);
}

std::uint64_t groupField(std::uint32_t g, Offset field, std::uint32_t width)
{
    if (!found(field))
        return 0;
    return readAdmValue(vp.groups + std::uint64_t(g) * vp.groupSize + vp.offsets[field], width);
}

// Returns the low 32 bits of the 4-byte read.
std::uint32_t unitWord(std::uint32_t n, Offset field) { return static_cast<std::uint32_t>(unitField(n, field, 4)); }

// The verify request and result records of unit n; 0 for none (only when all 64 bits are 0).
std::uint64_t vpTePointer(std::uint32_t n)
{
    if (!found(kVpTable))
        return 0;
    // Table slots are pointer-sized entries in the verify database, read at most 8 bytes wide.
    const std::uint32_t size = std::min<std::uint32_t>(vp.vpTeSize, 8);
    return readAdmValue(vp.vpDb + vp.offsets[kVpTable] + std::uint64_t(n) * size, size);
}

std::uint64_t vrTePointer(std::uint32_t n)
{
    if (!found(kVrTable))
        return 0;
    const std::uint32_t size = std::min<std::uint32_t>(vp.vrTeSize, 8);
    return readAdmValue(vp.vpDb + vp.offsets[kVrTable] + std::uint64_t(n) * size, size);
}

std::uint64_t lu_verify_checkpoint(std::uint32_t n) { return unitField(n, kVerifyCheckpoint, 8); }
std::uint32_t lu_chkpt_verify_time(std::uint32_t n) { return unitWord(n, kVerifyTime); }

std::uint32_t lu_sniff_rate(std::uint64_t adm, std::uint32_t n)
{
    // A hot spare always sniffs at 254, and a unit with the general attribute at 10, whatever its
    // own vp_sniff_time holds.
    if (adm_lu_unit_type(adm, n) == kHotSpare)
        return kSniffRateHotSpare;
    if (adm_lu_has_attribute(adm, n, kLuGeneral))
        return kSniffRateGeneral;
    return unitWord(n, kSniffTime);
}

// Whether the verify service of n's group works on n with the bit set.
bool lu_vp_flag(std::uint32_t n, std::uint32_t bit)
{
    // A flag counts for n only when its group's verify service is currently on n (vp_lun == n), so
    // a unit sharing the group with the active one reads false.
    const std::uint32_t g = unitWord(n, kGroupId);
    return static_cast<std::uint32_t>(groupField(g, kVpLun, 4)) == n &&
           (static_cast<std::uint32_t>(groupField(g, kVpFlags, 4)) & bit) != 0;
}
bool lu_bv_running(std::uint32_t n) { return lu_vp_flag(n, kBvRunning); }
bool lu_sniff_running(std::uint32_t n) { return lu_vp_flag(n, kSniffRunning); }
bool lu_peer_verify_running(std::uint32_t n) { return lu_vp_flag(n, kPeerVerifyRunning); }
bool lu_peer_verify_is_bv(std::uint32_t n) { return lu_vp_flag(n, kPeerVerifyIsBv); }

// Both bits of kReadOnlyBv must be set; one alone reads as an ordinary background verify.
bool lu_bv_read_only(std::uint32_t n) { return (unitWord(n, kFlags) & kReadOnlyBv) == kReadOnlyBv; }

bool vpstat_sniff_enabled(std::uint32_t n)
{
    // sys_config is found before the characteristics offset, so whenever found(kCharacteristics)
    // holds both offsets in this address are real.
    const std::uint64_t word = admDataAddress + vp.offsets[kSysConfig] + vp.offsets[kCharacteristics];
    const bool controlled = found(kCharacteristics) && (readAdmValue(word, 4) & kSniffControlled) != 0;
    // Sniffing is on unless the system characteristics mark it as controlled; in that case the
    // unit's own flag decides.
    return !controlled || adm_lu_has_flags(admDataAddress, n, kSniffingEnabled);
}

std::uint32_t vpstat_sniff_rate(std::uint32_t n)
{
    // The rate !vpstat read from vp_perf_sniff_verify_rate overrides each unit's own rate unless
    // it is all ones.
    return vp.sniffRate != kGlobalRateUnset ? vp.sniffRate : lu_sniff_rate(admDataAddress, n);
}

std::uint32_t vpstat_lu_progress(std::uint32_t n)
{
    // Without a verify request record the unit shows 0 percent, whatever its checkpoint.
    if (vpTePointer(n) == 0)
        return 0;
    const std::uint64_t checkpoint = lu_verify_checkpoint(n);
    const std::uint64_t start = adm_lu_address_offset(admDataAddress, n);
    // A checkpoint at or before the unit's first block means nothing has been verified yet, and it
    // also keeps the subtraction below from wrapping.
    if (checkpoint <= start)
        return 0;
    // Progress compares the checkpoint's distance from the unit's first block with its last
    // block's distance from that same first block.
    return percent64(checkpoint - start, lu_last_disk_lba(admDataAddress, n) - start);
}

// Unit n's verify results into record; false, with record zeroed, when it has none.
bool read_vr_record(std::uint32_t n, std::uint8_t (&record)[kVrBytes])
{
    // Zeroed first, so a missing record or a short read leaves zero counters in place of stale
    // bytes.
    std::memset(record, 0, sizeof record);
    const std::uint64_t address = vrTePointer(n);
    if (address == 0)
        return false;
    std::uint32_t got = 0;
    // The whole 192-byte record is copied in one read; the word count read is not checked, so any
    // bytes not read stay zero.
    host::readMemory(address, record, sizeof record, &got);
    return true;
}

// Word k of report entry i of a copied record; 0 for no record.
std::uint32_t vr_entry_word(std::uint32_t i, const std::uint8_t* record, VrWord k)
{
    if (record == nullptr || i >= kVrEntries)
        return 0;
    // Entry i, word k sits at byte (i*12 + k)*4; for example, the passes of entry 3 start at byte
    // (36+1)*4 = 148.
    const std::uint8_t* p = record + (i * kVrEntryWords + k) * 4;
    // The four bytes are assembled little-endian, so the result does not depend on the host's
    // alignment or byte order.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

std::uint32_t vpstat_te_word(std::uint32_t n, std::uint32_t i)
{
    std::uint8_t record[kVrBytes];
    // Called with i = 3 by the summary, this gives the pass count of the historical total of full
    // verifies.
    return read_vr_record(n, record) ? vr_entry_word(i, record, kPasses) : 0;
}

std::uint32_t vpstat_verify_state(std::uint32_t n)
{
    // Sniff is tested first, so a group flagged with both sniff and background verify reports
    // sniff (3); the codes index kVerifyStates, and 0 falls back to "Idle".
    if (lu_sniff_running(n))
        return 3;
    if (lu_bv_running(n))
        return lu_bv_read_only(n) ? 4 : 2;
    return 0;
}

const char* verify_state_name(std::uint32_t code) { return nameOf(kVerifyStates, code, "Idle"); }

const char* bv_priority_name(std::uint32_t n)
{
    // The verify time is held in seconds: 21600 gives 6 hours, "High"; 7200 gives 2, which has no
    // name and reads "Custom".
    const std::uint32_t hours = lu_chkpt_verify_time(n) / 3600;
    if (hours > kHighestPriorityHours)
        return "Invalid";
    return nameOf(kBvPriorities, hours, "Custom");
}

const char* sniffState(std::uint32_t n) { return vpstat_sniff_enabled(n) ? "Enabled" : "Disabled"; }

void vpstat_print_lu(std::uint32_t n, bool mbOnly)
{
    // The padded dashes are shown when no verify of any kind is active on the unit.
    const char* kind = " ------";
    // Room for any 32-bit percent: a checkpoint past the unit's end is shown whole.
    char progress[16] = "";
    if (lu_sniff_running(n)) {
        // Peer verifies leave progress blank, since only local sniff and background verify have a
        // checkpoint here.
        msfmt::format(progress, sizeof progress, "%d", vpstat_lu_progress(n));
        kind = "sniff";
    } else if (lu_bv_running(n)) {
        msfmt::format(progress, sizeof progress, "%d", vpstat_lu_progress(n));
        kind = lu_bv_read_only(n) ? "BV (RO)" : "BV";
    } else if (lu_peer_verify_running(n)) {
        kind = lu_peer_verify_is_bv(n) ? "peer:bv" : "peer:sn";
    }
    out(" %4d   %3d  %s %9s   ", n, unitWord(n, kGroupId), vpstat_type_text(unitWord(n, kUnitType)), sniffState(n));
    // The capacity is divided by 2048 (shifted right by 11) and shown as megabytes.
    const std::uint64_t mb = unitField(n, kCapacity, 8) >> 11;
    if (mb < 1024 || mbOnly) {
        out("%5d MB  ", static_cast<std::uint32_t>(mb));
    } else {
        // Adding 50 MB rounds to the nearest tenth, and each tenth is 103 MB: 1536 MB gives 1586,
        // shown as 1.5 GB (1586/1024 = 1, 562/103 = 5), and 2047 MB gives 2.0 GB.
        const std::uint64_t rounded = mb + 50;
        out("%3d.%d GB  ", static_cast<std::uint32_t>(rounded / 1024),
            static_cast<std::uint32_t>(rounded % 1024 / 103));
    }
    out("%7s   ", kind);
    out("   %3s   ", progress);
    out("   %3d", vpstat_sniff_rate(n));
    out("   %3d", lu_chkpt_verify_time(n) / 3600);
    out("    %3d\n", vpstat_te_word(n, 3));
}

// The heading of one report entry, then its five error lines.
struct ErrorLine {
    const char* format;
    VrWord corrected, uncorrectable;
};
const ErrorLine kErrorLines[] = {
    {"Checksum errors:     %14d   %14d\n", kChecksumCorrected, kChecksumUncorrectable},
    {"Write stamp errors:  %14d   %14d\n", kWriteStampCorrected, kWriteStampUncorrectable},
    {"Time stamp errors:   %14d   %14d\n", kTimeStampCorrected, kTimeStampUncorrectable},
    {"Shed stamp errors:   %14d   %14d\n", kShedStampCorrected, kShedStampUncorrectable},
    {"Coherency errors:    %14d   %14d\n", kCoherencyCorrected, kCoherencyUncorrectable},
};
constexpr const char* kRule = "-----------------------------------------------------------------\n";

void vpstat_print_verify_results(std::uint32_t n)
{
    const std::uint32_t code = vpstat_verify_state(n);
    std::uint8_t copy[kVrBytes];
    // A null record makes every counter below read 0, so a unit without results still prints all
    // four entries.
    const std::uint8_t* record = read_vr_record(n, copy) ? copy : nullptr;
    out("\n\nVERIFY RESULTS FOR UNIT %d\n\n", n);
    out("Sniff state:                    %s\n", sniffState(n));
    out("Sniffing rate (100 ms/IO):      %d\n", vpstat_sniff_rate(n));
    out("Background verify priority:     %s\n", bv_priority_name(n));
    for (std::uint32_t i = 0; i < kVrEntries; ++i) {
        // Passes are read for every entry, but only the two historical headings print them.
        const std::uint32_t passes = vr_entry_word(i, record, kPasses);
        const char* plural = passes == 1 ? "pass" : "passes";
        switch (i) {
        case 0:
            out("\nHistorical total of all non-volatile recovery verifies (%d %s)\n", passes, plural);
            out(kRule);
            break;
        case 1:
            out("\nCurrently running full unit verify\n");
            out(kRule);
            out("Verify State:           %s\n", verify_state_name(code));
            // Progress is shown only while a sniff or background verify runs locally; an idle unit
            // shows 0.
            out("Percent Complete:       %d\n", code != 0 ? vpstat_lu_progress(n) : 0);
            break;
        case 2:
            out("\nMost recently completed full unit verify\n");
            out(kRule);
            break;
        default:
            out("\nHistorical total of all full unit verifies (%d %s)\n", passes, plural);
            out(kRule);
            break;
        }
        out("                          Corrected    Uncorrectable\n");
        for (const ErrorLine& line : kErrorLines)
            out(line.format, vr_entry_word(i, record, line.corrected), vr_entry_word(i, record, line.uncorrectable));
    }
}

// The start both commands share: the array database, its tables, the sizes, the verify database
// and the offsets (in each command's order), and a group in use. False when the command ends.
bool startVerifyView(const char* command, bool withResults)
{
    // admDataAddress is shared with the accessor helpers, so every later read of this run follows
    // this pointer.
    admDataAddress = readTargetPointer(host::getExpression(kAdmDataPointerSymbol), "ADM_DATA");
    vp.units = vp.groups = 0;
    if (GetFieldData(admDataAddress, "ADM_DATA", "glut_tabl", 8, &vp.units) != 0) {
        printFieldDataFailure("ADM_DATA", "glut_tabl", admDataAddress);
        return false;
    }
    if (GetFieldData(admDataAddress, "ADM_DATA", "raid_group_tabl", 8, &vp.groups) != 0) {
        printFieldDataFailure("ADM_DATA", "raid_group_tabl", admDataAddress);
        return false;
    }
    vp.unitSize = GetTypeSize("LOGICAL_UNIT");
    vp.groupSize = GetTypeSize("RAID_GROUP");
    vp.vpTeSize = GetTypeSize("VP_TE*");
    // !vpstat also needs the results table size and the global sniff rate; !vpsniff keeps whatever
    // sniffRate an earlier !vpstat left.
    if (withResults) {
        vp.vrTeSize = GetTypeSize("VR_TE*");
        vp.vpDb = host::getExpression("VERIDADOR!vp_db");
        vp_cache_offsets();
        vp.sniffRate = static_cast<std::uint32_t>(
            readAdmValue(host::getExpression("VERIDADOR!vp_perf_sniff_verify_rate"), 4));
    } else {
        vp_cache_offsets();
        vp.vpDb = host::getExpression("VERIDADOR!vp_db");
    }
    // Any group with nonzero state flags is taken as proof that something is bound; otherwise the
    // command ends with the message below.
    for (std::uint32_t g = 0; g < kRaidGroups64; ++g)
        if (adm_rg_state_flags(admDataAddress, g) != 0)
            return true;
    out("%s: There are no currently bound units\n", command);
    return false;
}

struct Options : UnitSwitches {
    // mb forces megabytes in the summary, results switches to the per-unit verify results, and
    // counter numbers the rows when count is set.
    bool mb = false, results = false;
    std::uint32_t counter = 0;
};

// The unit filter from the switches is tested against the unit's attribute word.
bool passes(const Options& o, std::uint32_t n) { return o.filter.passes(adm_lu_attributes(admDataAddress, n)); }

void showUnit(Options& o, std::uint32_t n)
{
    if (o.results) {
        vpstat_print_verify_results(n);
        return;
    }
    if (o.count)
        out(" %4d. ", ++o.counter);
    vpstat_print_lu(n, o.mb);
}

// Group g's units through its chain; false when the walk budget or a break ends the command.
bool showGroup(Options& o, std::uint32_t g)
{
    const std::uint64_t adm = admDataAddress;
    const std::uint32_t stateFlags = adm_rg_state_flags(adm, g);
    const std::uint32_t numLuns = adm_rg_num_luns(adm, g);
    std::uint32_t n = adm_rg_lun_list(adm, g);
    // A group with no flags, no units or no first unit is skipped; it is reported only when the
    // three disagree, for example state flags 0 with num_luns 2, whereas num_luns 0 with no first
    // unit stays silent.
    if (stateFlags == 0 || numLuns == 0 || n == kNone) {
        if (numLuns != 0 || n != kNone) {
            out("***RG %d:  Inconsistent State!  State Flags=", g);
            out("0x%X,  num_luns=%d., first_lun=%d.\n\n", stateFlags, numLuns, n);
        }
        return true;
    }
    // A damaged count stops at the number of units there can be; a chain that comes back to a
    // unit ends this group only.
    const std::uint32_t steps = std::min(numLuns, kUnits64);
    WalkGuard walk;
    for (std::uint32_t k = 0; k < steps; ++k) {
        // A refused step ends this group; the command goes on unless the guard says the whole
        // command is over.
        if (!walk.nextNumber(n, "unit"))
            return !walk.commandOver();
        if (n == kNone) {
            out("ERROR: End of LUN list reached (INVALID_UNIT) in RG %d. before num_luns (%d.)\n", g, numLuns);
            return true;
        }
        // An out-of-range number is reported but the chain is still followed from it.
        if (n >= kUnits64) {
            out("ERROR: Illegal LU # (%d.) in RG %d.\n", n, g);
        } else if (passes(o, n)) {
            // A unit on the group's list must be bound or binding; an unbound one is reported
            // instead of shown.
            if (adm_lu_state_is(adm, n, kLuUnbound))
                out("ERROR: LUN %d. in RG list but not bound or binding!\n", n);
            else
                showUnit(o, n);
        }
        n = adm_lu_rg_next_lun(adm, n);
    }
    return true;
}

// One storage-processor pass: bound or binding units with no owner bits.
void showPass(Options& o)
{
    const std::uint64_t adm = admDataAddress;
    for (std::uint32_t n = 0; n < kUnits64; ++n)
        if (passes(o, n) && (adm_lu_is_bound(adm, n) || adm_lu_state_is(adm, n, kLuBind)) &&
            (adm_lu_attributes(adm, n) & kOwnerBits) == 0)
            showUnit(o, n);
}

void showAll(Options& o)
{
    const std::uint64_t adm = admDataAddress;
    // Unlike a storage-processor pass, this also lists units in the peer-bind state and ignores
    // the owner bits.
    for (std::uint32_t n = 0; n < kUnits64; ++n)
        if (passes(o, n) &&
            (adm_lu_is_bound(adm, n) || adm_lu_state_is(adm, n, kLuBind) || adm_lu_state_is(adm, n, kLuPeerBind)))
            showUnit(o, n);
}

void printHeader(bool count)
{
    out("Summary of Verifies: \n\n");
    // The count column is inserted only when rows are numbered, so all three heading lines must
    // add the same width.
    out("%s       RAID            Sniffing              Verify    Percent   Sniff  BV   Total\n",
        count ? "       " : "");
    out("%s LUN   Group  Type     State      Capacity    Type     Complete  Rate   Time Passes\n",
        count ? " Count " : "");
    out("%s ----  -----  -----    --------   --------  --------   --------  -----  ---- ------\n",
        count ? " ----- " : "");
}

}  // namespace
}  // namespace t64

namespace cmd {

void vpstat(const Call& call)
{
    using namespace t64;
    if (!startVerifyView("vpstat", true))
        return;
    Options o;
    // By default every group, 0 through the last, is in range; the switches may narrow first and
    // last.
    o.last = kRaidGroups64 - 1;
    // Handles this command's own switches and returns false for any other token, which leaves it
    // to the shared switch parser.
    const OwnSwitch own = [&o](std::string_view token) {
        if (token == "-mb")
            o.mb = true;
        else if (token == "-vr")
            o.results = true;
        else
            return false;
        return true;
    };
    const bool parsed = parseUnitSwitchesUpTo(call.args, "vpstat", kUsage, kRaidGroups64 - 1, o, own);
    if (!parsed)
        return;
    if (!o.results)
        printHeader(o.count);
    if (o.byGroup) {
        for (std::uint32_t g = o.first; g <= o.last; ++g)
            if (!showGroup(o, g))
                return;
    } else if (o.bySp) {
        // 'a' runs only the first pass, 'b' only the second, and no letter runs both with a blank
        // line between.
        if (o.spLetter != 'b')
            showPass(o);
        if (o.spLetter == 0)
            out("\n");
        if (o.spLetter != 'a')
            showPass(o);
    } else {
        showAll(o);
    }
}

void vpsniff(const Call&)
{
    using namespace t64;
    if (!startVerifyView("vpsniff", false))
        return;
    out("Summary of Sniff Verify Information: \n\n");
    out("       Request     Sniff\n");
    out(" LUN   Size(blks)  Rate\n");
    out(" ----  ----------  ------- \n");
    for (std::uint32_t n = 0; n < kUnits64; ++n) {
        // Only bound units whose group's verify service is sniffing this unit are listed.
        if (!adm_lu_is_bound(admDataAddress, n) || !lu_sniff_running(n))
            continue;
        const std::uint64_t te = vpTePointer(n);
        if (te == 0)
            continue;
        // The first call loads the VP_TE record at te; the second, with address 0, reads
        // current_size from that loaded record.
        if (GetShortField(te, "VP_TE", kShortRecord) != 0) {
            out("Error in reading VP_TE at %p", te);
            continue;
        }
        out(" %4d  %8I64d  ", n, GetShortField(0, "current_size", kShortField));
        // The per-unit rate is used here, never the global rate !vpstat reads.
        out("  %3d\n", lu_sniff_rate(admDataAddress, n));
    }
}

}  // namespace cmd
}  // namespace brendl
