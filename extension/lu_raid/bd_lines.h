// Lines both forms of the bind-driver views print from values already read. None reads the target.
#pragma once

#include <cstdint>

namespace brendl {

// The three header lines of the zeroing table.
void bd_print_info_header();

// Where a chunk's state lies (the zero map's block and bit) and what the unit's flags, its user
// data chunk, zero checkpoint and chunk count already tell of it. True when the chunk's bit in the
// zero map decides the rest; "Chunk is below the zero checkpoint: " then leaves its line open.
bool bd_print_chunk_lead(std::uint64_t lba, std::uint32_t bit, std::uint32_t flags, std::uint32_t chunk,
                         std::uint32_t user_chunk, std::uint32_t checkpoint, std::uint32_t total);

}  // namespace brendl
