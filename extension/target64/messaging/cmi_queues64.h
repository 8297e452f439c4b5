// The queue printers of the 64-bit-target messaging views, each over a CMI_QUEUE at a 64-bit
// address with the label its line starts with.
#pragma once

#include <cstdint>
#include <string>

namespace brendl::t64 {

// Conduit ids of an outstanding request; the CM conduit's requests carry a CMI_RB.
constexpr std::uint32_t kCmiConduits = 11;
constexpr std::uint32_t kCmConduit = 2;
// The conduit's name; an id the table does not hold is shown as its number.
std::string cmi_conduit_name(std::uint32_t conduit);

// "%s: %d elements (max %d) head: 0x%p, tail: 0x%p\n", or "Error reading CMI_QUEUE at %p\n".
void cmi_queue_print(std::uint64_t queue, const char* label);
// The line, then every CMB on the queue (chained through n_ptr) with its buffers' first words.
void cmi_print_txmit_pending_queue(std::uint64_t queue, const char* label);
// The line, then the CMB of every control block on the queue (chained through next_p).
void cmi_print_ack_waiting_queue(std::uint64_t queue, const char* label);

}  // namespace brendl::t64
