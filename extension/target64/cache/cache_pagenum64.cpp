// Page numbers and page addresses of the 64-bit-target flavour: !ca_findpagenum and !ca_findaddr
// convert through the write and the read cache's memory tables, read by type and field name.
#include "target64/cache/cache64.h"
#include "target64/cache/cache_pages64.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "target64/args64.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64::cache {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_findpagenum <page addr>\n  Convert the given page address to a page number without going to the actual "
     "page.\n",
     kCacheViews64},
    {"!ca_findaddr <page number>\n  Calculate and print out the address of the page number specified.\n",
     kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kEmm = "CA_EMM_TABLE";
constexpr const char* kEmmEntry = "CA_EMM_TABLE_ENTRY";
constexpr const char* kDataTable = "CA_WR_CA_DATA_TBL";

// The geometry of a memory table and where its entries lie.
struct Emm {
    // table is the address of the memory table; entries is the address of its first entry.
    std::uint64_t table = 0, entries = 0;
    // perBlock is the number of headers in each entry's block and headerSize is the size of each
    // header in bytes. entryCount is how many entries the type's layout has room for.
    std::uint32_t perBlock = 0, headerSize = 0, entrySize = 0, entryCount = 0;
};

// Returns found only when both the per-block count and the header size are nonzero, so callers can
// divide by them.
EmmResult readEmm(std::uint64_t table, Emm& m) {
    m.table = table;
    std::uint64_t offset = 0;
    if (!offsetOf(kEmm, "table", offset) || !readWord32(table, kEmm, "hdrs_per_block", m.perBlock) ||
        !readWord32(table, kEmm, "hdr_size", m.headerSize))
        return EmmResult::failed;
    m.entries = table + offset;
    m.entrySize = GetTypeSize(kEmmEntry);
    // Only the entries that fit the record are walked: the table does not say how many it uses.
    std::uint32_t tableSize = GetTypeSize(kEmm);
    // For example, a 0x110-byte type with the table at offset 0x10 and 0x20-byte entries gives 8
    // entries. The count is 0 when the entry size is 0 or the offset is not inside the type.
    m.entryCount = m.entrySize != 0 && tableSize > offset ? (tableSize - static_cast<std::uint32_t>(offset)) / m.entrySize : 0;
    // When both values are 0, hdrs_per_block is the one reported.
    const char* zero = m.perBlock == 0 ? "hdrs_per_block" : m.headerSize == 0 ? "hdr_size" : nullptr;
    if (zero != nullptr) {
        out("The memory table at 0x%p has %s 0.\n", table, zero);
        // This returns outside rather than failed, so callers still go on to the other table.
        return EmmResult::outside;
    }
    return EmmResult::found;
}

const char* const kOutsideAddress = "Page address 0x%p lies outside the memory table.\n";

}  // namespace

// Returning true with table 0 tells callers there is no table, and they print the "No ... table"
// line. It returns false only when the offset of alloc_info cannot be found.
bool emmTable(bool write, std::uint64_t& table) {
    if (!write) {
        table = tableAddress(kReadDataTableSymbol, kEmm);
        return true;
    }
    table = tableAddress(kWriteDataTableSymbol, kDataTable);
    if (table == 0)
        return true;
    std::uint64_t offset = 0;
    if (!offsetOf(kDataTable, "alloc_info", offset))
        return false;
    table += offset;
    return true;
}

// For example, with perBlock 16, number 0x25 is entry 2, header 5, so the address is entry 2's
// start plus 5 * headerSize.
EmmResult emmPageAddress(std::uint64_t table, std::uint32_t n, std::uint64_t& address) {
    Emm m;
    EmmResult geometry = readEmm(table, m);
    if (geometry != EmmResult::found)
        return geometry;
    std::uint32_t q = n / m.perBlock, r = n % m.perBlock;
    // An entry index past entryCount is rejected before any entry is read.
    if (q >= m.entryCount) {
        out("Page number 0x%x lies outside the memory table.\n", n);
        return EmmResult::outside;
    }
    std::uint64_t start = 0;
    if (!readValue(m.entries + std::uint64_t{q} * m.entrySize, kEmmEntry, "start", start))
        return EmmResult::failed;
    // The product is truncated to 32 bits before it is added to start.
    address = start + static_cast<std::uint32_t>(r * m.headerSize);
    return EmmResult::found;
}

// This is the inverse of emmPageAddress. It walks the entries in order and adds perBlock page
// numbers for each entry the address lies past.
EmmResult emmPageNumber(std::uint64_t table, std::uint64_t address, std::uint32_t& number) {
    Emm m;
    EmmResult geometry = readEmm(table, m);
    if (geometry != EmmResult::found)
        return geometry;
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k < m.entryCount; ++k) {
        std::uint64_t entry = m.entries + std::uint64_t{k} * m.entrySize, start = 0;
        std::uint32_t length = 0;
        if (!readValue(entry, kEmmEntry, "start", start) || !readWord32(entry, kEmmEntry, "phys_length", length))
            return EmmResult::failed;
        // An address equal to start + length still counts as inside this entry.
        if (address > start + length) {
            count += m.perBlock;
            continue;
        }
        // An address past the previous entry but before this one falls in a gap between entries
        // and is reported as outside.
        if (address < start)
            break;
        // For example, with start 0x1000 and a header size of 0x40, address 0x10C0 in the second
        // entry with perBlock 16 gives 16 + 3 = 19 (0x13).
        number = count + static_cast<std::uint32_t>((address - start) / m.headerSize);
        return EmmResult::found;
    }
    out(kOutsideAddress, address);
    return EmmResult::outside;
}

}  // namespace t64::cache

namespace cmd {
using namespace t64;
using namespace t64::cache;

// Looks the address up in the write table first, then the read table. A failed read in the write
// table ends the command, but an outside result still goes on to the read table.
void ca_findpagenum(const Call& call) {
    clearAbort();
    std::uint64_t address = getArgN64(call.args, 1), table = 0;
    std::uint32_t number = 0;
    if (!emmTable(true, table))
        return;
    if (table == 0) {
        out("No write data table.\n\n");
    } else {
        EmmResult result = emmPageNumber(table, address, number);
        if (result == EmmResult::failed)
            return;
        if (result == EmmResult::found)
            out("Write page number for page address 0x%p: 0x%x\n\n", address, number);
    }
    if (!emmTable(false, table))
        return;
    if (table == 0) {
        out("No read data table.\n");
        return;
    }
    if (emmPageNumber(table, address, number) == EmmResult::found)
        out("Read page number for page address 0x%p: 0x%x\n\n", address, number);
}

// Uses the same table order and error handling as ca_findpagenum, but turns a page number into an
// address in each table.
void ca_findaddr(const Call& call) {
    clearAbort();
    std::uint32_t number = getArgN(call.args, 1);
    std::uint64_t table = 0, address = 0;
    if (!emmTable(true, table))
        return;
    if (table == 0) {
        out("No write data table.\n\n");
    } else {
        EmmResult result = emmPageAddress(table, number, address);
        if (result == EmmResult::failed)
            return;
        if (result == EmmResult::found)
            out("Write page address for page number 0x%x is: 0x%p\n\n", number, address);
    }
    if (!emmTable(false, table))
        return;
    if (table == 0) {
        out("No read data table.\n");
        return;
    }
    if (emmPageAddress(table, number, address) == EmmResult::found)
        out("Read page address for page number 0x%x is: 0x%p\n", number, address);
}

}  // namespace cmd
}  // namespace brendl
