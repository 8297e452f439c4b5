// !setpanic and !what.
#include "extension_kit.h"
#include "framework/abort.h"

#include <string>
#include <vector>

namespace setpanic_what_test {
namespace {

using testkit::ExtensionTest;

// setpanic resolves the flag's symbol and makes exactly one host write of four bytes: the value 1,
// lowest byte first.
TEST_F(ExtensionTest, SetpanicWritesOneToThePanicFlag) {
    host.resolve("VERIDADOR!ntfePanic", 0x81234560);
    host.memory.put32(0x81234560, 0);
    EXPECT_EQ(testkit::run("setpanic"), "");
    EXPECT_EQ(host.memory.get32(0x81234560), 1u);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].address, 0x81234560u);
    EXPECT_EQ(host.writes[0].bytes, (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST_F(ExtensionTest, SetpanicRefusesAnUnresolvedFlag) {
    // An unresolved symbol yields the GetExpression failure line and no write at all.
    EXPECT_EQ(testkit::run("setpanic"), "GetExpression(VERIDADOR!ntfePanic) failed.\n");
    EXPECT_TRUE(host.writes.empty()) << "nothing is written at address 0";
}

TEST_F(ExtensionTest, SetpanicSaysNothingWhenTheHostRefusesTheWrite) {
    host.resolve("VERIDADOR!ntfePanic", 0x81234560);
    host.memory.put32(0x81234560, 0);
    // With the host refusing writes, setpanic still prints nothing and the flag keeps its 0.
    host.writeProtected = true;
    EXPECT_EQ(testkit::run("setpanic"), "");
    EXPECT_EQ(host.memory.get32(0x81234560), 0u);
}

// An empty argument asks about address 0. An address between two symbols, as 0x81000010 is 0x10
// past cm_local, is named after the symbol below it, and both the 0x and bare forms give the same
// result.
TEST_F(ExtensionTest, WhatNamesTheNearestSymbol) {
    host.symbolAt(0, "nt!NullPage");
    host.symbolAt(0x81000000, "VERIDADOR!cm_local");
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"", "0x0 = nt!NullPage\n"},
        {"10", "0xa = nt!NullPage\n"},
        {"0x81000010", "0x81000010 = VERIDADOR!cm_local\n"},
        {"81000010", "0x81000010 = VERIDADOR!cm_local\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("what", c.args), c.want);
    }
    // After reset no symbols remain, so nothing follows the "=".
    host.reset();
    EXPECT_EQ(testkit::run("what", "0x400"), "0x400 = \n");
}

TEST_F(ExtensionTest, WhatClearsTheAbortFlag) {
    // what resets a set abort flag to 0 even when the flag was set before the command ran.
    brendl::stickyAbort = 1;
    testkit::run("what", "1", false);
    EXPECT_EQ(brendl::stickyAbort, 0u);
}

}  // namespace
}  // namespace setpanic_what_test
