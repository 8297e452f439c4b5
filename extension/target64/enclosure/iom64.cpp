// The I/O-module copies and their name tables, and !ioportsmap, which lists the ports of the
// inserted local modules with their SCSI port and PCI location.
#include "target64/enclosure/iom64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>
#include <iterator>
#include <span>

namespace brendl {
namespace t64 {

// The local copy of the target's IOM_INFO array. iom_info_load fills it and leaves it all zero
// when the read fails; port_pci_data and portsMap read it.
IomInfo iom_info_table[kIomSlots] = {};

namespace {

// Copies of the per-port maps; they are reloaded on every lookup, so their contents are only as
// current as the last call.
std::int32_t scsiPorts[kPortAddresses] = {};
PciData fcPci[kPortAddresses] = {};
PciData iscsiPci[kPortAddresses] = {};

constexpr const char* kUnknownCode = "UNKNOWN";

const char* const kPowerStatus[] = {"NA", "ON", "OFF", "FAILED"};
const char* const kIomTypes[] = {"UNKNO", "FC", "ISCSI", "SAS"};
// Code 255 lies past the end of the type table, so iom_type_name names it UNSUP before indexing.
constexpr std::uint32_t kUnsupportedType = 255;
const char* const kIomStates[] = {"UNINITI", "EMPTY", "MISSING", "FAULTED", "ENABLED", "UNSUPP"};
const char* const kIomSubstates[] = {"N_PRES",      "MISSING",      "PROM_RD_ERR", "INC_IOM",   "UNSUP_IOM",
                                     "GOOD",        "IOM_PWR_OFF",  "IOM_PWR_FAIL", "POST FAULT"};
const char* const kProtocols[] = {"UNKNO", "FC", "ISCSI", "SAS"};
const char* const kRoles[] = {"UNINIT", "FE", "BE"};
const char* const kSubroles[] = {"UNIN", "SPEC", "NORM"};
const char* const kPortStates[] = {"UNINITI", "UNKNOWN", "EMPTY", "MISSING", "FAULTED", "ENABLED"};
const char* const kPortSubstates[] = {"UNINITI",   "SFP_NP",    "IOM_NP",     "NP",          "MISS_SFP", "MISS_IOM",
                                      "INC_SFP_T", "INC_IOM",   "SFP_RD_ER",  "UNSUP_SFP",   "IOM_RD_ER", "EX_MAX_LIM",
                                      "IOM_PWR_OFF", "IOM_UNSUP", "GOOD",     "DB_RD_ERR",   "SFP_FAULT"};

// Any code at or beyond the table size gives UNKNOWN; for example, role code 3 with the
// three-entry kRoles table.
const char* row(std::span<const char* const> table, std::uint32_t code) {
    return code < table.size() ? table[code] : kUnknownCode;
}

// These match the indices of "FC" and "ISCSI" in kProtocols.
constexpr std::uint32_t kProtocolFc = 1, kProtocolIscsi = 2;

// Where a copy's table lies and how many bytes of it to read: count elements of the target's
// elementType, cut to the copy's room. The copy is zero first.
struct CopyRead {
    std::uint64_t address = 0;  // 0: the symbol did not resolve
    std::uint32_t wanted = 0;
};
// wanted is the smaller of the target's element size × count and room, so a larger target type
// cannot overflow the copy. A size of 0 makes wanted 0, and nothing is read.
CopyRead startCopy(const char* symbol, const char* elementType, std::uint32_t count, void* copy, std::uint32_t room) {
    std::memset(copy, 0, room);
    CopyRead at;
    at.address = host::getExpression(symbol);
    const std::uint64_t size = std::uint64_t{GetTypeSize(elementType)} * count;
    at.wanted = size < room ? static_cast<std::uint32_t>(size) : room;
    return at;
}

// A per-port map, read again for each row: a failed lookup or read prints nothing, so the row
// prints whole, and what was not read is 0.
void loadMap(const char* symbol, const char* elementType, void* copy, std::uint32_t room) {
    // When the symbol is unresolved or the size is 0, the copy is left all zero.
    const CopyRead at = startCopy(symbol, elementType, kPortAddresses, copy, room);
    if (at.address != 0 && at.wanted != 0)
        readBytesUnreported(at.address, copy, at.wanted);
}

}  // namespace

// An unresolved symbol prints the failure message with address 0 and leaves the table zeroed. A
// failed read zeroes it again, so no partial data is kept.
void iom_info_load() {
    const CopyRead at =
        startCopy("VERIDADOR!GlobalIOM_info", "IOM_INFO", kIomSlots, iom_info_table, sizeof iom_info_table);
    if (at.address == 0) {
        out("Read %s @ 0x%p failed.\n", "IOM_INFO", at.address);
        return;
    }
    if (at.wanted != 0 && !readBytes(at.address, "IOM_INFO", iom_info_table, at.wanted))
        std::memset(iom_info_table, 0, sizeof iom_info_table);
}

// The map is reloaded before the bounds check. An out-of-range port prints a message and gives
// kNoLogicalNumber instead of an index.
std::int32_t ConvertDravelPort2SCSI(std::uint32_t port) {
    loadMap("VERIDADOR!DravelPortToScsiPort", "LONG", scsiPorts, sizeof scsiPorts);
    if (port < kPortAddresses)
        return scsiPorts[port];
    out("ConvertDravelPort2SCSI port %d invalid\n", port);
    return kNoLogicalNumber;
}

// Both maps are reloaded on every call, even for an invalid port. The port is split into slot port
// / kIomPortsPerSlot and index port % kIomPortsPerSlot of iom_info_table, so iom_info_load must
// have run first. The result points into a static copy that the next call overwrites.
const PciData* port_pci_data(std::uint32_t port) {
    loadMap("VERIDADOR!FCPort2PCIMapping", "PCI_DATA", fcPci, sizeof fcPci);
    loadMap("VERIDADOR!ISCSIPort2PCIMapping", "PCI_DATA", iscsiPci, sizeof iscsiPci);
    if (port >= kPortAddresses)
        return nullptr;
    std::uint32_t protocol = iom_info_table[port / kIomPortsPerSlot].iom_ports[port % kIomPortsPerSlot].port_protocol;
    if (protocol == kProtocolFc)
        return &fcPci[port];
    if (protocol == kProtocolIscsi)
        return &iscsiPci[port];
    return nullptr;
}

const char* iom_power_status_name(std::uint32_t code) { return row(kPowerStatus, code); }
const char* iom_type_name(std::uint32_t code) { return code == kUnsupportedType ? "UNSUP" : row(kIomTypes, code); }
const char* iom_state_name(std::uint32_t code) { return row(kIomStates, code); }
const char* iom_substate_name(std::uint32_t code) { return row(kIomSubstates, code); }
const char* port_protocol_name(std::uint32_t code) { return row(kProtocols, code); }
const char* port_role_name(std::uint32_t code) { return row(kRoles, code); }
const char* port_subrole_name(std::uint32_t code) { return row(kSubroles, code); }
const char* port_state_name(std::uint32_t code) { return row(kPortStates, code); }
const char* port_substate_name(std::uint32_t code) { return row(kPortSubstates, code); }

void printIoportsUsage() {
    out("Incorrect option for ioports\n");
    out("!ioports \n Displays all IOM/Port info\n !ioports <no args> Display all IOM/Port info.\n"
        "  -physical     Displays only IOM info (physical).\n"
        "  -logical      Displays info for all port with FE/BE roles (logical).\n"
        "  -iomenv       Displays IO module environmental status.\n");
}

namespace {

// Any argument text prints the usage and nothing else. The IOM table is loaded once per listing;
// slots without an inserted local module, and ports whose logical number is kNoLogicalNumber, are
// skipped.
void portsMap(const char* args) {
    out("\n");
    clearAbort();
    if (args[0] != '\0') {
        printIoportsUsage();
        return;
    }
    iom_info_load();
    out("IOM#   PNUM   ROLE   LOGICAL#   SCSIPORT#   PCI-BUS/SLOT/FUNC\n");
    for (std::uint32_t s = 0; s < kIomSlots; ++s) {
        if (iom_info_table[s].local_iom.module_inserted == 0)
            continue;
        for (std::uint32_t n = 0; n < kIomPortsPerSlot; ++n) {
            // Each row reads the tables again: copy what it needs of the slot first.
            IomPort port = iom_info_table[s].iom_ports[n];
            if (port.logical_number == kNoLogicalNumber)
                continue;
            // The port address is the inverse of port_pci_data's split: slot 2, port 1 gives 2 ×
            // kIomPortsPerSlot + 1.
            std::uint32_t address = s * kIomPortsPerSlot + n;
            out(" %u %6u %7s %7x", s, n, port_role_name(port.port_role), static_cast<std::uint32_t>(port.logical_number));
            out("   %8u", static_cast<std::uint32_t>(ConvertDravelPort2SCSI(address)));
            // A null result, for a protocol that is neither FC nor iSCSI, prints dashes in the PCI
            // columns.
            if (const PciData* pci = port_pci_data(address))
                out("%  11u/ %3u/ %3u\n", pci->bus, pci->slot, pci->function);
            else
                out("   %11s %6s %9s\n", "-", "-", "-");
        }
    }
}

}  // namespace
}  // namespace t64

namespace cmd {

// The raw argument text is passed on, so that portsMap can reject any argument.
void ioportsmap(const Call& call) { t64::portsMap(call.args); }

}  // namespace cmd
}  // namespace brendl
