// !lustat: one line per logical unit, the way the storage processor's own status tool shows it,
// decoded from a fresh copy of ADM_DATA and the logical-to-physical drive map.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/lustat.h"
#include "lu_raid/lustat_columns.h"
#include "lu_raid/status_shared.h"
#include "lu_raid/unit_listing.h"

#include <string_view>

namespace brendl {
namespace {

// The help text is registered for the 32-bit target flavours only.
const HelpRecord kHelp[] = {
    {"!lustat\n  Display LUN information (ctlcmd lustat command)\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kCommand = "lustat";
constexpr const char* kUsage = "%s [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n";

// Bit of the unit attributes that makes a swapped drive print as "(S:n)" instead of being followed
// to its physical drive.
constexpr std::uint32_t kLuGeneral = 0x100000;
// Any non-zero low 16 bits of the attributes make the default owner SP-B. All-zero bits mean SP-A.
constexpr std::uint32_t kOwnerBits = 0xFFFF;
constexpr std::uint32_t kLuExpanding = 0x40000;
constexpr std::uint32_t kInvalidUnit = 0xFFFFFFFF;

// The order matters: casting to int gives 0 to 3, which is the mode numbering
// lustat_print_capacity expects.
enum class CapacityMode { Automatic, Megabytes, Gigabytes, Terabytes };

// counter numbers the printed lines across every group when -c is given. last starts at 486, and
// the command lists group by group while last stays non-zero.
struct Options : UnitSwitches {
    CapacityMode mode = CapacityMode::Automatic;
    std::uint32_t counter = 0;
    Options() { last = 486; }
};

// The callback takes only the capacity switches, and the last one given wins. It returns false for
// any other token.
bool parseOptions(std::string_view text, Options& o) {
    return parseUnitSwitches(text, kCommand, kUsage, o, [&o](std::string_view token) {
        if (token == "-mb")
            o.mode = CapacityMode::Megabytes;
        else if (token == "-gb")
            o.mode = CapacityMode::Gigabytes;
        else if (token == "-tb")
            o.mode = CapacityMode::Terabytes;
        else
            return false;
        return true;
    });
}

// Reads the snapshot's host copy, not the target. n is not checked here.
View unitView(std::uint32_t n) { return admMirror().unit(n); }

// What the state column reads of unit n and its group.
LustatStateInputs stateInputs(std::uint32_t n, const View& u, const View& r, char owner) {
    const LuRaidLayouts& L = luRaidLayouts();
    // The trailing false leaves paddedBrokenReady off, so BRK and RDY print through
    // lustat_print_cell.
    return {n,
            u.word(L.unit.state),
            u.word(L.unit.flags),
            r.word(L.group.statusFlags),
            r.word(L.group.stateFlags),
            r.word(L.group.expLun),
            u.get(L.unit.capacity),
            r.get(L.group.logicalExpChkpt),
            owner,
            false};
}

// Data disks of a unit for the progress cells; 0 or less when it has none.
std::int64_t dataDisks(std::uint32_t type, std::uint32_t width) {
    const UnitTypeRules& T = luRaidLayouts().types;
    std::int64_t w = width;
    // 0x90000 covers the mirror and RAID-10 type bits, which halve the width. Those are tested
    // before double parity, which is tested before single parity.
    if (type & 0x90000)
        return w / 2;
    if (type & T.doubleParity)
        return w - 2;
    if (type & T.parityTypes)
        return w - 1;
    return w;
}

}  // namespace

// The newest target's state column prints the same cell as every other flavour, from the same
// inputs.
void newest_lustat_state(std::uint32_t n, const View& u, const View& r, char owner) {
    lustat_print_state(stateInputs(n, u, r, owner));
}

// extent is one disk's share of the unit's capacity. For example, capacity 4000 over 4 data disks
// gives an extent of 1000. Offset 0 with checkpoint 250 then gives 250 / 10 = 25 percent.
std::uint32_t lustat_progress_percent(std::uint32_t n, std::uint32_t width, std::uint64_t offset,
                                      std::uint64_t checkpoint) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    View u = unitView(n);
    std::int64_t disks = dataDisks(u.word(U.unitType), width);
    // A unit without a data disk has no extent to measure progress on.
    if (disks <= 0)
        return 0;
    // A capacity smaller than the disk count gives an extent of 0. Any checkpoint past the offset
    // then returns 100 before any division happens.
    std::uint64_t extent = u.get(U.capacity) / static_cast<std::uint64_t>(disks);
    if (checkpoint <= offset)
        return 0;
    if (checkpoint >= offset + extent)
        return 100;
    std::uint64_t done = checkpoint - offset;
    // Below an extent of 100, extent / 100 would be 0, so the product form is used to avoid
    // dividing by zero. The result is truncated in both forms.
    return static_cast<std::uint32_t>(extent < 100 ? done * 100 / extent : done / (extent / 100));
}

// The drive comes from position p and the partition from the unit's partitionIndex. The two feed
// fru_partition_checkpoint, whose result becomes the percent through the chosen width and offset.
std::uint32_t lustat_fru_progress(std::uint32_t n, std::uint32_t p) {
    const LuRaidLayouts& L = luRaidLayouts();
    const AdmImage& adm = admMirror();
    View u = unitView(n);
    View r = unitGroup(u);
    std::uint32_t drive = u.element(L.unit.fruInfo, p).word(L.fruInfo.drive);
    std::uint32_t partition = u.word(L.unit.partitionIndex);
    // While a drive is being equalized or proactively copied, progress lives on the physical drive
    // that log_to_phy_fru_copy names, in its partition slot 0.
    if (fru_display_state(adm, drive) & (0x400 | 0x20000)) {
        // The bound check comes before the map is indexed. kInvalidUnit makes
        // fru_partition_checkpoint return 0.
        drive = entryNumber(drive, L.adm.frus) == kNoEntry ? kInvalidUnit : log_to_phy_fru_copy[drive];
        partition = 0;
    }
    std::uint64_t checkpoint = fru_partition_checkpoint(adm, drive, partition);
    std::uint64_t logical = r.get(L.group.logicalExpChkpt);
    // The pre-expansion geometry applies while expanding if the group's logical checkpoint is
    // still 0, or if this checkpoint lies past the group's physical checkpoint.
    bool before = (u.word(L.unit.flags) & kLuExpanding) && (logical == 0 || checkpoint > r.get(L.group.physicalExpChkpt));
    std::uint32_t width = u.word(before ? L.unit.preExpNumFrus : L.unit.numFrus);
    std::uint64_t offset = u.get(before ? L.unit.preExpAddrOffset : L.unit.addressOffset);
    return lustat_progress_percent(n, width, offset, checkpoint);
}

void lustat_print_lu(std::uint32_t n, int mode) {
    const LuRaidLayouts& L = luRaidLayouts();
    const AdmImage& adm = admMirror();
    View u = unitView(n);
    View r = unitGroup(u);
    std::uint32_t attributes = u.word(L.unit.luAttributes);
    char owner = attributes & kOwnerBits ? 'B' : 'A';
    std::uint32_t state = u.word(L.unit.state);
    out("%4d   %3d      %s    SP-%c    %s", n, u.word(L.unit.groupId), lustat_attribute_text(attributes), owner,
        lustat_type_text(u.word(L.unit.unitType)));
    lustat_print_capacity(u.get(L.unit.capacity), mode);
    std::uint32_t cacheFlags = u.word(L.unit.cacheFlags);
    // Write cache shows 'W' in states 5, 6, 14 and 15, or when the dirty word is 0, and 'D'
    // otherwise.
    lustat_print_cache(cacheFlags,
                       state == 5 || state == 6 || state == 14 || state == 15 || u.word(L.unit.cacheDirtyWord) == 0);
    LustatStateInputs column = stateInputs(n, u, r, owner);
    // The flavour body prints the state column. column is built only to decide whether the
    // progress cells are held.
    L.bodies.lustatState(n, u, r, owner);

    bool held = lustat_progress_held(column);
    // The drive count is clamped to the number of position records the layout holds.
    std::uint32_t positions = u.word(L.unit.numFrus);
    if (positions > L.unit.fruInfo.count)
        positions = L.unit.fruInfo.count;
    for (std::uint32_t p = 0; p < positions; ++p) {
        std::uint32_t d = u.element(L.unit.fruInfo, p).word(L.fruInfo.drive);
        out(" %d", d);
        // A drive number outside the table has nothing of ours to show.
        if (entryNumber(d, L.adm.frus) == kNoEntry)
            continue;
        // When the map points a drive to itself, any hot spare shown is a swap error. Under
        // kLuGeneral a swap prints "(S:q)" when the spare matches the physical drive. Other units
        // take their note from the physical drive q.
        std::int32_t q = entryNumber(log_to_phy_fru_copy[d], L.adm.frus);
        std::int32_t h = entryNumber(adm.fru(d).word(L.fru.hotFru), L.adm.frus);
        if (q != kNoEntry) {
            if (static_cast<std::int32_t>(d) == q) {
                if (h != kNoEntry)
                    out("(SWAP ERROR: hot_fru=%d)", h);
            } else if (attributes & kLuGeneral) {
                if (h == q)
                    out("(S:%d)", q);
                else
                    out("(SWAP ERROR: hot_fru=%d, phy_fru=%d)", h, q);
            } else {
                d = static_cast<std::uint32_t>(q);
            }
        }
        // The progress callback is called only if the note shows a percent. It measures position
        // p, not the possibly remapped drive d.
        lustat_print_drive_note(fru_display_state(adm, d), held, adm.fru(d).word(L.fru.fruFlags) & 0x800,
                                [n, p] { return lustat_fru_progress(n, p); });
    }
    lustat_print_zeroing(u.word(L.unit.flags), u.word(L.unit.bgZeroPercent));
    out("\n");
}

namespace {

// The lambda holds o by reference, so o must outlive the returned lister. In lustat it is a local
// that lives through every listing.
ListUnit lister(Options& o) {
    return [&o](std::uint32_t n) {
        if (o.count)
            out("%4d. ", ++o.counter);
        lustat_print_lu(n, static_cast<int>(o.mode));
    };
}

}  // namespace

namespace cmd {

// Both loads and the group check run before the switches are parsed, so a bad switch is reported
// only after those succeed.
void lustat(const Call& call) {
    if (!loadFruMap("VERIDADOR!log_to_phy_fru", log_to_phy_fru_copy) || !loadAdmSnapshot("ADM_DATA_HANDLE"))
        return;
    if (!anyGroupInUse(kCommand))
        return;
    Options o;
    if (!parseOptions(call.args, o))
        return;
    lustat_print_header(o.count);

    ListUnit list = lister(o);
    // A failed group listing ends the command, and later groups are not printed.
    if (o.last != 0) {
        for (std::uint32_t g = o.first; g <= o.last; ++g)
            if (!listGroupUnits(g, o.filter, list))
                return;
    } else if (!o.bySp) {
        listUnitsInOrder(o.filter, 0, list);
    } else {
        // With no SP letter both SPs are listed, A first and then B, with a blank line between
        // them. 'a' or 'b' limits the listing to that SP.
        if (o.spLetter != 'b')
            listUnitsInOrder(o.filter, 'A', list);
        if (!o.spLetter)
            out("\n");
        if (o.spLetter != 'a')
            listUnitsInOrder(o.filter, 'B', list);
    }
}

}  // namespace cmd
}  // namespace brendl
