/*
 * Reads one record at a driver global's address plus an offset, with the resolved address cut to
 * 32 bits.
 */
#include "frontend/symbol_reads.h"

#include "framework/host.h"
#include "framework/output.h"

namespace brendl {

bool readRecordAtSymbol(const char* symbol, std::uint32_t offset, const char* name, Record& record) {
    std::uint32_t base = static_cast<std::uint32_t>(host::getExpression(symbol));
    std::uint32_t address = base + offset;
    if (base == 0) {
        // With base 0 the address shown is the offset alone.
        out("Read %s @ 0x%08x failed.\n", name, address);
        return false;
    }
    return record.readOnce(address, name);
}

}  // namespace brendl
