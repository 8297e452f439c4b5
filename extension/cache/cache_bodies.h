// The cache-view functions that a 32-bit-target flavour replaces whole. Each flavour's cache
// layouts point at one CacheBodies: the newest flavour's bodies live beside the views that call
// them, the other flavours' in platform_variants/cache.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

struct CacheBodies {
    // DeconstructCaqe's long form of the CAQE at address, its record already read.
    void (*caqeLongForm)(std::uint32_t address, const Record& caqe, bool showSgLists);
    // The three SG sections of the long form; false when the print ends (failed read or break).
    bool (*caqeSgSections)(const Record& caqe, bool showSgLists);
    // ca_print_wcache_table's lines of one unit entry it lists; false when the printer ends there
    // (a failed read of the unit's driver data); the command goes on.
    bool (*wcacheUnitLines)(const View& unit, std::uint32_t index, std::uint32_t driverData);
    // print_msg_record: one MESSAGE copy, with the cache decode of the CMI types when asked.
    void (*printMessage)(const View& message, bool cacheMessage);
};

// The newest first-platform flavour's bodies.
void newestCaqeLongForm(std::uint32_t address, const Record& caqe, bool showSgLists);
bool newestCaqeSgSections(const Record& caqe, bool showSgLists);
bool newestWcacheUnitLines(const View& unit, std::uint32_t index, std::uint32_t driverData);
void newestPrintMessage(const View& message, bool cacheMessage);

namespace newest {
inline constexpr CacheBodies kCacheBodies = {
    .caqeLongForm = &newestCaqeLongForm,
    .caqeSgSections = &newestCaqeSgSections,
    .wcacheUnitLines = &newestWcacheUnitLines,
    .printMessage = &newestPrintMessage,
};
}  // namespace newest

}  // namespace brendl
