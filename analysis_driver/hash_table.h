#pragma once
// Chained hash table of text keys and text values with a bucket count fixed at creation.
#include <forward_list>
#include <string>
#include <vector>

namespace hessel {

struct hash_entry {
    std::string key;
    std::string value;
};

struct hash_table {
    int size = -1;  // -1: not set up, or freed
    std::vector<std::forward_list<hash_entry>> buckets;
};

void h_init(hash_table& t, int n);                                    // nothing for n <= 0
int h_hval(const hash_table& t, const char* key);                     // -1: no key or no buckets
int h_insert(hash_table& t, const char* key, const char* value);     // 0 added, 1 present, -1 missing argument
int h_update(hash_table& t, const char* key, const char* value);     // 1 replaced, 0 added, -1 missing argument
const char* h_get(const hash_table& t, const char* key);             // the stored value itself, or null
int h_exists(const hash_table& t, const char* key);
void h_free(hash_table& t);

}  // namespace hessel
