// The system page directory of the memory manager (CMM!SYSTEM_PROC_PD_UVA): 4-MB entries, each
// translating the virtual range index x 4 MB.
#pragma once

#include <cstdint>

namespace brendl {

constexpr const char* kPageDirectorySymbol = "CMM!SYSTEM_PROC_PD_UVA";
constexpr const char* kPageDirectoryName = "SYSTEM_PROC_PD_UVA";
constexpr std::uint32_t kPdeSpan = 0x400000;

// The directory's address from its symbol; false after the message.
bool ca_read_page_directory(std::uint32_t& directory);
// Reads entry index of the directory; "SYSTEM_PROC_PD_UVA" is named on failure.
bool ca_read_pde(std::uint32_t directory, std::uint32_t index, std::uint32_t& entry);
// Entry index decoded field by field, with the virtual range it translates.
void ca_print_pde(std::uint32_t directory, std::uint32_t index);

}  // namespace brendl
