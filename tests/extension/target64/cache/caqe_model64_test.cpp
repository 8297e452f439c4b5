// The CAQE model of the 64-bit-target flavour over the fixture module: array membership, the
// in-use maps and their free chains, links, the freeze queue, the all-HIQEs chain, the SG pool
// ranges and the flag word's bit fields read by name.
#include "caqe_target64.h"

#include "framework/walk.h"
#include "target64/cache/caqe64.h"
#include "target64/cache/caqe_print64.h"
#include "typed_table.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using namespace caqetest;
using namespace brendl::t64;

class CaqeModel64 : public CaqeViews64 {};

TEST_F(CaqeModel64, AnAddressIsAnElementOnlyAtAStartInsideItsArray)
{
    records->arrays({}, {});
    const std::uint64_t e = records->size;
    struct Case {
        std::uint64_t address;
        bool internal, host;
        const char* kind;
    };
    const Case cases[] = {
        {records->internal(0), true, false, "an \"Internal\""},
        {records->internal(kInternalCount - 1), true, false, "an \"Internal\""},
        {records->internal(kInternalCount), false, false, "not a"},  // one past the last
        {kInternal + 1, false, false, "not a"},                      // 1 byte past element 0
        {kInternal - e, false, false, "not a"},                      // below element 0
        {records->host(0), false, true, "a \"Host Request\""},
        {records->host(kHostCount - 1), false, true, "a \"Host Request\""},
        {records->host(kHostCount), false, false, "not a"},
        {0, false, false, "not a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(caqe_is_internal_element(c.address), c.internal) << std::hex << c.address;
        EXPECT_EQ(caqe_is_host_element(c.address), c.host) << std::hex << c.address;
        EXPECT_EQ(caqe_is_array_element(c.address), c.internal || c.host) << std::hex << c.address;
        EXPECT_STREQ(caqe_kind_text(c.address), c.kind) << std::hex << c.address;
    }
    EXPECT_EQ(host.output, "");
}

TEST_F(CaqeModel64, FreeChainsLeaveTheInUseElementsAndIgnoreWhatLiesOutsideTheMaps)
{
    records->arrays({3, kInternalCount - 1}, {0, 5});
    // The host chain's last free element links to an element past the array, which links back
    // into the array; the internal chain's last free element links back to its first.
    const std::uint64_t outside = records->host(kHostCount + 2);
    records->caqe(records->host(kHostCount - 1)).set("next_caqe", outside);
    records->caqe(outside).set("next_caqe", records->host(1));
    records->caqe(records->internal(kInternalCount - 2)).set("next_caqe", records->internal(0));

    ASSERT_TRUE(ca_load_caqe_free_maps());
    const CaqeInUseMaps& maps = caqe_in_use_maps();
    EXPECT_EQ(maps.internalCount, 2u);
    EXPECT_EQ(maps.hostCount, 2u);
    for (std::uint32_t i = 0; i < kInternalCount; ++i)
        EXPECT_EQ(maps.inUse(false, i), i == 3 || i == kInternalCount - 1) << i;
    for (std::uint32_t i = 0; i < kHostCount; ++i)
        EXPECT_EQ(maps.inUse(true, i), i == 0 || i == 5) << i;
    EXPECT_FALSE(maps.inUse(true, kHostCount));
    EXPECT_FALSE(maps.inUse(false, kInternalCaqeFlags));
    EXPECT_EQ(host.output, "");
}

TEST_F(CaqeModel64, LinksByIndexAndNoReadForAnUnknownIndex)
{
    records->arrays({0}, {});
    const std::uint64_t at = records->internal(0);
    records->caqe(at)
        .set("next_caqe", 0x11)
        .set("next_waiter", 0x22)
        .set("next_request_caqe", 0x33)
        .set("next_sync", 0x44)
        .set("prev_caqe", 0x55);
    host.clearLogs();
    EXPECT_EQ(caqe_follow_link(at, 0), 0u);
    EXPECT_EQ(caqe_follow_link(at, 6), 0u);
    EXPECT_TRUE(host.reads.empty());
    EXPECT_TRUE(host.ioctls.empty());
    for (int index = 1; index <= 5; ++index)
        EXPECT_EQ(caqe_follow_link(at, index), 0x11u * index) << index;
    const char* names[] = {"next_caqe", "next_waiter", "next_request_caqe", "next_sync", "prev_caqe"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(caqe_link_index(names[i]), i + 1);
    EXPECT_EQ(caqe_link_index("next_caqe "), 0);
    EXPECT_EQ(caqe_link_index("next"), 0);
}

TEST_F(CaqeModel64, FreezeQueueMembership)
{
    records->arrays({0, 1, 2}, {});
    const std::uint64_t a = records->internal(0), b = records->internal(1), c = records->internal(2);
    records->caqe(a).set("next_waiter", b);
    auto header = rec("CA_QUEUE_HEADER", symbol("VERIDADOR!ca_freeze_queue"));
    header.set("head", a).set("queue_length", 0);
    int frozen = 7;
    host.clearLogs();
    caqe_on_freeze_queue(a, frozen);  // an empty queue is not walked
    EXPECT_EQ(frozen, 0);
    EXPECT_EQ(host.reads.size(), 0u);

    header.set("queue_length", 2);
    caqe_on_freeze_queue(b, frozen);
    EXPECT_EQ(frozen, 1);
    caqe_on_freeze_queue(c, frozen);
    EXPECT_EQ(frozen, 0);

    // The membership test, made once for every element listed, prints nothing: a queue in a circle
    // ends silently where it comes back, and the command's budget does not cut it.
    records->caqe(b).set("next_waiter", a);
    host.clearLogs();
    caqe_on_freeze_queue(c, frozen);
    EXPECT_EQ(frozen, 0);
    EXPECT_EQ(host.output, "");
    brendl::walkStepLimit = 1;
    brendl::refillWalkBudget();
    caqe_on_freeze_queue(b, frozen);
    EXPECT_EQ(frozen, 1);
    EXPECT_FALSE(brendl::walkBudgetSpent());
    EXPECT_EQ(host.output, "");
}

class AllHiqes64 : public CaqeModel64 {
protected:
    std::uint64_t base = 0xFFFFF80030000000ULL;  // HIQE 0
    std::uint64_t hiqe(std::uint32_t i) const { return base + std::uint64_t{typeSize("HI_QUEUE_ELEMENT")} * i; }
    std::uint64_t head() const { return place("FreeListOfHI_QUEUE_ELEMENT", symbol("VERIDADOR!sfeAllHiqes"), "LIFOhead"); }
    std::uint64_t link(std::uint32_t i) const { return place("HI_QUEUE_ELEMENT", hiqe(i), "sfeAllHiqesLink"); }
    // HIQEs 0 .. n - 1 chained in order from the list's head.
    void chain(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            rec("HI_QUEUE_ELEMENT", hiqe(i)).set("sfeAllHiqesLink", i + 1 < n ? hiqe(i + 1) : 0);
        host.memory.put64(head(), hiqe(0));
    }

private:
    std::uint64_t place(const char* type, std::uint64_t record, const char* field) const
    {
        return record + target->module("veridador").place(type, field).offset;
    }
};

TEST_F(AllHiqes64, OnlyTheFirst1040HiqesOfTheChainAreKnownAndTheChainIsKeptForTheLoad)
{
    chain(1041);
    EXPECT_TRUE(hiqe_in_all_pool(hiqe(0)));
    EXPECT_TRUE(hiqe_in_all_pool(hiqe(1039)));
    EXPECT_FALSE(hiqe_in_all_pool(hiqe(1040)));
    EXPECT_FALSE(hiqe_in_all_pool(hiqe(0) + 8));
    EXPECT_FALSE(hiqe_in_all_pool(0));
    EXPECT_EQ(host.output, "");

    // The pool is fixed while the driver runs: the chain read once is kept, and the commands that
    // name a HIQE do not read it again while the library stays loaded.
    constexpr std::uint64_t kElement = 0xFFFFF80060000000ULL;
    records->caqe(kElement).set("request_id", hiqe(0));
    const std::string args = fmt("0x%llx", ull(kElement));
    const std::string named = "        Request ID is a HIQE pointer\n";
    host.memory.put64(head(), hiqe(1));
    host.clearLogs();
    EXPECT_THAT(testkit::run("ca_caqe", args), testing::HasSubstr(named));
    EXPECT_THAT(testkit::run("ca_caqesum", args), testing::HasSubstr(named));
    for (const auto& r : host.reads)
        EXPECT_NE(r.address, head()) << "the chain read again";

    // A fresh load reads it again.
    reload();
    EXPECT_THAT(testkit::run("ca_caqe", args), testing::Not(testing::HasSubstr(named)));
    EXPECT_TRUE(hiqe_in_all_pool(hiqe(1040)));
}

// A short read in the chain is told once per load: the HIQEs before it are known, and the next
// commands print nothing of it. A failed link lookup leaves the chain unread: the next command
// asks again, and once the lookup answers, the chain is read.
TEST_F(AllHiqes64, AShortReadIsToldOncePerLoadAndAFailedLinkLookupIsAskedAgain)
{
    const testkit::TypedAnswers answers = host.typedReads;
    constexpr std::uint64_t kElement = 0xFFFFF80060000000ULL;  // its request id is HIQE 1
    const std::string args = fmt("0x%llx", ull(kElement));
    const std::string named = "        Request ID is a HIQE pointer\n";
    auto count = [](const std::string& text, const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size())
            ++n;
        return n;
    };
    enum class Failing { link, linkOffset, head };
    struct Case {
        const char* what;
        Failing failing;
        bool known[3];  // HIQEs 0 to 2 after it
    };
    // The failures stay: the head's comes last.
    const Case cases[] = {
        {"a link", Failing::link, {true, true, false}},
        {"the link offset", Failing::linkOffset, {false, false, false}},
        {"the head", Failing::head, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sound chain of three first, in a load of its own, each case at addresses of its own.
        base += 0x10000;
        chain(3);
        records->caqe(kElement).set("request_id", hiqe(1));
        host.typedReads = answers;
        reload();
        EXPECT_EQ(count(testkit::run("ca_caqe", args), named), 1u);
        EXPECT_TRUE(hiqe_in_all_pool(hiqe(2)));

        reload();
        std::string told = "Error in reading sfeAllHiqesLink offset of HI_QUEUE_ELEMENT \n";
        if (c.failing == Failing::linkOffset) {
            host.typedReads = testkit::withoutField(answers, "sfeAllHiqesLink");
        } else {
            const std::uint64_t failing = c.failing == Failing::head ? head() : link(1);
            host.memory.failReads(failing, 8);
            told = fmt("Error:Failed to Read address from 0x%llx for HI_QUEUE_ELEMENT\n", ull(failing));
        }
        const bool again = c.failing == Failing::linkOffset;
        const std::string first = testkit::run("ca_caqe", args), second = testkit::run("ca_caqesum", args);
        EXPECT_EQ(count(first, told), 1u);
        EXPECT_EQ(count(second, told), again ? 1u : 0u);
        EXPECT_EQ(count(first + second, named), c.known[1] ? 2u : 0u);
        host.clearLogs();
        EXPECT_EQ(hiqe_in_all_pool(hiqe(0)), c.known[0]);
        EXPECT_EQ(hiqe_in_all_pool(hiqe(2)), c.known[2]);
        EXPECT_EQ(host.output, again ? told + told : "");
        if (again) {
            // The lookup answers again: the chain is read at the next question.
            host.typedReads = answers;
            EXPECT_EQ(count(testkit::run("ca_caqe", args), named), 1u);
        }
    }
}

TEST_F(CaqeModel64, SgIdsAreNamedByTheirPool)
{
    constexpr std::uint64_t kPools = 0xFFFFF80040000000ULL;
    host.memory.put64(symbol("VERIDADOR!ca_cache_pools_p"), kPools);
    const std::uint64_t s = typeSize("BM_SG_ELEMENT"), v = typeSize("BM_MEMORY_VECTOR");
    const std::uint64_t u = 129 * s + v;
    const std::uint64_t writeEnd = kPools + 1536 * u - 1;
    const std::uint64_t flushEnd = writeEnd + 0x40000;
    const std::uint64_t read = flushEnd + 1 + 8 * s + 2 * v;
    const std::uint64_t readEnd = read + 512 * u - 1;
    const std::uint64_t prefetchEnd = readEnd + 100608;
    ca_load_sg_pool_ranges();
    struct Case {
        std::uint64_t id;
        const char* kind;
    };
    const Case cases[] = {
        {kPools - 1, "Unknown"}, {kPools, "WRITE"},     {writeEnd, "WRITE"},       {writeEnd + 1, "FLUSH"},
        {flushEnd, "FLUSH"},     {flushEnd + 1, "Unknown"}, {read - 1, "Unknown"}, {read, "READ"},
        {readEnd, "READ"},       {readEnd + 1, "PREFETCH"}, {prefetchEnd, "PREFETCH"}, {prefetchEnd + 1, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ca_sg_kind_name(c.id), c.kind) << std::hex << c.id;
    EXPECT_TRUE(ca_sg_in_write_pool(writeEnd));
    EXPECT_FALSE(ca_sg_in_flush_pool(writeEnd));
    EXPECT_TRUE(ca_sg_in_prefetch_pool(prefetchEnd));
}

TEST_F(CaqeModel64, SgMemoryOfAListWithItsVector)
{
    // S 16 and V 32: (ceil((L + 1) 16 / 32) + 1) 32.
    ASSERT_EQ(typeSize("BM_SG_ELEMENT"), 16u);
    ASSERT_EQ(typeSize("BM_MEMORY_VECTOR"), 32u);
    const std::uint32_t cases[][2] = {{0, 64}, {1, 64}, {2, 96}, {3, 96}, {128, 2112}};
    for (const auto& c : cases)
        EXPECT_EQ(ca_sg_memory_size(c[0]), c[1]) << c[0];
}

// Each flag reads as its own bit: alone, and with every other bit of the word set.
TEST_F(CaqeModel64, FlagBitFieldsReadAsTheirOwnBitBesideSetNeighbours)
{
    const char* texts[] = {"AD:", "PD:", "WC:", "BPg:", "BkReq:", "PtPg:", "DtTx:", "CHit:",
                           "SqAcs:", "CsumBkfill:", "IntAbrt:", "HTTx:", "BufWrt:", "Synz:", "FL:", "ReqCmp:"};
    records->arrays({0}, {});
    const std::uint64_t flags = records->caqe(records->internal(0)).at("flags");
    std::string all;
    for (const char* t : texts) all += t;
    char text[brendl::kCaqeFlagsAbbrevRoom];
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        host.memory.put32(flags, 1u << bit);
        EXPECT_STREQ(caqe_flag_abbrevs(flags, text), texts[bit]) << bit;
        host.memory.put32(flags, ~(1u << bit));
        std::string without = all;
        without.erase(without.find(texts[bit]), std::strlen(texts[bit]));
        EXPECT_STREQ(caqe_flag_abbrevs(flags, text), without.c_str()) << bit;
    }
    host.memory.put32(flags, 0xFFFF0000);  // bits the abbreviations do not name
    EXPECT_STREQ(caqe_flag_abbrevs(flags, text), "");
    EXPECT_EQ(host.output, "");
    EXPECT_STREQ(caqe_flag_abbrevs(0, text), "");
    EXPECT_EQ(host.output, "Error in Reading CA_CAQE_FLAGS at                0\n");
}

// A type service that gives the element a size of 0: no address is an element, and the free
// chains end at once instead of dividing by it.
class CaqeSizeZero : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        table.types = {{"CA_QUEUE_ELEMENT", {0, {{"next_caqe", {8, 8}}}}}};
        table.install();
        host.clearLogs();
    }
    void TearDown() override
    {
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }
    testkit::TypedTable table;
};

TEST_F(CaqeSizeZero, NoElementAndNoDivision)
{
    constexpr std::uint64_t kArray = 0xFFFFF80000600000ULL, kPool = 0xFFFFF80000600008ULL;
    constexpr std::uint64_t kFirst = 0xFFFFF80000700000ULL;
    host.resolve("VERIDADOR!ca_internal_caqe_array", kArray);
    host.resolve("VERIDADOR!ca_internal_caqe_pool", kPool);
    host.memory.put64(kArray, kFirst);
    host.memory.put64(kPool, kFirst);
    host.memory.put64(kFirst + 8, kFirst + 0x100);
    host.memory.put64(kFirst + 0x108, 0);
    EXPECT_FALSE(caqe_is_internal_element(kFirst));
    EXPECT_FALSE(caqe_is_array_element(kFirst + 0x100));
    ASSERT_TRUE(ca_load_caqe_free_maps());
    EXPECT_EQ(caqe_in_use_maps().internalCount, 64u);  // no FRU count read: 4 x 0 + 64, none freed
}

}  // namespace
