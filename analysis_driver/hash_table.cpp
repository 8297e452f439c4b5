/*
 * Keeps text keys and values in a fixed number of chained buckets. h_init sets the bucket count,
 * h_hval picks a bucket from a base-31 hash of the key's signed bytes, and insert, update, get and
 * exists all go through find, which scans only that bucket for an equal key. After h_free the size
 * is -1 again, so inserts and updates return -1 and lookups find nothing.
 */
#include "analysis_driver/hash_table.h"

#include <cstdint>

namespace hessel {
namespace {

// Null when the key is null, the table has no buckets, or no entry in the key's bucket compares
// equal as text.
hash_entry* find(const hash_table& t, const char* key)
{
    int i = h_hval(t, key);
    if (i < 0)
        return nullptr;
    for (const hash_entry& e : t.buckets[i])
        if (e.key == key)
            return const_cast<hash_entry*>(&e);
    return nullptr;
}

}  // namespace

void h_init(hash_table& t, int n)
{
    if (n <= 0)
        return;
    t.size = n;
    t.buckets.assign(n, {});
}

int h_hval(const hash_table& t, const char* key)
{
    if (!key || t.size <= 0)
        return -1;
    // Example: key "ab" with 10 buckets gives h = 97, then 97*31 + 98 = 3105, and 3105 % 10 = 5.
    uint32_t h = 0;
    for (const char* p = key; *p; ++p)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    // |h| of the signed sum; -2^31 has the magnitude 2^31, which unsigned arithmetic holds.
    uint32_t magnitude = static_cast<int32_t>(h) < 0 ? 0u - h : h;
    return static_cast<int>(magnitude % static_cast<uint32_t>(t.size));
}

int h_insert(hash_table& t, const char* key, const char* value)
{
    if (!key || !value || t.size <= 0)
        return -1;
    // A key already present is left unchanged, so a bucket never holds two entries for one key.
    if (find(t, key))
        return 1;
    t.buckets[h_hval(t, key)].push_front({key, value});
    return 0;
}

int h_update(hash_table& t, const char* key, const char* value)
{
    if (!key || !value || t.size <= 0)
        return -1;
    if (hash_entry* e = find(t, key)) {
        e->value = value;
        return 1;
    }
    return h_insert(t, key, value);
}

const char* h_get(const hash_table& t, const char* key)
{
    const hash_entry* e = find(t, key);
    // The pointer stays valid only until that entry's value is replaced by h_update or the table
    // is freed.
    return e ? e->value.c_str() : nullptr;
}

int h_exists(const hash_table& t, const char* key)
{
    return find(t, key) ? 1 : 0;
}

void h_free(hash_table& t)
{
    t.buckets.clear();
    t.buckets.shrink_to_fit();
    t.size = -1;
}

}  // namespace hessel
