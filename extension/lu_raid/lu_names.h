// Decoders of the unit, drive and RAID-group records' numbers. Each maps one value or one flag
// bit to a constant text (a FlagNameFn for printFlagBits and printIndentedName); none reads the
// target, so every flavour shares them.
#pragma once

#include <cstdint>

namespace brendl {

// Unit state, 0 to 20.
const char* lu_state_name(std::uint32_t state);
// unit_type: exactly one RAID-type bit.
const char* lu_type_name(std::uint32_t type);
const char* lu_status_flag_name(std::uint32_t bit);
const char* lu_flag_name(std::uint32_t bit);
const char* lu_cache_flag_name(std::uint32_t bit);
// A whole flags word, its background-verify bits tested in order.
const char* lu_bv_needed_name(std::uint32_t flags);
// GLUT_FRU_INFO flags.
const char* fru_partition_flag_name(std::uint32_t bit);
const char* rg_state_flag_name(std::uint32_t bit);
const char* rg_vp_flag_name(std::uint32_t bit);
const char* rg_status_flag_name(std::uint32_t bit);
const char* rg_attribute_name(std::uint32_t bit);
// A drive's or a member's sparing kind.
const char* hot_fru_type_name(std::uint32_t type);

}  // namespace brendl
