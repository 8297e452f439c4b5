// Hash tables of tree nodes, one per `hashtable` row of the data file, filled by `hash` rules.
#pragma once

#include <cstdint>
#include <cstdio>
#include <forward_list>
#include <string>
#include <vector>

namespace kablo {

struct node;

constexpr int HASH_BUCKETS = 31;

struct hash_entry {
    std::string key;
    node* n;
};

struct hash_table {
    std::forward_list<hash_entry> buckets[HASH_BUCKETS];
};

int32_t hash_val(const char* key);
// Makes `count` empty tables, numbered from 0.
void hash_tables_create(int count);
int num_hashes();
hash_table* hash_table_at(int number);  // null when out of range
void hash_add(hash_table* table, const char* key, node* n);
node* hash_find(int number, const char* key);
void hash_dump(FILE* out, const hash_table* table);
// Drops every entry: entries point into one input's tree.
void hash_tables_empty();
void hash_tables_free();

}  // namespace kablo
