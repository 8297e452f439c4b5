// !lustat of the 64-bit-target flavour: one line per logical unit, read field by field through the
// array database at VERIDADOR!adm_data_ptr and the logical-to-physical drive map.
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "lu_raid/lustat_columns.h"
#include "lu_raid/status_shared.h"
#include "lu_raid/unit_listing.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/drive_state64.h"
#include "target64/lu_raid/lustat_helpers64.h"
#include "target64/lu_raid/status64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <string_view>

namespace brendl {
namespace t64 {
namespace {

// The help text for !lustat lists the same switches as kUsage and points to kStatusViews64.
// registerHelp is a namespace-scope object, so it exists before any command runs.
const HelpRecord kHelp[] = {
    {"!lustat\n  lustat [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n", kStatusViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kCommand = "lustat";
constexpr const char* kUsage = "%s [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n";

// kOwnerBits is the low 16 bits of a unit's attributes; any set bit makes the unit SP-B. A
// kLuGeneral unit prints swapped drives as notes instead of replacing them. kZeroOnDemand is
// passed to the zeroing column only when the unit has that flag.
constexpr std::uint32_t kLuGeneral = 0x100000, kOwnerBits = 0xFFFF, kZeroOnDemand = 0x20000000;
// A fru_flags bit that is passed to each drive note as the database-rebuild mark.
constexpr std::uint32_t kDatabaseRebuild = 0x800;
// Unit state values, compared against lustat_lu_state and adm_lu_state_is.
constexpr std::uint32_t kUnbound = 0, kBind = 1, kPeerBind = 12;

// The unit fields of a line, kept once all were found.
struct UnitLayout {
    bool ready = false;
    std::uint32_t unitType = 0, capacity = 0, bgZeroPercent = 0, numFrus = 0, flags = 0, fruInfo = 0;
    std::uint32_t typeWidth = 0, capacityWidth = 0, flagsWidth = 0;
};
struct GroupLayout {
    bool ready = false;
    std::uint32_t statusFlags = 0, stateFlags = 0, expLun = 0, logicalExpChkpt = 0, statusWidth = 0;
};
struct DriveLayout {
    bool ready = false;
    std::uint32_t fru = 0, fruTabl = 0, hotFru = 0, fruFlags = 0, fruInfoSize = 0, fruSize = 0;
};

std::uint32_t widthOf(const char* type, std::uint32_t room)
{
    return std::min<std::uint32_t>(GetTypeSize(type), room);
}

// The offsets are kept in a function-static only once all three widths are nonzero. A failed
// offset lookup returns false. Zero type sizes return true with ready false, and that layout is
// still used: its zero widths go to the reads, and the lookup is repeated on the next call.
bool unitLayout(UnitLayout* out)
{
    static UnitLayout kept;
    if (kept.ready) {
        *out = kept;
        return true;
    }
    UnitLayout l;
    if (!lookupOffset("LOGICAL_UNIT", "unit_type", &l.unitType) || !lookupOffset("LOGICAL_UNIT", "capacity", &l.capacity) ||
        !lookupOffset("LOGICAL_UNIT", "bg_zero_percent", &l.bgZeroPercent) ||
        !lookupOffset("LOGICAL_UNIT", "num_frus", &l.numFrus) || !lookupOffset("LOGICAL_UNIT", "flags", &l.flags) ||
        !lookupOffset("LOGICAL_UNIT", "fru_info", &l.fruInfo))
        return false;
    // Each width is clamped to the room of its destination: 4 bytes for a 32-bit word, 8 for the
    // capacity. An LBA_T of 16 bytes would be read as 8.
    l.typeWidth = widthOf("LU_TYPE", 4);
    l.capacityWidth = widthOf("LBA_T", 8);
    l.flagsWidth = widthOf("BITS_32", 4);
    l.ready = l.typeWidth != 0 && l.capacityWidth != 0 && l.flagsWidth != 0;
    if (l.ready)
        kept = l;
    *out = l;
    return true;
}

bool groupLayout(GroupLayout* out)
{
    static GroupLayout kept;
    if (kept.ready) {
        *out = kept;
        return true;
    }
    GroupLayout l;
    if (!lookupOffset("RAID_GROUP", "status_flags", &l.statusFlags) ||
        !lookupOffset("RAID_GROUP", "state_flags", &l.stateFlags) || !lookupOffset("RAID_GROUP", "exp_lun", &l.expLun) ||
        !lookupOffset("RAID_GROUP", "logical_exp_chkpt", &l.logicalExpChkpt))
        return false;
    l.statusWidth = widthOf("raid_group_flags_T", 4);
    l.ready = l.statusWidth != 0;
    if (l.ready)
        kept = l;
    *out = l;
    return true;
}

bool driveLayout(DriveLayout* out)
{
    static DriveLayout kept;
    if (kept.ready) {
        *out = kept;
        return true;
    }
    DriveLayout l;
    if (!lookupOffset("GLUT_FRU_INFO", "fru", &l.fru) || !lookupOffset("ADM_DATA", "fru_tabl", &l.fruTabl) ||
        !lookupOffset("FRU", "hot_fru", &l.hotFru) || !lookupOffset("FRU", "fru_flags", &l.fruFlags))
        return false;
    l.fruInfoSize = GetTypeSize("GLUT_FRU_INFO");
    l.fruSize = GetTypeSize("FRU");
    l.ready = l.fruInfoSize != 0 && l.fruSize != 0;
    if (l.ready)
        kept = l;
    *out = l;
    return true;
}

// Truncates a read of up to 8 bytes to its low 32 bits.
std::uint32_t word(std::uint64_t address, std::uint32_t width)
{
    return static_cast<std::uint32_t>(readAdmValue(address, width));
}

struct Options : UnitSwitches {
    int mode = 0;
    // A running line number for -c. It lives in Options, so numbering continues across every group
    // or owner listed in one run.
    std::uint32_t counter = 0;
};

bool parseOptions(std::string_view text, Options& o)
{
    // The group range defaults to end at the highest group before the switches are parsed.
    o.last = kRaidGroups64 - 1;
    // The lambda claims the size switches the shared parser leaves to it and returns false for any
    // other token. It accepts -gb and -tb as well as the -mb that kUsage shows.
    return parseUnitSwitchesUpTo(text, kCommand, kUsage, kRaidGroups64 - 1, o, [&o](std::string_view token) {
        if (token == "-mb")
            o.mode = 1;
        else if (token == "-gb")
            o.mode = 2;
        else if (token == "-tb")
            o.mode = 3;
        else
            return false;
        return true;
    });
}

void printUnit(Options& o, std::uint32_t n)
{
    if (o.count)
        out("%4d. ", ++o.counter);
    lustat_print_lu(n, o.mode);
}

bool passes(const Options& o, std::uint32_t n)
{
    // The unit filter is applied to unit n's attributes word.
    return o.filter.passes(adm_lu_attributes(admDataAddress, n));
}

// Group g's units through its chain, at most as many as the table holds; a chain that comes back
// to a unit ends this group only. False when a break or the walk budget ends the command.
bool listGroup(Options& o, std::uint32_t g)
{
    const std::uint64_t adm = admDataAddress;
    const std::uint32_t stateFlags = adm_rg_state_flags(adm, g);
    const std::uint32_t numLuns = adm_rg_num_luns(adm, g);
    std::uint32_t n = adm_rg_lun_list(adm, g);
    // A group is walked only when its state flags, unit count and first unit are all present. It
    // is reported as inconsistent when it is not walked yet still holds a count or a first unit.
    // For example, state flags 0x1, num_luns 3 and first_lun kNoEntry print the message, while
    // state flags 0, num_luns 0 and kNoEntry are silent.
    if (stateFlags == 0 || numLuns == 0 || n == kNoEntry) {
        if (numLuns != 0 || n != kNoEntry) {
            out("***RG %d:  Inconsistent State!  State Flags=", g);
            out("0x%X,  num_luns=%d., first_lun=%d.\n\n", stateFlags, numLuns, n);
        }
        return true;
    }
    // A damaged count stops at the number of units there can be.
    const std::uint32_t steps = std::min(numLuns, kUnits64);
    WalkGuard walk;
    for (std::uint32_t k = 0; k < steps; ++k) {
        // On a false step, a chain that repeats ends only this group (true). A break or an
        // exhausted budget ends the whole command (false).
        if (!walk.nextNumber(n, "unit"))
            return !walk.commandOver();
        // The list ended before num_luns units were seen.
        if (n == kNoEntry) {
            out("ERROR: End of LUN list reached (INVALID_UNIT) in RG %d. before num_luns (%d.)\n", g, numLuns);
            return true;
        }
        // An out-of-range number is reported and not printed, and the walk continues through its
        // next link.
        if (n >= kUnits64) {
            out("ERROR: Illegal LU # (%d.) in RG %d.\n", n, g);
        } else if (passes(o, n)) {
            // An unbound unit that passes the filter is reported as an error instead of being
            // printed.
            if (lustat_lu_state(n) == kUnbound)
                out("ERROR: LUN %d. in RG list but not bound or binding!\n", n);
            else
                printUnit(o, n);
        }
        n = adm_lu_rg_next_lun(adm, n);
    }
    return true;
}

// The bound units of one owner ('A' or 'B'), peer binds left out.
void listOwner(Options& o, char owner)
{
    const std::uint64_t adm = admDataAddress;
    for (std::uint32_t n = 0; n < kUnits64; ++n) {
        // Bound and binding units pass. Peer binds (kPeerBind) do not, unlike in listAll.
        if (!passes(o, n) || !(adm_lu_is_bound(adm, n) || adm_lu_state_is(adm, n, kBind)))
            continue;
        // This uses the same owner test as the line's SP column. For example, attributes 0x0001
        // make the unit SP-B, and 0x100000 alone make it SP-A.
        const bool spb = (adm_lu_attributes(adm, n) & kOwnerBits) != 0;
        if (spb == (owner == 'B'))
            printUnit(o, n);
    }
}

void listAll(Options& o)
{
    const std::uint64_t adm = admDataAddress;
    // Every unit number is scanned in order. A unit prints when it passes the filter and is bound,
    // binding or peer-binding.
    for (std::uint32_t n = 0; n < kUnits64; ++n)
        if (passes(o, n) &&
            (adm_lu_is_bound(adm, n) || adm_lu_state_is(adm, n, kBind) || adm_lu_state_is(adm, n, kPeerBind)))
            printUnit(o, n);
}

bool anyGroupInUse()
{
    // A group counts as in use when its state flags are nonzero. The check runs before the
    // switches are parsed, so with no group in use even a bad switch line gets only this message.
    for (std::uint32_t g = 0; g < kRaidGroups64; ++g)
        if (adm_rg_state_flags(admDataAddress, g) != 0)
            return true;
    out("%s: There are no currently bound units\n", kCommand);
    return false;
}

}  // namespace

// This needs admDataAddress, the table cache and log_to_phy_fru_copy, all filled by cmd::lustat.
// If a layout lookup fails partway, the function returns with the line already begun and no
// newline.
void lustat_print_lu(std::uint32_t n, int mode)
{
    const std::uint64_t adm = admDataAddress;
    const LustatTableCache& c = lustat_table_cache;
    UnitLayout u;
    if (!unitLayout(&u))
        return;
    const std::uint64_t unit = lustat_unit_entry(n);
    const std::uint32_t attributes = adm_lu_attributes(adm, n);
    const std::uint32_t type = word(unit + u.unitType, u.typeWidth);
    const std::uint64_t capacity = readAdmValue(unit + u.capacity, u.capacityWidth);
    const std::uint32_t bgZero = word(unit + u.bgZeroPercent, u.typeWidth);
    const std::uint32_t numFrus = word(unit + u.numFrus, 4);
    const std::uint32_t state = lustat_lu_state(n);
    // The unit's group number is read at wordWidth. It picks the group entry for the state column
    // without a range check.
    const std::uint32_t g = word(unit + c.groupId, c.wordWidth);
    const std::uint32_t flags = word(unit + u.flags, u.flagsWidth);

    const char owner = (attributes & kOwnerBits) != 0 ? 'B' : 'A';
    out("%4d   %3d      %s    SP-%c    %s", n, g, lustat_attribute_text(attributes), owner, lustat_type_text(type));
    lustat_print_capacity(capacity, mode);
    const bool read = lustat_lu_read_cache_enabled(n), write = lustat_lu_write_cache_enabled(n);
    // The cache counts as clean when the unit is enabled locally or on the peer, whatever its
    // dirty word holds. Otherwise it is clean only when the dirty word is 0. For example, state 5
    // is clean even with a dirty cache.
    const bool clean = lustat_lu_local_enabled(n) || lustat_lu_peer_enabled(n) || !lustat_lu_cache_dirty(n);
    const bool log = lustat_lu_ze5_log_enabled(n);
    // The bits are rebuilt at the positions of cache_config_flags: 0x1 read, 0x2 write, 0x10 log.
    // For example, read plus log gives 0x11.
    lustat_print_cache((read ? 0x1u : 0) | (write ? 0x2u : 0) | (log ? 0x10u : 0), clean);

    GroupLayout r;
    if (!groupLayout(&r))
        return;
    const std::uint64_t group = lustat_group_entry(g);
    const LustatStateInputs column{n,
                                   state,
                                   flags,
                                   word(group + r.statusFlags, r.statusWidth),
                                   word(group + r.stateFlags, 4),
                                   word(group + r.expLun, 4),
                                   capacity,
                                   readAdmValue(group + r.logicalExpChkpt, 8),
                                   owner,
                                   true};
    lustat_print_state(column);

    DriveLayout d;
    if (!driveLayout(&d))
        return;
    // held is worked out once from the state inputs and shared by every drive note of the line.
    const bool held = lustat_progress_held(column);
    // The table holds 16 disk positions, whatever the count says.
    const std::uint32_t positions = std::min(numFrus, kGroupMembers64);
    // The drive table's address is read from ADM_DATA's fru_tabl field. Each drive entry is
    // fruSize bytes.
    const std::uint64_t frus = readTargetPointer(adm + d.fruTabl, "FRU");
    for (std::uint32_t i = 0; i < positions; ++i) {
        // Entry i of the unit's GLUT_FRU_INFO array gives the logical drive number. For example,
        // with an entry size of 16 and i = 2, the drive number is read at fru_info + 32 + the fru
        // field offset.
        const std::uint32_t f = word(unit + u.fruInfo + std::uint32_t(i * d.fruInfoSize) + d.fru, 4);
        out(" %d", f);
        // A drive outside the map has no physical number to show.
        if (f >= kDrives64)
            continue;
        const std::uint32_t p = log_to_phy_fru_copy[f];
        const std::uint64_t drive = frus + std::uint32_t(f * d.fruSize);
        const std::uint32_t hotFru = word(drive + d.hotFru, 4);
        const std::uint32_t fruFlags = word(drive + d.fruFlags, 4);
        std::uint32_t shown = f;
        // When the map leaves the drive where it is, a hot_fru other than kNoEntry is a swap
        // error. When the drive maps to its hot spare p, a general unit prints "(S:p)" and any
        // other unit shows p's state. For example, f = 10, p = 42 and hot_fru = 42 print "
        // 10(S:42)" for a general unit.
        if (f == p) {
            if (hotFru != kNoEntry)
                out("(SWAP ERROR: hot_fru=%d)", hotFru);
        } else if (hotFru == p) {
            if (attributes & kLuGeneral)
                out("(S:%d)", p);
            else
                shown = p;
        } else if (attributes & kLuGeneral) {
            out("(SWAP ERROR: hot_fru=%d, phy_fru=%d)", hotFru, p);
        } else {
            shown = p;
        }
        // The note shows the display state of the shown drive. The progress is passed as a
        // callable, not as a computed value.
        lustat_print_drive_note(fru_display_state(adm, shown), held, (fruFlags & kDatabaseRebuild) != 0,
                                [n, i] { return lustat_fru_progress(n, i); });
    }
    lustat_print_zeroing(adm_lu_has_flags(adm, n, kZeroOnDemand) ? kZeroOnDemand : 0, bgZero);
    out("\n");
}

}  // namespace t64

namespace cmd {

void lustat(const Call& call)
{
    using namespace t64;
    const std::uint64_t pointer = host::getExpression(kAdmDataPointerSymbol);
    // admDataAddress is the shared ADM_DATA address that every accessor and the table cache read
    // through. It is set once per run.
    admDataAddress = readTargetPointer(pointer, "ADM_DATA");
    if (pointer == 0) {
        out("Veridador driver not loaded or symbol files incorrect..Exiting..\n");
        return;
    }
    std::uint32_t got = 0;
    // The whole logical-to-physical drive map is copied once per run. Each line then indexes the
    // copy for any drive below kDrives64.
    host::readMemory(host::getExpression("VERIDADOR!log_to_phy_fru"), log_to_phy_fru_copy, sizeof log_to_phy_fru_copy,
                     &got);
    // Refills the unit and group table addresses that every line uses. Its result is not checked;
    // a failed fill leaves those addresses at 0.
    lustat_cache_tables();
    if (!anyGroupInUse())
        return;
    Options o;
    if (!parseOptions(call.args, o))
        return;
    lustat_print_header(o.count);
    // Groups are listed in ascending order. The first group that reports the command over stops
    // all further output.
    if (o.byGroup) {
        for (std::uint32_t g = o.first; g <= o.last; ++g)
            if (!listGroup(o, g))
                return;
    } else if (o.bySp) {
        // With no letter, both owners are listed with a blank line between them. 'a' lists only
        // SP-A and 'b' only SP-B.
        if (o.spLetter != 'b')
            listOwner(o, 'A');
        if (o.spLetter == 0)
            out("\n");
        if (o.spLetter != 'a')
            listOwner(o, 'B');
    } else {
        listAll(o);
    }
}

}  // namespace cmd
}  // namespace brendl
