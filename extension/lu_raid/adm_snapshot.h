// The 32-bit-target flavours' snapshot of the array database: ADM_DATA copied whole with the
// driver globals beside it, decoded afterwards without the target. The copies are kept from one
// command to the next; every view that decodes them shows what the last load left (zeros before
// the first).
#pragma once

#include "framework/record.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/status_shared.h"

#include <cstdint>

namespace brendl {

// The last ADM_DATA copy.
const AdmImage& admMirror();

// The ADM_DATA part of a load: VERIDADOR!adm_data_ptr into admDataAddress, then the record in
// pieces. recordName names the record in a failed piece's message ("ADM_DATA_HANDLE" for the
// status views, "ADM_DATA" for the others). A failure or a break leaves the previous copy whole.
bool loadAdmSnapshot(const char* recordName);
// A drive map (VERIDADOR!phy_to_log_fru or VERIDADOR!log_to_phy_fru) into its copy, in pieces.
bool loadFruMap(const char* symbol, std::uint32_t* copy);
// One read of a 32-bit driver global into word; failures print their message.
bool copyTargetWord(const char* symbol, std::uint32_t* word);
// VERIDADOR!cm_local in one read into the CM_LOCAL copy.
bool loadCmLocal();
// Everything !spstat loads, in its order; stops at the first failure or a break.
bool loadSpstatSnapshot();

// The other copies.
View cmLocalCopy();
View environLocalCopy();  // bus 0's CM_ENVIRON_LOCAL
View hardwareInformationCopy();

// 1 when the copied CM_LOCAL peer_state is CM_PEER_ALIVE (1) or CM_PEER_ASYNC_READY (7).
int cm_peer_alive();
// Whether the peer's write-cache table pointer was nonzero at its last load, and the copy's
// total_number_of_pages (0 without; 0 too where its copy failed before that word).
int peer_write_cache_present();
std::uint32_t peer_write_cache_total();

void spstat_cache_page_counts(SpstatPageCounts* a, SpstatPageCounts* b, SpstatPageCounts* u);

// The SPS status text of the local SPS (which 0) or the peer's (1) into text; "--" for any other.
constexpr std::uint32_t kSpsTextRoom = 100;
void spstat_sps_text(int which, char (&text)[kSpsTextRoom]);
// Power supply A or B (either case) of the processor enclosure: "--", "FLT" or "OK".
const char* spstat_xpe_ps_state(char letter);
const char* spstat_xpe_peer_ps_state();
// 1 when n is a drive and CM_LOCAL counts it as valid.
int cm_fru_valid(std::uint32_t n);
const char* spstat_encl_type_name(std::uint32_t enclosure);

}  // namespace brendl
