// The drive-slot record of the 64-bit-target flavour's slot map (and of the cache view that shows
// the first drives), the configuration manager's per-drive validity byte, and a RAID group's flags
// word in a host copy of the array database.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brendl::t64 {

struct SlotStatusRecord {
    static constexpr std::uint32_t kGroups = 8;
    static constexpr std::uint32_t kPartitions = 272;
    static constexpr std::uint32_t kLabelRoom = 12;

    std::uint32_t enclosure;  // drive / 15
    std::uint32_t slot;       // drive % 15
    std::uint32_t drive;      // set by the caller, below 960
    std::uint32_t code;       // display-state code (drive_state64.h, plus 0x4000 and 0x2000)
    std::int32_t groups[kGroups];      // -1: none
    std::int32_t luns[kPartitions];    // -1: free partition
    std::uint32_t unit_type;  // of the first unit in the partition list, 0 without one
    std::uint32_t num_luns;
    std::uint32_t flag;       // a valid drive that is unbound, or a dead one of a parity unit
    std::uint32_t filled;     // 1 once filled
    const char* state_text;   // written by the callers
    char label[kLabelRoom];   // written by the callers
};

// Fills the record of record->drive through admDataAddress, phy_to_log_fru_copy and
// cm_local_address; returns the filled marker. A drive number of 960 or more, a failed lookup or a
// failed field read leaves the record as the caller prepared it and returns 0.
std::uint32_t spstat_slot_status(SlotStatusRecord* record);

// CM_LOCAL.valid_frus[d] at cm_local_address; 0 for d of 960 or more or after a failed lookup.
std::uint32_t cm_local_fru_valid(std::uint32_t d);

// The host copy of a 64-bit ADM_DATA image that the cache view keeps: the 8 bytes at byte 696
// (raid_group_tabl) hold the byte offset of the group entries inside the copy, entry g starts
// g x 1832 bytes further and its flags word is the 32-bit word at byte 4. Mask 0: 1 when the
// word is 0; else 1 when any masked bit is set. A group above 966 or an entry past the copy
// gives 0.
constexpr std::size_t kAdmImageGroupTable = 696;
constexpr std::size_t kAdmImageGroupSize = 1832;
int rg_flags_test(const std::uint8_t* copy, std::size_t size, std::uint32_t g, std::uint32_t mask);
// The same test with the group entries' byte offset inside the copy given by the caller, for a
// copy whose group-table pointer is found by field name.
int rg_flags_test_at(const std::uint8_t* copy, std::size_t size, std::uint64_t table, std::uint32_t g,
                     std::uint32_t mask);

}  // namespace brendl::t64
