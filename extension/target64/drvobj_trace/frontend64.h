// The front end's request records as the 64-bit-target flavour reads them by type and field name:
// the IRP, HIQE, IOPB and per-unit queue printers that the front-end, pool and search views share.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// One IRP with its current stack location's function and, for a device control, its IOCTL. A
// failed offset lookup ends the IRP after its text; a failed read of the stack-location address
// or IOCTL goes on after its text with the bytes read.
void print_irp(std::uint64_t irp);

// One HI_QUEUE_ELEMENT in full; the fields of an element that cannot be read print as 0.
void print_hiqe(std::uint64_t hiqe);

// One FED_IOPB, terse or verbose as the last !iopb left the mode.
void print_iopb(std::uint64_t iopb);

// The per-unit front-end tables have this many entries: host units from 0, the driver's own at
// kSfeInternalUnits and up. The scans visit the host units below the host-accessible count, then
// the driver's own.
constexpr std::uint32_t kSfeUnitEntries = 4100;
constexpr std::uint32_t kSfeInternalUnits = 4096;

// One line per HIQE of the queue from first, then "\n".
void sfe_print_hiqe_queue(std::uint64_t first);
// One SFE_LUN_INFO.
void sfe_print_lun_info(std::uint64_t address);

// The execute queues of every unit searched for the HIQE whose IOPB carries irp (printed when
// found), or, for the all-ones value, every HIQE listed. True only when found.
constexpr std::uint64_t kListEveryHiqe = ~0ULL;
bool sfe_find_irp_hiqe(std::uint64_t irp);

}  // namespace brendl::t64
