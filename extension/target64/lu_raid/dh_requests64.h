// The device handler's request blocks (DDRB) of a 64-bit target: one block, the rings hung on a
// drive's DD_DEV_INFO entry, and the entry of one FRU. Read field by field by type and field name.
#pragma once

#include <cstdint>

namespace brendl::t64 {

constexpr const char* kDdDevInfo64 = "VERIDADOR!dd_dev_info";
// The waiting rings of an entry.
constexpr std::uint32_t kDdWaitingQueues = 4;

// The block as seven lines at level's indentation; a failed read ends it where the output stands.
void dh_print_ddrb(std::uint64_t ddrb, std::uint32_t level);
// Every block of the ring from head, or (request_id not 0) the first that serves request_id. A
// printed block sets *found (when given) to 1; nothing clears it. The walk follows the walk rules.
void dh_print_ddrb_ring(std::uint64_t head, std::uint64_t request_id, std::uint32_t* found, std::uint32_t level);
// The entry's rings in queue order (running, waiting 0-3, suspended, reserved), with each queue's
// count line when with_counts is not 0; with a request id, up to the first queue that printed.
void dh_print_ddrb_queues(std::uint64_t entry, std::uint64_t request_id, std::uint32_t with_counts,
                          std::uint32_t level);
// 1 when any ring head of the entry is not 0; 0 also when the entry cannot be read.
std::uint32_t dh_has_ddrbs(std::uint64_t entry);
// The queues of FRU fru's entry for request_id, without counts, when it has blocks: 1; else 0 and
// nothing printed.
std::uint32_t dh_print_fru_ddrbs(std::uint32_t fru, std::uint64_t request_id, std::uint32_t level);

}  // namespace brendl::t64
