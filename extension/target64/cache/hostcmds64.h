// The host command queues of the 64-bit-target flavour: !hostcmds and its HIQE printer.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Initiators and units of the I-T-L queue database this flavour reads.
constexpr std::uint32_t kHostInitiators = 1;
constexpr std::uint32_t kHostItlqUnits = 4134;
// HIQEs shown of each queue at most.
constexpr std::uint32_t kHostQueueShown = 5;

// One HI_QUEUE_ELEMENT, read whole in one read; the element's link at nextOffset comes back, 0
// when it was not read whole. An element that cannot be read prints
// "Read HI_QUEUE_ELEMENT @ 0x%p failed.\n" once, and its lines show the bytes read and 0 for the
// rest. A failed field-offset lookup prints its text and no lines for the element.
std::uint64_t hostcmds_print_hiqe(std::uint64_t address, std::uint32_t nextOffset);

}  // namespace brendl::t64
