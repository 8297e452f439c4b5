// Module revisions and resume blocks of the reports.
#pragma once

#include "node.h"

#include <cstdio>

namespace kablo {

const char* get_programmable_revision(const node* module);
const char* get_zentha_assembly_revision(const node* module);
const char* get_prom_revision(const node* sp);
// 1 for the processor enclosure: Bus and Number both 9999.
int is_xpe(const node* n);
void resume_report(const node* module, FILE* out);
void named_resume_report(const node* module, FILE* out, const char* name);

}  // namespace kablo
