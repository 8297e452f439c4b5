// The driver tables that a view copies whole from a symbol's address (the rebuild table, the
// expansion table).
#pragma once

#include "framework/record.h"

#include <cstdint>
#include <vector>

namespace brendl {

// table.count × table.stride bytes at symbol into copy, in pieces with the break test. A
// failed piece looks the symbol up again and prints "Read %s @ 0x%08x failed.\n" with name and
// the symbol's address. False on a failure, an unresolved symbol or a break.
bool loadSymbolTable(const char* symbol, const char* name, const Table& table, std::vector<std::uint8_t>& copy);
// Element i's view of such a copy.
View tableElement(const std::vector<std::uint8_t>& copy, const Table& table, std::uint32_t i);

}  // namespace brendl
