// The 32-bit-target profiles: every slot and every family member filled, each profile named for its
// flavour, and the kit running a command under each of them.
#include "extension_kit.h"
#include "framework/profile.h"
#include "profile_members.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using flavourtest::nullMembers;
using testkit::ExtensionTest;

TEST(Target32Profiles, FillEveryBodyAndEveryFamilyMember) {
    for (const brendl::Profile* p : testkit::kTarget32Profiles) {
        SCOPED_TRACE(p->name);
        EXPECT_TRUE(nullMembers(p->bodies).empty()) << "a Bodies slot is null";
        EXPECT_TRUE(nullMembers(p->target32).empty()) << "a Target32 member is null";
    }
}

TEST(Target32Profiles, EachIsItsFlavours) {
    const struct {
        brendl::Flavour flavour;
        const char* name;
    } want[] = {{brendl::Flavour::n1, "n1"}, {brendl::Flavour::o1, "o1"}, {brendl::Flavour::n2, "n2"},
                {brendl::Flavour::o2, "o2"}};
    ASSERT_EQ(std::size(testkit::kTarget32Profiles), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(testkit::kTarget32Profiles[i]->flavour, want[i].flavour);
        EXPECT_STREQ(testkit::kTarget32Profiles[i]->name, want[i].name);
        EXPECT_FALSE(testkit::kTarget32Profiles[i]->argBackquote);
    }
}

// !what goes through the profile's slot: every 32-bit-target body reads a 32-bit address.
TEST_F(ExtensionTest, WhatRunsUnderEachFlavoursBody) {
    host.symbolAt(0x80001000, "VERIDADOR!cm_environ_local");
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        EXPECT_EQ(testkit::run("what", "80001010"), "0x80001010 = VERIDADOR!cm_environ_local\n");
    });
}

}  // namespace
