/*
 * Prints the columns of a lustat line: header, attribute letter, type text, capacity, cache
 * letters, state cell, drive notes and the background-zero note. The printers read no records:
 * callers pass words already taken from the unit and its group. lustat_print_state and
 * lustat_progress_held share groupWorksOnUnit, so the state column and the held progress cells
 * agree on when a group is working on this unit. Fixed-width texts keep the cells under
 * lustat_print_header's columns.
 */
#include "lu_raid/lustat_columns.h"

#include "framework/flavour_sets.h"
#include "framework/names.h"
#include "framework/output.h"
#include "lu_raid/status_shared.h"
#include "msfmt/msfmt.h"

namespace brendl {
namespace {

// lu_attributes
constexpr std::uint32_t kLuGeneral = 0x100000, kLuSpOnly = 0x200000, kLuDravelOnly = 0x400000;
// flags
constexpr std::uint32_t kLuExpanding = 0x40000, kBindQueued = 0x4000, kBackgroundZeroing = 0x20000000;
// RAID-group state_flags and status_flags
constexpr std::uint32_t kRgExpandingOrDefragmenting = 0xC, kExpansionHalted = 0x1;
// A background-zero percent of 255 means done, so no BZR note is printed.
constexpr std::uint32_t kBgZeroComplete = 255;

// The older drivers know the Hi-5 array and log instead of RAID-6.
const NameRow kTypeTexts[] = {
    {0x1000, " RAID-5 "},  {0x2000, "Ind-Disk"}, {0x8000, " RAID-0 "},   {0x10000, " RAID-1 "},
    {0x20000, "HotSpare"}, {0x80000, " RAID-10"}, {0x100000, " RAID-3 "},
    {0x200000, "  Hi-5  ", kOlderSourceLevel}, {0x400000, "  Log   ", kOlderSourceLevel},
    {0x800000, " RAID-6 ", kAllFlavours & ~kOlderSourceLevel},
};

// The states whose text is printed unchanged; 2 and 3 are cells, 1 depends on the flags.
struct StateText {
    std::uint32_t state;
    const char* text;
};
// Searched in order for an exact state. States 10 and 19 have no row and print "Unknown".
const StateText kStateTexts[] = {
    {0, " UNBOUND "},       {4, " ->ENA  "},     {5, "  ENA   "},      {6, "  DEG   "},
    {7, "SHDWFL "},         {8, "SHDWTP "},      {9, "SHDWUNBD "},     {11, " ->UNB  "},
    {12, " ->BIND:PEER  "}, {13, " ->ASSG:PEER"}, {14, "ENA:PEER"},    {15, "DEG:PEER"},
    {16, "SHDWFL:PEER"},    {17, "SHDWTP:PEER"}, {18, "SHDWUNBD:PEER"}, {20, " ->UNB:PEER  "},
};

// Group state bits 0x4 and 0x8 mean expanding or defragmenting. The group's expLun must also be
// this unit's number.
bool groupWorksOnUnit(const LustatStateInputs& in) {
    return (in.groupStateFlags & kRgExpandingOrDefragmenting) && in.groupExpLun == in.n;
}

}  // namespace

// With -c, each of the three header lines gains a five-character count column.
void lustat_print_header(bool count) {
    out("Logical Unit Summary: \n\n");
    if (count)
        out("     ");
    out("       RAID   LUN    Dflt.     Unit                                         \n");
    if (count)
        out("Count");
    out(" LUN   Group  Attr.  Owner     Type    Capacity   Cache  State   ");
    out(" FRUs       \n");
    if (count)
        out("-----");
    out(" ----  -----  -----  ------   -------  --------   -----  -----  -------------\n");
}

// When several bits are set, G wins over S, and S over F.
const char* lustat_attribute_text(std::uint32_t attributes) {
    if (attributes & kLuGeneral)
        return "G ";
    if (attributes & kLuSpOnly)
        return "S ";
    if (attributes & kLuDravelOnly)
        return "F ";
    return "  ";
}

const char* lustat_type_text(std::uint32_t type) { return nameOf(kTypeTexts, type, "BAD TYPE"); }

// capacity / 2048 gives megabytes. Tenths are approximated by dividing the remainder by 103. For
// example, 1536 MB in automatic mode prints "1.5 GB": (1536 + 50) / 1024 = 1, and 562 / 103 = 5.
void lustat_print_capacity(std::uint64_t capacity, int mode) {
    std::uint64_t m = capacity / 2048;
    enum { Mb, Gb, Tb } unit;
    switch (mode) {
    // Mode 0 picks the unit by size. Mode 1 stays in MB up to 1048576 MB. Modes 2 and 3 switch to
    // GB or TB from 1024 MB.
    case 0: unit = m < 1024 ? Mb : m < 1048576 ? Gb : Tb; break;
    case 1: unit = m < 1048576 ? Mb : Gb; break;
    case 2: unit = m < 1024 ? Mb : Gb; break;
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

// Each position is '-' unless its bit is set: read, write, then the ZE5 log.
void lustat_print_cache(std::uint32_t configFlags, bool clean) {
    char cache[] = "---";
    if (configFlags & 0x1)
        cache[0] = 'R';
    if (configFlags & 0x2)
        cache[1] = clean ? 'W' : 'D';
    if (configFlags & 0x10)
        cache[2] = 'L';
    out("%s   ", cache);
}

// Tests run in this order: unit expanding, group working on the unit, binding, broken or ready,
// then the fixed texts. The first match prints and returns.
void lustat_print_state(const LustatStateInputs& in) {
    const char owner = in.owner;
    const bool halted = in.groupStatusFlags & kExpansionHalted;
    if (in.flags & kLuExpanding) {
        switch (in.state) {
        case 5: case 6:
            if (halted) {
                lustat_print_cell(owner, "EXP:HALTED");
            } else {
                // A unit of no capacity has nothing to expand into.
                std::uint64_t percent = in.capacity == 0 ? 0 : in.logicalExpChkpt * 100 / in.capacity;
                char text[16];
                // The percent is cut to 32 bits before it is formatted.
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
    if (groupWorksOnUnit(in)) {
        // These texts go out directly, not through lustat_print_cell.
        out("%s", in.state == 5 || in.state == 6 ? "EXP:HALTED" : "EXP:HLTRDY");
        return;
    }
    // A binding unit shows BIN:Q'D when queued. Otherwise it shows a fixed 0 percent.
    if (in.state == 1) {
        if (in.flags & kBindQueued)
            out("%s", "BIN:Q'D ");
        else
            out("BIN:%02d%% ", 0);
        return;
    }
    if (in.state == 2 || in.state == 3) {
        const char* text = in.state == 2 ? "BRK" : "RDY";
        if (!in.paddedBrokenReady) {
            lustat_print_cell(owner, text);
        } else {
            // In padded form, a unit owned by the local SP is marked with '*'.
            const bool local = owner == (spstat_local_is_spb() ? 'B' : 'A');
            out("  %s%s", text, local ? "*  " : "   ");
        }
        return;
    }
    for (const StateText& row : kStateTexts)
        if (row.state == in.state) {
            out("%s", row.text);
            return;
        }
    out("%s", "Unknown");
}

// Held when the group works on the unit and the state's low three bits are clear. For example,
// state 8 is held and state 5 is not.
bool lustat_progress_held(const LustatStateInputs& in) {
    return groupWorksOnUnit(in) && (in.state & 0x7) == 0;
}

// Progress notes come first, in the order EQZ, PC, REB. A held unit shows '*' in place of the
// percent. progress is called only when a percent is actually printed. A code matching no test
// prints no note.
void lustat_print_drive_note(std::uint32_t code, bool held, bool databaseRebuild,
                             const std::function<std::uint32_t()>& progress) {
    if (code & 0x400) {
        if (held)
            out("(EQZ:*)");
        else
            out("(EQZ:%d%%)", progress());
    } else if (code & 0x20000) {
        if (held)
            out("(PC:*)");
        else
            out("(PC:%d%%)", progress());
    } else if (code & 0x200) {
        if (held)
            out("(REB:*)");
        else if (databaseRebuild)
            out("(REB:DB)");
        else
            out("(REB:%d%%)", progress());
    } else if (code == 0) {
        out("(OFF)");
    } else if (code & 0x1) {
        out("(DEAD)");
    } else if (code & 0x2) {
        out("(PUP)");
    } else if (code & 0x10) {
        out("(FMT)");
    } else if (code & 0x10000) {
        out("(PROB)");
    }
}

// Only a unit with the background-zeroing flag set that has not reached 255 gets the note.
void lustat_print_zeroing(std::uint32_t flags, std::uint32_t percent) {
    if ((flags & kBackgroundZeroing) && percent != kBgZeroComplete)
        out("(BZR:%d%%)", percent);
}

}  // namespace brendl
