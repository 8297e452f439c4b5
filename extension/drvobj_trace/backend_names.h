// Names of the back-end driver's flag bits. They read no record: the 64-bit-target views share them.
#pragma once

#include <cstdint>

namespace brendl {

// One LOCK_REQUEST flag bit.
const char* lock_flag_name(std::uint32_t bit);

// The lock manager's three per-unit queue arrays in listing order (read, write, wait): each
// heading line and the symbol of its header array.
struct LockQueue {
    const char* title;
    const char* symbol;
};
constexpr std::uint32_t kLockQueueArrays = 3;
extern const LockQueue kLockQueues[kLockQueueArrays];

// An SCB's direction (its letter in the one-line form), device reset flag, transfer flag, one
// driver flag bit and error code.
const char* scb_dir_name(std::uint32_t direction, bool brief);
const char* scb_dev_reset_name(std::uint32_t flag);
const char* scb_xfer_flag_name(std::uint32_t flag);
const char* scb_driver_flag_name(std::uint32_t bit);
const char* scb_error_name(std::uint32_t code);

}  // namespace brendl
