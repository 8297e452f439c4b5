// The configuration manager's requests as a 64-bit target keeps them: CM_REQUEST records read by
// type and field name, printed whole or one row each, and the queues they wait on.
#pragma once

#include "framework/profile.h"

#include <cstdint>

namespace brendl::t64 {

constexpr FlavourSet kCmRequests64 = flavourBit(Flavour::t64);

// The line of a special identifier (top four bits of the low word 1100).
void cm_print_special_request(std::uint64_t value);
// One request in full, or the line of a special identifier. Marker bits 0 and 1 (pigeon-hole and
// erase-database identifiers) are named and cleared before the record is read.
void cm_print_request(std::uint64_t value);
// The DB_ACTION at address.
void cmdbaction_print(std::uint64_t address);
// The database operation of the request at address.
void cmdbte_print_op(std::uint64_t address);

}  // namespace brendl::t64
