// The disk progress of the 64-bit-target flavour's unit summary.
#include "target64/lu_raid/lu_progress64.h"

#include "lu_raid/status_shared.h"
#include "target64/lu_raid/adm_access64.h"

namespace brendl::t64 {

namespace {

// Unit types by how many of a unit's disks hold data.
constexpr std::uint32_t kMirrored = 0x90000;   // LU_DISK_MIRROR, LU_RAID10_DISK_ARRAY
constexpr std::uint32_t kTwoParity = 0x800000; // LU_RAID6_DISK_ARRAY
constexpr std::uint32_t kOneParity = 0xF01000; // RAID 5, fast RAID 3, ZE5 array and log

std::uint32_t dataDisks(std::uint32_t type, std::uint32_t width)
{
    if (type & kMirrored)
        return width / 2;
    if (type & kTwoParity)
        return width - 2;
    if (type & kOneParity)
        return width - 1;
    return width;
}

}  // namespace

std::uint32_t lu_progress_percent(std::uint32_t n, std::uint32_t width, std::uint64_t start, std::uint64_t position)
{
    const std::uint32_t disks = dataDisks(adm_lu_unit_type(admDataAddress, n), width);
    // A unit without data disks has no share to measure against.
    if (disks == 0)
        return 0;
    const std::uint64_t share = adm_lu_capacity(admDataAddress, n) / disks;
    if (position <= start)
        return 0;
    if (position >= start + share)
        return 100;
    const std::uint64_t done = position - start;
    if (share < 100)
        return static_cast<std::uint32_t>(done * 100 / share);
    return static_cast<std::uint32_t>(done / (share / 100));
}

}  // namespace brendl::t64
