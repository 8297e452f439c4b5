// Name decoders that only the 64-bit-target flavour has: power supplies, fan modules, the
// management port, shutdown permissions, LED blink rates, fault-LED reasons, port LED states,
// resume-PROM parts and read status, FRU stability faults. Each returns a constant text, except
// the three reason builders (see below).
#pragma once

#include <cstdint>

namespace brendl::t64 {

const char* power_supply_name(std::uint32_t supply, std::uint32_t supplies);
const char* fan_module_name(std::uint32_t module);
const char* mgmt_port_speed_name(std::uint32_t code);
const char* mgmt_port_duplex_name(std::uint32_t code);
const char* shutdown_enable_name(std::uint32_t code);
const char* led_blink_rate_name(std::uint32_t code);

// The three builders share one text buffer of kReasonTextRoom bytes: each empties it and returns
// it, so a caller prints (or copies) the text before it calls any of them again.
constexpr std::uint32_t kReasonTextRoom = 512;
const char* xpe_fault_led_reasons(std::uint32_t reasons);
const char* encl_fault_led_reasons(std::uint32_t reasons);
const char* port_led_state_text(std::uint32_t state);

// Ids 1 to 5; the caller rejects others before it asks.
const char* encl_prom_fru_name(std::uint32_t id);
// Ids 1 and 5 name the local and the peer SP by the copied SimOddFlag (SP A until a status view
// has copied it).
const char* pe_prom_fru_name(std::uint32_t id);
const char* prom_read_status_name(std::uint32_t code);
const char* fru_stability_fault_name(std::uint32_t type);

}  // namespace brendl::t64
