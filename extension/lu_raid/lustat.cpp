// !lustat: one line per logical unit, the way the storage processor's own status tool shows it,
// decoded from a fresh copy of ADM_DATA and the logical-to-physical drive map.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/names.h"
#include "framework/output.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/lustat.h"
#include "lu_raid/status_shared.h"
#include "lu_raid/unit_listing.h"
#include "msfmt/msfmt.h"

#include <string_view>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!lustat\n  Display LUN information (ctlcmd lustat command)\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kCommand = "lustat";
constexpr const char* kUsage = "%s [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n";

// lu_attributes
constexpr std::uint32_t kLuGeneral = 0x100000, kLuSpOnly = 0x200000, kLuDravelOnly = 0x400000;
constexpr std::uint32_t kOwnerBits = 0xFFFF;
// flags
constexpr std::uint32_t kLuExpanding = 0x40000, kBindQueued = 0x4000, kBackgroundZeroing = 0x20000000;
// RAID-group state_flags and status_flags
constexpr std::uint32_t kRgExpandingOrDefragmenting = 0xC, kExpansionHalted = 0x1;
constexpr std::uint32_t kBgZeroComplete = 255;
constexpr std::uint32_t kInvalidUnit = 0xFFFFFFFF;

enum class CapacityMode { Automatic, Megabytes, Gigabytes, Terabytes };

struct Options : UnitSwitches {
    CapacityMode mode = CapacityMode::Automatic;
    std::uint32_t counter = 0;
    Options() { last = 486; }
};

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

View unitView(std::uint32_t n) { return admMirror().unit(n); }

const char* attributeText(std::uint32_t attributes) {
    if (attributes & kLuGeneral)
        return "G ";
    if (attributes & kLuSpOnly)
        return "S ";
    if (attributes & kLuDravelOnly)
        return "F ";
    return "  ";
}

// The older drivers know the Hi-5 array and log instead of RAID-6.
const NameRow kTypeTexts[] = {
    {0x1000, " RAID-5 "},  {0x2000, "Ind-Disk"}, {0x8000, " RAID-0 "},   {0x10000, " RAID-1 "},
    {0x20000, "HotSpare"}, {0x80000, " RAID-10"}, {0x100000, " RAID-3 "},
    {0x200000, "  Hi-5  ", kOlderSourceLevel}, {0x400000, "  Log   ", kOlderSourceLevel},
    {0x800000, " RAID-6 ", kAllFlavours & ~kOlderSourceLevel},
};

const char* typeText(std::uint32_t type) { return nameOf(kTypeTexts, type, "BAD TYPE"); }

// The states whose text is printed unchanged; 2 and 3 are cells, 1 depends on the flags.
struct StateText {
    std::uint32_t state;
    const char* text;
};
const StateText kStateTexts[] = {
    {0, " UNBOUND "},       {4, " ->ENA  "},     {5, "  ENA   "},      {6, "  DEG   "},
    {7, "SHDWFL "},         {8, "SHDWTP "},      {9, "SHDWUNBD "},     {11, " ->UNB  "},
    {12, " ->BIND:PEER  "}, {13, " ->ASSG:PEER"}, {14, "ENA:PEER"},    {15, "DEG:PEER"},
    {16, "SHDWFL:PEER"},    {17, "SHDWTP:PEER"}, {18, "SHDWUNBD:PEER"}, {20, " ->UNB:PEER  "},
};

void printCapacity(std::uint64_t capacity, CapacityMode mode) {
    std::uint64_t m = capacity / 2048;
    enum { Mb, Gb, Tb } unit;
    switch (mode) {
    case CapacityMode::Automatic: unit = m < 1024 ? Mb : m < 1048576 ? Gb : Tb; break;
    case CapacityMode::Megabytes: unit = m < 1048576 ? Mb : Gb; break;
    case CapacityMode::Gigabytes: unit = m < 1024 ? Mb : Gb; break;
    default: unit = m < 1024 ? Mb : Tb; break;
    }
    if (unit == Mb)
        out("%8d MB  ", static_cast<std::uint32_t>(m));
    else if (unit == Gb)
        out("%6d.%d GB  ", static_cast<std::uint32_t>((m + 50) / 1024), static_cast<std::uint32_t>((m + 50) % 1024 / 103));
    else
        out("%6d.%d TB  ", static_cast<std::uint32_t>((m + 50000) / 1048576),
            static_cast<std::uint32_t>((m + 50000) % 1048576 / 103000));
}

