// !vpstat and !vpsniff: the background verifies and sniffs of the units, from the array-database
// snapshot and the driver's verify database VERIDADOR!vp_db.
#include "lu_raid/vp_views.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/unit_listing.h"
#include "msfmt/msfmt.h"

#include <string_view>
#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!vpstat\n  Display verify information for LUNs.\n", kTarget32Flavours},
    {"!vpsniff\n  Display sniff verify request for LUNs.\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kUsage = "%s [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n";
// A read rate equal to this value makes each unit show its own rate instead of the global one.
constexpr std::uint32_t kGlobalRateUnset = 0xFFFFFFFF;

// lu_attributes, flags, unit types and the group's vp_flags.
constexpr std::uint32_t kLuGeneral = 0x100000;
constexpr std::uint32_t kSniffingEnabled = 0x40;
constexpr std::uint32_t kHotSpare = 0x20000;
constexpr std::uint32_t kRgSniffVerify = 0x2, kRgBackgroundVerify = 0x1, kRgPeerBv = 0x8, kRgPeerVerify = 0x4;
constexpr std::uint32_t kReadOnlyBvTypes = 0x79B000, kPeerBvTypes = 0xF9B000;
constexpr std::uint32_t kSniffRateHotSpare = 254, kSniffRateGeneral = 10;

const VerifyLayouts& layouts() { return luRaidLayouts().services.vp; }

// The VP_DB copy and the global sniff rate, refreshed by each command.
std::vector<std::uint8_t> vpDb;
std::uint32_t sniffRate = kGlobalRateUnset;

View vpDbView() { return {vpDb.data(), static_cast<std::uint32_t>(vpDb.size()), 0}; }
// The first word of unit n's element in the VP_DB table. Zero means the unit has no verify entry,
// and the callers treat it as nothing running.
std::uint32_t vpTeAddress(std::uint32_t n) { return vpDbView().element(layouts().vpTe, n).word(u32(0)); }
std::uint32_t vrTeAddress(std::uint32_t n) { return vpDbView().element(layouts().vrTe, n).word(u32(0)); }

// VP_DB and the mirror; the rate too when rate is set.
bool loadVerifyState(bool rate) {
    // Both symbols are resolved before anything is read, so a missing rate symbol fails before
    // VP_DB is copied. The reads then run VP_DB, snapshot, rate, and any failure stops the rest.
    std::uint64_t db = resolveSymbol("VERIDADOR!vp_db");
    if (db == 0)
        return false;
    std::uint64_t rateAddress = 0;
    if (rate && (rateAddress = resolveSymbol("VERIDADOR!vp_perf_sniff_verify_rate")) == 0)
        return false;
    vpDb.assign(layouts().dbSize, 0);
    if (!readTargetBlockAt(db, "VP_DB*", vpDb.data(), static_cast<std::int32_t>(vpDb.size())))
        return false;
    if (!loadAdmSnapshot("ADM_DATA"))
        return false;
    if (rate) {
        std::uint32_t value = 0;
        if (!readTargetBlockAt(rateAddress, "vp_perf_sniff_verify_rate", &value, sizeof value))
            return false;
        sniffRate = value;
    }
    return true;
}

bool hasGroup(const View& u) {
    return entryNumber(u.word(luRaidLayouts().unit.groupId), luRaidLayouts().adm.groups) != kNoEntry;
}

// A unit's own sniff rate.
std::uint32_t unitSniffRate(const View& u) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    // A hot spare always shows 254 and a general unit shows 10; any other unit shows its own
    // vpSniffTime.
    if (u.word(U.unitType) == kHotSpare)
        return kSniffRateHotSpare;
    if (u.word(U.luAttributes) & kLuGeneral)
        return kSniffRateGeneral;
    return u.word(U.vpSniffTime);
}

struct Options : UnitSwitches {
    bool mb = false;
    std::uint32_t counter = 0;
};

bool parseOptions(std::string_view text, Options& o) {
    // With first left at 0 and last set to the last group, -rg without a number covers every
    // group.
    o.last = luRaidLayouts().adm.groups.count - 1;
    return parseUnitSwitches(text, "vpstat", kUsage, o, [&o](std::string_view token) {
        // -mb is the only switch of this command's own.
        if (token != "-mb")
            return false;
        o.mb = true;
        return true;
    });
}

// A listed unit, counted with -c.
ListUnit lister(Options& o) {
    // The counter lives in o, so with -c the numbering runs on across groups and across both SPs
    // within one command.
    return [&o](std::uint32_t n) {
        if (o.count)
            out("%4d. ", ++o.counter);
        vpstat_print_lu(n, o.mb);
    };
}

}  // namespace

