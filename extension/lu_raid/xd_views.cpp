// !xddata and !xdts: the expansion service's entry per RAID group and the tracking structure of
// a running expansion.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/service_names.h"
#include "lu_raid/symbol_table.h"

#include <vector>

namespace brendl {
namespace {

// The table is located through this symbol; xddata_load_table hands it to loadSymbolTable with the
// flavour's table layout.
constexpr const char* kTableSymbol = "VERIDADOR!xd_data";
// An entry's opened word must equal exactly this value for its group to print; any other value, 0
// or 2 alike, hides the group.
constexpr std::uint32_t kOpen = 1;

// Every offset and size read in this file comes from the current flavour's expansion layouts, so
// the printers are the same across flavours.
const ExpansionLayouts& layouts() { return luRaidLayouts().services.xd; }

// Keeps the low 32 bits for the %x lines: a 64-bit value of 0x100000002 prints as 0x2.
std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// The XD_DATA table, refreshed by each !xddata.
std::vector<std::uint8_t> xdTable;

// Refills xdTable from the table behind kTableSymbol; on false, !xddata stops without printing
// anything of its own.
bool xddata_load_table() { return loadSymbolTable(kTableSymbol, "XD_DATA table ptr", layouts().table, xdTable); }

void xddata_print_group(std::uint32_t g) {
    const ExpansionLayouts& X = layouts();
    View e = tableElement(xdTable, X.table, g);
    // Groups that are not open print nothing, so a full listing shows only open groups, and asking
    // for one closed group prints just a blank line.
    if (e.word(X.opened) != kOpen)
        return;
    out("Raid group   %d (0x%x)\n", g, g);
    out("Opened       %s\n", "TRUE");
    out("Device ID    %d\n", e.word(X.deviceId));
    out("Xdts ptr     0x%x\n", e.word(X.xdts));
    out("CM pipe      %d\n", e.word(X.cmPipe));
    out("DD MS Vid    %d\n", e.word(X.ddMsVid));
    out("XOR Vid      %d\n", e.word(X.xorVid));
    out("---\n");
}

// Any nonzero word reads as TRUE, so 1 and 0x80 both print TRUE.
const char* trueFalse(std::uint32_t word) { return word != 0 ? "TRUE" : "FALSE"; }

void xdts_print(const View& ts) {
    const ExpansionLayouts& X = layouts();
    std::uint32_t state = ts.word(X.state);
    std::uint32_t type = ts.word(X.lunType);
    out("Request ID         0x%x\n", ts.word(X.requestId));
    out("Halt Req ID        0x%x\n", ts.word(X.haltRequestId));
    out("State              0x%x (%s)\n", state, xd_state_name(state));
    out("Group              %d\n", ts.word(X.group));
    out("Lun                %d\n", ts.word(X.lun));
    out("Lun type           0x%x (%s)\n", type, xdts_lu_type_name(type));
    out("Raid drv vid       %d\n", ts.word(X.raidDriverVid));
    out("Chkpt buffer       0x%x\n", ts.word(X.chkptBuffer));
    out("BM memory id       0x%x\n", ts.word(X.bmMemoryId));
    out("Lock ptr           0x%x\n", ts.word(X.lockPtr));
    out("Delay timeout      0x%x\n", ts.word(X.delayTimeout));
    // Begin stripe time, total request, next address, request remaining and both new checkpoints
    // are read whole with get, then cut to their low word.
    out("Begin stripe time  0x%x\n", low32(ts.get(X.beginStripeTime)));
    out("Block count        0x%x\n", ts.word(X.blockCount));
    out("Write block count  0x%x\n", ts.word(X.writeBlockCount));
    out("Total request      0x%x\n", low32(ts.get(X.totalRequest)));
    out("Total Sm Request   0x%x\n", ts.word(X.totalSmallRequest));
    out("Sub Request Count  0x%x\n", ts.word(X.subRequestCount));
    out("Sub Request Blocks 0x%x\n", ts.word(X.subRequestBlocks));
    out("Next address       0x%x\n", low32(ts.get(X.nextAddress)));
    out("Last request       0x%x\n", ts.word(X.lastRequest));
    out("Request remaining  0x%x\n", low32(ts.get(X.requestRemaining)));
    out("Chkpt wait count   0x%x\n", ts.word(X.chkptWaitCount));
    out("Halt expansion     %s\n", trueFalse(ts.word(X.haltExpansion)));
    out("Full Stripe opt    %s\n", trueFalse(ts.word(X.fullStripeOpt)));
    out("Small checkpoint   %s\n", trueFalse(ts.word(X.smallCheckpoint)));
    out("Degraded           %s\n", trueFalse(ts.word(X.degraded)));
    out("Invalidate blocks  %s\n", trueFalse(ts.word(X.invalidateBlocks)));
    out("New log exp chkpt  0x%x\n", low32(ts.get(X.newLogicalChkpt)));
    out("New phys exp chkpt 0x%x\n", low32(ts.get(X.newPhysicalChkpt)));
}

}  // namespace

namespace cmd {

void xddata(const Call& call) {
    // Clears any abort left from an earlier command before this one reads the table.
    clearAbort();
    if (!xddata_load_table())
        return;
    const Table& t = layouts().table;
    // With no argument, every group from 0 up to the table's count is tried in turn.
    if (!*skipBlanks(call.args) != '\0') {
        for (std::uint32_t g = 0; g < t.count; ++g)
            xddata_print_group(g);
        return;
    }
    std::uint32_t g = getArgN(call.args, 1);
    // A number at or past the count gets the error line; for example, 8 is refused when the table
    // holds groups 0 to 7.
    if (g < t.count) {
        xddata_print_group(g);
        out("\n");
    } else {
        out("Invalid raid group.\n");
    }
}

void xdts(const Call& call) {
    // Without an argument the command returns without printing anything.
    if (!*skipBlanks(call.args) != '\0')
        return;
    std::uint32_t address = getArgN(call.args, 1);
    // A zero address is refused before any read of the target.
    if (address == 0) {
        out("Invalid XDTS pointer.\n");
        return;
    }
    // The record is sized from the flavour's layout and read once from the given address; if the
    // read fails, nothing of the structure prints.
    Record ts(layouts().tsSize);
    if (!ts.readOnce(address, "XD_TRACKING_STRUCTURE"))
        return;
    xdts_print(ts.view());
}

}  // namespace cmd
}  // namespace brendl
