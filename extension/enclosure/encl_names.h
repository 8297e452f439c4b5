// Decoders of the enclosure environment's numbers: SFP condition, status and speeds; enclosure
// states, fault symptoms, types and flags; LCC and drive types; the platform; the standby-power
// state; the reasons of the fault LEDs. Each returns a text the caller prints and never frees.
#pragma once

#include <cstdint>

namespace brendl {

// These three compose their text in a buffer of their own (cleared on every call), valid until
// their next call.
const char* sfp_condition_name(std::uint32_t condition, std::uint32_t subcondition);
const char* sfp_status_name(std::uint32_t status);
const char* sfp_speed_text(std::uint32_t mask);

const char* encl_state_abbrev(std::uint32_t state);
const char* encl_state_name(std::uint32_t state);
const char* encl_fault_symptom_abbrev(std::uint32_t symptom);
const char* encl_fault_symptom_name(std::uint32_t symptom);
const char* encl_type_name(std::uint32_t type);
const char* lcc_type_name(std::uint32_t type);
const char* encl_drive_type_name(std::uint32_t type);
// The type is compared as a signed number. The 64-bit-target flavour knows four platforms more.
const char* platform_type_name(std::uint32_t type);
// The state word is compared whole.
const char* sps_state_name(std::uint32_t state);

// Flag-name functions (FlagNameFn): one bit in, its text out; anything else gets the fallback.
const char* env_flag_name(std::uint32_t bit);
const char* encl_flag_name(std::uint32_t bit);
const char* xpe_fault_led_reason_name(std::uint32_t bit);
const char* encl_fault_led_reason_name(std::uint32_t bit);

// The name of an LCC debug register by its index.
const char* lcc_register_name(std::uint32_t index);
// The enclosure-type line ("Enclosure Type ...:BREMIC\n") of an LCC's read data; null for a
// code without one.
const char* lcc_encl_type_line(std::uint32_t type);

}  // namespace brendl
