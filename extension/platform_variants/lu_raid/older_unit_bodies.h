// The unit functions and RAID-driver commands of the older drivers (both platforms), which know the
// Hi-5 array and log and no RAID-6.
#pragma once

#include "lu_raid/adm_image.h"

#include <cstdint>

namespace brendl {
struct Call;  // framework/command.h
}

namespace brendl::older_source {

// The last disk block of unit n of the snapshot. A unit type the driver does not know prints
// "panic(CM_PANIC_BAD_UNIT_TYPE,0x%x)\n" with the type and gives the start address less one.
std::uint64_t lastDiskLba(const AdmImage& adm, std::uint32_t n);

// The state column of a !lustat line: the older expansion texts and the eight-character broken
// and ready cells.
void lustatState(std::uint32_t n, const View& unit, const View& group, char owner);

// !raid_ios: every minor's queues without an argument, else the queues of the minor it names.
void raidIos(const Call& call);
// !raid_siots: every minor's requests without an argument, else the SIOTS it names.
void raidSiots(const Call& call);

}  // namespace brendl::older_source
