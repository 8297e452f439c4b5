// The cache views' state words and standby-power texts: they read no record, so both the 32-bit
// and the 64-bit-target views print through them.
#pragma once

#include "framework/names.h"

#include <cstdint>
#include <functional>
#include <span>

namespace brendl {

// The text of one SPS status code (no line end); nothing for a code that is no single status.
void sps_print_status(std::uint32_t code);
// The texts of the SPS test flag word, then "\n".
void sps_print_test_flags(std::uint32_t word);

// The setting views' decoders: the read-cache state word's text ("UNKNOWN" for a value without
// one), and whether the other storage processor is configured by the system_config word.
const char* ca_cache_state_text(std::uint32_t state);
// The word of a safe disk's display-state code: exact codes first, then the first bit that holds;
// an enabled drive (0x100) shows DFR when deferred() says one of its RAID groups defers.
const char* ca_safe_disk_word(std::uint32_t code, const std::function<bool()>& deferred);

// The write-cache state word's text, 0-9; "UNKNOWN" for any other value.
const char* ca_write_cache_state_text(std::uint32_t state);
int peer_sp_mask_bit(std::uint32_t systemConfig);

// The write-cache summary's words of the driver's state globals.
extern const std::span<const NameRow> ca_read_cache_state_names;   // 3, 7, 8
extern const std::span<const NameRow> ca_local_write_state_names;  // 0-9
extern const std::span<const NameRow> ca_peer_write_state_names;   // 9-19
extern const std::span<const NameRow> ca_hw_state_names;
extern const std::span<const NameRow> ca_raid3_state_names;
extern const std::span<const NameRow> ca_dump_status_names;
extern const std::span<const NameRow> ca_peer_dump_status_names;
extern const std::span<const NameRow> ca_vault_state_names;  // cm_SafeState and the safe status words

// The cache hardware view's words: OK, DEGRADED, FAILED of the power, safe-disk and battery words,
// and the whole lines of the configuration manager's peer words (another value has no line).
extern const std::span<const NameRow> ca_hw_condition_names;
extern const std::span<const NameRow> ca_cm_peer_state_lines;
extern const std::span<const NameRow> ca_cm_death_reason_lines;
extern const std::span<const NameRow> ca_cm_cache_state_lines;

}  // namespace brendl
