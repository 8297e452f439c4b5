// The name tables of the rebuild, expansion and log-RAID views, free of record access so that
// every flavour shares them.
#pragma once

#include <cstdint>

namespace brendl {

// Rebuild thread states 0-6 (0-7 on 64-bit targets), "UNKNOWN" beyond them.
const char* rb_thread_state_name(std::uint32_t state);
// A rebuild entry's termination message.
const char* rb_state_name(std::int32_t message);
const char* rb_op_name(std::uint32_t operation);
const char* rbte_lu_type_name(std::uint32_t type);

const char* xd_state_name(std::uint32_t state);
const char* xdts_lu_type_name(std::uint32_t type);

const char* lg_state_name(std::uint32_t state);
const char* lg_peer_state_name(std::uint32_t state);
const char* lg_resource_state_name(std::uint32_t state);
const char* lg_channel_name(std::uint32_t open);
const char* lgqe_type_name(std::uint32_t type);
// The unknown text is formatted into a buffer of this function's own, overwritten by the next
// call for an unknown state.
constexpr std::uint32_t kLgqeMinorStateRoom = 48;
const char* lgqe_minor_state_name(std::uint32_t state);
// The name of an LGQE pool's region.
const char* lgqe_region_name(std::uint32_t region);

// The verify views' 8-character RAID type text, "BAD TYPE" for any other value.
const char* vpstat_type_text(std::uint32_t type);
// part * 100 / whole in unsigned 64 bits, cut to 32; a zero whole gives 0 and, when part is not
// zero, prints "Divide by zero error".
std::uint32_t percent64(std::uint64_t part, std::uint64_t whole);

}  // namespace brendl
