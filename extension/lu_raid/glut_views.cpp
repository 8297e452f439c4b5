// !newglut and !rgroup: the array database's unit and RAID-group records, field by field, each
// record read fresh from the target.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/strings.h"
#include "lu_raid/lu_names.h"
#include "lu_raid/lu_records.h"

#include <string>

namespace brendl {
namespace {

// Help text for both commands, offered only on the 32-bit target flavours.
const HelpRecord kHelp[] = {
    {"!newglut\n  Display information for all LUs\n!newglut <LUN>\n  Display information for the specified LU\n",
     kTarget32Flavours},
    {"!rgroup\n  Display information for all RAID GROUPs\n!rgroup <raid group id>\n  Display information for the "
     "specified RAID GROUP\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// A stored zeroing percentage equal to this value is printed as 100.
constexpr std::uint32_t kBgZeroComplete = 255;

// Keeps only the low 32 bits of a 64-bit field or address.
std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// The position count to walk: above the table's room, the BOGUS line and the room.
std::uint32_t boundedCount(std::uint32_t count, std::uint32_t room) {
    // For example, a count of 20 with room for 16 prints "*** BOGUS 20 > max 16" and walks 16
    // positions.
    if (count <= room)
        return count;
    out("*** BOGUS %d > max %d\n", count, room);
    return room;
}

// The stored FRU count is printed before it is clipped, so a corrupt count still shows next to the
// BOGUS line.
void printPositions(const View& u, const LuRaidLayouts& L) {
    std::uint32_t count = u.word(L.unit.numFrus);
    out("    FRUs (%d): \n", count);
    count = boundedCount(count, L.unit.fruInfo.count);
    for (std::uint32_t i = 0; i < count; ++i) {
        View position = u.element(L.unit.fruInfo, i);
        std::uint32_t d = position.word(L.fruInfo.drive);
        // The drive number is split arithmetically. For example, 137 gives Bus 0x01 (137 / 120),
        // Encl. 0x01 (17 / 15) and Disk 0x02 (17 % 15).
        out("        %04d (0x%04x) Bus 0x%02x, Encl. 0x%02x, Disk 0x%02x\n", d, d, d / 120, d % 120 / 15, d % 120 % 15);
        // Only the low 32 bits of the checkpoint are shown.
        out("            Checkpoint: 0x%08x\n", low32(position.get(L.fruInfo.checkpoint)));
        std::uint32_t flags = position.word(L.fruInfo.flags);
        out("            Flags:      0x%08x\n", flags);
        // The partition flag names are indented further so that they sit under this position's own
        // flags line.
        printFlagBits(16, fru_partition_flag_name, flags);
    }
}

// Bytes from 0x20 through 0x7A print as themselves. Control bytes, bytes above 0x7A and the
// characters { | } ~ print as dots.
void printName(const View& u, const TextField& name) {
    out("    User-defined Name:       ");
    for (char c : u.text(name)) {
        if (c >= 0x20 && c <= 0x7A)
            out("%c", c);
        else
            out(".");
    }
    out("\n");
    out("\n");
}

// Prints a unit record that has already been read, field by field. Flag and status words are
// followed by their decoded names, and the name comes last.
void printUnit(std::uint32_t n, const Record& unit) {
    const LuRaidLayouts& L = luRaidLayouts();
    const LogicalUnitLayout& U = L.unit;
    View u = unit.view();
    std::uint32_t state = u.word(U.state);
    std::uint32_t status = u.word(U.status);
    std::uint32_t flags = u.word(U.flags);
    std::uint32_t type = u.word(U.unitType);
    // The glut address shown is the target address the record was read from.
    out("Logical Unit %d (glut 0x%x):\n", n, low32(unit.address()));
    out("    State:                   0x%x\n", state);
    // The state is printed both as a number and as its indented name.
    printIndentedName(8, lu_state_name, state);
    out("    Unit Type:               0x%x (%s)\n", type, lu_type_name(type));
    out("    Dirty Word:              0x%x\n", u.word(U.dirtyWord));
    out("    Status:                  0x%08x\n", status);
    printFlagBits(8, lu_status_flag_name, status);
    out("    Capacity:                0x%I64x\n", u.get(U.capacity));
    out("    Address Offset:          0x%I64x\n", u.get(U.addressOffset));
    out("    Pre Exp Address Offset:  0x%I64x\n", u.get(U.preExpAddrOffset));
    out("    Rebuild Time:            0x%x\n", u.word(U.rebuildTime));
    out("    Request Count:           %d\n", u.word(U.requestCount));
    out("    Pre Exp Num FRUs:        %d\n", u.word(U.preExpNumFrus));
    printPositions(u, L);
    out("    Partition Index:         %d\n", u.word(U.partitionIndex));
    out("    Timestamp:               0x%x\n", u.word(U.timestamp));
    out("    Exp Timestamp:           0x%x\n", u.word(U.expTimestamp));
    out("    Sectors/Element:         %d\n", u.word(U.sectorsPerElement));
    out("    CM Request Element:      0x%x\n", u.word(U.cmElement));
    out("    Dirty I/O Count:         %d\n", u.word(U.dirtyIoCount));
    out("    Total Element Count:     %I64d\n", u.get(U.totalElementCount));
    out("    Priority LRU Length:     %d\n", u.word(U.priorityLruLength));
    out("    Checkpoint:\n");
    out("        Verify Time:         0x%x\n", u.word(U.chkptVerifyTime));
    out("        Verify Chkpt:        0x%I64x\n", u.get(U.chkptVerifyCheckpoint));
    out("    Pre-Fetch:\n");
    out("        Segment Length:      0x%x\n", u.word(U.prefetchSegment));
    out("        Total Length:        0x%x\n", u.word(U.prefetchTotal));
    out("        Maximum Length:      0x%x\n", u.word(U.prefetchMaximum));
    out("        Disable Length:      0x%x\n", u.word(U.prefetchDisable));
    out("        Idle Count:          0x%x\n", u.word(U.idleCount));
    out("    Revision Number:         0x%x\n", u.word(U.revNum));
    out("    Flags:                   0x%08x\n", flags);
    printFlagBits(8, lu_flag_name, flags);
    out("    Session ID               %d\n", u.word(U.sessionId));
    out("    Elements/Parity Stripe:  %I64d\n", u.get(U.elementsPerParityStripe));
    out("    Disk I/O Count:          %d\n", u.word(U.diskIoCount));
    out("    Cache:\n");
    std::uint32_t cacheFlags = u.word(U.cacheFlags);
    out("        Config Flags:        0x%08x\n", cacheFlags);
    printFlagBits(12, lu_cache_flag_name, cacheFlags);
    // The second platform's units keep no read back-end request size.
    if (present(U.readBeRequestSize))
        out("        Read BE Req Size:    0x%x\n", u.word(U.readBeRequestSize));
    out("        Idle Threshold:      0x%x\n", u.word(U.idleThreshold));
    out("        Idle Delay:          0x%x\n", u.word(U.idleDelay));
    out("        Write Aside:         0x%x\n", u.word(U.writeAside));
    out("        Dirty Word:          0x%x\n", u.word(U.cacheDirtyWord));
    out("    Read Retention Priority: 0x%x\n", u.word(U.readRetentionPriority));
    out("    VP Sniff Time:           0x%x\n", u.word(U.vpSniffTime));
    // Both the value and the name shown here come from the unit's flags word, not from a field of
    // its own.
    out("    BV Needed:               0x%x (%s)\n", flags, lu_bv_needed_name(flags));
    out("    Raid Group:\n");
    out("        Group ID:            0x%x\n", u.word(U.groupId));
    out("        Next LU:             0x%x\n", u.word(U.rgNextLun));
    out("    World-wide Name:         0x");
    // The world-wide name is printed one byte at a time, in array order, as two hex digits per
    // byte.
    for (std::uint32_t i = 0; i < U.wwn.count; ++i)
        out("%02x", u.element(U.wwn, i).word(u8(0)));
    out("\n");
    out("    Background Zero:\n");
    out("        Throttle Rate:       %d\n", u.word(U.bgZeroThrottleRate));
    std::uint32_t zeroed = u.word(U.bgZeroPercent);
    // Any other stored value is printed as it stands.
    out("        Percent Zeroed:      %d\n", zeroed == kBgZeroComplete ? 100u : zeroed);
    // Only the low 32 bits of the checkpoint and the transition LBA are shown.
    out("        Checkpoint:          0x%x\n", low32(u.get(U.bgZeroCheckpoint)));
    out("        Transition LBA:      0x%x\n", low32(u.get(U.bdTransitionLba)));
    out("        Transition Data:     0x%x\n", u.word(U.bdTransitionData));
    out("\n");
    printName(u, U.name);
}

// Prints a group record that has already been read. Each member is listed with its hot-spare entry
// from the parallel hot-FRU array.
void printGroup(std::uint32_t g, const Record& group) {
    const LuRaidLayouts& L = luRaidLayouts();
    const RaidGroupLayout& R = L.group;
    View r = group.view();
    std::uint32_t stateFlags = r.word(R.stateFlags);
    std::uint32_t attributes = r.word(R.rgAttributes);
    std::uint32_t vpFlags = r.word(R.vpFlags);
    std::uint32_t statusFlags = r.word(R.statusFlags);
    std::uint32_t type = r.word(R.unitType);
    out("RAID GROUP %d (0x%x):\n", g, low32(group.address()));
    out("    State Flags:          0x%08x\n", stateFlags);
    printFlagBits(8, rg_state_flag_name, stateFlags);
    // The older drivers' group views know no attributes.
    if (present(R.rgAttributes)) {
        out("    RG Attribute:        0x%08x\n", attributes);
        printFlagBits(8, rg_attribute_name, attributes);
    }
    // As with units, the stored member count is printed before it is clipped to the disk set's
    // room.
    std::uint32_t members = r.word(R.numDisks);
    out("    Disks (%d FRUs):\n", members);
    members = boundedCount(members, R.diskSet.count);
    for (std::uint32_t i = 0; i < members; ++i) {
        std::uint32_t d = r.element(R.diskSet, i).word(u32(0));
        out("        %d (0x%x)", d, d);
        // The hot-spare array is indexed by the same member position as the disk set.
        View spare = r.element(R.hotFruInfo, i);
        std::uint32_t hot = spare.word(L.hotFruInfo.drive);
        // A member whose hot drive is all ones prints without a hot-spare part.
        if (hot == 0xFFFFFFFF)
            out("\n");
        else
            out("   hot_fru: %d (0x%x)  %s\n", hot, hot, hot_fru_type_name(spare.word(L.hotFruInfo.type)));
    }
    out("    Number of LUs:        %d\n", r.word(R.numLuns));
    out("    First LU:             %d (0x%x)\n", r.word(R.lunList), r.word(R.lunList));
    out("    Revision Number:      0x%x\n", r.word(R.revNum));
    out("    VP LU:                %d (0x%x)\n", r.word(R.vpLun), r.word(R.vpLun));
    out("    VP Flags:             0x%08x\n", vpFlags);
    printFlagBits(8, rg_vp_flag_name, vpFlags);
    out("    Status Flags:         0x%08x\n", statusFlags);
    printFlagBits(8, rg_status_flag_name, statusFlags);
    out("    unit type:            %s (0x%x)\n", lu_type_name(type), type);
    out("    exp LU:               %d (0x%x)\n", r.word(R.expLun), r.word(R.expLun));
    out("    exp timestamp:        0x%x\n", r.word(R.expTimestamp));
    out("    address offset:       0x%I64x\n", r.get(R.addressOffset));
    out("    logical exp chkpt:    0x%I64x\n", r.get(R.logicalExpChkpt));
    out("    physical exp chkpt:   0x%I64x\n", r.get(R.physicalExpChkpt));
    out("\n");
}

// True when the arguments hold nothing but blanks.
bool emptyArguments(const char* args) { return *skipBlanks(args) == '\0'; }

// When skip_free is non-zero, units whose type is 0 are passed over. The unit is read through the
// printer tables' unit table pointer.
void glut_print_lu(std::uint32_t n, int skip_free) {
    Record unit = logicalUnitRecord();
    // A unit that cannot be read prints nothing.
    if (!get_logical_unit(n, unit, luRaidLayouts().printerTables.unitTable))
        return;
    if (skip_free && unit.word(luRaidLayouts().unit.unitType) == 0)
        return;
    printUnit(n, unit);
}

void rgroup_print_group(std::uint32_t g, int skip_free) {
    // The log-RAID views' fetch; the flavour names the table pointer.
    Record group = raidGroupRecord();
    // A group that cannot be read prints nothing.
    if (!lg_read_raid_group(g, group, luRaidLayouts().printerTables.groupTable))
        return;
    // Groups with zero state flags count as unused when skip_free is set.
    if (skip_free && group.word(luRaidLayouts().group.stateFlags) == 0)
        return;
    printGroup(g, group);
}

}  // namespace

namespace cmd {

// A LUN argument prints that unit even when it is free. Without an argument, every unit slot is
// visited, free units are skipped, and an abort request is checked between units.
void newglut(const Call& call) {
    // Clears any earlier abort request so that it cannot stop this listing.
    clearAbort();
    if (!emptyArguments(call.args)) {
        glut_print_lu(getArgN(call.args, 1), 0);
        return;
    }
    for (std::uint32_t n = 0; n < luRaidLayouts().adm.units.count; ++n) {
        if (abortRequested())
            return;
        glut_print_lu(n, 1);
    }
}

// Works like newglut, but over RAID groups, where an unused group is one with zero state flags.
void rgroup(const Call& call) {
    clearAbort();
    if (!emptyArguments(call.args)) {
        rgroup_print_group(getArgN(call.args, 1), 0);
        return;
    }
    for (std::uint32_t g = 0; g < luRaidLayouts().adm.groups.count; ++g) {
        if (abortRequested())
            return;
        rgroup_print_group(g, 1);
    }
}

}  // namespace cmd
}  // namespace brendl
