// !raid_schedule, !raid_print_schedule_gb, !raid_print_schedule_db: the RAID-group driver's
// schedule databases. !raid_freed_list, !raid_print_freed_fruts, !raid_print_freed_siots: the
// buffer-manager vectors the driver released, named by their memory group.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/raid_frame.h"
#include "lu_raid/raid_requests.h"

namespace brendl {
namespace {

// Prints two kinds of driver state. The schedule commands read the GB pointer table, print the
// schedule GB and follow its chain of DB records. The freed-list commands follow a chain of
// buffer-manager vectors, name each vector's group by matching its group pointer against pointers
// read from the driver's group symbols, cached in groups until a reset, and print FRUTS and SIOTS
// through the request printers or an SG list as a short summary. A unit or group filter is tested
// by climbing from the request to its IOTS; any failed read ends the walk.
const HelpRecord kHelp[] = {
    {"!raid_freed_list <siots pointer>\n   Display the freed list for a given siots\n", kTarget32Flavours},
    {"!raid_print_freed_fruts [unit]\n   Display the freed fruts list.  Optionally select unit to search for.\n",
     kTarget32Flavours},
    {"!raid_print_freed_siots [unit]\n   Display the freed fruts list. Optionally select unit to search for.\n",
     kTarget32Flavours},
    {"!raid_schedule\n   Print schedule database for all groups\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// A unit or group of 0xFFFF means no filter; a request passes when its IOTS matches either the
// unit or the group.
constexpr std::uint32_t kNoFilter = 0xFFFF;
constexpr const char* kFrutsGroup = "VERIDADOR!BM_FRUTS_ID";
constexpr const char* kSiotsGroup = "VERIDADOR!BM_SUBIOTS_ID";

// The memory groups the freed-list views name, each with the flavours whose driver has it.
struct MemoryGroup {
    const char* symbol;
    const char* line;  // printed when the group's pointer is first read; null: none
    const char* name;
    std::uint32_t kind;     // RAID_COMMON kind of what the group's memory holds; 0: none
    // The summary reads elements 0, n - 1 and n, the last as terminator: a count of 8 reads
    // elements 0, 7 and 8. A count of 0 prints no summary, as for the older driver's SG entries.
    std::uint32_t sgCount;  // SG elements of the group's lists; 0: not an SG group
    FlavourSet flavours = kTarget32Flavours;
};

// The older driver has neither the control and data buffer groups nor the SG lengths.
const MemoryGroup kGroups[] = {
    {kFrutsGroup, nullptr, "FRU_TS", kKindFruts, 0},
    {kSiotsGroup, nullptr, "SUB_IOTS", kKindSiots, 0},
    {"VERIDADOR!BM_SG_1_ID", "1: 0x%x\n", "BM_SG_1_ID", 0, 1, kNewerSourceLevel},
    {"VERIDADOR!BM_SG_9_ID", "9: 0x%x\n", "BM_SG_9_ID", 0, 8, kNewerSourceLevel},
    {"VERIDADOR!BM_SG_33_ID", "33: 0x%x\n", "BM_SG_33_ID", 0, 32, kNewerSourceLevel},
    {"VERIDADOR!BM_SG_129_ID", "129: 0x%x\n", "BM_SG_129_ID", 0, 128, kNewerSourceLevel},
    {"VERIDADOR!BM_SG_1_ID", "1: 0x%x\n", "BM_SG_1_ID", 0, 0, kOlderSourceLevel},
    {"VERIDADOR!BM_SG_9_ID", "9: 0x%x\n", "BM_SG_9_ID", 0, 0, kOlderSourceLevel},
    {"VERIDADOR!BM_SG_33_ID", "33: 0x%x\n", "BM_SG_33_ID", 0, 0, kOlderSourceLevel},
    {"VERIDADOR!BM_SG_129_ID", "129: 0x%x\n", "BM_SG_129_ID", 0, 0, kOlderSourceLevel},
    {"VERIDADOR!bm_16kb_group_ptr", "CTL: 0x%x\n", "CTL BUFF", 0, 0, kNewerSourceLevel},
    {"VERIDADOR!bm_data_16kb_group_ptr", "DAT: 0x%x\n", "DAT BUFF", 0, 0, kNewerSourceLevel},
    {"VERIDADOR!bm_small_group_ptr", "DAT: 0x%x\n", "SMALL BUFF", 0, 0, kNewerSourceLevel},
    {"VERIDADOR!bm_sector_group_ptr", "DAT: 0x%x\n", "SECTOR BUFF", 0, 0, kNewerSourceLevel},
    {"VERIDADOR!BM_VCTS_ID", "DAT: 0x%x\n", "VCTS", 0, 0, kNewerSourceLevel},
};
// The count also sizes the parallel arrays in KnownGroups, so entries line up by index.
constexpr int kGroupCount = sizeof kGroups / sizeof kGroups[0];
// With no kind and no SG count, a vector of an unknown group prints only its header line, if any.
const MemoryGroup kInvalidGroup = {nullptr, nullptr, "INVALID", 0, 0};

// The group pointers read so far. A symbol that does not resolve is tried again at the next use;
// after the first failed read the table counts as filled, and what it did not read names nothing.
struct KnownGroups {
    bool known[kGroupCount] = {};
    std::uint32_t pointer[kGroupCount] = {};
    bool filled = false;
};
KnownGroups groups;
// The framework's reset restores an empty table, so group pointers are read again on the next use.
const ResetHook resetGroups([] { groups = KnownGroups(); });

// False when a pointer read failed (its failure line printed): that ends the walk or command.
bool fillGroupTable() {
    // Once filled is set the loop does nothing, so after a failure later calls answer true without
    // reading.
    for (int i = 0; i < kGroupCount && !groups.filled; ++i) {
        if (groups.known[i] || !inFlavours(kGroups[i].flavours))
            continue;
        std::uint64_t symbol = host::getExpression(kGroups[i].symbol);
        // An unresolved symbol stays unknown and is tried again on the next call.
        if (symbol == 0)
            continue;
        std::uint32_t pointer = 0;
        if (!readTargetRecord(symbol, "BM_MEMORY_GROUP *", &pointer, sizeof pointer)) {
            groups.filled = true;
            return false;
        }
        groups.known[i] = true;
        groups.pointer[i] = pointer;
        // Each group's line prints once, when its pointer is first read, so it may appear in the
        // middle of a walk's output.
        if (kGroups[i].line)
            out(kGroups[i].line, pointer);
    }
    return true;
}

// The group of a vector; null when filling the table failed.
const MemoryGroup* bm_group_name(std::uint32_t groupPointer) {
    if (!fillGroupTable())
        return nullptr;
    // Only known entries of the current flavour with a nonzero pointer can match; the first match
    // in table order wins, and a group pointer of 0 always names INVALID.
    for (int i = 0; i < kGroupCount; ++i)
        if (groups.known[i] && inFlavours(kGroups[i].flavours) && groups.pointer[i] != 0 &&
            groups.pointer[i] == groupPointer)
            return &kGroups[i];
    return &kInvalidGroup;
}

// Whether the request at memory (a FRUTS or a SIOTS) belongs to the unit or group of the filter:
// its IOTS is found through the parents. 1 or 0, or -1 after a failed read.
int requestMatches(std::uint32_t memory, bool fruts, std::uint32_t unit, std::uint32_t group) {
    const RaidDriverLayouts& R = raidDriverLayouts();
    std::uint32_t siotsAddress = memory;
    // A FRUTS's parent is its SIOTS, and a SIOTS's parent is its IOTS, where the unit and group
    // are kept.
    if (fruts) {
        Record record(R.fruts.size);
        if (!record.readOnce(memory, "RAID_FRU_TS"))
            return -1;
        siotsAddress = record.word(R.common.parent);
    }
    Record siots = siotsRecord();
    if (!read_raid_siots(siotsAddress, "RAID_SUB_IOTS", siots))
        return -1;
    Record iots = iotsRecord();
    if (!iots.readBlock(siots.word(R.common.parent), "RAID_IOTS"))
        return -1;
    return iots.word(R.iots.unit) == unit || iots.word(R.iots.group) == group;
}

// Reads SG element i of the list at memory; false (message printed) when it cannot be read.
bool readSgElement(std::uint32_t memory, std::uint32_t i, std::uint32_t& address, Record& element) {
    const BufferManagerLayout& B = raidDriverLayouts().bm;
    // Elements are contiguous, so element i lies i element sizes past memory.
    address = memory + i * B.sgElementSize;
    return element.readOnce(address, "BM_SG_ELEMENT");
}

bool printSgSummary(std::uint32_t memory, std::uint32_t n) {
    const BufferManagerLayout& B = raidDriverLayouts().bm;
    Record element(B.sgElementSize);
    std::uint32_t address = 0;
    if (!readSgElement(memory, 0, address, element))
        return false;
    out("   SG Length is: %d first:0x%x,0x%x", n, element.word(B.sgCount), element.word(B.sgAddress));
    // With n of 1, element 0 is read twice, as both first and last.
    if (!readSgElement(memory, n - 1, address, element))
        return false;
    out(" [%x][%d]last:0x%x,0x%x ", address, n - 1, element.word(B.sgCount), element.word(B.sgAddress));
    if (!readSgElement(memory, n, address, element))
        return false;
    out("[%x][%d]Terminator:0x%x,0x%x\n", address, n, element.word(B.sgCount), element.word(B.sgAddress));
    return true;
}

void raid_walk_freed_list(std::uint32_t first, std::uint32_t unit, std::uint32_t group, bool header) {
    const BufferManagerLayout& B = raidDriverLayouts().bm;
    if (!fillGroupTable())
        return;
    if (header)
        out("[pointer]  [BM group ptr]  [memory ptr] [group type]\n");
    // Either filter set makes every FRUTS and SIOTS pay for the parent reads before it prints.
    bool filtered = unit != kNoFilter || group != kNoFilter;
    Record vector(B.vectorSize);
    WalkGuard walk;
    // A skipped vector still advances, because the loop step reads the next link from the vector
    // just read.
    for (std::uint32_t address = first; address != 0 && walk.next(address); address = vector.word(B.vectorNext)) {
        if (!vector.readOnce(address, "BM_MEMORY_VECTOR"))
            return;
        std::uint32_t groupPointer = vector.word(B.vectorGroup);
        std::uint32_t memory = vector.word(B.vectorMemory);
        const MemoryGroup* named = bm_group_name(groupPointer);
        if (!named)
            return;
        const MemoryGroup& g = *named;
        if (header)
            out("0x%8X   0x%8X   0x%8X     %s\n", address, groupPointer, memory, g.name);
        if (g.kind == kKindFruts || g.kind == kKindSiots) {
            bool fruts = g.kind == kKindFruts;
            if (filtered) {
                int match = requestMatches(memory, fruts, unit, group);
                if (match < 0)
                    return;
                if (match == 0)
                    continue;
            }
            // A FRUTS or SIOTS that cannot be read ends the walk.
            if (!(fruts ? raid_print_fruts(memory, 1, true) : raid_print_siots(memory, 1)))
                return;
        } else if (g.sgCount != 0 && !printSgSummary(memory, g.sgCount)) {
            return;
        }
    }
}

void printFreedGroup(const Call& call, const char* symbol) {
    clearAbort();
    const BufferManagerLayout& B = raidDriverLayouts().bm;
    std::uint32_t pointer = 0;
    // The group symbol's address is cut to 32 bits, and that location holds a pointer to the
    // group, whose freed chain heads the walk.
    if (!readTargetRecord(std::uint32_t(host::getExpression(symbol)), "BM_MEMORY_GROUP *", &pointer, sizeof pointer))
        return;
    Record group(B.groupSize);
    if (!group.readOnce(pointer, "BM_MEMORY_GROUP"))
        return;
    std::uint32_t unit = kNoFilter, groupFilter = kNoFilter;
    // With any argument, the first number is the unit filter and the second the group filter.
    if (*skipBlanks(call.args) != '\0') {
        unit = getArgN(call.args, 1);
        groupFilter = getArgN(call.args, 2);
    }
    raid_walk_freed_list(group.word(B.freedChain), unit, groupFilter, false);
}

void raid_print_schedule_gb_rec(std::uint32_t address, std::uint32_t mode) {
    const ScheduleLayout& S = raidDriverLayouts().schedule;
    Record gb(S.gbSize);
    if (!gb.readOnce(address, "RAID_SCHEDULE_GB"))
        return;
    out("SCHEDULE_GB: ");
    // Mode 0 gives the short GB line; any other mode adds the generating and maximum-generated
    // counts.
    if (mode == 0) {
        out("\tptr: 0x%X ", address);
        out("\tcount: %d ", gb.word(S.count));
        out("\twait: %d\n", gb.word(S.wait));
    } else {
        out("\tptr: 0x%X; ", address);
        out("\tcount: %d; ", gb.word(S.count));
        out("\twait: %d; ", gb.word(S.wait));
        out("\tgenerating count: %d; ", gb.word(S.generating));
        out("\tmax generated siots: %d;\n", gb.word(S.maxGenerated));
    }
}

void raid_print_schedule_db_rec(std::uint32_t address, std::uint32_t mode) {
    const ScheduleLayout& S = raidDriverLayouts().schedule;
    Record db(S.dbSize);
    if (!db.readOnce(address, "RAID_SCHEDULE_DB"))
        return;
    out("\tSCHEDULE_DB: ");
    out("\t\tptr: 0x%X ", address);
    // Only a nonzero mode shows the list links of the DB.
    if (mode != 0) {
        out("\t\tnext ptr: 0x%X ", db.word(S.next));
        out("\t\tprev ptr: 0x%X ", db.word(S.previous));
    }
    out("\t\tgroup: %d ", db.word(S.group));
    out("\t\tactdo: %d ", db.word(S.actdo));
    out("\t\tmaxdo: %d ", db.word(S.maxdo));
    out("\t\tavload: %d\n", db.word(S.avload));
}

}  // namespace

namespace cmd {

void raid_schedule(const Call& call) {
    clearAbort();
    const RaidDriverLayouts& R = raidDriverLayouts();
    const ScheduleLayout& S = R.schedule;
    std::uint32_t mode = getArgN(call.args, 1);
    Record pointers(R.gbPointers.size);
    if (!raid_read_gb_pointers(pointers))
        return;
    std::uint32_t gbAddress = pointers.word(R.gbPointers.scheduleGb);
    raid_print_schedule_gb_rec(gbAddress, mode);
    Record gb(S.gbSize);
    // The GB is read again here for its first link, since the printer does not pass its record
    // back.
    if (!gb.readOnce(gbAddress, "RAID_SCHEDULE_GB"))
        return;
    Record db(S.dbSize);
    WalkGuard walk;
    for (std::uint32_t address = gb.word(S.first); address != 0 && walk.next(address); address = db.word(S.next)) {
        // Each DB is read here for its next link and again by the printer; a failed read here ends
        // the list.
        if (!db.readOnce(address, "RG_SCHEDULE_DB"))
            return;
        raid_print_schedule_db_rec(address, mode);
    }
}

void raid_print_schedule_gb(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        // With no arguments only the usage line prints; a missing mode is whatever getArgN answers
        // for argument 2.
        out("!raid_print_schedule_gb <schedule gb pointer> <mode>\n");
        return;
    }
    raid_print_schedule_gb_rec(getArgN(call.args, 1), getArgN(call.args, 2));
}

void raid_print_schedule_db(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        out("!raid_print_schedule_db <schedule db pointer> <mode>\n");
        return;
    }
    raid_print_schedule_db_rec(getArgN(call.args, 1), getArgN(call.args, 2));
}

void raid_freed_list(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        out("!raid_freed_list <siots pointer>\n");
        return;
    }
    clearAbort();
    Record siots = siotsRecord();
    if (!read_raid_siots(getArgN(call.args, 1), siots))
        return;
    // The SIOTS's freed vector heads the list, and the header table is printed only for this
    // command.
    raid_walk_freed_list(siots.word(raidDriverLayouts().siots.freedVector), kNoFilter, kNoFilter, true);
}

void raid_print_freed_fruts(const Call& call) { printFreedGroup(call, kFrutsGroup); }
void raid_print_freed_siots(const Call& call) { printFreedGroup(call, kSiotsGroup); }

}  // namespace cmd
}  // namespace brendl
