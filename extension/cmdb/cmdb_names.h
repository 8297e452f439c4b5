// Name tables of the configuration-manager views. None reads the target, so the 64-bit-target
// flavour and the other 32-bit-target flavours print from the same rows.
#pragma once

#include "framework/profile.h"

#include <cstdint>

namespace brendl {

// CM_REQUEST state (319 codes; the older drivers lack the seven FRU power-up states, the second
// platform's have one expansion state more, the 64-bit-target driver two states more); "Unknown CM
// REQUEST state" for any other.
const char* cm_request_state_name(std::uint32_t state);
// The operation of a request block (58 codes; the older drivers have HI_FRU_VERIFY, the second
// platform's lack HI_REBOOT_SP and HI_LCC_SYNC_CMD); "Unknown CM REQUEST PIO Request Block operation".
const char* hi_op_name(std::uint32_t opcode);
// One set bit each (FlagNameFn): CM_REQUEST flags, and the request block's flags and flags1.
const char* cm_request_flag_name(std::uint32_t bit);
const char* pio_request_flag_name(std::uint32_t bit);
const char* pio_request_flag1_name(std::uint32_t bit);

// The database operation of a request: command, state and metadata-area type as !cmdbte names
// them. db_process_state_name knows only the four states the database process itself enters.
const char* db_command_name(std::int32_t command);
const char* db_process_state_name(std::uint32_t state);
const char* cm_dd_ms_type_name(std::uint32_t type);

// The action of a busy-log record; "Unused" for any other code.
const char* cm_rg_busy_action_name(std::uint32_t action);

// CM_LOCAL: the CM's own state, the peer's state, why the peer died, the cache state.
const char* cm_state_name(std::uint32_t state);
const char* cm_peer_state_name(std::uint32_t state);
const char* cm_peer_death_reason_name(std::uint32_t reason);
const char* cm_cache_state_name(std::uint32_t state);

// Resume PROMs: the status of the read, and the part a PROM id names in a disk enclosure and in
// the processor enclosure (ids 1-5, and 1-4 or on the second platform 1-5; the callers check the
// id first).
const char* prom_read_status_name(std::uint32_t status);
const char* encl_prom_fru_name(std::uint32_t id);
const char* pe_prom_fru_name(std::uint32_t id);

// The one line of a special request identifier (top four bits 1100): its kind's text with the
// payload, or "?whom 0x%x 0x%x\n" for a kind without one.
void cm_print_special_request(std::uint32_t value);
// A kind of special identifier (value & 0xCF000000) and the line of it in the driver in force;
// whole: the line takes the whole 64-bit value (a pointer) rather than a 32-bit word.
struct SpecialRequestKind {
    std::uint32_t kind;
    const char* format;
    bool whole = false;
    FlavourSet flavours = kAllFlavours;
};
// nullptr for a kind without a line of its own.
const SpecialRequestKind* cm_special_request_kind(std::uint32_t kind);
// Whether a value handed to the request printer is a special identifier rather than an address.
bool cm_is_special_request(std::uint32_t value);

}  // namespace brendl
