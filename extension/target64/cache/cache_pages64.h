// The cache page printer of the 64-bit-target flavour, which the page queue, page, fragmentation
// and finder views share, and the conversion between page numbers and page addresses through the
// caches' memory tables.
#pragma once

#include <cstdint>

namespace brendl::t64::cache {

// How a page's printout ended: whole; at a typed-read failure (offset or field), which ends only
// the printout; or with the command, at a break or a failed plain read.
enum class PagePrint { printed, pageEnded, commandEnded };

// The one-line summary of the page at page; at level 2 or more the detail lines and the sector
// dump.
PagePrint ca_print_cache_page(std::uint64_t page, std::uint32_t level);

// Token n of the argument text as a 64-bit address; a token of at most 32 bits is sign-extended
// (a 32-bit kernel address typed short).
std::uint64_t addressArg(const char* text, unsigned n);

// The memory table (CA_EMM_TABLE) of the write cache (the alloc_info of the data table at
// VERIDADOR!ca_write_data_tbl) or the read cache (at VERIDADOR!ca_read_data_tbl); 0 when the cache
// has none. False after an offset failure text.
bool emmTable(bool write, std::uint64_t& table);

enum class EmmResult { found, outside, failed };
// The address of page number n in the memory table at table. outside: after a line for a
// geometry of 0 or a number beyond the table's entries; failed: after a typed-read failure text.
EmmResult emmPageAddress(std::uint64_t table, std::uint32_t n, std::uint64_t& address);
// The page number of the page header at address, in the same way.
EmmResult emmPageNumber(std::uint64_t table, std::uint64_t address, std::uint32_t& number);

}  // namespace brendl::t64::cache
