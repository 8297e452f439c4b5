// !lgshowmap, !lghash and !lgsegsmaps: the log-RAID layer's map elements, the preconditions of a
// lookup of a unit's data, and the segments and maps counted per unit, per RAID group and in
// total.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/lu_records.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!lgshowmap <group> <map-index>\n  Display Map information \n", kTarget32Flavours},
    {"!lghash <lun> <lba> <len>\n  Display address of where user data is located (R5 or Ze5 log) \n",
     kTarget32Flavours},
    {"!lgsegsmaps\n  Display amount of L2 maps and segments for all RAID GROUPs\n!lgsegsmaps <raid group id>\n  "
     "Display amount of L2 maps and segments for the specified RAID GROUP\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kNoLun = 0xFFFFFFFF;
constexpr std::uint32_t kGroupInLogRaid = 0x2;  // RAID_GROUP word 4, bit 1
// The log-RAID views test the low byte of the unit's state word as bind flags, not the whole word.
constexpr std::uint32_t kBoundFlag = 0x1;      // lghash: bound
constexpr std::uint32_t kCleaningFlags = 0x7;  // lgsegsmaps: a unit whose cleaning elements count

// Reads one byte at the state field's offset, so only the low eight bits reach kBoundFlag and
// kCleaningFlags; e.g. a state word 0x00000104 gives 0x04, which passes kCleaningFlags but not
// kBoundFlag.
std::uint32_t bindFlags(const Record& unit) { return unit.word(u8(luRaidLayouts().unit.state.offset)); }

const LogRaidLayouts& layouts() { return luRaidLayouts().services.lg; }

// Extracts width bits starting at bit from; e.g. word 0x12345678, from 8, width 4 gives 0x123456 &
// 0xF = 6. width must stay below 32, as 1u << 32 is undefined.
std::uint32_t bits(std::uint32_t word, std::uint32_t from, std::uint32_t width) {
    return (word >> from) & ((1u << width) - 1);
}

// The record at symbol + index × size, one read; the index only places it in target memory.
bool readIndexed(const char* symbol, std::uint32_t index, const char* name, Record& record, std::uint32_t size) {
    std::uint64_t base = resolveSymbol(symbol);
    if (base == 0)
        return false;
    // index * size is computed in 32 bits, and the sum is narrowed to a 32-bit target address.
    return record.readOnce(static_cast<std::uint32_t>(base + index * size), name);
}

bool readRgMemory(std::uint32_t group, Record& memory) {
    return readIndexed("VERIDADOR!raid_group_memory", group, "RG_MEMORY_T", memory, layouts().rgMemorySize);
}

// The count of a 12-byte list head at symbol + index × 12.
bool readListCount(const char* symbol, std::uint32_t index, const char* name, std::uint32_t* count) {
    Record list(layouts().listSize);
    if (!readIndexed(symbol, index, name, list, layouts().listSize))
        return false;
    *count = list.word(layouts().listCount);
    return true;
}

// The LUN in slot of group's RAID_GROUP; false after the reader's message.
bool lg_lun_of_slot(std::uint32_t slot, std::uint32_t group, std::uint32_t* lun) {
    Record r = raidGroupRecord();
    if (!lg_read_raid_group(group, r))
        return false;
    *lun = r.view().element(layouts().groupLunSlots, slot).word(u32(0));
    return true;
}

// Segment and map counts, summed per unit, then per group, then over all groups; both start at 0,
// so a failed read contributes nothing.
struct Totals {
    std::uint32_t segments = 0, maps = 0;
};

// One unit's line; its totals stay 0 after a failed read.
Totals lg_print_lun_segs_maps(std::uint32_t lun, const Record& unit) {
    const LogRaidLayouts& G = layouts();
    Totals none;
    Record entry(G.minorSize);
    // lun indexes the minor device table directly; a failed read returns zeros before anything
    // prints, so the unit gets no line.
    if (!readIndexed("VERIDADOR!lg_minor_device_table", lun, "LG_MINOR_DEVICE_TABLE", entry, G.minorSize))
        return none;
    std::uint32_t cleaning = 0, hot = 0;
    if (std::uint32_t matrix = entry.word(G.minorCleanMatrix)) {
        Record m(G.cleanMatrixSize);
        if (!m.readOnce(matrix, "LG_CLEAN_MATRIX"))
            return none;
        cleaning = m.word(G.cleaningCount);
    }
    // A zero pointer leaves its count at 0 without a read; the host list's segment list head lies
    // hostListSegments bytes into the host list.
    if (std::uint32_t hostList = entry.word(G.minorHostList)) {
        Record h(G.hostListSize);
        if (!h.readOnce(hostList, "LG_HOSTLIST"))
            return none;
        Record list(G.listSize);
        if (!list.readOnce(hostList + G.hostListSegments, "LG_SEGMENT_LIST"))
            return none;
        hot = list.word(G.listCount);
    }
    std::uint32_t dirty = 0, freeSegments = 0, freeMaps = 0, unassignedSegments = 0, unassignedMaps = 0;
    Record word(4);
    if (!readIndexed("VERIDADOR!lg_map_hash_table_cnt", lun, "UINT_32", word, 4))
        return none;
    dirty = word.word(u32(0));
    // The four per-unit list heads are read in order, and the first failure returns zeros, so a
    // unit is printed only when every read succeeds.
    if (!readListCount("VERIDADOR!lg_lun_seg_sum_freelist", lun, "LG_SEGMENT_LIST", &freeSegments) ||
        !readListCount("VERIDADOR!lg_lun_map_freelist", lun, "LG_LIST", &freeMaps) ||
        !readListCount("VERIDADOR!lg_unassigned_seg_list", lun, "LG_SEGMENT_LIST", &unassignedSegments) ||
        !readListCount("VERIDADOR!lg_unassigned_map_list", lun, "LG_LIST", &unassignedMaps))
        return none;
    out("\nDirty elements\t\t          \t%10d \t%3d", dirty, lun);
    out("\n\tCleaning M.   \t%10d\t", cleaning);
    out("\n\tHot list      \t%10d", hot);
    out("\nFree elements \t\t%10d\t%10d", freeSegments, freeMaps);
    out("\nUnassign e.   \t\t%10d\t%10d\n", unassignedSegments, unassignedMaps);
    // The hot-list count is printed but never totaled, and cleaning counts only when the bind byte
    // has any of its low three bits set. E.g. cleaning 5, unassigned 2, free 10: flags 0x04 give
    // 17 segments, flags 0x08 give 12.
    bool cleans = (bindFlags(unit) & kCleaningFlags) != 0;
    return {(cleans ? cleaning : 0) + unassignedSegments + freeSegments, freeMaps + unassignedMaps};
}

// The unit chains of one run together take at most as many units as the table holds: on sound
// data every unit lies on one group's chain.
ChainBound unitChainsBound() {
    std::uint32_t units = luRaidLayouts().adm.units.count;
    return ChainBound(units, units);
}

Totals lg_print_rg_segs_maps(std::uint32_t group, ChainBound& units) {
    const LuRaidLayouts& L = luRaidLayouts();
    clearAbort();
    Totals totals;
    Record r = raidGroupRecord();
    // A group that fails to read or has stateFlags 0 returns zero totals without printing the
    // header line.
    if (!lg_read_raid_group(group, r) || r.word(L.group.stateFlags) == 0)
        return totals;
    out("\n              \t\t\tSegments  \tMaps \tUnit");
    // units is shared by every call in one run, so the bound counts units across all groups'
    // chains, not per group.
    WalkGuard walk(units);
    // The chain starts at the unit in slot 0 and follows each unit's rgNextLun until kNoLun; a
    // failed unit read ends the chain but keeps the totals gathered so far.
    for (std::uint32_t lun = r.view().element(layouts().groupLunSlots, 0).word(u32(0)); lun != kNoLun;) {
        if (!walk.nextNumber(lun, "unit"))
            break;
        Record u = logicalUnitRecord();
        if (!lg_read_logical_unit(lun, u))
            break;
        Totals t = lg_print_lun_segs_maps(lun, u);
        totals.segments += t.segments;
        totals.maps += t.maps;
        // The next unit comes from the unit record just read, so a failed lg_print_lun_segs_maps
        // still lets the chain go on.
        lun = u.word(L.unit.rgNextLun);
    }
    return totals;
}

}  // namespace

