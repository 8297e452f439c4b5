// The cache-view bodies of the flavours other than the newest first-platform one: the plain SG
// sections of every such flavour, and the older source level's CAQE long form, write-cache unit
// lines and single message printer.
#pragma once

#include "cache/cache_bodies.h"

namespace brendl {

namespace either_switch {
// The SG sections without physical addresses, image-transfer forms or the test of a null list.
bool caqeSgSections(const Record& caqe, bool showSgLists);
}  // namespace either_switch

namespace older_source {
void caqeLongForm(std::uint32_t address, const Record& caqe, bool showSgLists);
bool wcacheUnitLines(const View& unit, std::uint32_t index, std::uint32_t driverData);
void printMessage(const View& message, bool cacheMessage);

inline constexpr CacheBodies kCacheBodies = {
    .caqeLongForm = &caqeLongForm,
    .caqeSgSections = &either_switch::caqeSgSections,
    .wcacheUnitLines = &wcacheUnitLines,
    .printMessage = &printMessage,
};
}  // namespace older_source

namespace second_platform {
inline constexpr CacheBodies kCacheBodies = {
    .caqeLongForm = &newestCaqeLongForm,
    .caqeSgSections = &either_switch::caqeSgSections,
    .wcacheUnitLines = &newestWcacheUnitLines,
    .printMessage = &newestPrintMessage,
};
}  // namespace second_platform

}  // namespace brendl
