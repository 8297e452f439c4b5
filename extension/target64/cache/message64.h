// The MESSAGE decoder of the 64-bit-target flavour: header, type name and payload of one message,
// the payload read in one piece at the offset of m_tag; for the two cache CMI types, with the cache
// flag, the cache records the message carries.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Prints the message at address. Leaves the abort flag as it finds it (a break inside the records
// of a type-39 message sets it), so a caller's walk ends on a break too.
void print_msg_record(std::uint64_t message, bool cacheMessage);

}  // namespace brendl::t64
