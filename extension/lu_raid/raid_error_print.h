// The printers of the array driver's 520-byte sectors and of the XOR and RAID drivers' error
// records, over host copies laid out by the layout the caller gives: a 32-bit-target profile's, or
// the fixed layouts a 64-bit target reads whole. None reads the target.
#pragma once

#include "framework/record.h"
#include "lu_raid/raid_layouts.h"

#include <cstdint>
#include <optional>

namespace brendl {

// The checksum word's marker of an invalidated block.
inline constexpr std::uint32_t kInvalidatedBlock = 0xA112;
// raid_print_rderr_entry: the header, an entry.
inline constexpr std::uint32_t kRderrHeader = 0x1, kRderrEntry = 0x2;

// Data word i of a sector copy.
std::uint32_t raid_sector_word(const View& sector, const SectorLayout& S, std::uint32_t i);
// The checksum of the XOR x of a sector's data words.
std::uint16_t raid_checksum_of_xor(std::uint32_t x);
// The 16-bit checksum of a sector copy's data words; nullopt after a break (flag set).
std::optional<std::uint16_t> raid_sector_checksum(const View& sector, const SectorLayout& S);
// The data as words, the metadata with the checksum (or the mismatch text), then the stamp of an
// invalidated block. A break while checking ends it before any line.
void raid_print_sector_dump(const View& sector, const SectorLayout& S);
void raid_print_invalid_block(const View& sector, const SectorLayout& S);
// One checksum-error entry: its times, unit, LBA, position, drive and group, both checksums and its
// sector.
void raid_print_xor_history_entry(const View& entry, const XorHistoryLayout& H, const SectorLayout& S);
// The history view's lines after the read: the total; when it is not 0 the first errors (at most the
// first table's entries) and, when the total is larger than their count, the last errors (at most
// the last table's entries), numbered on from the first table's size. A break ends it.
void raid_print_xor_history(const View& history, const XorHistoryLayout& H, const SectorLayout& S);
// The error-simulation table's header (which & kRderrHeader) and entry index of it (which &
// kRderrEntry; index below the table's entry count).
void raid_print_rderr_entry(const View& sim, const ErrorSimLayout& E, std::uint32_t which, std::uint32_t index);

// The simulation's status line, the header and entries first to last (0 to the last entry when either
// lies beyond the table; entry first alone when it is above last).
void raid_print_rderr_entries(const View& sim, const ErrorSimLayout& E, std::uint32_t first, std::uint32_t last);

// The ioctl log's rule and heading lines, and one row of it.
void raid_print_ioctl_heading();
void raid_print_ioctl_row(std::uint32_t slot, std::uint32_t code, std::uint64_t lba, std::uint32_t extra);

}  // namespace brendl