std::uint32_t vpstat_lu_progress(std::uint32_t n) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    // Progress is 0 for an unknown unit, for a unit without a verify entry, and when the
    // checkpoint has not passed the address offset.
    if (entryNumber(n, luRaidLayouts().adm.units) == kNoEntry || vpTeAddress(n) == 0)
        return 0;
    View u = admMirror().unit(n);
    std::uint64_t cp = u.get(U.chkptVerifyCheckpoint);
    std::uint64_t ao = u.get(U.addressOffset);
    if (cp <= ao)
        return 0;
    // Example: offset 1000, checkpoint 6000 and last LBA 11000 pass 5000 and 10000 to percent64.
    return percent64(cp - ao, lu_last_disk_lba(admMirror(), n) - ao);
}

std::uint32_t vpstat_te_word(std::uint32_t n, std::uint32_t i) {
    const VerifyLayouts& V = layouts();
    if (entryNumber(n, luRaidLayouts().adm.units) == kNoEntry || vrTeAddress(n) == 0)
        return 0;
    // The VR_TE block is read from the target on each call; a failed read gives 0, the same as a
    // real zero word.
    Record te(V.vrTeSize);
    if (!te.readBlock(vrTeAddress(n), "VR_TE*"))
        return 0;
    return te.view().element(V.vrTeWords, i).word(u32(0));
}

void vpstat_print_lu(std::uint32_t n, bool mb) {
    const LuRaidLayouts& L = luRaidLayouts();
    const LogicalUnitLayout& U = L.unit;
    View u = admMirror().unit(n);
    View r = unitGroup(u);
    std::uint32_t type = u.word(U.unitType);
    std::uint32_t flags = u.word(U.flags);
    const char* verify = " ------";
    char progress[16] = "";
    // A unit whose group number names no group has no verify running.
    if (hasGroup(u) && r.word(L.group.vpLun) == n) {
        std::uint32_t vpFlags = r.word(L.group.vpFlags);
        bool running = true;
        if (vpFlags & kRgSniffVerify)
            verify = "sniff";
        else if (vpFlags & kRgBackgroundVerify)
            verify = (type & kReadOnlyBvTypes) && (flags & 0x2) && (flags & L.types.readOnlyBvFlag) ? "BV (RO)" : "BV";
        else if ((vpFlags & kRgPeerBv) && (vpFlags & kRgPeerVerify))
            verify = (type & kPeerBvTypes & L.types.typeMask) && (flags & 0x2) ? "peer:bv" : "peer:sn";
        else
            running = false;
        // The percentage is filled only while a verify of one of those kinds runs; otherwise the
        // column stays blank.
        if (running)
            msfmt::format(progress, sizeof progress, "%d%%", vpstat_lu_progress(n));
    }
    bool controlled = admMirror().view().word(layouts().admSniffControl) & layouts().sniffControlBit;
    // Sniffing reads Enabled unless the snapshot's sniff-control bit is set and the unit's own
    // sniffing flag is clear.
    const char* sniffing = !controlled || (flags & kSniffingEnabled) ? "Enabled" : "Disabled";
    out("%4d   %3d  %s %9s   ", n, u.word(U.groupId), vpstat_type_text(type), sniffing);
    std::uint64_t m = u.get(U.capacity) / 2048;
    // Example: m = 1536 gives t = 1586, which prints as 1 GB and 562 / 103 = 5 tenths, "1.5 GB".
    // -mb or fewer than 1024 units of m keeps the MB form.
    if (m < 1024 || mb) {
        out("%5d MB  ", static_cast<std::uint32_t>(m));
    } else {
        std::uint64_t t = m + 50;
        out("%3d.%d GB  ", static_cast<std::uint32_t>(t / 1024), static_cast<std::uint32_t>(t % 1024 / 103));
    }
    out("%7s   ", verify);
    out("   %3s   ", progress);
    // vpstat always reads the global rate, so only a read value equal to the unset mark falls back
    // to the unit's own rate.
    out("   %3d", sniffRate == kGlobalRateUnset ? unitSniffRate(u) : sniffRate);
    out("    %3d", u.word(U.chkptVerifyTime) / 3600);
    out(" %3d\n", vpstat_te_word(n, layouts().passesWord));
}

