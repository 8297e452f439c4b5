// One LCC_RB of the 64-bit-target flavour, read by type and field name at its address.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The request-queue form: a record that cannot be opened is said so and still printed; the
// pointers show their low 32 bits.
void lcc_print_rb(std::uint64_t address);
// The lccrbq form: a record that cannot be opened prints only its failure line; whole pointers.
void lcc_print_rbq_entry(std::uint64_t address);

}  // namespace brendl::t64
