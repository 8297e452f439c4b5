/*
 * Copies whole driver tables from a symbol's target address into a byte buffer and gives views of
 * single elements of that buffer. Before the read, loadSymbolTable stores the symbol in
 * loadingSymbol so that the failure callback can look it up again for its message.
 */
#include "lu_raid/symbol_table.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"

namespace brendl {
namespace {

const char* loadingSymbol = "";

void printTableFailure(const char* name, std::uint64_t) {
    // The address argument is ignored; the address printed comes from a new lookup of
    // loadingSymbol.
    out("Read %s @ 0x%08x failed.\n", name, static_cast<std::uint32_t>(host::getExpression(loadingSymbol)));
}

}  // namespace

bool loadSymbolTable(const char* symbol, const char* name, const Table& table, std::vector<std::uint8_t>& copy) {
    std::uint64_t address = resolveSymbol(symbol);
    if (address == 0)
        return false;
    // The count is widened to size_t before it is multiplied by the stride, and the buffer is
    // zero-filled to that size.
    copy.assign(std::size_t{table.count} * table.stride, 0);
    loadingSymbol = symbol;
    return readTargetBlockWith(address, name, copy.data(), static_cast<std::int32_t>(copy.size()), printTableFailure);
}

View tableElement(const std::vector<std::uint8_t>& copy, const Table& table, std::uint32_t i) {
    // The view spans the whole copy from offset 0; element does the indexing by stride.
    return View(copy.data(), static_cast<std::uint32_t>(copy.size()), 0).element(table, i);
}

}  // namespace brendl
