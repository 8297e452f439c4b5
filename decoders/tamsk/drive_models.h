// Drive-family tables of part numbers and the tests on them.
#pragma once
#include <cstddef>

namespace tamsk {

constexpr std::size_t tla_length = 9;

struct tla_table_entry_s {
    char tla[13];  // 9-digit part number, zero-padded
};
static_assert(sizeof(tla_table_entry_s) == 13);

extern const tla_table_entry_s g_tla_table_scp[100];
extern const tla_table_entry_s g_tla_table_tabrik[11];
extern const tla_table_entry_s g_tla_table_vunn[23];

// Compares the first 9 characters of the part number with every entry.
bool is_tla_in_table(const char* part_number, const tla_table_entry_s* table, std::size_t entries);
bool is_scp_drive(const char* part_number);
bool is_tabrik_drive(const char* part_number);
bool is_vunn_drive(const char* part_number);

}  // namespace tamsk