void printCache(const View& u, std::uint32_t state) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    std::uint32_t flags = u.word(U.cacheFlags);
    char cache[] = "---";
    if (flags & 0x1)
        cache[0] = 'R';
    if (flags & 0x2) {
        bool writable = state == 5 || state == 6 || state == 14 || state == 15 || u.word(U.cacheDirtyWord) == 0;
        cache[1] = writable ? 'W' : 'D';
    }
    if (flags & 0x10)
        cache[2] = 'L';
    out("%s   ", cache);
}

}  // namespace

void newest_lustat_state(std::uint32_t n, const View& u, const View& r, char owner) {
    const LuRaidLayouts& L = luRaidLayouts();
    std::uint32_t state = u.word(L.unit.state);
    std::uint32_t flags = u.word(L.unit.flags);
    bool halted = r.word(L.group.statusFlags) & kExpansionHalted;
    if (flags & kLuExpanding) {
        switch (state) {
        case 5: case 6:
            if (halted) {
                lustat_print_cell(owner, "EXP:HALTED");
            } else {
                std::uint64_t capacity = u.get(L.unit.capacity);
                std::uint64_t percent = capacity == 0 ? 0 : r.get(L.group.logicalExpChkpt) * 100 / capacity;
                char text[16];
                msfmt::format(text, sizeof text, "EXP:%2d%% ", static_cast<std::uint32_t>(percent));
                lustat_print_cell(owner, text);
            }
            return;
        case 14: case 15:
            lustat_print_cell(owner, halted ? "EXP:HALTED" : "EXP:RDY");
            return;
        case 2:
            lustat_print_cell(owner, "EXP:BRK");
            return;
        default:
            lustat_print_cell(owner, "EXP:RDY");
            return;
        }
    }
    if ((r.word(L.group.stateFlags) & kRgExpandingOrDefragmenting) && r.word(L.group.expLun) == n) {
        out("%s", state == 5 || state == 6 ? "EXP:HALTED" : "EXP:HLTRDY");
        return;
    }
    if (state == 1) {
        if (flags & kBindQueued)
            out("%s", "BIN:Q'D ");
        else
            out("BIN:%02d%% ", 0);
        return;
    }
    if (state == 2 || state == 3) {
        lustat_print_cell(owner, state == 2 ? "BRK" : "RDY");
        return;
    }
    for (const StateText& row : kStateTexts)
        if (row.state == state) {
            out("%s", row.text);
            return;
        }
    out("%s", "Unknown");
}

namespace {

// Data disks of a unit for the progress cells; 0 or less when it has none.
std::int64_t dataDisks(std::uint32_t type, std::uint32_t width) {
    const UnitTypeRules& T = luRaidLayouts().types;
    std::int64_t w = width;
    if (type & 0x90000)
        return w / 2;
    if (type & T.doubleParity)
        return w - 2;
    if (type & T.parityTypes)
        return w - 1;
    return w;
}

}  // namespace

std::uint32_t lustat_progress_percent(std::uint32_t n, std::uint32_t width, std::uint64_t offset,
                                      std::uint64_t checkpoint) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    View u = unitView(n);
    std::int64_t disks = dataDisks(u.word(U.unitType), width);
    // A unit without a data disk has no extent to measure progress on.
    if (disks <= 0)
        return 0;
    std::uint64_t extent = u.get(U.capacity) / static_cast<std::uint64_t>(disks);
    if (checkpoint <= offset)
        return 0;
    if (checkpoint >= offset + extent)
        return 100;
    std::uint64_t done = checkpoint - offset;
    return static_cast<std::uint32_t>(extent < 100 ? done * 100 / extent : done / (extent / 100));
}

