// The buffer-manager, device-handler and scoreboard views of the 64-bit-target flavour: what the
// shared dh, dh_ios and bmcount reach through the handler bodies, and the readers the views share.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The field of the record of type at record, zero-extended into *value (cleared first); false
// after "Err reading %s field:%s at %p\n".
bool field64(std::uint64_t record, const char* type, const char* field, std::uint64_t* value);
// The field's offset in type; false after "Error in reading %s offset of %s \n".
bool offset64(const char* type, const char* field, std::uint32_t* offset);

// The owner of a buffer request or vector: the 64 bytes at the name of the UPTBL of the SPTBL at
// process (at most 63 characters), empty when a pointer on the way is 0 or the text cannot be
// read. False after the failure text of a pointer field that cannot be read.
bool bm_owner_name(std::uint64_t process, char* name);

// One BM_MEMORY_GROUP: its counts, its waiting requests and, unless count_only, its allocated
// vectors with their owners. Nothing for address 0.
void bm_print_group(std::uint64_t group, std::uint32_t count_only);
// The waiting requests from head, each with its owner.
void bm_print_pend_list(std::uint64_t head);
// The allocated vectors of a total list from first.
void bm_print_vector_list(std::uint64_t first);
// The group listings, each group after its label; the first failed symbol ends a listing.
void bm_print_control_groups(bool count_only);
void bm_print_id_groups(bool count_only);

// One request block as the searches show it; follow_alloc walks its allocation chain.
void bm_print_req(std::uint64_t req, std::uint32_t index, std::uint32_t follow_alloc);

// The device handler's entry views.
void dh_print_alive_line(std::uint32_t n);
void dh_print_dev_info(std::uint32_t n);
// One FRU, or (0xFFFFFFFF) FRUs 0 to the platform's FRU count less one.
void dh_ios_scan(std::uint32_t fru);

// One SCB of the free pool in four lines.
void dh_print_scb(std::uint64_t scb);

// One scoreboard with its first waiting process.
void print_scoreboard(std::uint64_t scoreboard);

}  // namespace brendl::t64
