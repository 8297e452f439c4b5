// The 64-bit-target back-end, lock and memory-map views: the SCB, lock request and memory map printers, and the field read they
// share (one field at the width the view takes it, a failure reported).
#pragma once

#include "target64/typed_read.h"

#include <cstdint>

namespace brendl::t64 {

// The SCB at scb, in the one-line or the verbose form as the last SCB command set it.
void ntbeDeconstructScb(std::uint64_t scb);

// The LOCK_REQUEST at address: its owner, unit, flags, bounds and message address.
void nlm_print_lock_request(std::uint64_t address);

// The memory map of region (-1: regions 0-5): kEmemDone when every region asked for is printed,
// kEmemNoOffset after an offset failure, kEmemReadFailed after a field failure and kEmemStopped
// when a break or the walk bound ended a queue walk.
constexpr int kEmemDone = 255;
constexpr int kEmemNoOffset = 0;
constexpr int kEmemReadFailed = -1;
constexpr int kEmemStopped = 1;
// Prints of the map that !emem makes before it gives up.
constexpr int kEmemTries = 3;
int emem_print_regions(std::int32_t region);

// The field of the record of type at record into value, zero-extended to value's width (a wider
// target field abandons the command); false, with value 0, after "Err reading %s field:%s at %p\n".
template <class T>
bool readFieldReported(std::uint64_t record, const char* type, const char* field, T& value) {
    value = 0;
    if (GetFieldData(record, type, field, sizeof value, &value) == 0)
        return true;
    value = 0;
    printFieldDataFailure(type, field, record);
    return false;
}

}  // namespace brendl::t64
