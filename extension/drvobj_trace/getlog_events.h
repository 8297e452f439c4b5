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
    modulePort,     // format with (number - first) / 4 and the number mod 4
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
// The same over a flavour's own rows, for a number already masked; "????" outside them.
char* getlog_cru_name_in(std::span<const CruNameRow> rows, std::uint32_t number, char* buffer, std::size_t size);

// One event record, unpacked.
struct UlogEvent {
    std::uint16_t cru;
    std::uint8_t kind;  // 1: one status word, 2: two, else the status byte
    std::uint8_t status_byte;
    std::uint16_t code;  // 0: an empty record
    std::uint32_t time;
    std::uint32_t argument;
    std::uint32_t status1;
    std::uint32_t status2;
};

// The first five words of a non-volatile ring entry, as read (big-endian): unit and status kind,
// status byte and code, time, argument, status word.
inline constexpr std::uint32_t kNvEventWords = 5;
// Those words unpacked; the ring holds no second status word (status2 is 0).
UlogEvent getlog_nv_event(const std::uint32_t (&word)[kNvEventWords]);

// Each formatted piece of a line: the time, the event text's copy and its expansion, their ends
// included.
inline constexpr std::size_t kGetlogTextRoom = 100;
// The event text filled with the event's argument, cut to the room's 99 characters.
void getlog_event_message(const char* eventText, std::uint32_t argument, char (&message)[kGetlogTextRoom]);

// The switches of !getlog: options are read while the text (and each option after the blanks
// that end the one before) begins with "-"; "-n" asks for the non-volatile listing at once,
// "-v" for the page dump, any other option gives the count by its leading decimal digits (1 to
// most; none, 0 or more than most give most).
inline constexpr std::uint32_t kGetlogDefaultCount = 20;
struct GetlogOptions {
    bool nonVolatile = false;
    bool verbose = false;
    std::uint32_t count = kGetlogDefaultCount;
};
GetlogOptions getlog_options(const char* args, std::uint32_t most);

// The rows behind both names, for tests.
std::span<const NameRow> getlog_event_rows();
std::span<const CruNameRow> getlog_cru_rows();

}  // namespace brendl
