// The dump tokenizer: a character state machine whose callbacks build the node tree.
#pragma once

#include "node.h"

#include <cstdio>

namespace kablo {

extern node* node_root;     // first top-level node
extern node* node_current;  // open element while tokenizing

// Reads the stream to its end or to the first character no transition accepts.
void parse(FILE* stream);

void new_token();
void new_data();
void end_token();
void end_last_token();
void new_parameter();
void new_parameter_data();

// Releases the tree with everything that points into it: hash entries and marker nodes.
void tree_release();

}  // namespace kablo
