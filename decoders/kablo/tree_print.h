// The tree listing: one line per node with its path, value and, with -F, its flags.
#pragma once

#include "node.h"

#include <cstdio>

namespace kablo {

void do_print(node* list, FILE* out);
void node_print(const node* n, FILE* out);
void parent_print(const node* n, FILE* out);
void value_print(const node* n, FILE* out);
void flags_print(const node* n, FILE* out);

}  // namespace kablo