namespace cmd {

void vpstat(const Call& call) {
    if (!loadVerifyState(true) || !anyGroupInUse("vpstat"))
        return;
    Options o;
    if (!parseOptions(call.args, o))
        return;
    out("Summary of Verifies: \n\n");
    if (o.count) {
        out("     ");
        out("Count");
    }
    out("       RAID           Sniffing              Verify     Percent   Sniff  BV   Total\n");
    out(" LUN   Group Type     State      Capacity    Type      Complete  Rate   Time Passes \n");
    out(" ----  ----- -----    --------   --------  --------    --------  -----  ---- ----- \n");
    ListUnit list = lister(o);
    // -rg wins over -sp. With -sp alone, SP A's units are listed, then a blank line, then SP B's;
    // a letter lists only that SP.
    if (o.byGroup) {
        for (std::uint32_t g = o.first; g <= o.last; ++g)
            if (!listGroupUnits(g, o.filter, list))
                return;
    } else if (o.bySp) {
        if (o.spLetter != 'b')
            listUnitsInOrder(o.filter, 'A', list);
        if (!o.spLetter)
            out("\n");
        if (o.spLetter != 'a')
            listUnitsInOrder(o.filter, 'B', list);
    } else {
        listUnitsInOrder(o.filter, 0, list);
    }
}

void vpsniff(const Call&) {
    // vpsniff does not read the global rate, so its rate column always shows the unit's own rate.
    if (!loadVerifyState(false) || !anyGroupInUse("vpsniff"))
        return;
    const LuRaidLayouts& L = luRaidLayouts();
    const VerifyLayouts& V = layouts();
    out("Summary of Sniff Verify Information: \n\n");
    out("       Request     Sniff\n");
    out(" LUN   Size(blks)  Rate\n");
    out(" ----  ----------  ------- \n");
    for (std::uint32_t n = 0; n < L.adm.units.count; ++n) {
        View u = admMirror().unit(n);
        if (!hasGroup(u))
            continue;
        View r = unitGroup(u);
        // Only the unit that its group names as vpLun is listed, and only while a sniff verify
        // runs and the unit has a verify entry.
        if (r.word(L.group.vpLun) != n || !(r.word(L.group.vpFlags) & kRgSniffVerify) || vpTeAddress(n) == 0)
            continue;
        Record te(V.vpTeSize);
        // A failed VP_TE read ends the whole listing, not just this unit.
        if (!te.readBlock(vpTeAddress(n), "VP_TE*"))
            return;
        // The request size is cut to 32 bits for printing.
        out(" %4d  %8d  ", n, static_cast<std::uint32_t>(te.get(V.sniffRequestSize)));
        out("  %3d\n", unitSniffRate(u));
    }
}

}  // namespace cmd
}  // namespace brendl
