// The unit event log's names: the event-code texts and the short names of the units an event
// concerns. Both read no target record; the 64-bit-target flavour uses them too.
#pragma once

#include "framework/names.h"
#include "framework/profile.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace brendl {

// The text of a table key (code bits 8-11 moved to bits 12-15, bits 0-7 kept): a format with at
// most one conversion, for the event's argument. A key without a row gives kUnknownEventText.
const char* getlog_event_text(std::uint32_t key);
inline constexpr const char* kUnknownEventText = "(Unknown)                   ";

// The table key of an event code.
constexpr std::uint32_t getlog_event_key(std::uint32_t code) { return ((code & 0xF00) << 4) | (code & 0xFF); }

// How a range of CRU numbers is named.
enum class CruArgument : std::uint8_t {
    enclosureSlot,  // format with the number / 15 and the number mod 15
    rising,         // format with base + (number - first)
    falling,        // format with base - (number - first)
    none,           // the format alone
};

struct CruNameRow {
    std::uint32_t first, last;
    CruArgument argument;
    const char* format;
    std::int32_t base;
    FlavourSet flavours = kAllFlavours;
};

// The CRU numbers' low ten bits select the name.
inline constexpr std::uint32_t kCruNumberMask = 0x3FF;
// Room every CRU name fits in, its end included.
inline constexpr std::size_t kCruNameRoom = 8;

// The unit's short name written into buffer (cut to size) and buffer returned.
char* getlog_cru_name(std::uint32_t cru, char* buffer, std::size_t size);

// The rows behind both names, for tests.
std::span<const NameRow> getlog_event_rows();
std::span<const CruNameRow> getlog_cru_rows();

}  // namespace brendl
