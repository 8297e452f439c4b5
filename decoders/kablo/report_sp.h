// Storage-processor lookups and blocks of the reports.
#pragma once

#include "node.h"

#include <cstdio>

namespace kablo {

// The StorageProcessor child (keyed by SP letter) of StorageProcessors under the physicals marker.
const node* get_sp(const char* id);
const char* sp_time(const char* id, int kind);
void sp_report(FILE* out, const char* id);
void getcru_iom_report(FILE* out, const char* id, const char* prefix);

}  // namespace kablo
