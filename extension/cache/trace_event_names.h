// The event names and argument rules of the cache trace view. Record-free: both target widths
// share them.
#pragma once

#include <cstdint>
#include <string>

namespace brendl {

// Event codes with a name slot: 0-511; some slots have no name.
constexpr std::uint32_t kTraceEventNames = 512;

// The event's name, or its decimal number for a code without one.
std::string ca_trace_event_name(std::uint32_t code);

// "[-t] COUNT [CAQE]": leading "-" tokens are switches ("-t..." the raw stamps, any other one
// prints the unknown-switch line); COUNT 0 or missing gives defaultCount, above slots slots.
struct CaTraceOptions {
    bool rawStamp = false;
    std::uint32_t count = 0;
    const char* caqeText = nullptr;  // the CAQE token and what follows; null when absent
};
CaTraceOptions ca_trace_options(const char* text, std::uint32_t defaultCount, std::uint32_t slots);

}  // namespace brendl
