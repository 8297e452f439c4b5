// What the 64-bit-target cache views share: the cache driver's symbols and record names, the
// flavour's unit count, and the reads every view makes of them by type and field name.
#pragma once

#include "framework/profile.h"
#include "framework/walk.h"

#include <cstdint>

namespace brendl::t64::cache {

// The help records of these views exist in this flavour only.
constexpr FlavourSet kCacheViews64 = flavourBit(Flavour::t64);

// The cache's per-unit arrays: units 0 to 4099.
constexpr std::uint32_t kCacheUnits = 4100;
constexpr std::int32_t kLastCacheUnit = 4099;

constexpr const char* kWriteTableSymbol = "VERIDADOR!ca_write_cache_table";
constexpr const char* kPeerWriteTableSymbol = "VERIDADOR!ca_peer_write_cache_table";
constexpr const char* kReadTableSymbol = "VERIDADOR!ca_read_cache_table";
constexpr const char* kPageSizeSymbol = "VERIDADOR!ca_cache_page_size";
constexpr const char* kLdaShiftSymbol = "VERIDADOR!ca_lda_shift_for_pagesize";
constexpr const char* kDriverDataSymbol = "VERIDADOR!ca_driver_data";
constexpr const char* kWriteDataTableSymbol = "VERIDADOR!ca_write_data_tbl";
constexpr const char* kReadDataTableSymbol = "VERIDADOR!ca_read_data_tbl";
constexpr const char* kSimOddFlagSymbol = "VERIDADOR!SimOddFlag";

constexpr const char* kWriteTable = "CA_WRITE_CACHE_TABLE";
constexpr const char* kReadTable = "CA_READ_CACHE_TABLE";
constexpr const char* kUnitTable = "CA_UNIT_TABLE";
constexpr const char* kLru = "CA_CACHE_LRU";
constexpr const char* kPage = "CA_CACHE_PAGE";
constexpr const char* kWriteHeader = "CA_WRITE_CACHE_PAGE_HEADER";
constexpr const char* kReadHeader = "CA_READ_CACHE_PAGE_HEADER";
constexpr const char* kCacheRecord = "CA_CACHE_RECORD";
constexpr const char* kDriverData = "CACHE_DRIVER_DATA";
constexpr const char* kQueueHeader = "CA_QUEUE_HEADER";

// The owner locks of a page's flag word.
constexpr std::uint32_t kOwnerSpA = 0x04000000;
constexpr std::uint32_t kOwnerSpB = 0x02000000;

// The field of the record of type at record, zero-extended to 64 bits; false after
// "Err reading %s field:%s at %p\n" (also for a record at address 0).
bool readValue(std::uint64_t record, const char* type, const char* field, std::uint64_t& value);
// The field's low 32 bits the same way.
bool readWord32(std::uint64_t record, const char* type, const char* field, std::uint32_t& value);
// The field's offset inside type; false after "Error in reading %s offset of %s \n".
bool offsetOf(const char* type, const char* field, std::uint64_t& offset);
// The page's header address: the page + the offset of header in CA_CACHE_PAGE.
bool headerOf(std::uint64_t page, std::uint64_t& header);

// A table address held by symbol, of pointer width; a short read prints
// "Error:Failed to Read address from 0x%p for %s\n" with type and the value read is used.
std::uint64_t tableAddress(const char* symbol, const char* type);
// size bytes at symbol; false after "GetExpression(%s) failed.\n" or "Read %s @ 0x%p failed.\n".
bool symbolBytes(const char* symbol, void* buffer, std::uint32_t size);
bool symbolWord(const char* symbol, std::uint32_t& value);
bool symbolQuad(const char* symbol, std::uint64_t& value);

// The address of entry index of the hash_table of the table of tableType at table, entries
// elementType apart; false after the offset failure text.
bool hashEntryAt(std::uint64_t table, const char* tableType, std::uint32_t index, const char* elementType,
                 std::uint64_t& entry);

// Entry index of the hash_table of the table of tableType at table, entries elementType apart, read
// with the target's pointer width; false after the offset failure text or, when the entry cannot be
// read, "Err reading %s field:%s at %p\n" with the entry's address.
bool readHashEntry(std::uint64_t table, const char* tableType, std::uint32_t index, const char* elementType,
                   std::uint64_t& head);

// value >> shift for any count: 0 from 64 on.
inline std::uint64_t shiftRight64(std::uint64_t value, std::uint32_t shift) { return shift >= 64 ? 0 : value >> shift; }

// The page chains of one cache table walked in one command (hash chains, the LRUs, a page queue):
// bounded together by the table's total_number_of_pages, off the command's budget. A count past
// 32 bits, or a table that cannot be read, puts them on the budget.
ChainBound pageChainsAt(std::uint64_t table, const char* tableType);
ChainBound pageChains(const char* tableSymbol, const char* tableType);
ChainBound writePageChains();

// The hash chains the table's type has room for: the length of its hash_table array where the type
// information tells the array's size, else fallback.
std::uint32_t hashSlots(const char* tableType, const char* elementType, std::uint32_t fallback);

// The unit number of a command, 0 to 4099; false after "Enter a value for %s between %d and %d\n".
bool checkUnit(std::int64_t unit);

}  // namespace brendl::t64::cache
