// The host command queues of the 64-bit-target flavour: !hostcmds and its HIQE printer.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Initiators and units of the I-T-L queue database this flavour reads.
constexpr std::uint32_t kHostInitiators = 1;
constexpr std::uint32_t kHostItlqUnits = 4134;
// HIQEs shown of each queue at most.
constexpr std::uint32_t kHostQueueShown = 5;

// One HI_QUEUE_ELEMENT. A field that cannot be read shows 0 after its failure text, and the lines
// go on. A failed offset lookup prints its text and nothing more for this element.
void hostcmds_print_hiqe(std::uint64_t address);

}  // namespace brendl::t64
