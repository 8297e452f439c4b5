// The drive-slot map of !spstat: one record per drive slot and per enclosure of bus 0, filled from
// the snapshot (the ADM_DATA copy, the drive map, CM_LOCAL and the local environment).
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

struct SpstatSlot {
    static constexpr int kGroups = 8;
    static constexpr int kLuns = 144;
    static constexpr int kTextRoom = 12;

    std::uint32_t enclosure;
    std::uint32_t slot;
    std::uint32_t drive;  // enclosure x 15 + slot, set by the caller
    std::uint32_t code;   // display-state code
    std::int32_t groups[kGroups];  // -1: none
    std::int32_t luns[kLuns];      // one per partition slot, -1: free
    std::uint32_t first_type;
    std::uint32_t num_luns;
    std::uint32_t candidate;
    std::uint32_t valid;
    const char* label;
    char text[kTextRoom];
};

struct SpstatEncl {
    static constexpr int kSlots = 15;
    std::uint32_t position;
    const char* state;
    const char* fault_symptom;
    std::uint32_t present;
    SpstatSlot slots[kSlots];
    std::uint32_t fan_count;
    const char* fans[2];
    std::uint32_t ps_count;
    const char* power_supplies[2];
    std::uint32_t speed;
};

constexpr int kSpstatEnclosures = 8;

// Fills every field of slot but drive from the snapshot.
void spstat_slot_status(SpstatSlot& slot);
// Enclosure e's entry from its descriptor d: absent without a state, else its supplies, fans and
// the slot records of its drives with their labels and texts.
void spstat_fill_encl(const View& d, std::uint32_t e, SpstatEncl& r);
void spstat_build_encl_table(SpstatEncl (&table)[kSpstatEnclosures]);
void spstat_print_slot_map(const SpstatEncl (&table)[kSpstatEnclosures]);
// The newest target's processor-enclosure lines and slot map of !spstat.
void newest_spstat_environment();

}  // namespace brendl
