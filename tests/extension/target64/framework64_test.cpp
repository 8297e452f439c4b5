// The framework helpers in the 64-bit table form: the checked write's failure line and target texts
// at full 64-bit addresses.
#include "framework/command_helpers.h"
#include "framework/target_text.h"
#include "t64_fixture.h"

#include <string>

namespace {

using t64test::T64Test;

constexpr std::uint64_t kHigh = 0xFFFFF80000401000;

TEST_F(T64Test, ACheckedWriteNamesTheWholeAddress) {
    host.memory.map(kHigh, 8);
    host.memory.shortenWrites(kHigh + 2, 2);
    const std::uint32_t value = 1;
    EXPECT_FALSE(brendl::checkedWrite(kHigh, &value, 4, "fedTrackingEnabled"));
    EXPECT_EQ(host.output, "Write fedTrackingEnabled @ 0xfffff80000401000 failed.\n");
    host.clearLogs();
    EXPECT_TRUE(brendl::checkedWrite(kHigh + 4, &value, 2, "fedTrackingEnabled"));
    EXPECT_EQ(host.output, "");
}

TEST_F(T64Test, ATargetTextIsReadAtItsFullAddress) {
    host.memory.putText(kHigh, "dplx_3");
    host.memory.putText(kHigh & 0xFFFFFFFF, "wrong");
    std::string text;
    EXPECT_TRUE(brendl::readTargetText(kHigh, "name", 16, text));
    EXPECT_EQ(text, "dplx_3");
}

}  // namespace
