// Lines both forms of the bind-driver views print from values already read.
#include "lu_raid/bd_lines.h"

#include "framework/output.h"

namespace brendl {
namespace {

// These are the same bits as BD_DB_FLAG_ZEROING_ON_DEMAND and BD_DB_FLAG_ZEROING_COMPLETING in the
// flag names.
constexpr std::uint32_t kZeroingOnDemand = 0x2;
constexpr std::uint32_t kZeroingCompleting = 0x40;

}  // namespace

void bd_print_info_header() {
    out("                             Percent   Zeroing\n");
    out("| Unit |       State       | Zeroed  | Rate (Phys)|\n");
    out("---------------------------------------------------\n");
}

bool bd_print_chunk_lead(std::uint64_t lba, std::uint32_t bit, std::uint32_t flags, std::uint32_t chunk,
                         std::uint32_t user_chunk, std::uint32_t checkpoint, std::uint32_t total) {
    out("State stored at LBA 0x%I64x, bit 0x%x:\n\n", lba, bit);
    if ((flags & kZeroingOnDemand) == 0) {
        out("Unit is not ZOD, all chunks are initialized.\n");
        return false;
    }
    // While the unit is completing, the answer rests only on whether chunk equals user_chunk, and
    // returning false keeps the caller from reading the map bit.
    if (flags & kZeroingCompleting) {
        out(chunk == user_chunk ? "Unit is completing ZOD, chunk is uninitialized.\n"
                                : "Unit is completing ZOD, chunk is initialized.\n");
        return false;
    }
    if (chunk < checkpoint)
        out("Chunk is below the zero checkpoint: ");
    // An out-of-range chunk still returns true. With flags 0x2, chunk 12, checkpoint 5 and total
    // 10, only this line prints and the caller goes on to the map.
    if (chunk >= total)
        out("Chunk is greater than the total chunks in the unit (0x%x).\n", total);
    return true;
}

}  // namespace brendl
