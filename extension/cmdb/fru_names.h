// Decoders of the readable drive blocks (!fru, !frutbl, !frusig). They keep their own tables where
// the configuration dump's decoders name the same words otherwise. None reads a target record, so
// the 64-bit-target commands print through the same rows.
#pragma once

#include <cstdint>

namespace brendl {

// fru_flags: one bit.
const char* fru_flag_name(std::uint32_t bit);
// The drive's state word, 0 to 4.
const char* fru_state_name(std::uint32_t state);
// A death reason of the disk obituary.
const char* drive_death_reason_name(std::uint32_t reason);
// A DBA_FRU_SIG_CACHE flags bit.
const char* fru_sig_cache_flag_name(std::uint32_t bit);

// Room of the probational state's text: "Unknown PD state: " with an 11-character number and the NUL.
inline constexpr std::uint32_t kPdStateTextRoom = 30;
// The probational state's name, or "Unknown PD state: %d", written into buffer; returns buffer.
const char* pd_state_text(std::uint32_t state, char (&buffer)[kPdStateTextRoom]);

// The slot of a slot mask: the number of its highest set bit, 0 for a mask of 0 or 1.
std::uint32_t fru_slot_of_mask(std::uint32_t mask);

}  // namespace brendl
