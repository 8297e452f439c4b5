// The storage-processor identity section that opens the 64-bit-target drt.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// sp_id of ADM_DATA's sp_info, then the peer's identity at VERIDADOR!cmi_peer_sp_id.
void drt_print_sp_info();
// The 16-byte peer identity record at address under name: node bytes, engine and signature.
void drt_print_peer_sp_id(std::uint64_t address, const char* name);

}  // namespace brendl::t64
