// !rbte and !rbreq: the rebuild service's table entries, one per drive being rebuilt, equalized
// or proactively copied, and one rebuild request at an address the engineer gives.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/service_names.h"
#include "lu_raid/symbol_table.h"

#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!rbte\n  Display information on all allocated RB table entries.\n!rbte <fru number>\n  Display information on "
     "the specified RB table entry, if it exists.\n",
     kTarget32Flavours},
    {"!rbreq <address>\n  Display information on the specified (RBLD_RB) rebuild request, if it exists.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// loadSymbolTable follows this symbol to the table that holds one RB_TE pointer per drive.
constexpr const char* kTableSymbol = "VERIDADOR!RB_table_ptr";

const RebuildLayouts& layouts() { return luRaidLayouts().services.rb; }

// Sector counts and addresses are 64-bit, but only their low 32 bits are printed. For example,
// 0x100000200 prints as 0x200.
std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// The table of RB_TE addresses, refreshed by each !rbte.
std::vector<std::uint8_t> rbTable;

// This must succeed before tableAddress is used, since rbTable holds whatever the most recent load
// read.
bool rbte_load_table() { return loadSymbolTable(kTableSymbol, "RB Table Pointer", layouts().table, rbTable); }

std::uint32_t tableAddress(std::uint32_t d) {
    // Word 0 of element d is drive d's RB_TE address, and 0 means the drive has no entry.
    return tableElement(rbTable, layouts().table, d).word(u32(0));
}

// Times are kept in tenths of a second, so 1234 prints as 123.4 seconds.
void printTime(const char* label, std::uint32_t tenths) { out(label, tenths / 10, tenths % 10); }

void rbte_print_entry(std::uint32_t d) {
    const RebuildLayouts& R = layouts();
    Record te(R.teSize);
    // An entry that cannot be read prints nothing, not even its FRU line.
    if (!te.readOnce(tableAddress(d), "RB_TE"))
        return;
    std::uint32_t state = te.word(R.threadState);
    std::uint32_t type = te.word(R.unitType);
    std::uint32_t operation = te.word(R.operation);
    // The termination code is read as signed, so a negative code prints and is looked up by its
    // signed value.
    std::int32_t termination = static_cast<std::int32_t>(te.word(R.termination));
    out("FRU %d (0x%x)\n", d, d);
    out("State     %d (%s)\n", state, rb_thread_state_name(state));
    out("Unit      %d\n", te.word(R.unit));
    out("Unit type 0x%x (%s)\n", type, rbte_lu_type_name(type));
    out("Real fru  %d\n", te.word(R.realFru));
    out("Real unit %d\n", te.word(R.realUnit));
    out("Operation %d (%s)\n", operation, rb_op_name(operation));
    out("rpbtr     0x%x\n", te.word(R.request));
    out("Partition size    0x%x\n", low32(te.get(R.partitionSize)));
    out("Next sector addr  0x%x\n", low32(te.get(R.nextSectorAddr)));
    out("Next sector count 0x%x\n", low32(te.get(R.nextSectorCount)));
    out("Sectors remaining 0x%x\n", low32(te.get(R.sectorsRemaining)));
    out("Last checkpoint   0x%x\n", low32(te.get(R.lastCheckpoint)));
    out("Checkpoint gap    0x%x\n", low32(te.get(R.checkpointGap)));
    out("Original period   %d\n", te.word(R.originalPeriod));
    out("Current period    %d\n", te.word(R.currentPeriod));
    out("Requests sent     %d\n", te.word(R.requestsSent));
    out("Request ID        0x%x\n", te.word(R.requestId));
    out("Termination msg   %d (%s)\n", termination, rb_state_name(termination));
    printTime("Start time        %d.%d seconds\n", te.word(R.startTime));
    printTime("Last adjust time  %d.%d seconds\n", te.word(R.lastAdjustTime));
    printTime("Last I/O time     %d.%d seconds\n", te.word(R.lastIoTime));
}

void rbreq_print(const View& rb) {
    const RebuildLayouts& R = layouts();
    std::uint32_t fru = rb.word(R.rbFru);
    out("FRU %d (0x%x)\n", fru, fru);
    out("Real unit     %d\n", rb.word(R.rbRealUnit));
    out("Glut entry    %d\n", rb.word(R.rbGlutEntry));
    out("Halvo start  0x%x\n", low32(rb.get(R.rbHalvoStart)));
    out("Halvo end    0x%x\n", low32(rb.get(R.rbHalvoEnd)));
    out("Rebuild start 0x%x\n", low32(rb.get(R.rbRebuildStart)));
    out("Rebuild size  0x%x\n", low32(rb.get(R.rbRebuildSize)));
}

}  // namespace

namespace cmd {

void rbte(const Call& call) {
    // Abort state is cleared before the table load, so a break from an earlier command does not
    // cut this listing short.
    clearAbort();
    if (!rbte_load_table())
        return;
    const RebuildLayouts& R = layouts();
    // With no argument, every drive below R.shownDrives that has a table address is printed, each
    // entry followed by a separator line.
    if (!*skipBlanks(call.args) != '\0') {
        for (std::uint32_t d = 0; d < R.shownDrives; ++d) {
            if (tableAddress(d) == 0)
                continue;
            rbte_print_entry(d);
            out("---\n");
        }
        return;
    }
    std::uint32_t d = getArgN(call.args, 1);
    // A drive number out of range, or one without an entry, prints nothing at all.
    if (d < R.shownDrives && tableAddress(d) != 0) {
        rbte_print_entry(d);
        out("\n");
    }
}

void rbreq(const Call& call) {
    // Both a missing argument and an address of 0 return without output.
    if (!*skipBlanks(call.args) != '\0')
        return;
    std::uint32_t address = getArgN(call.args, 1);
    if (address == 0)
        return;
    Record rb(layouts().rbSize);
    if (!rb.readOnce(address, "RBLD_RB"))
        return;
    rbreq_print(rb.view());
}

}  // namespace cmd
}  // namespace brendl
