/*
 * Maps flag words and indices to names in a raid::BitNames table, checking each index against the
 * table's size, and finds a ring's newest slot.
 */
#include "lu_raid/raid_bits.h"

#include "framework/output.h"

#include <cstddef>

namespace brendl {

void raid_print_flag_names(std::uint32_t word, raid::BitNames names) {
    for (int bit = 31; bit >= 0; --bit)
        if ((word >> bit) & 1u)
            if (std::size_t(bit) < names.size() && names[bit])
                out("fl:(%s)", names[bit]);
    out("\n");
}

void raid_print_bit_names(std::uint32_t value, std::uint32_t last_bit, raid::BitNames names) {
    if (last_bit == 0)
        return;
    // For example, last_bit 0x4 with value 0x6 prints the names of bits 1 and 2, then stops.
    for (std::uint32_t i = 0; i < 32; ++i) {
        std::uint32_t bit = 1u << i;
        if ((value & bit) && i < names.size() && names[i])
            out(" %s ", names[i]);
        if (bit == last_bit)
            break;
    }
}

std::uint32_t raid_ring_newest(std::uint32_t next, std::uint32_t slots) {
    // With 8 slots, next 3 gives 2, and next 0 or 9 gives 7.
    return (next == 0 || next > slots) ? slots - 1 : next - 1;
}

const char* raid_name_at(std::uint32_t i, raid::BitNames names, std::uint32_t limit) {
    if (limit >= names.size())
        limit = static_cast<std::uint32_t>(names.size() - 1);
    return names[i < limit ? i : limit];
}

}  // namespace brendl
