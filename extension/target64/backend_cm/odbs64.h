// The on-disk database service views of the 64-bit-target flavour that other views call: the FRU
// info and data directory entry printers, the request printers and the active-set lookup. Records
// are read by type and field name; the name tables are the common ones (lu_raid/odbs_names.h).
#pragma once

#include "framework/flavour_sets.h"

#include <cstdint>
#include <span>

namespace brendl::t64 {

inline constexpr FlavourSet kOdbsViews64 = flavourBit(Flavour::t64);

// The request kinds that decide how op and flags are named.
constexpr std::uint32_t kOdbsIoReq = 1, kOdbsSubIoReq = 2, kOdbsFruIoReq = 3;

// The FRU state's name into buffer, cut to fit ("Unknown State" for a value without one).
void odbs_fru_state_name(std::span<char> buffer, std::uint32_t state);

// The _c_OdbsFruInfo at address, every line.
void odbsfruinfo_print(std::uint64_t address);
// The DataDirectoryEntryData at address; its disk list stops at the numbers DDE_DATA holds.
void odbs_print_dde_data(std::uint64_t address);

// The head node of the active set, or 0 after printing why nothing is shown (an empty set, an
// entry past its size, a failed lookup). entry 0xFFFFFFFF asks for every entry.
std::uint64_t odbs_active_set_head(std::uint32_t entry);
// The part every request begins with; kind 1 to 3 names op and the flag bits.
void odbs_print_common_req(std::uint64_t address, std::uint32_t kind);
void odbs_print_iorb(std::uint64_t address);

}  // namespace brendl::t64
