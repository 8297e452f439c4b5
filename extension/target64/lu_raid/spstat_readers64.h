// The storage-processor status readers of the 64-bit-target flavour: the target addresses !spstat
// keeps besides the words every flavour shares (status_shared.h), whether the peer SP is alive,
// the write-cache page counts and the SPS texts. None of them polls for a break.
#pragma once

#include "lu_raid/status_shared.h"

#include <cstdint>

namespace brendl::t64 {

// Target addresses of VERIDADOR!hardware_information (also set by !spsinfo), the local and the
// peer SP's write-cache tables (values of VERIDADOR!ca_write_cache_table and
// ca_peer_write_cache_table).
extern std::uint64_t hardware_information_address;
extern std::uint64_t write_cache_table_address;
extern std::uint64_t peer_write_cache_table_address;

// 1 when CM_LOCAL's peer_state says the peer SP is alive (CM_PEER_ALIVE or CM_PEER_ASYNC_READY).
int cm_peer_alive();

int spstat_peer_table_present();
std::uint32_t spstat_local_total_pages();
std::uint32_t spstat_local_dirty_pages();
std::uint32_t spstat_unassigned_pages();
std::uint32_t spstat_peer_total_pages();

// Dirty percent, total and dirty pages (lu_raid/status_shared.h).
using spstat_page_counts = SpstatPageCounts;
// SP A, SP B and the unassigned pages.
void spstat_cache_page_counts(spstat_page_counts* a, spstat_page_counts* b, spstat_page_counts* u);

// The local and the peer SP's SPS status words (0 after a failed offset lookup).
std::uint32_t spstat_sps_status();
std::uint32_t spstat_peer_sps_status();

constexpr std::uint32_t kSpsModelRoom = 6;
// "1.2KW", "1.0KW", "2.2KW" or "?.?KW" (the last also when the model cannot be read).
void spstat_sps_model_text(std::uint32_t status, char (&out)[kSpsModelRoom]);

constexpr std::uint32_t kSpsText64Room = 100;
// which 0: the local SP, 1: the peer SP, other values "--".
void spstat_sps_text(int which, char (&buffer)[kSpsText64Room]);

}  // namespace brendl::t64
