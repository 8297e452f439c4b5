#include "updater/version.h"

#include <gtest/gtest.h>

using pavick::version_compare;

namespace {

TEST(PavickVersionCompare, OrdersVersionsAsDocumented)
{
    struct row {
        const char* first;
        const char* second;
        int result;
    };
    const row rows[] = {
        {"3.0.10", "3.0.9", 1},
        {"v3.0.3", "v3.1", -1},
        {"1.2", "1.2.0", -1},
        {"1.2a", "1.2", 1},
        {"1.02", "1.2", 0},
        {"3", "v3", 1},          // a leading letter reads as number 0
        {"v3.0.3", "v3.0.3", 0},
        {"", "", 0},
        {"", "0", 0},            // both read as 0 and both end
        {"1.0", "1.0b", -1},
        {"1.0b", "1.0a", 1},
        {"1.\x80", "1.a", -1},   // bytes from 0x80 sort before ASCII
        {"10", "9", 1},
        {"2147483648", "1", -1}, // wraps to a negative 32-bit number
    };
    for (const row& r : rows) {
        EXPECT_EQ(version_compare(r.first, r.second), r.result) << r.first << " vs " << r.second;
        EXPECT_EQ(version_compare(r.second, r.first), -r.result) << r.second << " vs " << r.first;
    }
}

}  // namespace
