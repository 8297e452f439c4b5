/*
 * Checks the tamsk helpers that read integers out of raw byte buffers in a chosen byte order. Each
 * test compares the helpers' results against hand-computed values from small fixed arrays.
 */
#include <gtest/gtest.h>

#include "byte_order.h"

using namespace tamsk;

namespace byte_order_test {
namespace {

const uint8_t sample[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
const uint8_t all_ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t high_ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78};

TEST(ByteOrder, ShortAndLongReadBigEndianWhenFlagged)
{
    EXPECT_EQ(cvt_to_short(sample, 1), 0x0102);
    EXPECT_EQ(cvt_to_short(sample, 0), 0x0201);
    EXPECT_EQ(cvt_to_long(sample, 1), 0x01020304u);
    EXPECT_EQ(cvt_to_long(sample, 0), 0x04030201u);
}

// One case for cvt_value_to_ll: the bytes, the byte-order flag, how many bytes to read, and the
// value expected.
struct ll_case {
    const uint8_t* bytes;
    int flag;
    int count;
    uint64_t expected;
};

TEST(ByteOrder, ValueToLongLongHasTheOppositeFlagSenseAndCutsAllOnes)
{
    // Reading eight bytes of all ones keeps only the low 32 bits, and so does reading a value
    // whose top four bytes are all ones. Six bytes of all ones are kept whole.
    const ll_case cases[] = {
        {sample, 0, 8, 0x0102030405060708ull},  // flag zero: big-endian
        {sample, 1, 8, 0x0807060504030201ull},  // flag non-zero: little-endian
        {sample, 0, 2, 0x0102},
        {sample, 1, 6, 0x060504030201ull},
        {all_ones, 0, 8, 0xFFFFFFFFull},
        {high_ones, 0, 8, 0x12345678ull},
        {all_ones, 0, 6, 0xFFFFFFFFFFFFull},  // upper half is not all ones
    };
    for (const ll_case& c : cases)
        EXPECT_EQ(cvt_value_to_ll(c.bytes, c.flag, c.count), c.expected)
            << "flag " << c.flag << " count " << c.count;
}

TEST(ByteOrder, BoundedReadersGiveZeroPastTheEnd)
{
    // A view of just three bytes, so reads past index 2 stop at the view's end.
    std::span<const uint8_t> page(sample, 3);
    EXPECT_EQ(byte_at(page, 2), 0x03);
    EXPECT_EQ(byte_at(page, 3), 0);
    // Bytes past the end read as zero, so a 16-bit read at the last byte gives 0x0300, and a read
    // far past the end gives 0.
    EXPECT_EQ(be16_at(page, 2), 0x0300);
    EXPECT_EQ(be32_at(page, 1), 0x02030000u);
    EXPECT_EQ(be32_at(page, 1000), 0u);
}

}  // namespace
}  // namespace byte_order_test
