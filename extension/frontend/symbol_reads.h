// Reads of the front end's records that lie at a driver global. A symbol that does not resolve
// gives no address to read at: the record's failure line is printed without a read at 0.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// The record at the symbol's address plus offset (32-bit arithmetic), in one read named name.
bool readRecordAtSymbol(const char* symbol, std::uint32_t offset, const char* name, Record& record);

}  // namespace brendl
