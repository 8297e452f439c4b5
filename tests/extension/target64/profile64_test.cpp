// The 64-bit-target profile fills every slot and points at no 32-bit-target layout.
#include "../flavours/profile_members.h"
#include "framework/profile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Target64Profile, FillsEveryBodyAndNoTarget32Member) {
    const brendl::Profile& p = brendl::flavours::t64;
    EXPECT_EQ(p.flavour, brendl::Flavour::t64);
    EXPECT_TRUE(p.argBackquote);
    EXPECT_TRUE(flavourtest::nullMembers(p.bodies).empty()) << "a Bodies slot is null";
    EXPECT_EQ(flavourtest::nullMembers(p.target32).size(), flavourtest::pointerMembers(p.target32).size())
        << "the 64-bit-target profile points at a 32-bit-target layout";
}

}  // namespace
