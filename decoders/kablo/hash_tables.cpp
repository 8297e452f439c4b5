/*
 * Keeps the numbered hash tables that hash rules refer to. Each table maps a key text to a node
 * through a fixed array of buckets, and all the tables are created together by count.
 */
#include "hash_tables.h"

#include "node.h"
#include "settings.h"

namespace kablo {

namespace {
std::vector<hash_table> hashes;
}

// Multiplies by 31 and adds each byte as a signed char, wrapping modulo 2^32. The top bit is
// cleared so the bucket index from % is never negative. Example "ab": 97*31 + 98 = 3105.
int32_t hash_val(const char* key)
{
    uint32_t h = 0;
    if (key) {
        for (const char* p = key; *p; ++p)
            h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    }
    return static_cast<int32_t>(h & 0x7fffffffu);
}

void hash_tables_create(int count)
{
    hashes.clear();
    if (count > 0)
        hashes.resize(static_cast<size_t>(count));
}

int num_hashes() { return static_cast<int>(hashes.size()); }

hash_table* hash_table_at(int number)
{
    if (number < 0 || number >= num_hashes())
        return nullptr;
    return &hashes[static_cast<size_t>(number)];
}

void hash_add(hash_table* table, const char* key, node* n)
{
    if (!table)
        return;
    int bucket = hash_val(key) % HASH_BUCKETS;
    // Entries go to the front of the bucket, so of two equal keys hash_find returns the later one.
    // A null key is stored as an empty text.
    table->buckets[bucket].push_front({key ? key : "", n});
    if (debugf & DBG_HASH_ADD)
        std::fprintf(std_streams.out, "DEBUG: Created hash of %s index %d as %s\n", key ? key : "", bucket,
                     node_value(n));
}

node* hash_find(int number, const char* key)
{
    const hash_table* table = hash_table_at(number);
    if (!table || !key)
        return nullptr;
    for (const hash_entry& e : table->buckets[hash_val(key) % HASH_BUCKETS]) {
        if (e.key == key)
            return e.n;
    }
    return nullptr;
}

void hash_dump(FILE* out, const hash_table* table)
{
    if (!table)
        return;
    for (const auto& bucket : table->buckets) {
        for (const hash_entry& e : bucket)
            std::fprintf(out, "  %s: %s\n", e.key.c_str(), node_value(e.n));
    }
}

// Unlike hash_tables_free, this keeps the tables and drops only their entries, so table numbers
// stay valid.
void hash_tables_empty()
{
    for (hash_table& t : hashes) {
        for (auto& bucket : t.buckets)
            bucket.clear();
    }
}

void hash_tables_free() { hashes.clear(); }

}  // namespace kablo
