// The name tables of the rebuild, expansion and log-RAID views, free of record access so that
// every flavour shares them.
#pragma once

#include <cstdint>

namespace brendl {

// Rebuild thread states 0-6, "UNKNOWN" beyond them.
constexpr int kRbThreadStates = 7;
extern const char* const rb_thread_state_names[kRbThreadStates];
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

}  // namespace brendl
