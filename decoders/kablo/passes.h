// The tree passes run after tokenizing: filter rules, markers, keys.
#pragma once

#include "node.h"
#include "rules.h"

namespace kablo {

// Marker numbers of the data file's `marker` rows that the program acts on.
constexpr uint32_t MARK_SP = 1;
constexpr uint32_t MARK_IOPORTS = 2;
constexpr uint32_t MARK_PHYSICALS = 3;
constexpr uint32_t MARK_LOGICALS = 4;

extern node* logicals_marker;
extern node* physicals_marker;
extern node* ioport_marker;

int filter_match(const node* n, const filter& rule);
int filter_matchstart(const node* n, const filter& rule);

void do_filter(node* list);
void do_mark(node* list);
void do_index(node* list);

void markers_clear();

}  // namespace kablo
