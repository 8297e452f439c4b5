/*
 * Walks the units of the array-database snapshot for the summary commands and hands each chosen
 * unit number to the caller's ListUnit. The units are reached either by a RAID group's linked
 * chain or by unit number in table order. All offsets come from luRaidLayouts, so the same walk
 * serves each flavour. parseUnitSwitches bounds the -rg group by the flavour's group table.
 */
#include "lu_raid/unit_listing.h"

#include "framework/output.h"
#include "framework/walk.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/adm_image.h"

namespace brendl {
namespace {

// An attribute word whose low 16 bits are zero belongs to SP A; any other value belongs to SP B.
constexpr std::uint32_t kOwnerBits = 0xFFFF;
constexpr std::uint32_t kInvalidUnit = 0xFFFFFFFF;
constexpr std::uint32_t kUnbound = 0, kPeerBind = 12;

}  // namespace

bool listGroupUnits(std::uint32_t g, const UnitFilter& filter, const ListUnit& list) {
    const LuRaidLayouts& L = luRaidLayouts();
    View r = admMirror().group(g);
    std::uint32_t stateFlags = r.word(L.group.stateFlags);
    std::uint32_t numLuns = r.word(L.group.numLuns);
    std::uint32_t lun = r.word(L.group.lunList);
    // A group with all three fields empty is skipped silently. Any mismatch, for example zero
    // state flags with num_luns 3, prints the inconsistent-state line. Either way the listing goes
    // on.
    if (stateFlags == 0 || numLuns == 0 || lun == kInvalidUnit) {
        if (numLuns != 0 || lun != kInvalidUnit) {
            out("***RG %d:  Inconsistent State!  State Flags=", g);
            out("0x%X,  num_luns=%d., first_lun=%d.\n\n", stateFlags, numLuns, lun);
        }
        return true;
    }
    WalkGuard guard;
    for (std::uint32_t k = 0; k < numLuns; ++k) {
        // A chain that comes back to a unit ends this group only.
        if (!guard.nextNumber(lun, "unit"))
            return !guard.commandOver();
        if (lun == kInvalidUnit) {
            out("ERROR: End of LUN list reached (INVALID_UNIT) in RG %d. before num_luns (%d.)\n", g, numLuns);
            return true;
        }
        // The unit number is checked against the unit table before the snapshot is indexed with
        // it.
        if (entryNumber(lun, L.adm.units) == kNoEntry) {
            out("ERROR: Illegal LU # (%d.) in RG %d.\n", lun, g);
            return true;
        }
        View u = admMirror().unit(lun);
        if (filter.passes(u.word(L.unit.luAttributes))) {
            if (u.word(L.unit.state) == kUnbound)
                out("ERROR: LUN %d. in RG list but not bound or binding!\n", lun);
            else
                list(lun);
        }
        // The next link is read even for a unit that failed the filter, so filtered units do not
        // cut the chain short.
        lun = u.word(L.unit.rgNextLun);
    }
    return true;
}

void listUnitsInOrder(const UnitFilter& filter, char owner, const ListUnit& list) {
    const LuRaidLayouts& L = luRaidLayouts();
    for (std::uint32_t n = 0; n < L.adm.units.count; ++n) {
        View u = admMirror().unit(n);
        std::uint32_t state = u.word(L.unit.state);
        std::uint32_t attributes = u.word(L.unit.luAttributes);
        if (state == kUnbound || !filter.passes(attributes))
            continue;
        // Example: with owner 'A' and attributes 0x0001, the owner bits are nonzero, so the unit
        // is skipped. A peer bind is skipped whenever an owner is given.
        if (owner && (state == kPeerBind || (owner == 'A') != ((attributes & kOwnerBits) == 0)))
            continue;
        list(n);
    }
}

bool anyGroupInUse(const char* command) {
    const LuRaidLayouts& L = luRaidLayouts();
    for (std::uint32_t g = 0; g < L.adm.groups.count; ++g)
        if (admMirror().group(g).word(L.group.stateFlags) != 0)
            return true;
    // This line is printed only when every group has zero state flags.
    out("%s: There are no currently bound units\n", command);
    return false;
}

View unitGroup(const View& unit) {
    const LuRaidLayouts& L = luRaidLayouts();
    std::int32_t g = entryNumber(unit.word(L.unit.groupId), L.adm.groups);
    // A group id outside the group table gives an empty View.
    return g == kNoEntry ? View() : admMirror().group(g);
}

bool parseUnitSwitches(std::string_view text, const char* command, const char* usage, UnitSwitches& o,
                       const OwnSwitch& own) {
    return parseUnitSwitchesUpTo(text, command, usage, luRaidLayouts().adm.groups.count - 1, o, own);
}

}  // namespace brendl
