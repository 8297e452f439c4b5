// The buffer-manager memory of a 64-bit target's RAID driver: the group a memory vector belongs to,
// the one-line view of a memory id, and an SG list with the sectors it describes.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The groups the driver globals point at, in the order they are searched.
constexpr std::uint32_t kBmGroupRows = 11;
constexpr std::uint32_t kBmFrutsKind = 0x20000000, kBmSiotsKind = 0x40000000;

// The group pointers as one command read them: filled on first use, kept for that command only.
struct BmGroupCache {
    bool filled = false;
    std::uint64_t groups[kBmGroupRows] = {};
};

// The constant name of group; sets *kind or *sg_count as the group's row says ("INVALID" and
// kind 0 for no row). A row whose global could not be read matches no group.
const char* bm_group_name(BmGroupCache& cache, std::uint64_t group, std::uint32_t* kind, std::uint32_t* sg_count);

// "id: 0x%p type:0x%x memory:0x%p\n" of a memory id (type always 0); "id: 0x%p \n" for 0.
void bm_print_memory_id(std::uint64_t id);

// The SG list of memory id id: each element's count and address, then its sectors (mode 0 terse,
// else verbose). The elements follow the walk rules.
void raid_print_sg_list(std::uint64_t id, std::uint32_t mode);
// The sectors of the SG element at element.
void raid_print_sectors(std::uint64_t element, std::uint32_t mode);

}  // namespace brendl::t64
