// "label: value" printers of the reports, with the value in a fixed column.
#pragma once

#include "node.h"
#include "tables.h"

#include <cstdio>

namespace kablo {

// Blanks after "label:" so that the value starts at column (at least one).
int label_fill(const char* label, int column);

void string_print(FILE* out, const node* n, const char* label, int column, const char* text);
void child_print_nested(FILE* out, const node* n, const char* name1, const char* name2, const char* label,
                        int column);
void child_print_decode_dflt(FILE* out, const node* n, const char* name, const char* label, int column,
                             TableId table, const char* dflt);
void child_print_list_decode(FILE* out, const node* n, const char* name, const char* label, int column,
                             TableId table);
void child_print_nested_list(FILE* out, const node* n, const char* name, const char* name2, const char* label,
                             int column);
void child_print_boolean_dflt(FILE* out, const node* n, const char* name, const char* label, int column,
                              const char* truetext, const char* falsetext, const char* dflt);

}  // namespace kablo
