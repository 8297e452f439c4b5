// Disk and logical-unit lists of the reports.
#pragma once

#include "node.h"

#include <cstdio>

namespace kablo {

// Hash table of logical units by key, filled by the data file's `hash` rules.
constexpr int HASH_LUNS = 0;

void disk_list_report(FILE* out, const node* n, int column);
void lun_list_report(FILE* out, const node* n, const char* list, const char* item, const char* label, int column);

}  // namespace kablo
