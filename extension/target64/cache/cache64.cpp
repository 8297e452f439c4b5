/*
 * Implements the shared reads that cache64.h declares. Field reads go by type and field name
 * through cmm::readFieldOrReport, and the 32-bit form is built on the 64-bit one. Offsets, symbol
 * reads and hash-table entry addressing follow the same pattern. readHashEntry locates its entry
 * with hashEntryAt, and pageChains resolves a table pointer from its symbol before pageChainsAt
 * turns the table's page count into a chain bound. No state is kept between calls.
 */
#include "target64/cache/cache64.h"

#include "framework/command_helpers.h"
#include "framework/host.h"
#include "framework/target.h"
#include "target64/cmm/cmm64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64::cache {

bool readValue(std::uint64_t record, const char* type, const char* field, std::uint64_t& value) {
    // Address 0 is no record: the host would answer from the type alone.
    if (record == 0) {
        // The out value is cleared so a failed read never leaves an earlier number in the caller's
        // variable.
        value = 0;
        printFieldDataFailure(type, field, record);
        return false;
    }
    return cmm::readFieldOrReport(record, type, field, value);
}

bool readWord32(std::uint64_t record, const char* type, const char* field, std::uint32_t& value) {
    // wide starts at 0, so a failed read that writes nothing yields 0 in value.
    std::uint64_t wide = 0;
    bool read = readValue(record, type, field, wide);
    value = static_cast<std::uint32_t>(wide);
    return read;
}

bool offsetOf(const char* type, const char* field, std::uint64_t& offset) {
    std::uint32_t narrow = 0;
    bool found = fieldOffset(type, field, &narrow);
    // The 32-bit offset is widened so callers can add it straight to 64-bit addresses.
    offset = narrow;
    return found;
}

bool headerOf(std::uint64_t page, std::uint64_t& header) {
    std::uint64_t offset = 0;
    if (!offsetOf(kPage, "header", offset))
        return false;
    header = page + offset;
    return true;
}

std::uint64_t tableAddress(const char* symbol, const char* type) {
    return readTargetPointer(host::getExpression(symbol), type);
}

bool symbolBytes(const char* symbol, void* buffer, std::uint32_t size) {
    std::uint64_t address = resolveSymbol(symbol);
    return address != 0 && readBytes(address, symbol, buffer, size);
}

bool symbolWord(const char* symbol, std::uint32_t& value) {
    value = 0;
    return symbolBytes(symbol, &value, sizeof value);
}

bool symbolQuad(const char* symbol, std::uint64_t& value) {
    value = 0;
    return symbolBytes(symbol, &value, sizeof value);
}

bool hashEntryAt(std::uint64_t table, const char* tableType, std::uint32_t index, const char* elementType,
                 std::uint64_t& entry) {
    std::uint64_t offset = 0;
    if (!offsetOf(tableType, "hash_table", offset))
        return false;
    // Example: index 3, an 8-byte element and hash_table at offset 0x40 give table + 0x40 + 24,
    // that is table + 0x58.
    entry = table + offset + std::uint64_t{index} * GetTypeSize(elementType);
    return true;
}

bool readHashEntry(std::uint64_t table, const char* tableType, std::uint32_t index, const char* elementType,
                   std::uint64_t& head) {
    head = 0;
    std::uint64_t entry = 0;
    if (!hashEntryAt(table, tableType, index, elementType, entry))
        return false;
    // The width is capped at sizeof head so the read cannot overrun it; a 4-byte pointer fills
    // only part of head, and the rest stays as cleared above.
    std::uint32_t width = GetTypeSize("ULONG_PTR"), done = 0;
    if (width > sizeof head)
        width = sizeof head;
    if (!host::readMemory(entry, &head, width, &done) || done != width) {
        head = 0;
        printFieldDataFailure(tableType, "hash_table", entry);
        return false;
    }
    return true;
}

ChainBound pageChainsAt(std::uint64_t table, const char* tableType) {
    std::uint64_t pages = 0;
    // A table at 0, a failed read (GetFieldData nonzero) or a count that does not fit 32 bits all
    // fall back to the command's budget.
    if (table == 0 || GetFieldData(table, tableType, "total_number_of_pages", sizeof pages, &pages) != 0 ||
        pages > 0xFFFFFFFFu)
        return ChainBound::onBudget();
    return ChainBound(static_cast<std::uint32_t>(pages), 0xFFFFFFFFu);
}

ChainBound pageChains(const char* tableSymbol, const char* tableType) {
    std::uint64_t table = 0;
    std::uint64_t at = host::getExpression(tableSymbol);
    // An unresolved symbol or an unreadable table pointer also falls back to the budget.
    if (at == 0 || !readQuad(at, table))
        return ChainBound::onBudget();
    return pageChainsAt(table, tableType);
}

ChainBound writePageChains() { return pageChains(kWriteTableSymbol, kWriteTable); }

std::uint32_t hashSlots(const char* tableType, const char* elementType, std::uint32_t fallback) {
    std::uint32_t bytes = GetFieldSize(tableType, "hash_table"), element = GetTypeSize(elementType);
    // Example: a 4096-byte hash_table of 8-byte entries gives 512 slots; a size of 0, or an
    // element larger than the array, gives fallback.
    return bytes != 0 && element != 0 && bytes / element != 0 ? bytes / element : fallback;
}

bool checkUnit(std::int64_t unit) { return checkNumber("unit", unit, 0, kLastCacheUnit); }

}  // namespace brendl::t64::cache
