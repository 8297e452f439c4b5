// Name tables of the on-disk database service views. None reads the target; dd_ms_type_name is
// also what the configuration-manager database views print.
#pragma once

#include <cstdint>

namespace brendl {

// Codes not listed give the table's fallback text.
const char* odbs_state_name(std::uint32_t code);
const char* odbs_fru_state_name(std::uint32_t code);
const char* odbs_algorithm_name(std::uint32_t code);
const char* vd_request_status_name(std::uint32_t code);
const char* ioreq_op_name(std::uint32_t code);
const char* subio_req_op_name(std::uint32_t code);
const char* fruio_req_op_name(std::uint32_t code);
const char* iorb_op_name(std::uint32_t code);
const char* iorb_priority_name(std::uint32_t code);
const char* vd_status_name(std::uint32_t code);
// The DBO type name, padded to its group's width; "Unknown DBO Type" for a code without one.
const char* dd_ms_type_name(std::uint32_t code);

// One set bit each (FlagNameFn). A bit without a name: "Unknown flag", "Unknown IORB Flag".
const char* odbs_fru_flag_name(std::uint32_t bit);
const char* ioreq_flag_name(std::uint32_t bit);
const char* subio_req_flag_name(std::uint32_t bit);
const char* fruio_req_flag_name(std::uint32_t bit);
const char* odbs_iorb_flag_name(std::uint32_t bit);

// Whether !odbsddedata takes type as a DBO type.
bool odbs_valid_dbo_type(std::uint32_t type);

}  // namespace brendl