namespace cmd {

void lgshowmap(const Call& call) {
    const LogRaidLayouts& G = layouts();
    std::uint32_t group = getArgN(call.args, 1);
    std::uint32_t index = getArgN(call.args, 2);
    // Group ids above maxGroup are refused before any read; maxGroup itself is allowed, and so is
    // an index equal to highest below.
    if (group > G.maxGroup) {
        out("ERROR: Bad group id\n");
        return;
    }
    Record memory(G.rgMemorySize);
    if (!readRgMemory(group, memory))
        return;
    if (memory.word(G.mapMemory) == 0) {
        out("No map memory allocated for group: %d\n", group);
        return;
    }
    std::uint32_t highest = memory.word(G.highestMap);
    if (index > highest) {
        out("Map index: %d out of range (max: %d)\n", index, highest);
        return;
    }
    // Without a section size every map lies in the first section.
    std::uint32_t perSection = memory.word(G.mapsPerSection);
    // e.g. 64 maps per section and index 130 give target section 2 (130 / 64).
    std::uint32_t target = perSection == 0 ? 0 : index / perSection;
    std::uint32_t address = memory.word(G.firstSection);
    Record section(G.sectionSize);
    if (!section.readOnce(address, "RG_MEMORY_SECTION_T"))
        return;
    out("start section: %d addr: 0x%08x\n", target, address);
    clearAbort();
    WalkGuard walk;
    // Follows sectionNext target times from the first section, rereading the section at each hop;
    // walk.next returning false or a failed read ends the view with nothing more printed.
    for (std::uint32_t k = 0; k < target; ++k) {
        address = section.word(G.sectionNext);
        if (!walk.next(address) || !section.readOnce(address, "RG_MEMORY_SECTION_T"))
            return;
    }
    std::uint32_t elements = section.word(G.sectionElements);
    out("end section: 0x%08x end addr: 0x%08x\n", address, elements);
    // The element's place in its section is index minus the section's first index; e.g. first
    // index 128, index 130 and 16-byte elements put it 32 bytes past elements.
    std::uint32_t elementAddress = elements + (index - section.word(G.sectionFirstIndex)) * G.mapElementSize;
    Record element(G.mapElementSize);
    if (!element.readOnce(elementAddress, "LG_MAP_ELEMENT"))
        return;
    out("Map: %d Addr: 0x%08x\n", index, elementAddress);
    std::uint32_t packed = element.word(G.packed);
    // The packed word holds offset in its lowest offsetBits, then slot, then length; e.g. with 12
    // offset bits and 4 slot bits, 0x00053007 gives offset 7, slot 3, length 5.
    std::uint32_t offset = bits(packed, 0, G.offsetBits);
    std::uint32_t slot = bits(packed, G.offsetBits, G.slotBits);
    std::uint32_t length = bits(packed, G.offsetBits + G.slotBits, G.lengthBits);
    std::uint64_t lba = element.get(G.hostLba);
    out("\tHost LBA       : ");
    out("%I64d", lba);
    out(" / 0x");
    out("%08I64x", lba);
    out("\n");
    out("\tLen            : %d / 0x%x\n", length, length);
    // The unit's number comes from its group's record: a failed read there ends the view.
    std::uint32_t lun = 0;
    if (!lg_lun_of_slot(slot, group, &lun))
        return;
    out("\tLun            : %d / 0x%x\n", lun, lun);
    std::uint32_t segment = element.word(G.segment);
    out("\tSegment        : %d / 0x%x\n", segment, segment);
    out("\tSegment Offset : %d / 0x%x\n", offset, offset);
    std::uint32_t next = element.word(G.mapNext);
    out("\tNext           : %d / 0x%x\n", next, next);
}

void lghash(const Call& call) {
    const LuRaidLayouts& L = luRaidLayouts();
    const LogRaidLayouts& G = layouts();
    std::uint32_t lun = getArgN(call.args, 1);
    // The address and length are read and not used: the hash table is never allocated.
    [[maybe_unused]] std::uint32_t lba = getArgN(call.args, 2);
    [[maybe_unused]] std::uint32_t length = getArgN(call.args, 3);
    // Unit ids above maxLun are refused; maxLun itself is accepted.
    if (lun > G.maxLun) {
        out("ERROR: Bad lun id\n");
        return;
    }
    std::uint32_t table = 0;
    // The unit record comes from the ADM logical unit table, lun × unit.size past the table
    // pointer, not from the minor table.
    if (!readAdmTablePointer(target32().admTables->logicalUnitTable, "glut_p", &table))
        return;
    Record unit = logicalUnitRecord();
    if (!unit.readBlock(table + lun * L.unit.size, "LOGICAL_UNIT"))
        return;
    // Only bit 0 of the bind byte counts as bound; the message still shows the whole state word.
    if (!(bindFlags(unit) & kBoundFlag)) {
        out("ERROR: lun :%d not bound (0x%08x).\n", lun, unit.word(L.unit.state));
        return;
    }
    out("Lun %d BOUND\n", lun);
    std::uint32_t group = unit.word(L.unit.groupId);
    Record memory(G.rgMemorySize);
    if (!readRgMemory(group, memory))
        return;
    if (memory.word(G.mapMemory) == 0) {
        out("No map memory allocated for group: %d\n", group);
        return;
    }
    out("Raid group %d has map memory.\n", group);
    Record entry(G.minorSize);
    // A failed read of the unit's minor entry ends the command without the final line; the entry's
    // contents are not used.
    if (!readIndexed("VERIDADOR!lg_minor_device_tbl", lun, "LG_MINOR_DEVICE_TABLE", entry, G.minorSize))
        return;
    out("Hash table not allocated\n");
}

void lgsegsmaps(const Call& call) {
    const LuRaidLayouts& L = luRaidLayouts();
    std::uint32_t table = 0;
    if (!readAdmTablePointer(target32().admTables->raidGroupTable, "glut_p", &table))
        return;
    clearAbort();
    // Any argument selects the single-group form: the group's state is checked only inside
    // lg_print_rg_segs_maps, and the group-level free lists are not added to its total.
    if (*skipBlanks(call.args) != '\0') {
        std::uint32_t group = getArgN(call.args, 1);
        out("\n\nRaid Group %d\t\t\t\t\t\t\t\t", group);
        ChainBound units = unitChainsBound();
        Totals t = lg_print_rg_segs_maps(group, units);
        out("\nTotal per RG  \t\t%10d\t%10d", t.segments, t.maps);
        return;
    }
    Totals grand;
    ChainBound units = unitChainsBound();
    // One ChainBound covers the whole loop, so the chains of all groups share the unit count.
    for (std::uint32_t g = 0; g < L.adm.groups.count; ++g) {
        // Checked before each group, so a break stops between groups and the grand total is not
        // printed.
        if (abortRequested())
            return;
        Record r = raidGroupRecord();
        if (!r.readBlock(table + g * L.group.size, "RAID_GROUP"))
            return;
        // Groups lacking the log-RAID bit in the low byte of stateFlags, or with at most one unit,
        // are skipped and add nothing.
        if (!(r.word(u8(L.group.stateFlags.offset)) & kGroupInLogRaid) || r.word(L.group.numLuns) <= 1)
            continue;
        out("\n\nRaid Group %d\t\t\t\t\t\t\t\t", g);
        Totals t = lg_print_rg_segs_maps(g, units);
        std::uint32_t freeMaps = 0, freeSegments = 0, unassigned = 0;
        // The three group-level list heads are indexed by group; any failed read ends the command
        // without the grand total.
        if (!readListCount("VERIDADOR!lg_rg_map_freelist", g, "LG_LIST", &freeMaps) ||
            !readListCount("VERIDADOR!lg_rg_seg_sum_freelist", g, "LG_SEGMENT_LIST", &freeSegments) ||
            !readListCount("VERIDADOR!lg_unassigned_seg_freelist", g, "LG_SEGMENT_LIST", &unassigned))
            return;
        out("\nFree e. per RG\t\t%10d\t%10d", freeSegments, freeMaps);
        out("\nUnassign e./RG\t\t%10d\t%10d", unassigned, 0u);
        // e.g. unit totals of 17 segments and 4 maps, with 3 unassigned, 20 free segments and 6
        // free maps, give 40 segments and 10 maps for the group.
        t.segments += unassigned + freeSegments;
        t.maps += freeMaps;
        out("\nTotal per RG  \t\t%10d\t%10d", t.segments, t.maps);
        grand.segments += t.segments;
        grand.maps += t.maps;
    }
    out("\nTotal         \t\t%10d\t%10d", grand.segments, grand.maps);
}

}  // namespace cmd
}  // namespace brendl
