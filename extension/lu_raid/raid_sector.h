// The array driver's 520-byte sectors: the data checksum, the stamp of an invalidated block and the
// sector printers.
#pragma once

#include "framework/record.h"
#include "lu_raid/raid_error_print.h"

#include <cstdint>
#include <optional>

namespace brendl {

// The printers of raid_error_print.h through the profile's sector layout.
std::optional<std::uint16_t> raid_sector_checksum(const View& sector);
void raid_print_sector_dump(const View& sector);
void raid_print_invalid_block(const View& sector);

}  // namespace brendl
