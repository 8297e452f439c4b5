// The common memory manager's records as the memory-manager commands read them: the list walk
// that all its lists share, the line printers and the two searches for a physical address.
#pragma once

#include "framework/record.h"

#include <cstdint>
#include <functional>

namespace brendl {

// A pool: its descriptor and its common descriptor (separate records, or both embedded in a
// client as its minimum pool).
struct CmmPool {
    View pool;
    View common;
};

// Reads the record at address with readTargetBlock; a failure names it.
bool cmm_read_or_report(std::uint64_t address, const char* name, Record& record);

// The pool at address with its common descriptor ("currentPool", "currentPoolCommon" or the
// names given).
bool cmm_read_pool(std::uint32_t address, const char* poolName, const char* commonName, Record& pool, Record& common);

// Walks the list whose first link record is at firstLink: for each element, the break test and
// the walk guard, then the element (elementSize bytes) read and handed to visit. The next link
// record's address is the element's nextLink word. A list that comes back to an element it took
// ends there, as at its end. False after a failure (reported with linkName or elementName), a
// break, the spent walk budget, or a visit that returned false.
bool cmm_walk(std::uint32_t firstLink, const char* linkName, const char* elementName, std::uint32_t elementSize,
              Field nextLink, const std::function<bool(const View& element)>& visit);
// The same from a first link record already read.
bool cmm_walk_from(Record& link, const char* linkName, const char* elementName, std::uint32_t elementSize,
                   Field nextLink, const std::function<bool(const View& element)>& visit);

std::uint64_t cmm_unit_size(const CmmPool& pool);
std::uint64_t cmm_total_bytes(const CmmPool& pool);

void cmm_print_pool_summary(std::uint32_t id, const CmmPool& pool);
bool cmm_print_pool_clients(std::uint32_t clientQueue, std::uint64_t unitSize);
void cmm_print_client_line(std::uint32_t id, const View& client, std::uint64_t unitSize);
// False after the owning client's read failure (the line is then left without its end).
bool cmm_print_pool_desc_line(const View& desc, std::uint64_t unitSize);
void cmm_print_client_desc_line(const View& desc, const char* location, std::uint64_t unitSize);
void cmm_print_deferred_req_line(const View& request);
// !cmm_pool's "Percent Fragmentation: " line with the figure's whole part and hundredths, or with
// "n/a" for a pool without allocation units to divide by.
void cmm_fragmentation_line(std::uint32_t whole, std::uint32_t hundredths);
void cmm_fragmentation_unknown();

bool cmm_pool_has_addr(const CmmPool& pool, std::uint64_t address);

struct CmmFind {
    bool ok;              // false: a read failed or the user broke in
    std::uint32_t found;  // the memory descriptor holding the address, or 0
};
// Searches the pool's in-use memory descriptors, one "." per descriptor, "\n" after the search.
CmmFind cmm_find_desc(const CmmPool& pool, std::uint64_t address);

}  // namespace brendl
