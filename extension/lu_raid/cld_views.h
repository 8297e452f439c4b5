// The clean/dirty table as its views load it.
#pragma once

#include <cstdint>

namespace brendl {

// Reads the table's address at its global and, when there is a table, copies the whole table;
// the table's address, or 0 when there is none or a read failed.
std::uint32_t cld_load_table();

}  // namespace brendl
