// The hand-written typed-read table: a type answers under the struct-tag names it was given, and
// under no other.
#include "typed_table.h"

#include "extension_kit.h"
#include "target64/typed_read.h"

#include <gtest/gtest.h>

namespace {

using namespace brendl::t64;

class TypedTableTest : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        table.types = {{"SCB", {0x20, {{"state", {0x4, 4}}}}}};
        table.addTagAliases("SCB");
        table.install();
    }
    void TearDown() override
    {
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }
    testkit::TypedTable table;
};

TEST_F(TypedTableTest, ATypeAnswersUnderItsTagAliasesOnly)
{
    constexpr std::uint64_t kScb = 0xFFFFF80000500000ull;
    host.memory.put32(kScb + 4, 0x5A5A);
    const struct {
        const char* name;
        std::uint32_t size;
    } cases[] = {{"SCB", 0x20}, {"_SCB", 0x20}, {"SCB_TAG", 0x20}, {"SCB_tag", 0}, {"__SCB", 0}, {"_SCB_TAG", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetTypeSize(c.name), c.size);
        std::uint32_t state = 0;
        EXPECT_EQ(GetFieldData(kScb, c.name, "state", sizeof state, &state) == 0, c.size != 0);
        EXPECT_EQ(state, c.size ? 0x5A5Au : 0u);
    }
}

}  // namespace
