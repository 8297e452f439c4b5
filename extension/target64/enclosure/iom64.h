// The 64-bit-target flavour's copy of the driver's I/O-module table (VERIDADOR!GlobalIOM_info)
// and of its per-port tables, copied as raw bytes and decoded with the layout fixed here; the
// target's type information only sizes the reads. A port address is slot × 4 + port index.
#pragma once

#include <cstdint>

namespace brendl::t64 {

constexpr std::uint32_t kIomSlots = 6;
constexpr std::uint32_t kIomPortsPerSlot = 4;
constexpr std::uint32_t kPortAddresses = kIomSlots * kIomPortsPerSlot;  // 24
constexpr std::int32_t kNoLogicalNumber = -2;

struct IomDesc {  // 40 bytes
    std::uint32_t port_count;
    std::uint32_t in_carrier;
    std::uint32_t power_status;
    std::uint32_t module_type;
    std::uint32_t reserved4;
    std::uint32_t module_state;
    std::uint32_t module_substate;
    std::uint32_t module_inserted;
    std::uint32_t reserved8[2];
};

struct IomPort {  // 56 bytes
    std::int32_t logical_number;
    std::uint32_t port_protocol;
    std::uint32_t port_role;
    std::uint32_t port_subrole;
    std::uint32_t port_state;
    std::uint32_t port_substate;
    std::uint32_t reserved6;
    std::uint32_t led_state;
    std::uint32_t reserved8[6];
};

struct IomInfo {  // 304 bytes
    IomDesc local_iom;
    IomDesc peer_iom;
    IomPort iom_ports[kIomPortsPerSlot];
};
static_assert(sizeof(IomDesc) == 40 && sizeof(IomPort) == 56 && sizeof(IomInfo) == 304);

struct PciData {  // 12 bytes: bus, then function and slot
    std::uint32_t bus;
    std::uint32_t function;
    std::uint32_t slot;
};

// Six slots, all zero at load (1824 bytes).
extern IomInfo iom_info_table[kIomSlots];

// Refreshes the copy: six times the target's IOM_INFO size, cut to the copy. A failed lookup or
// read prints "Read %s @ 0x%p failed.\n" and leaves the copy zero, so no view shows an earlier
// read as current.
void iom_info_load();

// The per-port maps below are read again on every call; a failed lookup or read prints nothing,
// and what was not read is 0.

// The SCSI port of a port address; -2 after "ConvertDravelPort2SCSI port %d invalid\n" for an
// address of 24 or more.
std::int32_t ConvertDravelPort2SCSI(std::uint32_t port);

// The PCI location of a port address by its protocol in the loaded copy (FC or iSCSI map, both
// read); null for another protocol or an address of 24 or more.
const PciData* port_pci_data(std::uint32_t port);

// The name tables; a code outside its table gives "UNKNOWN".
const char* iom_power_status_name(std::uint32_t code);
const char* iom_type_name(std::uint32_t code);
const char* iom_state_name(std::uint32_t code);
const char* iom_substate_name(std::uint32_t code);
const char* port_protocol_name(std::uint32_t code);
const char* port_role_name(std::uint32_t code);
const char* port_subrole_name(std::uint32_t code);
const char* port_state_name(std::uint32_t code);
const char* port_substate_name(std::uint32_t code);

// "Incorrect option for ioports\n" and the ioports usage text.
void printIoportsUsage();

}  // namespace brendl::t64
