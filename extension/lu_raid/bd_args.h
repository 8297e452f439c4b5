// Argument readers shared by both forms of the bind-driver views. None reads the target.
#pragma once

#include <cstdint>

namespace brendl {

// The unit and the number after it (ArgToken syntax, 64 bits; the unit its low 32 bits) from the
// text cut at 127 characters and split at blanks, tabs and newlines; false when either is missing.
bool bd_unit_and_value(const char* args, std::uint32_t& unit, std::uint64_t& value);

// The option pairs of the freed-BDTS view: "-lba <LBA>" and "-rid <request ID>" (its low 32 bits),
// each announced as it is taken. False when the command ends: at a break, or after the
// invalid-argument lines for any other option or one without its value (shown empty).
bool bd_freed_filters(const char* args, std::uint64_t& lba, std::uint32_t& requestId);

}  // namespace brendl
