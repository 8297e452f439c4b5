// The columns of a !lustat line that every flavour prints the same way, from values its own reader
// took from the unit and its RAID group; and the table heading.
#pragma once

#include <cstdint>
#include <functional>

namespace brendl {

// The heading; count adds the count column.
void lustat_print_header(bool count);
// "G ", "S ", "F " or two blanks by the unit's host attributes.
const char* lustat_attribute_text(std::uint32_t attributes);
// The RAID type column by the exact unit type, "BAD TYPE" for any other.
const char* lustat_type_text(std::uint32_t type);
// capacity in blocks; mode 0 automatic, 1 MB, 2 GB, 3 TB.
void lustat_print_capacity(std::uint64_t capacity, int mode);
// The cache column from the unit's cache configuration bits; clean: the write cache shows "W"
// rather than "D" (an enabled unit, or no dirty pages).
void lustat_print_cache(std::uint32_t configFlags, bool clean);

// What the state column reads of a unit n and its group.
struct LustatStateInputs {
    std::uint32_t n;
    std::uint32_t state, flags;
    std::uint32_t groupStatusFlags, groupStateFlags, groupExpLun;
    std::uint64_t capacity, logicalExpChkpt;
    char owner;  // 'A' or 'B'
    // States 2 and 3 as eight characters, the owner mark in place of the sixth ("  BRK*  "),
    // rather than as cells ("BRK*  ").
    bool paddedBrokenReady = false;
};
void lustat_print_state(const LustatStateInputs& in);
// Whether progress on a unit's drives is hidden while its group expands or defragments it.
bool lustat_progress_held(const LustatStateInputs& in);
// The note after a drive number by its display-state code; progress() is asked only for a note
// that shows a percent.
void lustat_print_drive_note(std::uint32_t code, bool held, bool databaseRebuild,
                             const std::function<std::uint32_t()>& progress);
// "(BZR:%d%%)" while background zeroing runs and has a percent.
void lustat_print_zeroing(std::uint32_t flags, std::uint32_t percent);

}  // namespace brendl
