// !ioports of the 64-bit-target flavour: the I/O modules and their ports from the copy of the
// driver's table, by slot, by module only, by role and logical number, and the modules'
// environmental status as the configuration manager last read it from the processor enclosure.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "lu_raid/status_shared.h"
#include "target64/enclosure/environ64.h"
#include "target64/enclosure/iom64.h"
#include "target64/typed_lines.h"
#include "target64/enclosure/xpe64.h"
#include "target64/typed_read.h"

#include <cstring>
#include <iterator>

namespace brendl {
namespace t64 {
namespace {

// Help for the 64-bit-target flavour only; each option the text lists has an entry in kDisplays
// below, and the no-argument form is handled first in ioPorts.
const HelpRecord kHelp[] = {
    {"!ioports [-physical] [-logical]\n Displays all IOM/Port info\n !ioports <no args> Display all IOM/Port "
     "info.\n  -physical     Displays only IOM info (physical).\n  -logical      Displays info for all port with "
     "FE/BE roles (logical).\n  -iomenv       Displays IO module environmental status.\n",
     kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// Column widths here line up with the fixed-width fields printed by printDesc; kPortHeader does
// the same for printPort and kEnvHeader for listBlade, so a change to a format needs the matching
// header changed.
constexpr const char* kModuleHeader = "IOM# INSERTED #_PORTS  PWR_STAT    TYPE      STATE  SUBSTATE   IN_CARR\n";
constexpr const char* kPortHeader = "IOM#  PNUM#  LOGICAL#   ROLE    STATE    SUBSTATE   PROTOCOL   SUBROLE\n";
constexpr const char* kEnvHeader = "IOM#   ENV STATE      EXT STATUS      UNIQUE ID\n";
// Compared against port_role in listRole: showLogical lists role 2 as the BE ports and role 1 as
// the FE ports.
constexpr std::uint32_t kRoleBackEnd = 2, kRoleFrontEnd = 1;

// Any nonzero value prints "Y", so a field holding 2 or 0xFFFFFFFF still shows as Y.
const char* yn(std::uint32_t value) { return value != 0 ? "Y" : "N"; }

// A which of 0 selects the local descriptor and any other value the peer one; slot indexes the
// table unchecked, so callers keep it below kIomSlots.
void printDesc(std::uint32_t which, std::uint32_t slot) {
    const IomDesc& d = which == 0 ? iom_info_table[slot].local_iom : iom_info_table[slot].peer_iom;
    out("%u %11s %4u %10s", slot, yn(d.module_inserted), d.port_count, iom_power_status_name(d.power_status));
    out("    %6s     %7s %7s %8s\n", iom_type_name(d.module_type), iom_state_name(d.module_state),
        iom_substate_name(d.module_substate), yn(d.in_carrier));
}

void printPort(std::uint32_t slot, std::uint32_t n) {
    const IomPort& p = iom_info_table[slot].iom_ports[n];
    // Only the exact value -2 prints a dash; any other number, negative ones included, prints as
    // the hex of its unsigned bits, so -1 shows as ffffffff.
    if (p.logical_number == kNoLogicalNumber)
        out("%u %5u         -     ", slot, n);
    else
        out("%u %5u      %8x", slot, n, static_cast<std::uint32_t>(p.logical_number));
    out("  %6s %8s", port_role_name(p.port_role), port_state_name(p.port_state));
    out(" %11s %6s %9s\n", port_substate_name(p.port_substate), port_protocol_name(p.port_protocol),
        port_subrole_name(p.port_subrole));
}

void showAll() {
    // Reloads before printing, so each call shows the target's current table, or all zeros after a
    // failed read.
    iom_info_load();
    for (std::uint32_t s = 0; s < kIomSlots; ++s) {
        out("\n");
        out("LOCAL IOM: %2u\n", s);
        out("%s", kModuleHeader);
        printDesc(0, s);
        out("\n");
        out("PORTS IN LOCAL IOM :%2u\n", s);
        out("%s", kPortHeader);
        const IomDesc& local = iom_info_table[s].local_iom;
        // A module that is not inserted shows all four port rows; an inserted one shows only ports
        // below its port_count, e.g. port_count 2 prints ports 0 and 1, and a port_count above 4
        // still stops at four.
        for (std::uint32_t n = 0; n < kIomPortsPerSlot; ++n)
            if (local.module_inserted == 0 || n < local.port_count)
                printPort(s, n);
    }
    out("\n");
    out("******************* PEER IOM INFO *******************\n");
    // The peer section prints only each slot's descriptor line; no port rows are shown for peer
    // modules.
    for (std::uint32_t s = 0; s < kIomSlots; ++s) {
        out("PEER IOM: %2u\n", s);
        out("%s", kModuleHeader);
        printDesc(1, s);
        out("\n");
    }
}

void showPhysical() {
    iom_info_load();
    out("LOCAL I/O Modules:\n");
    out("%s", kModuleHeader);
    for (std::uint32_t s = 0; s < kIomSlots; ++s)
        printDesc(0, s);
    out("PEER I/O Modules:\n");
    out("%s", kModuleHeader);
    for (std::uint32_t s = 0; s < kIomSlots; ++s)
        printDesc(1, s);
}

// The ports of role in the order of their logical numbers below count, then slot and port: the
// 24 entries sorted, not a count of the target's counted through.
void listRole(std::uint32_t role, std::uint32_t count) {
    out("\n");
    out("%s", kPortHeader);
    // Holds port addresses (slot × 4 + port) of the matching ports; at most 24 can match, so the
    // array cannot overflow.
    std::uint32_t order[kPortAddresses] = {};
    std::uint32_t shown = 0;
    for (std::uint32_t a = 0; a < kPortAddresses; ++a) {
        const IomPort& p = iom_info_table[a / kIomPortsPerSlot].iom_ports[a % kIomPortsPerSlot];
        // The >= 0 test runs first, so a negative number such as -2 is dropped before the unsigned
        // comparison could turn it into a large value; a count of 0 lists no ports.
        if (p.port_role == role && p.logical_number >= 0 && static_cast<std::uint32_t>(p.logical_number) < count)
            order[shown++] = a;
    }
    // Insertion sort by logical number; equal numbers keep slot and port order.
    for (std::uint32_t i = 1; i < shown; ++i) {
        std::uint32_t a = order[i];
        auto number = [](std::uint32_t address) {
            return iom_info_table[address / kIomPortsPerSlot].iom_ports[address % kIomPortsPerSlot].logical_number;
        };
        std::uint32_t j = i;
        // The strict > leaves equal numbers in place; e.g. address 5 with number 3 followed by
        // address 9 with number 1 becomes 9, 5.
        for (; j > 0 && number(order[j - 1]) > number(a); --j)
            order[j] = order[j - 1];
        order[j] = a;
    }
    for (std::uint32_t i = 0; i < shown; ++i)
        printPort(order[i] / kIomPortsPerSlot, order[i] % kIomPortsPerSlot);
}

void showLogical() {
    iom_info_load();
    // All three counts must be found; if any lookup fails the command returns without printing
    // anything of its own.
    std::uint32_t backEnd = 0, fibre = 0, iscsi = 0;
    if (!platformCount("max_num_be_ports", &backEnd) || !platformCount("max_num_fc_ports", &fibre) ||
        !platformCount("max_num_iscsi_fe_ports", &iscsi))
        return;
    out("\n");
    out("*********************** BE PORTS ***********************\n");
    listRole(kRoleBackEnd, backEnd);
    out("\n");
    out("*********************** FE PORTS ***********************\n");
    // The front-end limit is the FC and iSCSI counts added, e.g. 8 and 4 list FE ports with
    // logical numbers 0 through 11.
    listRole(kRoleFrontEnd, fibre + iscsi);
}

// Where the modules' environmental records lie: the blades' array of the read data and the
// modules that fit a blade's record.
struct ModuleTable {
    std::uint64_t blades = 0;       // ioSummary[0]
    std::uint32_t bladeSize = 0;
    std::uint32_t modules = 0;      // ioModInfo inside a blade record
    std::uint32_t moduleSize = 0;
    std::uint32_t fit = 0;
    // Address of module i on a blade, e.g. blades 0x1000, bladeSize 0x200, modules 0x10,
    // moduleSize 0x40: blade 1, module 2 gives 0x1000 + 0x200 + 0x10 + 0x80 = 0x1290.
    std::uint64_t module(std::uint32_t blade, std::uint32_t i) const {
        return blades + std::uint64_t{blade} * bladeSize + modules + std::uint64_t{i} * moduleSize;
    }
};

bool moduleTable(ModuleTable* table) {
    std::uint64_t desc = 0, read = 0;
    std::uint32_t sum = 0, summary = 0;
    // Descriptor address, then the read-data address, then both offsets; the first failure returns
    // false and leaves the table at its defaults.
    if (!xpeDescAddress(&desc) || !xpeReadAddress(desc, &read) || !fieldOffset(kXpeReadType, "xpe_io_sum", &sum) ||
        !fieldOffset("XPE_IO_SUMMARY", "ioSummary", &summary))
        return false;
    // The blades' array lies at the read data plus the offset of xpe_io_sum plus the offset of
    // ioSummary inside it.
    table->blades = read + sum + summary;
    table->bladeSize = GetTypeSize("XPE_IO_INFO_PER_BLADE");
    if (!fieldOffset("XPE_IO_INFO_PER_BLADE", "ioModInfo", &table->modules))
        return false;
    table->moduleSize = GetTypeSize("XPE_IO_INFO");
    // Bounds the module index in listBlade, so no row reads past a blade's record.
    table->fit = elementsThatFit("XPE_IO_INFO_PER_BLADE", table->modules, table->moduleSize);
    return true;
}

// Names in the same order as EnvFlag, since flags below are indexed by those enum values.
const char* const kEnvFlags[] = {"logicalFault", "stateReadFault", "fruSpecificSmbusReadFail",
                                 "fruSpecificDataStale"};
enum EnvFlag { LogicalFault, StateReadFault, SmbusReadFail, DataStale };
// A transactionStatus equal to this value counts as empty whatever the inserted byte holds.
constexpr std::uint64_t kTransactionEmpty = 0xA8000007;

}  // namespace

// The module's state: "EMPTY", "UNKNOWN", "FLT" or "OK"; null after an offset failure text.
const char* iom_env_state_text(std::uint32_t blade, std::uint32_t i) {
    ModuleTable table;
    // The table is rebuilt on every call, and listBlade calls this once per row, so every lookup
    // repeats per module.
    if (!moduleTable(&table))
        return nullptr;
    std::uint64_t module = table.module(blade, i);
    std::uint32_t status = 0;
    if (!fieldOffset("XPE_IO_INFO", "ioStatus", &status))
        return nullptr;
    std::uint32_t offsets[std::size(kEnvFlags)] = {};
    for (std::size_t f = 0; f < std::size(kEnvFlags); ++f)
        if (!fieldOffset("XPE_IO_INFO", kEnvFlags[f], &offsets[f]))
            return nullptr;
    std::uint32_t flags[std::size(kEnvFlags)] = {};
    for (std::size_t f = 0; f < std::size(kEnvFlags); ++f)
        flags[f] = readWord(module + offsets[f]);
    if (!startRecord(module + status, "SPECL_IO_STATUS"))
        out("Reading the address into type SPECL_IO_STATUS into %p failed\n", module + status);
    std::uint64_t transaction = fieldValue("transactionStatus");
    // Only the low byte of inserted is tested.
    std::uint64_t inserted = fieldValue("inserted") & 0xFF;
    // EMPTY needs both the SMBus-read and stale flags clear, plus either a zero transaction with
    // nothing inserted or the empty transaction value; e.g. transaction 0 and inserted 1 with no
    // flags set falls through to "OK".
    if (flags[SmbusReadFail] == 0 && flags[DataStale] == 0 &&
        ((transaction == 0 && inserted == 0) || transaction == kTransactionEmpty))
        return "EMPTY";
    // A state-read fault takes precedence over a logical fault, so a module with both shows
    // "UNKNOWN".
    if (flags[StateReadFault] != 0)
        return "UNKNOWN";
    return flags[LogicalFault] != 0 ? "FLT" : "OK";
}

namespace {

// One blade's rows; false after an offset failure text.
bool listBlade(const ModuleTable& table, std::uint32_t blade, std::uint32_t count) {
    // The header prints even when no rows follow.
    out("%s", kEnvHeader);
    // Rows stop at the platform count or at fit, whichever is smaller; e.g. count 6 and fit 4 give
    // rows 0 to 3.
    for (std::uint32_t i = 0; i < count && i < table.fit; ++i) {
        std::uint32_t errorOffset = 0, status = 0, unique = 0;
        // Looked up on every row; a failure stops this blade partway through, and showEnvironment
        // then skips the peer blade as well.
        if (!fieldOffset("XPE_IO_INFO", "errorMask", &errorOffset) || !fieldOffset("XPE_IO_INFO", "ioStatus", &status) ||
            !fieldOffset("SPECL_IO_STATUS", "uniqueID", &unique))
            return false;
        std::uint64_t module = table.module(blade, i);
        std::uint32_t errorMask = readWord(module + errorOffset);
        // uniqueID is a field of the SPECL_IO_STATUS record embedded at ioStatus, hence the two
        // offsets added together.
        std::uint32_t uniqueId = readWord(module + status + unique);
        const char* state = iom_env_state_text(blade, i);
        out("%u\t%-8s\t0x%-8x\t0x%-8x\n", i, state != nullptr ? state : "-", errorMask, uniqueId);
    }
    return true;
}

void showEnvironment() {
    ModuleTable table;
    std::uint32_t count = 0;
    if (!moduleTable(&table) || !platformCount("max_io_module_count_per_blade", &count))
        return;
    // The local blade is 1 when spstat_local_is_spb returns nonzero and 0 otherwise; the peer is
    // always the other one.
    std::uint32_t local = spstat_local_is_spb() != 0 ? 1 : 0;
    out("LOCAL I/O Modules:\n");
    if (!listBlade(table, local, count))
        return;
    out("\nPEER I/O Modules:\n");
    listBlade(table, 1 - local, count);
}

struct Display {
    const char* option;
    void (*show)();
};
const Display kDisplays[] = {
    {"-physical", showPhysical},
    {"-logical", showLogical},
    {"-iomenv", showEnvironment},
};

// The abort state is cleared before any display starts.
void ioPorts(const char* args) {
    clearAbort();
    // An empty argument string shows everything; args must not be null.
    if (args[0] == '\0') {
        showAll();
        return;
    }
    // Only the first word is compared, over its whole length, so "-phys" and "-physicalx" give the
    // usage text, and words after a match are ignored; leading blanks give a zero length, which
    // matches no option.
    std::size_t length = std::strcspn(args, " \t");
    for (const Display& display : kDisplays)
        if (std::strlen(display.option) == length && std::strncmp(args, display.option, length) == 0) {
            display.show();
            return;
        }
    printIoportsUsage();
}

}  // namespace
}  // namespace t64

namespace cmd {

// Passes the raw argument string on unparsed.
void ioports(const Call& call) { t64::ioPorts(call.args); }

}  // namespace cmd
}  // namespace brendl
