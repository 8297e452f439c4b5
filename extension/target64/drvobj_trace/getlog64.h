// The unit event log of the 64-bit-target flavour: its event texts and unit names, and the readers
// of the in-memory log pages (by type and field name) and of the non-volatile image.
#pragma once

#include "drvobj_trace/getlog_events.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace brendl::t64 {

// The text of a table key (getlog_event_key): this driver's rows, the shared table's where they
// agree; kUnknownEventText for any other value.
const char* getlog_event_text(std::uint32_t key);
// The rows in which this driver differs from the shared table, sorted by key.
std::span<const NameRow> getlog_event_rows64();

// Unit numbers name a unit by their low twelve bits.
inline constexpr std::uint32_t kCruNumberMask64 = 0xFFF;
// The unit's name written into buffer, cut to size, and buffer returned.
char* getlog_cru_name(std::uint32_t cru, char* buffer, std::size_t size);

// The page log: ten pages of fifteen entries each.
inline constexpr std::uint32_t kUlogPages = 10;
inline constexpr std::uint32_t kUlogPageEntries = 15;

// An entry of either log; spWord is the non-volatile log's SP word (0x602 SP B, 0x603 SP A).
struct GetlogEntry {
    UlogEvent event;
    std::uint32_t spWord;
};

// Entry n of the page log, from the page table the last page-log run found; false when no page
// holds it, its page is not in use or its records cannot be located.
bool getlog_read_record(std::uint32_t n, GetlogEntry& entry);

// The non-volatile image: words of four one-byte elements, big-endian, below this index.
inline constexpr std::uint32_t kNvImageWords = 0x15200;
// The word at element i of the image the last non-volatile run found; all ones, after
// "read_non_vol_word 0x%x > 0x%x\n", when i is not below kNvImageWords.
std::uint32_t read_non_vol_word(std::uint32_t i);
// The non-volatile entry at ring offset e (extWord2 is 0).
void read_nv_log_entry(std::uint32_t e, GetlogEntry& entry);
// The non-volatile listing, newest first.
void getlog_nvram();

}  // namespace brendl::t64