std::uint32_t lustat_fru_progress(std::uint32_t n, std::uint32_t p) {
    const LuRaidLayouts& L = luRaidLayouts();
    const AdmImage& adm = admMirror();
    View u = unitView(n);
    View r = unitGroup(u);
    std::uint32_t drive = u.element(L.unit.fruInfo, p).word(L.fruInfo.drive);
    std::uint32_t partition = u.word(L.unit.partitionIndex);
    if (fru_display_state(adm, drive) & (0x400 | 0x20000)) {
        drive = entryNumber(drive, L.adm.frus) == kNoEntry ? kInvalidUnit : log_to_phy_fru_copy[drive];
        partition = 0;
    }
    std::uint64_t checkpoint = fru_partition_checkpoint(adm, drive, partition);
    std::uint64_t logical = r.get(L.group.logicalExpChkpt);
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
    out("%4d   %3d      %s    SP-%c    %s", n, u.word(L.unit.groupId), attributeText(attributes), owner,
        typeText(u.word(L.unit.unitType)));
    printCapacity(u.get(L.unit.capacity), static_cast<CapacityMode>(mode));
    printCache(u, state);
    L.bodies.lustatState(n, u, r, owner);

    bool held = (r.word(L.group.stateFlags) & kRgExpandingOrDefragmenting) && r.word(L.group.expLun) == n &&
                (state & 0x7) == 0;
    std::uint32_t positions = u.word(L.unit.numFrus);
    if (positions > L.unit.fruInfo.count)
        positions = L.unit.fruInfo.count;
    for (std::uint32_t p = 0; p < positions; ++p) {
        std::uint32_t d = u.element(L.unit.fruInfo, p).word(L.fruInfo.drive);
        out(" %d", d);
        // A drive number outside the table has nothing of ours to show.
        if (entryNumber(d, L.adm.frus) == kNoEntry)
            continue;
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
        std::uint32_t c = fru_display_state(adm, d);
        if (c & 0x400) {
            if (held)
                out("(EQZ:*)");
            else
                out("(EQZ:%d%%)", lustat_fru_progress(n, p));
        } else if (c & 0x20000) {
            if (held)
                out("(PC:*)");
            else
                out("(PC:%d%%)", lustat_fru_progress(n, p));
        } else if (c & 0x200) {
            if (held)
                out("(REB:*)");
            else if (adm.fru(d).word(L.fru.fruFlags) & 0x800)
                out("(REB:DB)");
            else
                out("(REB:%d%%)", lustat_fru_progress(n, p));
        } else if (c == 0) {
            out("(OFF)");
        } else if (c & 0x1) {
            out("(DEAD)");
        } else if (c & 0x2) {
            out("(PUP)");
        } else if (c & 0x10) {
            out("(FMT)");
        } else if (c & 0x10000) {
            out("(PROB)");
        }
    }
    std::uint32_t zeroed = u.word(L.unit.bgZeroPercent);
    if ((u.word(L.unit.flags) & kBackgroundZeroing) && zeroed != kBgZeroComplete)
        out("(BZR:%d%%)", zeroed);
    out("\n");
}

namespace {

ListUnit lister(Options& o) {
    return [&o](std::uint32_t n) {
        if (o.count)
            out("%4d. ", ++o.counter);
        lustat_print_lu(n, static_cast<int>(o.mode));
    };
}

}  // namespace

namespace cmd {

void lustat(const Call& call) {
    if (!loadFruMap("VERIDADOR!log_to_phy_fru", log_to_phy_fru_copy) || !loadAdmSnapshot("ADM_DATA_HANDLE"))
        return;
    if (!anyGroupInUse(kCommand))
        return;
    Options o;
    if (!parseOptions(call.args, o))
        return;
    out("Logical Unit Summary: \n\n");
    if (o.count)
        out("     ");
    out("       RAID   LUN    Dflt.     Unit                                         \n");
    if (o.count)
        out("Count");
    out(" LUN   Group  Attr.  Owner     Type    Capacity   Cache  State   ");
    out(" FRUs       \n");
    if (o.count)
        out("-----");
    out(" ----  -----  -----  ------   -------  --------   -----  -----  -------------\n");

    ListUnit list = lister(o);
    if (o.last != 0) {
        for (std::uint32_t g = o.first; g <= o.last; ++g)
            if (!listGroupUnits(g, o.filter, list))
                return;
    } else if (!o.bySp) {
        listUnitsInOrder(o.filter, 0, list);
    } else {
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
