// The SG heap and wait-queue printers of the 64-bit-target flavour.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The free blocks of the heap chain at address, four to a line, then its totals line; the sum of
// the blocks' free sizes. A break ends the chain without the totals line.
std::uint32_t ca_print_heap(std::uint64_t address);
// The elements waiting on the CA_QUEUE_HEADER at header with their SG memory sizes, then the
// count, smallest and largest sizes (-1 and 0 for an empty queue).
void ca_print_sgl_wait_queue(std::uint64_t header);

}  // namespace brendl::t64
