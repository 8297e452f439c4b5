// The node tree built from a dump: one node per element and per attribute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kablo {

// node flags
constexpr uint32_t NF_VISITED = 0x01;
constexpr uint32_t NF_HIDDEN = 0x02;
constexpr uint32_t NF_SELECTED = 0x04;
constexpr uint32_t NF_EMBEDDED = 0x10;
constexpr uint32_t NF_REPORT = 0x20;
constexpr uint32_t NF_KEY_CHILD = 0x80000;

constexpr int REPORT_WORDS = 4;

struct node {
    std::string name;
    uint32_t flags = 0;
    std::optional<std::string> value;
    std::optional<std::string> index_key;
    int32_t index_count = 0;
    int32_t index_pos = -1;
    uint32_t report_words[REPORT_WORDS] = {};
    uint32_t marker_word = 0;
    node* next = nullptr;
    node* child = nullptr;
    node* attrs = nullptr;
    node* parent = nullptr;
};

node* node_alloc();
// Releases n with its children, attributes and following siblings, without nesting per sibling.
void node_destroy(node* n);

const char* node_value(const node* n);
const char* node_key(const node* n);
node* node_find_child(const node* n, const char* name);
node* node_find_peer(const node* n, const char* name);
node* node_find_child_key(const node* n, const char* name, const char* key);
node* node_parent(const node* n);
int node_extract_child(node* n);
void node_add_children(node* parent, node* list);
const char* child_value(const node* n, const char* name);
// The path of n on the trace stream: "/name" or "/name[key]" per level.
void node_dump(const node* n);

// Next node in document order below `top` (children first, then siblings, then up).
node* next_in_order(const node* n, const node* top, bool into_children = true);

}  // namespace kablo
