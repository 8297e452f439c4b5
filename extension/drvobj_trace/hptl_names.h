// The port driver's thread state and event names. Codes below a bound mean the same for every
// thread type; the codes from the bound up are looked up in the table of the thread's type (1 to 5).
// The message-trace entry and frame-manager status printers. None of them reads a target record.
#pragma once

#include <cstdint>

namespace brendl {

const char* hptl_state_name(std::uint8_t state, std::uint32_t threadType);
const char* hptl_event_name(std::uint8_t event, std::uint32_t threadType);

// One 16-byte message-trace entry (four words) decoded, with the line end.
void hptl_print_mtq_entry(const std::uint32_t (&words)[4]);
// " [", the link-status names of the word's set bits, "] ".
void hptl_print_fm_status(std::uint32_t word);

}  // namespace brendl
