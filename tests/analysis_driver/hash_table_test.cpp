/*
 * Checks the bucket hash table: the bucket index from a signed byte sum, insertion that keeps the
 * first value while update replaces it, front insertion into a bucket's chain, and the -1, 0 or
 * null results for null arguments and for a table with no buckets.
 */
#include "analysis_driver/hash_table.h"

#include <gtest/gtest.h>

using namespace hessel;

namespace {

TEST(HashTable, BucketIndexFollowsSignedByteSum)
{
    struct row {
        const char* key;
        int size;
        int index;
    };
    // index = |h| mod size, h = h * 31 + c over signed bytes, 32-bit wrapping
    const row rows[] = {
        {"a", 23, 5},   {"ab", 23, 0},       {"kablo", 23, 16}, {"VEDRIX_TOOLPATH", 23, 10},
        {"\xff", 23, 1}, {"\xff\xfe", 11, 0}, {"zzzzzzzzzzzz", 5, 2}, {"", 7, 0},
    };
    // For "a" the sum is 97, and 97 mod 23 is 5; for "ab" it is 97*31+98 = 3105, which is exactly
    // 135*23, so the index is 0.
    for (const row& r : rows) {
        hash_table t;
        h_init(t, r.size);
        EXPECT_EQ(h_hval(t, r.key), r.index) << r.key;
    }
}

TEST(HashTable, MostNegativeSumStillIndexesInsideTable)
{
    // This key's wrapped sum is exactly -2^31, whose magnitude does not fit in 32 signed bits.
    const char key[] = "\x02\x0c\x1f\x09\x1e\x0c\x02";
    for (int size : {5, 7, 11, 23}) {
        hash_table t;
        h_init(t, size);
        // The expected index takes 2^31 modulo the size in unsigned arithmetic, e.g. 2147483648
        // mod 5 = 3, and the key must still insert and read back.
        EXPECT_EQ(h_hval(t, key), static_cast<int>((1ull << 31) % static_cast<unsigned>(size)));
        EXPECT_EQ(h_insert(t, key, "v"), 0);
        EXPECT_STREQ(h_get(t, key), "v");
    }
}

TEST(HashTable, InsertKeepsAndUpdateReplaces)
{
    hash_table t;
    h_init(t, 23);
    EXPECT_EQ(h_insert(t, "k", "old"), 0);
    // A second insert of a present key returns 1 and leaves "old"; update returns 1 when it
    // replaces and 0 when it adds the key.
    EXPECT_EQ(h_insert(t, "k", "new"), 1);
    EXPECT_STREQ(h_get(t, "k"), "old");
    EXPECT_EQ(h_update(t, "k", "new"), 1);
    EXPECT_STREQ(h_get(t, "k"), "new");
    EXPECT_EQ(h_update(t, "other", "v"), 0);
    EXPECT_STREQ(h_get(t, "other"), "v");
}

TEST(HashTable, LaterKeyOfAChainComesFirstAndBothAreFound)
{
    hash_table t;
    // One bucket forces both keys into a single chain.
    h_init(t, 1);
    h_insert(t, "first", "1");
    h_insert(t, "second", "2");
    EXPECT_EQ(t.buckets[0].front().key, "second");
    EXPECT_STREQ(h_get(t, "first"), "1");
    EXPECT_STREQ(h_get(t, "second"), "2");
}

TEST(HashTable, MissingArgumentsGiveNeutralResults)
{
    hash_table t;
    h_init(t, 0);
    EXPECT_EQ(t.size, -1) << "a non-positive count sets nothing up";
    EXPECT_EQ(h_insert(t, "k", "v"), -1);
    h_init(t, 5);
    EXPECT_EQ(h_hval(t, nullptr), -1);
    EXPECT_EQ(h_insert(t, nullptr, "v"), -1);
    EXPECT_EQ(h_update(t, "k", nullptr), -1);
    EXPECT_EQ(h_get(t, nullptr), nullptr);
    EXPECT_EQ(h_exists(t, nullptr), 0);
    EXPECT_EQ(h_get(t, "absent"), nullptr);
    h_insert(t, "k", "v");
    h_free(t);
    EXPECT_EQ(t.size, -1);
    EXPECT_EQ(h_exists(t, "k"), 0);
    EXPECT_EQ(h_update(t, "k", "v"), -1);
}

}  // namespace
