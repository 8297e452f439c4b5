// Names of the codes and flag bits of a cache queue element (CAQE). Record-free: both target
// widths share them.
#pragma once

#include <cstdint>

namespace brendl {

// IORB operations 0-14 (0-13 where the driver has no data movement): the long name, or
// "OP 0x%x" in one static buffer the next call overwrites.
const char* ca_iorb_op_name(std::uint32_t opcode);
// The five-character short name of the named operations; null beyond them.
const char* caqe_op_short_name(std::uint32_t opcode);
constexpr std::uint32_t kCaqeOpCodes = 15;

// Minor states: the long name ("Unknown CAQE minor state" for 18, above 53 and for the states the
// flavour's driver lacks: 21 older, 49 second platform, 50-53 both) and the short name
// of the one-line table ("Unknown" where there is none). A minor state is named when its long
// name is not the unknown text.
const char* caqe_minor_state_long(std::uint32_t state);
bool caqe_minor_state_named(std::uint32_t state);
const char* caqe_minor_state_abbrev(std::uint32_t state);
constexpr std::uint32_t kCaqeMinorStateCounters = 64;

// The CAQE flag word: long texts of every set bit, bit 0 first, through Output.
void ca_print_caqe_flags(std::uint32_t flags);
// The short texts of the set bits 0-15, bit 0 first; the buffer needs kCaqeFlagsAbbrevRoom bytes.
constexpr std::uint32_t kCaqeFlagsAbbrevRoom = 96;
void caqe_flags_abbrev(std::uint32_t flags, char* text);

// "None", "IDLE_TMR", "ASSIGN_CLD", "CLD_CLEAN", "SHTDWN_CLD", else the id in "%x"; the buffer
// needs kCaqeRequestIdRoom bytes.
constexpr std::uint32_t kCaqeRequestIdRoom = 16;
void caqe_request_id_name(std::uint32_t id, char* text);

// The flag bits that put an internal element on the additional and on the flush list.
constexpr std::uint32_t kAdditionalCaqe = 1u << 0;
constexpr std::uint32_t kFlushCaqe = 1u << 14;

// The lists of in-use elements in the order they come: the internal elements with the additional
// bit, the internal elements again with the flush bit, the host elements. Their headings in
// !ca_caqe (a "%d" for the in-use count) and in !ca_sgls.
enum class CaqeGroup { additional, flush, host };
const char* caqe_list_heading(CaqeGroup group);
const char* caqe_sgls_heading(CaqeGroup group);

// The flag bits of a CACHE_DRIVER_DATA record (a FlagNameFn).
const char* ca_driver_flag_name(std::uint32_t bit);

}  // namespace brendl
