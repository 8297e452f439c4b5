// The run-time configuration copy and its getters.
#include "t64_fixture.h"
#include "target64/runtime_config.h"

#include <vector>

namespace {

using namespace brendl::t64;
using t64test::T64Test;

// The record's address lies above 4 GiB, so every read has to keep the full 64-bit address.
constexpr std::uint64_t kCcr = 0xFFFFF80000800000;

class RuntimeConfigTest : public T64Test {
protected:
    void SetUp() override {
        T64Test::SetUp();
        // The getters find the record through this symbol. Tests that need no record still resolve
        // it, so each getter can look it up.
        host.resolve("VERIDADOR!CoreConfigRuntime_Global", kCcr);
    }
    // The record with word i = base + i, then FRU count and host LUN count as given.
    void putRecord(std::uint32_t base, std::uint32_t fruCount, std::uint32_t lunCount, std::uint32_t size = 84) {
        // Maps the record's whole size, which is 84 bytes (21 words) unless a larger size is
        // given.
        host.memory.map(kCcr, size);
        for (std::uint32_t i = 0; i < size / 4; ++i)
            host.memory.put32(kCcr + 4 * i, base + i);
        // The two count words are written over the filled pattern at their word indexes, so every
        // other word keeps the value base + index.
        host.memory.put32(kCcr + 4 * kCcrFruCount, fruCount);
        host.memory.put32(kCcr + 4 * kCcrHostLunCount, lunCount);
    }
};

// Each case rewrites the record, and the getters follow it, so no value is kept from one call to
// the next. The CAQE counts fit 64 + 4 × the bounded FRU count: 120 gives 544 and 960 gives 3904.
// A FRU count of 961 or above, including 0xFFFFFFFF, is held at 960, while the LUN count passes
// through unbounded.
TEST_F(RuntimeConfigTest, TheGettersReadTheirWordsAfresh) {
    const struct {
        std::uint32_t fruCount;
        std::uint32_t lunCount;
        std::uint32_t frus;
        std::uint32_t caqes;
    } cases[] = {
        {120, 2048, 120, 544},  // the 32-bit-target flavours' constant
        {0, 16, 0, 64},
        {960, 4096, 960, 3904},
        {961, 1, 960, 3904},          // bounded by the flavour's maximum
        {0xFFFFFFFF, 1, 960, 3904},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fruCount);
        putRecord(1000, c.fruCount, c.lunCount);
        EXPECT_EQ(ccr_platform_fru_count(), c.frus);
        EXPECT_EQ(ccr_host_lun_count(), c.lunCount);
        EXPECT_EQ(ca_internal_caqe_count(), c.caqes);
    }
    // The copy keeps the record's words in order: word 0 is base 1000 and word 19 is 1019.
    EXPECT_EQ(ccr_copy()[0], 1000u);
    EXPECT_EQ(ccr_copy()[19], 1019u);
}

// A single getter call makes one symbol lookup, one type-size request for CORE_CONFIG_RUNTIME, and
// one 84-byte read at the record's address.
TEST_F(RuntimeConfigTest, EachGetterCostsALookupATypeSizeAndOneRead) {
    putRecord(0, 120, 7);
    host.clearLogs();
    table.requests.clear();
    ccr_host_lun_count();
    EXPECT_EQ(host.expressions, (std::vector<std::string>{"VERIDADOR!CoreConfigRuntime_Global"}));
    auto sizes = table.sent(extapi::IG_GET_TYPE_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].type, "CORE_CONFIG_RUNTIME");
    ASSERT_EQ(host.reads.size(), 1u);
    EXPECT_EQ(host.reads[0].address, kCcr);
    EXPECT_EQ(host.reads[0].size, 84u);
}

TEST_F(RuntimeConfigTest, AnUnreadableRecordKeepsTheLastGoodCopy) {
    // With no record read yet the copy is all zero, so the FRU count is 0 and the CAQE count is 64
    // + 4 × 0.
    EXPECT_EQ(ccr_platform_fru_count(), 0u) << "nothing read yet";
    EXPECT_EQ(ca_internal_caqe_count(), 64u);

    putRecord(0, 120, 300);
    EXPECT_EQ(ccr_platform_fru_count(), 120u);

    // Failing only the last 4 bytes makes the whole 84-byte read fail. The getters then return the
    // values of the last good copy and print nothing.
    host.memory.failReads(kCcr + 80, 4);  // the last word only: a partial read
    EXPECT_EQ(ccr_platform_fru_count(), 120u);
    EXPECT_EQ(ccr_host_lun_count(), 300u);
    EXPECT_EQ(host.output, "");
}

TEST_F(RuntimeConfigTest, ALargerRecordIsReadOnlyAsFarAsTheCopyGoes) {
    // The target's type is 400 bytes, but the copy holds 84, so the read is cut to 84 bytes.
    table.types["CORE_CONFIG_RUNTIME"] = {400, {}};
    putRecord(0, 48, 9, 400);
    host.clearLogs();
    EXPECT_EQ(ccr_platform_fru_count(), 48u);
    ASSERT_EQ(host.reads.size(), 1u);
    EXPECT_EQ(host.reads[0].size, 84u);
}

TEST_F(RuntimeConfigTest, NoTypeOrNoSymbolReadsNothing) {
    putRecord(0, 48, 9);
    // Without the type size no read is made, and the getter returns 0 from the copy, since nothing
    // was read before in this test.
    table.types.erase("CORE_CONFIG_RUNTIME");
    host.clearLogs();
    EXPECT_EQ(ccr_platform_fru_count(), 0u);
    EXPECT_TRUE(host.reads.empty());

    table.types = t64test::sampleTypes();
    // Restoring the types but resolving the symbol to 0 also makes no read.
    host.resolve("VERIDADOR!CoreConfigRuntime_Global", 0);
    EXPECT_EQ(ccr_platform_fru_count(), 0u);
    EXPECT_TRUE(host.reads.empty());
}

}  // namespace
