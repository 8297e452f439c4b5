// The enclosure table and drive-slot map of the 64-bit-target flavour's !spstat: eight buses of
// eight enclosures, each with its heading texts and its 15 drive slots.
#pragma once

#include "target64/lu_raid/slot_status64.h"

#include <cstdint>

namespace brendl::t64 {

constexpr std::uint32_t kEnclosures64 = 64;  // bus x 8 + position
constexpr std::uint32_t kEnclosureSlots = 15;

struct spstat_encl_row {
    std::uint32_t address;
    std::uint32_t position;
    const char* state_text;
    const char* fault_text;
    std::uint32_t present;
    char label[SlotStatusRecord::kLabelRoom];  // "DPE" or "VDX" and the address
    SlotStatusRecord slots[kEnclosureSlots];
    std::uint32_t fan_count;
    const char* fan_text[4];
    std::uint32_t ps_count;
    const char* ps_text[5];
    std::uint32_t speed;
};

// The CM_ENCL_DESC addresses and the table the last !spstat built.
extern std::uint64_t encl_desc_addresses[kEnclosures64];
extern spstat_encl_row encl_table[kEnclosures64];

// The 64 descriptor addresses; returns the buses' num_enclosures added up (0 after a failed
// lookup, the table then untouched).
std::uint32_t spstat_collect_encls(std::uint64_t (&table)[kEnclosures64]);
// "VDX2", "VDX2-ATA", "VDX2S", "VDX4S" or "Unknown Encl type" (also after a failed lookup).
const char* spstat_encl_type_name(std::uint32_t n);
// Every row is cleared first, so what a failed build did not reach is not shown.
void spstat_build_encl_table(spstat_encl_row (&rows)[kEnclosures64]);
void spstat_print_slot_map(const spstat_encl_row (&rows)[kEnclosures64]);

}  // namespace brendl::t64
