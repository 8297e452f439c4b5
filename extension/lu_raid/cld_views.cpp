// !cldub, !cldtable, !cldts: the clean/dirty table, its unit blocks with their drive entries, its
// counters and memory free list, and the tracking structures in use. Each command copies the
// whole table first and works from the copy.
#include "cache/iorb_flags.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/profile.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/bd_layouts.h"
#include "lu_raid/cld_views.h"

#include <vector>

namespace brendl {
namespace {

// Help text for the three commands, each offered only on the 32-bit target flavours.
const HelpRecord kHelp[] = {
    {"!cldtable [-v]\n  Display information on the CLEAN/DIRTY table\n  -v - display verbose information including "
     "entire mem ts list\n",
     kTarget32Flavours},
    {"!cldts\n  Display information on all in use CLDTSs\n!cldts <zero-relative number>\n!cldts <CLDTS pointer>\n  "
     "Display information on the specified CLDTS\n",
     kTarget32Flavours},
    {"!cldub\n  Display information on all allocated CLDUBs\n!cldub <LU number>\n  Display information on the "
     "CLDUB, if it exists, for the specified LU\n!cldub <CLDUB pointer>\n  Display information on the specified "
     "CLDUB\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Symbol of the global that holds the table's address; cld_load_table reads a 32-bit pointer from
// it and then copies the table it points at.
constexpr const char* kCldtSymbol = "VERIDADOR!clean_dirty_table";
// Indentation for the decoded IORB flag names printed under a CLDTS's flags line.
constexpr std::uint32_t kFlagIndent = 8;
// With ten free entries, entries 0 to 4 share the first row, 5 to 8 the second and 9 the third,
// because a row ends after each index that is a non-zero multiple of four.
constexpr std::uint32_t kEntriesPerLine = 4;  // after the first line's five

// The clean/dirty offsets, sizes and arrays for the current 32-bit target; every view here reads
// fields only through these layouts.
const CldLayouts& cldLayouts() { return target32().diskServices->cld; }

// The table's address and its copy, as the last command loaded them.
struct CldTable {
    // Reset to 0 at the start of every load and set again only after the whole block has been
    // read, so it is non-zero only after a successful load.
    std::uint32_t address = 0;
    // Sized to the whole table by cld_load_table. The unit slots, counters, free-list head and
    // tail, and the CLDTS free-list head are all read from this copy, not from the target.
    Record copy{0};
};
// The one table state shared by every command in this file; each command reloads it before reading
// from it.
CldTable table;

// Takes the low 16 bits as a signed value and widens it. For example, 0xFFFF prints as 0xffffffff,
// while 0x7FFF stays 0x7fff.
std::uint32_t signExtended16(std::uint64_t value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(value)));
}

// Labels the unit with the first slot in the copied table that points at this address, or
// 0xffffffff when no slot does, as happens for an address typed directly. The CLDUB itself and its
// FRU entries are then read fresh from the target.
void cldub_print(std::uint32_t address) {
    const CldLayouts& L = cldLayouts();
    std::uint32_t lu = 0xFFFFFFFF;
    for (std::uint32_t i = 0; i < L.cldubs.count; ++i)
        if (table.copy.view().element(L.cldubs, i).word(u32(0)) == address) {
            lu = i;
            break;
        }
    Record ub(L.cldubSize);
    // When the unit cannot be read, nothing is printed for it, not even the header line.
    if (!ub.readOnce(address, "CLDUB"))
        return;
    out("CLDUB 0x%x (LU 0x%x)\n", address, lu);
    out("    VID:                          0x%x\n", ub.word(L.vid));
    out("    Open Count:                   0x%x\n", ub.word(L.openCount));
    out("    LU:                           0x%x\n", ub.word(L.lu));
    out("    CLDTS Pointers:\n");
    out("        First Active:             0x%x\n", ub.word(L.firstActive));
    out("        Last Active:              0x%x\n", ub.word(L.lastActive));
    // The state word is also resolved as a target symbol, so it is shown both as a raw value and
    // as the name it resolves to.
    out("    State:                        0x%x (%s)\n", ub.word(L.state), symbolName(ub.word(L.state)));
    out("    Clean Timeout ID:             0x%x\n", ub.word(L.cleanTimeout));
    out("    memory_ts_p:                  0x%x\n", ub.word(L.memoryTs));
    // These two counts are 16-bit fields, so they are sign-extended before printing.
    out("    Number FRUs to talk to:       0x%x\n", signExtended16(ub.get(L.fruCount)));
    out("    FRU/Event wait count:         0x%x\n", signExtended16(ub.get(L.waitCount)));
    out("    CLD FRU Information:\n");
    // One buffer is reused for every FRU entry of the unit.
    Record fru(L.fruSize);
    for (std::uint32_t i = 0; i < L.frus.count; ++i) {
        std::uint32_t fruAddress = ub.view().element(L.frus, i).word(u32(0));
        // Null slots and unreadable entries are skipped. The printed index stays the array
        // position, so gaps in the numbering show which slots were empty.
        if (fruAddress == 0 || !fru.readOnce(fruAddress, "CLD_FRU"))
            continue;
        out("        FRU[%d]:\n", i);
        out("            FRU:                  0x%x\n", fru.word(L.fru));
        out("            Last HSTART status:   0x%x\n", fru.word(L.hstart));
        out("            Last VD_ACK status:   0x%x\n", fru.word(L.vdAck));
        out("            Last DH_CODE:         0x%x\n", fru.word(L.dhCode));
        out("            OBDS request pointer  0x%x\n", fru.word(L.odbRequest));
    }
    out("    Last VD_ACK status:           0x%x\n", ub.word(L.lastAck));
    out("    Wendra kludge:\n");
    out("        Timeout ID:               0x%x\n", ub.word(L.kludgeTimeout));
    out("        Trans Count:              0x%x\n", ub.word(L.kludgeCount));
    out("    Stop Requestor:\n");
    out("        VID:                      0x%x\n", ub.word(L.stopVid));
    out("        Request ID:               0x%x\n", ub.word(L.stopRequest));
    out("        Flags:                    0x%08x\n", ub.word(L.stopFlags));
    out("\n");
}

// The header fields come from the copy loaded by the caller. With -v, the memory TS free list is
// followed on the target from its head through each entry's next link.
void cldtable_print(std::uint32_t address, bool verbose) {
    const CldLayouts& L = cldLayouts();
    const Record& t = table.copy;
    out("CLD Table 0x%x\n", address);
    out("    CM VID:                      0x%x\n", t.word(L.cmVid));
    out("    CldMemoryTsFreeMemListCnt:   0x%x\n", t.word(L.freeCount));
    out("    CldUbMemWaitCnt:             0x%x\n", t.word(L.memWaitCount));
    out("    CldMemoryTsFreeMemList.head:             0x%x\n", t.word(L.freeHead));
    out("    CldMemoryTsFreeMemList.tail:             0x%x\n", t.word(L.freeTail));
    std::uint32_t count = t.word(L.freeCount);
    // The free count from the copy bounds the walk, so a count of zero prints no entries even when
    // the head is non-zero.
    if (verbose && count > 0) {
        Record entry(L.memoryTsSize);
        std::uint32_t entryAddress = t.word(L.freeHead);
        WalkGuard walk;
        std::uint32_t onRow = 0;
        // The walk stops at a null link, after count entries, when the guard refuses a step, or
        // when a read fails, whichever comes first.
        for (std::uint32_t i = 0; entryAddress != 0 && i < count; ++i) {
            bool rowEnded = false;
            if (!walk.nextOnRow(entryAddress, onRow != 0, rowEnded))
                break;
            if (!entry.readOnce(entryAddress, "CLD_MEMORY_TS"))
                break;
            out(" %d) 0x%x", i, entryAddress);
            ++onRow;
            // The link is taken from the entry just read, before the row logic runs, so a row
            // break never changes which entry comes next.
            entryAddress = entry.word(L.memoryTsNext);
            if (i != 0 && i % kEntriesPerLine == 0) {
                out("\n");
                // Resetting the row count tells the guard that the next entry starts a fresh row.
                onRow = 0;
            }
        }
        // When the walk budget is spent, the command returns without printing the closing newline.
        if (walkBudgetSpent())
            return;
    }
    out("\n");
}

// The CLDTS array lies inside the table on the target. For example, with offset 0x40 and stride
// 0x20, index 3 lies at the table address plus 0xA0. The result only means something after a load
// has set table.address.
std::uint32_t cldtsAddress(std::uint32_t index) {
    return table.address + cldLayouts().cldts.offset + cldLayouts().cldts.stride * index;
}

// Always reads the entry fresh from the target, whether it was reached by index, by typed address,
// or as an in-use entry.
void cldts_print(std::uint32_t address) {
    const CldLayouts& L = cldLayouts();
    Record ts(L.tsSize);
    if (!ts.readOnce(address, "CLDTS"))
        return;
    out("CLDTS 0x%x\n", address);
    out("    Flags (from IORB):                    0x%04x\n", ts.word(L.tsFlags));
    printFlagBits(kFlagIndent, ca_iorb_flag_name, ts.word(L.tsFlags));
    out("    VID to respond to:                    0x%x\n", ts.word(L.tsVid));
    out("    Sender's Request ID (from IORB):      0x%x\n", ts.word(L.tsRequest));
    out("    Request ID of first BUSY (from IORB): 0x%x\n", ts.word(L.tsBusyRequest));
    out("\n");
}

// True when the arguments hold nothing but blanks.
bool emptyText(const char* args) { return *skipBlanks(args) == '\0'; }

}  // namespace

// Because table.address is cleared first and set last, a failed pointer read or block read leaves
// it at 0 for the commands that follow.
std::uint32_t cld_load_table() {
    const CldLayouts& L = cldLayouts();
    table.address = 0;
    std::uint64_t symbol = host::getExpression(kCldtSymbol);
    std::uint32_t address = 0;
    // A null pointer in the global means there is no table, and the function returns 0 without
    // touching the copy.
    if (!readTargetRecord(symbol, "CLDT Pointer", &address, sizeof address) || address == 0)
        return 0;
    table.copy = Record(L.tableSize);
    if (!table.copy.readBlock(address, "CLDT"))
        return 0;
    table.address = address;
    return address;
}

namespace cmd {

// With no argument, every non-zero unit slot is printed. A number below the slot count selects
// that LU's slot, and any larger number is taken as a CLDUB address. For example, with 0x100
// slots, 5 prints LU 5's unit and 0x81234000 prints the unit at that address.
void cldub(const Call& call) {
    const CldLayouts& L = cldLayouts();
    if (cld_load_table() == 0)
        return;
    if (emptyText(call.args)) {
        for (std::uint32_t i = 0; i < L.cldubs.count; ++i)
            if (std::uint32_t ub = table.copy.view().element(L.cldubs, i).word(u32(0)))
                cldub_print(ub);
        return;
    }
    std::uint32_t n = getArgN(call.args, 1);
    if (n >= L.cldubs.count) {
        cldub_print(n);
        return;
    }
    // An empty slot for the requested LU prints nothing.
    if (std::uint32_t ub = table.copy.view().element(L.cldubs, n).word(u32(0)))
        cldub_print(ub);
}

void cldtable(const Call& call) {
    strOpt("", "");
    // Verbose output is used only when the v option is found in the arguments.
    bool verbose = strOpt(call.args, "v") == 'v';
    // When the load fails, nothing is printed.
    if (std::uint32_t address = cld_load_table())
        cldtable_print(address, verbose);
}

// A number below the CLDTS count is an index and anything larger is an address. With no argument,
// the entries on the free list are struck out and every remaining entry is printed as in use.
void cldts(const Call& call) {
    const CldLayouts& L = cldLayouts();
    if (cld_load_table() == 0)
        return;
    if (!emptyText(call.args)) {
        std::uint32_t n = getArgN(call.args, 1);
        cldts_print(n < L.cldts.count ? cldtsAddress(n) : n);
        return;
    }
    // Every entry starts marked as in use; only the free-list walk below clears marks.
    std::vector<bool> inUse(L.cldts.count, true);
    Record ts(L.tsSize);
    // The head comes from the copy, while each later link is read from the target entry itself.
    std::uint32_t free = table.copy.word(L.availableHead);
    // The free list is a chain: at most the array's entries, a cycle caught, on the budget.
    WalkGuard walk(L.cldts.count);
    while (free != 0 && walk.next(free)) {
        // An address outside the array marks nothing.
        std::uint32_t offset = free - cldtsAddress(0);
        if (free >= cldtsAddress(0) && offset / L.cldts.stride < L.cldts.count)
            inUse[offset / L.cldts.stride] = false;
        if (!ts.readOnce(free, "CLDTS"))
            break;
        free = ts.word(L.tsNext);
    }
    // A break leaves the in-use marks incomplete: nothing is printed from them.
    if (walk.stop() == WalkStop::brk || walkBudgetSpent())
        return;
    // The in-use entries are printed in index order, not in list order.
    for (std::uint32_t i = 0; i < L.cldts.count; ++i)
        if (inUse[i])
            cldts_print(cldtsAddress(i));
}

}  // namespace cmd
}  // namespace brendl
