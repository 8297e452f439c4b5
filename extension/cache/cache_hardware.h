// The standby-power printers of the cache hardware view, shared with the write-cache settings.
#pragma once

#include <cstdint>

namespace brendl {

// The text of one SPS status code (no line end); nothing for a code that is no single status.
void sps_print_status(std::uint32_t code);
// The texts of the SPS test flag word, then "\n".
void sps_print_test_flags(std::uint32_t word);

struct SpstatSlot;  // lu_raid/spstat_slots.h
// "(0x%X) " with the slot's display-state code, then " %s" with its text; the slot keeps
// the text as far as its field holds it.
void print_safe_disk_state(SpstatSlot& slot);

// The setting views' decoders: the read-cache state word's text ("UNKNOWN" for a value without
// one), and whether the other storage processor is configured by the system_config word.
const char* ca_cache_state_text(std::uint32_t state);
int peer_sp_mask_bit(std::uint32_t systemConfig);

}  // namespace brendl
