/*
 * Unit tests for wexam's request store and bucket grouping. Each bucket case adds requests at
 * offsets from kBase in any order and runs createBuckets, then compares the request count of each
 * bucket and checks that the items ended up sorted by time. A separate test checks how time texts
 * are stored in the shared text buffer while each item still yields its own text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "access_log_lines.h"
#include "buckets.h"

namespace {

struct BucketCase {
    const char* name;
    int interval;
    std::vector<int64_t> offsets; // request times after the first, in any order
    std::vector<size_t> sizes;    // requests per bucket
};

void PrintTo(const BucketCase& c, std::ostream* os) { *os << c.name; }

class WexamBuckets : public ::testing::TestWithParam<BucketCase> {};

TEST_P(WexamBuckets, GroupsByLaggingLimit) {
    const BucketCase& c = GetParam();
    wexam::Requests r;
    for (int64_t t : c.offsets)
        r.add(testkit::clf_time(testkit::kBase + t), 1, testkit::kBase + t);
    std::vector<wexam::Bucket> buckets;
    ASSERT_EQ(wexam::createBuckets(r, buckets, c.interval), 1);
    std::vector<size_t> sizes;
    for (const auto& b : buckets)
        sizes.push_back(b.end - b.begin);
    EXPECT_EQ(sizes, c.sizes);
    for (size_t i = 1; i < r.items.size(); ++i)
        EXPECT_LE(r.items[i - 1].time, r.items[i].time);
}

// The limit advances by one interval per new bucket rather than jumping to the request that opened
// it. With interval 100 and offsets 0, 350, 360, 370, 380, 390, the limits are 100, 200, 300 and
// 400. That gives sizes 1, 1, 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, WexamBuckets,
    ::testing::Values(BucketCase{"GapLeavesLimitBehind", 600, {0, 5000, 5001, 5002}, {1, 1, 1, 1}},
                      BucketCase{"LimitOpensNextBucket", 600, {0, 599, 600}, {2, 1}},
                      BucketCase{"SortedFirst", 600, {1300, 0, 700, 10, 650}, {2, 2, 1}},
                      BucketCase{"LimitCatchesUp", 100, {0, 350, 360, 370, 380, 390}, {1, 1, 1, 3}},
                      BucketCase{"OneRequest", 600, {0}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WexamRequests, EqualTimeTextsShareOneCopy) {
    wexam::Requests r;
    r.add("01/Mar/2024:10:00:00 +0000", 1, 5);
    r.add("01/Mar/2024:10:00:00 +0000", 2, 5);
    r.add("01/Mar/2024:10:00:01 +0000", 3, 6);
    r.add("01/Mar/2024:10:00:00 +0000", 4, 5);
    ASSERT_EQ(r.items.size(), 4u);
    // Each text is 26 characters. The second add repeats the previous text and shares it, but the
    // fourth repeats the first only after a different text, so it gets a copy of its own: 3 copies
    // for 4 items.
    EXPECT_EQ(r.texts.size(), 3 * 26u);
    const char* expected[] = {"01/Mar/2024:10:00:00 +0000", "01/Mar/2024:10:00:00 +0000",
                              "01/Mar/2024:10:00:01 +0000", "01/Mar/2024:10:00:00 +0000"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(r.time_text(r.items[i]), expected[i]);
}

} // namespace
