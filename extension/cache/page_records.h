// What the page-oriented cache views share: the page header reader and printers, the copies of
// the write- and read-cache tables and their loads, the hash bucket of a unit and LDA, and the
// memory tables that map page numbers to page headers.
#pragma once

#include "cache/page_layouts.h"
#include "framework/record.h"
#include "framework/walk.h"

#include <cstdint>

namespace brendl {

const CachePageLayouts& cachePageLayouts();

// A host copy of one CA_CACHE_PAGE; reads name "CA_CACHE_PAGE" when they fail.
Record cachePageRecord();
bool ca_read_page(std::uint32_t address, Record& page);

// The pointer word held by a driver symbol; "GetExpression(%s) failed.\n" or the read-failure line
// naming the symbol when it cannot be had.
bool ca_symbol_word(const char* symbol, std::uint32_t& value);

constexpr const char* kWriteTableSymbol = "VERIDADOR!ca_write_cache_table";
constexpr const char* kPeerWriteTableSymbol = "VERIDADOR!ca_peer_write_cache_table";
constexpr const char* kReadTableSymbol = "VERIDADOR!ca_read_cache_table";
constexpr const char* kPageSizeSymbol = "VERIDADOR!ca_cache_page_size";
constexpr const char* kLdaShiftSymbol = "VERIDADOR!ca_lda_shift_for_pagesize";
constexpr const char* kWriteDataTableSymbol = "VERIDADOR!ca_write_data_tbl";
constexpr const char* kReadDataTableSymbol = "VERIDADOR!ca_read_data_tbl";

// The table copies. The page-table views keep a pair of their own beside the pair the page
// walks, flush and setting views share. A copy holds a table only after a load that succeeded.
enum class TableCopy { pageTablesWrite, pageTablesRead, write, read };
Record& tableCopy(TableCopy which);
// The copy cleared to zero: what a view goes on with when the table's address is 0, so that no
// earlier command's table shows.
Record& emptyTableCopy(TableCopy which);

enum class TableLoad { loaded, null, failed };
// The table address at symbol into address, then (when not 0) the whole table into the copy in
// pieces, named name in a failure. null: the address is 0 and the copy is left alone.
TableLoad ca_load_table(TableCopy which, const char* symbol, const char* name, std::uint32_t* address = nullptr);
// The loads of the shared pair (the peer table goes into the write copy).
TableLoad ca_load_read_table(std::uint32_t* address = nullptr);
TableLoad ca_load_write_table(std::uint32_t* address = nullptr);
TableLoad ca_load_peer_write_table(std::uint32_t* address = nullptr);

// The LRU header embedded at offset of a copy.
View lruAt(const View& copy, std::uint32_t offset);
// Unit u's CA_UNIT_TABLE in a write-table copy (empty outside the table).
View unitTable(const View& writeCopy, std::uint32_t u);

// The page chains of one table walked in one command (hash chains, the LRUs, a page queue):
// bounded together by the table's page count as the copy holds it, or as the table at address
// holds it in the target (read without a message; a table that cannot be read, or an address of
// 0, puts the chains on the command's budget).
ChainBound ca_copy_chains(const View& copy, bool write);
ChainBound ca_table_chains(std::uint32_t table, bool write);
// The same for the table whose address symbol holds.
ChainBound ca_symbol_table_chains(const char* symbol, bool write);

// ((lda >> shift) XOR (lun << 13)) AND 0x1FFFF, on 32 bits after a 64-bit shift by the low byte.
std::uint32_t ca_cache_hash_index(std::uint32_t lun, std::uint64_t lda, std::uint32_t shift);
// The page-table views' shift of a page size in sectors: 4 gives 2, 8 gives 3, 16 gives 4, else 5.
std::uint32_t ca_page_shift(std::uint32_t pageSize);

// The page header printer: the header line, and with verbosity 2 or more the detail lines and
// the sector dump. False when a break ended the dump.
void ca_print_cache_page(const View& page, std::uint32_t verbosity);
// Reads the header at address (nothing for 0) and prints it at verbosity 2.
void ca_print_page_at(std::uint32_t address);
// The one-line printers of the page-table views.
void ca_print_page_line(std::uint32_t address);
void ca_print_rcache_page_line(std::uint32_t address);

// A CA_EMM_TABLE whose entries hold pages: false (silently) when the table counts as absent,
// its hdrs_per_block or hdr_size being 0.
struct EmmTable {
    std::uint32_t address = 0, perBlock = 0, headerSize = 0;
};
bool ca_read_emm_table(std::uint32_t address, EmmTable& table, bool& failed);
// The first-header address of entry e; false after the failure line.
bool ca_emm_entry(const EmmTable& table, std::uint32_t e, std::uint32_t& start, std::uint32_t* last = nullptr);
// The header address of page number n; false after a failure line.
bool ca_emm_page_address(const EmmTable& table, std::uint32_t n, std::uint32_t& address);

}  // namespace brendl
