// The storage-processor identity lines that open the array-database table view.
#pragma once

#include <cstdint>

namespace brendl {

// sp_id of ADM_DYNAMIC_SP_INFO, then the peer's CMI SP id.
void drt_print_sp_info();
// The CMI SP id record at address under name: node bytes, engine and signature.
void drt_print_cmi_sp_id(const char* name, std::uint32_t address);

}  // namespace brendl
