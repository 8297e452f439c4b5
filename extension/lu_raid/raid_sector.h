// The array driver's 520-byte sectors: the data checksum, the stamp of an invalidated block and the
// sector printers.
#pragma once

#include "framework/record.h"

#include <cstdint>
#include <optional>

namespace brendl {

// The checksum word's marker of an invalidated block.
inline constexpr std::uint32_t kInvalidatedBlock = 0xA112;

// The 16-bit checksum of a host copy of a sector's data words; nullopt after a break (flag set).
std::optional<std::uint16_t> raid_sector_checksum(const View& sector);
// The data as words, the metadata with the checksum (or the mismatch text), then the stamp of an
// invalidated block. A break while checking ends it before any line.
void raid_print_sector_dump(const View& sector);
void raid_print_invalid_block(const View& sector);

}  // namespace brendl
