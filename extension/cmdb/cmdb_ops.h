// The database operations of configuration-manager requests: one DB_ACTION, the operation of one
// request, and a database-operation queue with each request's operation.
#pragma once

#include <cstdint>

namespace brendl {

void cmdbaction_print(std::uint32_t address);
void cmdbte_print_op(std::uint32_t address);
// At most count requests from first, each in full with its operation; ends at a request that
// cannot be read or printed to its end, at a break and at the walk bound.
void cmdbop_print_ops(std::uint32_t first, std::uint32_t count);

}  // namespace brendl
