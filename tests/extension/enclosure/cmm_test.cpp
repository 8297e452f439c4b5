// The memory-manager commands !cmm, !cmm_pool, !cmm_client and !cmm_find_addr.
#include "framework/walk.h"
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <gmock/gmock.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace cmm_test {
namespace {

using namespace enclosuretest;
using testkit::CmmListElement;
using testkit::RecordImage;
using ::testing::EndsWith;

// Addresses for the fixture's records. Each is distinct, so read-failure and revisit messages name
// one structure; 0x81090000, used by the failure tests, is never placed.
constexpr std::uint64_t kRoot = 0x81000000, kPoolLinks = 0x81001000;
constexpr std::uint64_t kPool1 = 0x81010000, kCommon1 = 0x81011000, kMemLinks1 = 0x81012000, kClientLinks1 = 0x81014000;
constexpr std::uint64_t kPool2 = 0x81030000, kCommon2 = 0x81031000, kMemLinks2 = 0x81032000, kClientLinks2 = 0x81034000;
// Descriptor records: d1 and d2 sit in pool1's in-use list, d5 and d3 in pool2's, and d4 in
// client1's minimum pool.
constexpr std::uint64_t kD1 = 0x81013000, kD2 = 0x81013100, kD3 = 0x81013200, kD4 = 0x81013300, kD5 = 0x81013400;
// Record that pool1's maxContiguousFree points at; its 3 units of 1 MiB give the Max Contiguous
// Free figure of 3145728.
constexpr std::uint64_t kFreeDesc = 0x81013500;
constexpr std::uint64_t kClient1 = 0x81020000, kClient2 = 0x81021000;
constexpr std::uint64_t kRequests1 = 0x81022000, kRequests2 = 0x81022100, kMinLinks1 = 0x81023000, kMinLinks2 = 0x81023100;
constexpr std::uint64_t kMiB = 0x100000;

// printf into a string, for the column layouts of the documented formats.
std::string f(const char* format, ...) {
    // vsnprintf cuts output longer than 511 characters, which is ample for these single lines.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Fixture for the cmm commands: SetUp fills two pools, two clients and five descriptors, and
// place() writes the parts tests change, so a test edits an image and calls place() before
// running. L must stay declared above d1 to d5, because descriptor() reads it while they are
// initialized.
class CmmTest : public EnclosureTest {
protected:
    const brendl::CmmLayouts& L = testkit::cmmLayouts();
    RecordImage pool1 = testkit::cmmPoolImage(), common1 = testkit::cmmCommonImage();
    RecordImage pool2 = testkit::cmmPoolImage(), common2 = testkit::cmmCommonImage();
    RecordImage client1 = testkit::cmmClientImage(), client2 = testkit::cmmClientImage();
    // d1 takes 5 units of pool1's 1 MiB, i.e. 0x0100000000-0x01004FFFFF and 5242880 bytes. d5
    // starts at the same address in pool2, where 16 units of 4096 bytes make 65536.
    RecordImage d1 = descriptor(0x100000000, 5, 0xA0000000, kClient1, kPool1);
    RecordImage d2 = descriptor(0x200000000, 2, 0xA0500000, kClient2, kPool1);
    RecordImage d3 = descriptor(0x300000000, 16, 0xA0700000, kClient2, kPool2);
    RecordImage d4 = descriptor(0x100600000, 1, 0xA0600000, kClient1, kPool1);
    RecordImage d5 = descriptor(0x100000000, 16, 0xA0800000, kClient2, kPool2);

    RecordImage descriptor(std::uint64_t address, std::uint32_t units, std::uint32_t virt, std::uint64_t client,
                           std::uint64_t pool) {
        RecordImage d = testkit::cmmDescriptorImage();
        d.set(L.memoryAddress, address).set(L.allocationUnits, units).set(L.virtualAddress, virt);
        d.set(L.descriptorClient, client).set(L.descriptorPool, pool);
        return d;
    }
    // Writes entry s of the common record's segment table.
    void segment(RecordImage& common, std::uint32_t s, std::uint64_t start, std::uint64_t length) {
        common.element(L.segments, s).set(L.segmentAddress, start).set(L.segmentLength, length);
    }

    void SetUp() override {
        EnclosureTest::SetUp();
        // A user data pool of 16 MiB in two segments, and a system control pool of 1 MiB.
        pool1.set(L.isUserPool, 1).set(L.termOfUsage, 1).set(L.inuseClientQueue, kClientLinks1).set(L.commonDescriptor, kCommon1);
        common1.set(L.poolType, 1).set(L.allocationUnitSize, kMiB).set(L.totalAllocationUnits, 16);
        // Three free entries over 16 units give the 0.25 fragmentation figure.
        common1.set(L.freeAllocationUnits, 4).set(L.maxContiguousFree, kFreeDesc).set(L.freeEntries, 3);
        common1.set(L.inuseMemoryQueue, kMemLinks1);
        segment(common1, 0, 0x100000000, 8 * kMiB);
        segment(common1, 1, 0x200000000, 8 * kMiB);
        // The system pool: term 2 shows LONG, type 0 CONTROL, and 256 units of 4096 bytes, all
        // free, make 1 MiB. Its first segment overlaps pool1's at 0x100000000, so that address
        // lies in both pools.
        pool2.set(L.isUserPool, 0).set(L.termOfUsage, 2).set(L.inuseClientQueue, kClientLinks2).set(L.commonDescriptor, kCommon2);
        common2.set(L.poolType, 0).set(L.allocationUnitSize, 4096).set(L.totalAllocationUnits, 256);
        common2.set(L.freeAllocationUnits, 256).set(L.inuseMemoryQueue, kMemLinks2);
        segment(common2, 0, 0x100000000, kMiB / 2);
        segment(common2, 1, 0x300000000, kMiB / 2);
        // Written only here, because place() does not rewrite it; its 3 units are read through
        // maxContiguousFree.
        descriptor(0, 3, 0, 0, 0).place(host.memory, kFreeDesc);

        // currentMemory counts backing-pool units, so 5 units plus 1000 small bytes show as 5 MiB
        // + 1000. An all-ones maximumMemory prints CMM_MAXIMUM_MEMORY.
        client1.text(L.clientName, "cache").set(L.currentMemory, 5).set(L.currentSmallAlloc, 1000);
        client1.set(L.maximumMemory, ~std::uint64_t{0}).set(L.backingPool, kPool1).set(L.deferredRequests, kRequests1);
        // client1's minimum pool: 2 units of 1 MiB with 1 free, and an in-use list holding d4.
        RecordImage min1 = client1.part(L.minimumPoolCommon);
        min1.set(L.allocationUnitSize, kMiB).set(L.totalAllocationUnits, 2).set(L.freeAllocationUnits, 1);
        min1.set(L.inuseMemoryQueue, kMinLinks1);
        // client2 has 2 units in use and a cap of 100; its minimum pool list is empty.
        client2.text(L.clientName, "raid").set(L.currentMemory, 2).set(L.maximumMemory, 100);
        client2.set(L.backingPool, kPool1).set(L.deferredRequests, kRequests2);
        client2.part(L.minimumPoolCommon).set(L.allocationUnitSize, kMiB).set(L.inuseMemoryQueue, kMinLinks2);

        RecordImage request = testkit::cmmRequestImage();
        // numberOfBytes 0x100000400 is shown as 1024, its low 32 bits.
        request.set(L.callbackSgl, 0xB0000000).set(L.numberOfBytes, 0x100000400).set(L.clientPrivate, 0xC0FFEE);
        // The request lists and minimum-pool lists are placed only in SetUp; place() does not
        // rewrite them.
        testkit::placeCmmList(host.memory, kRequests1, {{0x81024000, request}}, L.requestNextLink);
        testkit::placeCmmList(host.memory, kRequests2, {}, L.requestNextLink);
        testkit::placeCmmList(host.memory, kMinLinks1, {{kD4, d4}}, L.descriptorNextLink);
        testkit::placeCmmList(host.memory, kMinLinks2, {}, L.descriptorNextLink);
        place();
    }
    // The lists and records that the tests change.
    void place() {
        // Resolves CMM!cmmPools to the root, whose first link leads to pool1 and then pool2.
        // pool2's list holds d5 before d3, the order in which searches meet them. Calling place()
        // again also undoes put32 edits to these lists.
        host.resolve("CMM!cmmPools", kRoot);
        RecordImage root = testkit::cmmRootImage();
        root.set(L.rootFirstLink, kPoolLinks).place(host.memory, kRoot);
        testkit::placeCmmList(host.memory, kPoolLinks, {{kPool1, pool1}, {kPool2, pool2}}, L.poolNextLink);
        common1.place(host.memory, kCommon1);
        common2.place(host.memory, kCommon2);
        testkit::placeCmmList(host.memory, kMemLinks1, {{kD1, d1}, {kD2, d2}}, L.descriptorNextLink);
        testkit::placeCmmList(host.memory, kMemLinks2, {{kD5, d5}, {kD3, d3}}, L.descriptorNextLink);
        testkit::placeCmmList(host.memory, kClientLinks1, {{kClient1, client1}, {kClient2, client2}}, L.clientNextLink);
        testkit::placeCmmList(host.memory, kClientLinks2, {}, L.clientNextLink);
    }
};

// 77 dashes between blank lines, printed after each pool's clients.
const std::string kSeparator = "\n" + std::string(77, '-') + "\n\n";

// Header, rule and one row of a pool summary. Sizes are in bytes, e.g. 16 units × 1 MiB =
// 16777216.
std::string summary(std::uint32_t id, const char* type, const char* term, const char* user, unsigned long long total,
                    unsigned long long free) {
    return f("%10s%10s%10s%15s%15s%15s\n", "Pool ID", "Type", "Term", "User/Sys", "Total Size", "Free") +
           f("%10s%10s%10s%15s%15s%15s\n", "-------", "----", "----", "--------", "----------", "----") +
           f("0x%08X%10s%10s%15s%15llu%15llu\n", id, type, term, user, total, free);
}

const std::string kClientHeader = f("%10s%20s%20s    %s\n", "Client ID", "Memory Alloc'd", "(Normal/Small)", "Client Name") +
                                  f("%10s%20s%20s    %s\n", "---------", "--------------", "--------------", "-----------");

// pool2's client list is empty, so only the header appears before its separator.
TEST_F(CmmTest, EveryPoolWithItsClients) {
    std::string want = summary(0x81010000, "DATA", "SHORT", "USER", 16 * kMiB, 4 * kMiB) + "\n" + kClientHeader +
                       f("0x%08X%20llu%20s    %s\n", 0x81020000, 5 * kMiB + 1000, "(5242880/1000)", "cache") +
                       f("0x%08X%20llu%20s    %s\n", 0x81021000, 2 * kMiB, "(2097152/0)", "raid") + kSeparator +
                       summary(0x81030000, "CONTROL", "LONG", "SYSTEM", kMiB, kMiB) + "\n" + kClientHeader + kSeparator;
    EXPECT_EQ(testkit::run("cmm"), want);
}

// One allocation row of cmm_pool: range, size in bytes, virtual address, owning client and the
// client's name.
std::string poolDescLine(const char* range, unsigned long size, std::uint32_t virt, std::uint32_t client, const char* name) {
    return f("%25s%15lu%5s0x%08X%5s0x%08X    %s\n", range, size, " ", virt, " ", client, name);
}

const std::string kAllocationHeader =
    "\nMemory Allocation:\n" +
    f("%25s%15s%15s%15s    %s\n", "Address Range", "Size", "Virtual Addr", "Client ID", "Client Name") +
    f("%25s%15s%15s%15s    %s\n", "-------------", "----", "------------", "---------", "-----------");

// Each segment is shown from start to start + length − 1 with ten hex digits. Only d1 and d2 from
// pool1's in-use list appear, each with the name read from its client. The %% stays literal
// because this text is not passed through f.
TEST_F(CmmTest, OnePoolWithItsAllocations) {
    EXPECT_EQ(testkit::run("cmm_pool", "81010000"),
              "Term of use:             SHORT TERM\n"
              "Pool Type:               DATA\n"
              "User/System:             USER POOL\n"
              "Address Range(s):        0x0100000000-0x01007FFFFF, 0x0200000000-0x02007FFFFF\n"
              "Total Pool Memory:       16777216 (16 MB)\n"
              "Free Pool Memory:        4194304 (4 MB)\n"
              "Allocation Unit Size:    1048576\n"
              "Max Contiguous Free Mem: 3145728 (3 MB)\n"
              "Percent Fragmentation:   0.25%%\n" +
                  kAllocationHeader +
                  poolDescLine("0x0100000000-0x01004FFFFF", 5242880, 0xA0000000, 0x81020000, "cache") +
                  poolDescLine("0x0200000000-0x02001FFFFF", 2097152, 0xA0500000, 0x81021000, "raid"));
}

struct FragmentCase {
    std::uint32_t entries, units;
    std::string shown;
};

TEST_F(CmmTest, FragmentationFigures) {
    // The shown figures fit 2 × (entries − 1) / units cut to two decimals, e.g. 5 entries over 3
    // units: 8/3 = 2.666… → 2.66, and 9 over 4: 8/4 = 4.00. No entries gives 0.00 even with no
    // units, while entries without units give n/a.
    const FragmentCase cases[] = {
        {0, 16, "0.00%%"}, {1, 16, "0.00%%"}, {1, 0, "n/a"}, {0, 0, "0.00%%"},
        {3, 16, "0.25%%"}, {9, 4, "4.00%%"}, {4, 3, "2.00%%"}, {5, 3, "2.66%%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + "/" + std::to_string(c.units));
        common1.set(L.freeEntries, c.entries).set(L.totalAllocationUnits, c.units);
        place();
        std::string shown = testkit::run("cmm_pool", "81010000");
        EXPECT_NE(shown.find("\nPercent Fragmentation:   " + c.shown + "\n"), std::string::npos) << shown;
    }
}

struct RangeCase {
    const char* what;
    std::uint32_t units;
    int segments;
    std::string line;
};

TEST_F(CmmTest, AddressRangeLine) {
    // Sixteen 1 MiB segments, 0x10000000 apart.
    for (int s = 0; s < 16; ++s)
        segment(common1, s, 0x100000000 + s * 0x10000000ull, kMiB);
    std::string sixteen = "Address Range(s):        ";
    for (int s = 0; s < 16; ++s)
        sixteen += f("0x%010llX-0x%010llX%s", 0x100000000 + s * 0x10000000ull, 0x100000000 + s * 0x10000000ull + kMiB - 1,
                     s < 15 ? ", " : "\n");
    // Ranges are listed until their lengths reach units × unit size. 2 units show two ranges and 1
    // shows one; 100 units, more than the 16 segments hold, show all sixteen. 0 shows none, and
    // the label runs straight into the next field.
    const RangeCase cases[] = {
        {"two segments make the total", 2, 2,
         "Address Range(s):        0x0100000000-0x01000FFFFF, 0x0110000000-0x01100FFFFF\n"},
        {"one is enough", 1, 1, "Address Range(s):        0x0100000000-0x01000FFFFF\n"},
        {"sixteen short of the total", 100, 16, sixteen},
        {"no total", 0, 0, "Address Range(s):        Total Pool Memory:       0 (0 MB)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        common1.set(L.totalAllocationUnits, c.units);
        place();
        std::string shown = testkit::run("cmm_pool", "81010000");
        EXPECT_NE(shown.find("User/System:             USER POOL\n" + c.line), std::string::npos) << shown;
    }
}

// Allocations from the minimum pool (d4) come first, then the backing pool's descriptors whose
// client is this one (d1, not d2). The deferred request's size shows as 1024.
TEST_F(CmmTest, OneClientWithItsAllocationsAndRequests) {
    std::string want =
        "Name:                    cache\n"
        "Backing Pool ID:         0x81010000\n"
        "Memory Alloc'd:          5242880 (5 MB)\n"
        "Small Memory Alloc'd:    1000\n"
        "Maximum Memory:          CMM_MAXIMUM_MEMORY\n"
        "Min Pool Size:           2097152 (2 MB)\n"
        "Min Pool Free Memory:    1048576 (1 MB)\n"
        "\nAllocated Memory:\n" +
        f("%25s%15s%15s%20s\n", "Address Range", "Size", "Virtual Addr", "Location") +
        f("%25s%15s%15s%20s\n", "-------------", "----", "------------", "--------") +
        f("%25s%15lu%5s0x%08X%20s\n", "0x0100600000-0x01006FFFFF", 1048576ul, " ", 0xA0600000, "Min Pool") +
        f("%25s%15lu%5s0x%08X%20s\n", "0x0100000000-0x01004FFFFF", 5242880ul, " ", 0xA0000000, "Backing Pool") +
        "\nDeferred Requests:\n" + f("%10s%15s%20s\n", "Callback", "Size", "Client Private") +
        f("%10s%15s%20s\n", "--------", "----", "--------------") + f("0x%08X%15lu%10s0x%08X\n", 0xB0000000, 1024ul, " ", 0xC0FFEE);
    EXPECT_EQ(testkit::run("cmm_client", "81020000"), want);
}

TEST_F(CmmTest, MaximumMemoryIsUnlimitedOnlyWithBothWordsAllOnes) {
    // With only the low word all ones, the value is shown as a count of MiB: 4294967295 × 1048576
    // = 4503599626321920. The 0x-prefixed argument is accepted too.
    client1.set(L.maximumMemory, 0xFFFFFFFF);
    place();
    EXPECT_NE(testkit::run("cmm_client", "0x81020000").find("Maximum Memory:          4503599626321920 (4294967295 MB)\n"),
              std::string::npos);
}

struct FindCase {
    const char* what;
    const char* address;
    std::string want;
};

// Expected find output: "searching", its progress dots and the descriptor's fields; Allocation
// Size is units × the unit size of the pool where the descriptor is found.
std::string found(const char* progress, std::uint32_t desc, std::uint32_t virt, unsigned long long size,
                  std::uint32_t client, std::uint32_t pool) {
    return std::string("searching") + progress + f("Memory Descriptor: 0x%08X\n", desc) +
           f("Virtual Address:   0x%08X\n", virt) + f("Allocation Size:   %llu\n", size) +
           f("Client ID:         0x%08X\n", client) + f("Pool ID:           0x%08X\n", pool);
}

TEST_F(CmmTest, FindAddressSearchesUserPoolsFirst) {
    // The dot counts fit one per descriptor compared: in pool1, client1's d4 comes before d1 and
    // d2, and in pool2, d5 comes before d3. An address outside every pool segment prints no dots.
    // 0x100000000 is reported in pool1's d1, even though pool2's d5 starts there too.
    const FindCase cases[] = {
        {"in a user and a system pool", "100000000", found(".\n\n.\n", kD1, 0xA0000000, 5 * kMiB, kClient1, kPool1)},
        {"in a client's minimum pool", "1006FFFFF", found(".\n", kD4, 0xA0600000, kMiB, kClient1, kPool1)},
        {"in a system pool only", "300000010", found("..\n", kD3, 0xA0700000, 65536, kClient2, kPool2)},
        {"in no pool", "500000000",
         "searchingA memory descriptor could not be found in any CMM pool for\nthe specified physical address.\n"},
        {"in a pool, in no descriptor", "2003FFFFF",
         "searching.\n\n..\nA memory descriptor could not be found in any CMM pool for\nthe specified physical address.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(testkit::run("cmm_find_addr", c.address), c.want);
    }
}

TEST_F(CmmTest, PoolMembershipBoundaries) {
    // The segment [0x200000000, +8 MiB) and a descriptor covering all of it.
    d2.set(L.allocationUnits, 8);
    place();
    EXPECT_NE(testkit::run("cmm_find_addr", "200000000").find("Memory Descriptor: 0x81013100\n"), std::string::npos);
    // Both ends of the segment find d2; one byte past the end is in no pool and prints no dot.
    EXPECT_NE(testkit::run("cmm_find_addr", "2007FFFFF").find("Memory Descriptor: 0x81013100\n"), std::string::npos);
    EXPECT_EQ(testkit::run("cmm_find_addr", "200800000"),
              "searchingA memory descriptor could not be found in any CMM pool for\nthe specified physical address.\n");
    // A pool without allocation units holds nothing, whatever its segments say.
    common1.set(L.totalAllocationUnits, 0);
    place();
    EXPECT_EQ(testkit::run("cmm_find_addr", "200000000"),
              "searchingA memory descriptor could not be found in any CMM pool for\nthe specified physical address.\n");
}

TEST_F(CmmTest, ArgumentsThatAreNotOneHexadecimalNumber) {
    // Empty, non-hex and blank arguments each get the command's usage line, and no memory is read.
    for (const char* args : {"", "xyz", "  "}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testkit::run("cmm_pool", args), "Invalid number of args provided to cmm_pool command\n");
        EXPECT_EQ(testkit::run("cmm_client", args), "Invalid number of args provided to cmm_client command\n");
        EXPECT_EQ(testkit::run("cmm_find_addr", args), "Invalid number of args provided to cmm_find_addr command\n");
    }
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(CmmTest, ReadFailuresNameTheListOrRecord) {
    // Reading the pool itself fails, so nothing comes before the message.
    EXPECT_EQ(testkit::run("cmm_pool", "81090000"), "Read pool @ 0x81090000 failed.\n");

    // The pool details print up to the unit size before the read of the maxContiguousFree
    // descriptor fails.
    common1.set(L.maxContiguousFree, 0x81090000);
    place();
    EXPECT_THAT(testkit::run("cmm_pool", "81010000"),
                EndsWith("Allocation Unit Size:    1048576\nRead memoryDesc @ 0x81090000 failed.\n"));

    common1.set(L.maxContiguousFree, 0);
    // A bad client address fails while its row is half printed, so the row keeps no name or
    // newline before the message.
    d2.set(L.descriptorClient, 0x81090000);
    place();
    EXPECT_THAT(testkit::run("cmm_pool", "81010000"),
                EndsWith(f("0x0200000000-0x02001FFFFF%15lu%5s0x%08X%5s0x%08X", 2097152ul, " ", 0xA0500000, " ",
                           0x81090000) +
                         "Read client @ 0x81090000 failed.\n"))
        << "the line stays without its end";

    // The same bad common address gets a different name in each command: poolCommon,
    // backingPoolCommon and currentPoolCommon.
    pool1.set(L.commonDescriptor, 0x81090000);
    place();
    EXPECT_EQ(testkit::run("cmm_pool", "81010000"), "Read poolCommon @ 0x81090000 failed.\n");
    EXPECT_EQ(testkit::run("cmm_client", "81020000"), "Read backingPoolCommon @ 0x81090000 failed.\n");
    EXPECT_EQ(testkit::run("cmm"), "Read currentPoolCommon @ 0x81090000 failed.\n");
    EXPECT_EQ(testkit::run("cmm_client", "81090000"), "Read client @ 0x81090000 failed.\n");
    client1.set(L.backingPool, 0x81090000);
    place();
    EXPECT_EQ(testkit::run("cmm_client", "81020000"), "Read backingPool @ 0x81090000 failed.\n");

    // A zero resolution counts as GetExpression failing; cmm_find_addr has already printed
    // searching by then.
    host.resolve("CMM!cmmPools", 0);
    EXPECT_EQ(testkit::run("cmm"), "GetExpression(CMM!cmmPools) failed.\n");
    EXPECT_EQ(testkit::run("cmm_find_addr", "100000000"), "searchingGetExpression(CMM!cmmPools) failed.\n");
    // A root address that resolves but cannot be read is named by its symbol in the read message.
    host.resolve("CMM!cmmPools", 0x81090000);
    EXPECT_EQ(testkit::run("cmm"), "Read CMM!cmmPools @ 0x81090000 failed.\n");
}

TEST_F(CmmTest, FailuresInsideTheListsEndTheCommand) {
    // The message address 0x8101400c shows that L.linkSize is 0xC here; the cache row prints
    // before the failure ends the command.
    host.memory.failReads(kClientLinks1 + L.linkSize, 1);  // the link record after the first client
    EXPECT_THAT(testkit::run("cmm"),
                EndsWith(f("0x%08X%20llu%20s    %s\n", 0x81020000, 5 * kMiB + 1000, "(5242880/1000)", "cache") +
                         "Read clientLinks @ 0x8101400c failed.\n"));

    // clear() drops all placed memory, so SetUp() rebuilds it, the name resolution included.
    host.memory.clear();
    SetUp();
    // d4 is the first descriptor compared, so the search fails before any dot and then ends its
    // progress line with a newline.
    host.memory.failReads(kD4, 1);
    EXPECT_EQ(testkit::run("cmm_find_addr", "100000000"), "searchingRead memoryDesc @ 0x81013300 failed.\n\n")
        << "the progress line ends after the failure";

    host.memory.clear();
    SetUp();
    // The read of the deferred-request list head fails after the request header is printed.
    host.memory.failReads(kRequests1, 1);
    EXPECT_THAT(testkit::run("cmm_client", "81020000"),
                EndsWith("--------------\nRead deferredReqLinks @ 0x81022000 failed.\n"));
}

// A list that comes back to an element it took ends there, and only there: the next pool follows
// its clients, and a search goes on to its not-found lines, which hold then, its dots' row ended
// before the stop line.
TEST_F(CmmTest, AListThatComesBackEndsOnlyItself) {
    // client2's next link now leads back to client1's link record, so the walk names client1 as
    // already visited, and pool2 still follows.
    host.memory.put32(kClient2 + L.clientNextLink.offset, kClientLinks1);
    const std::string clients = f("0x%08X%20llu%20s    %s\n", 0x81020000, 5 * kMiB + 1000, "(5242880/1000)", "cache") +
                                f("0x%08X%20llu%20s    %s\n", 0x81021000, 2 * kMiB, "(2097152/0)", "raid");
    EXPECT_EQ(testkit::run("cmm"), summary(0x81010000, "DATA", "SHORT", "USER", 16 * kMiB, 4 * kMiB) + "\n" +
                                       kClientHeader + clients + "List walk stopped: 0x81020000 was already visited.\n" +
                                       kSeparator + summary(0x81030000, "CONTROL", "LONG", "SYSTEM", kMiB, kMiB) +
                                       "\n" + kClientHeader + kSeparator);

    place();  // the clients sound again
    // d2's next link points back to the list head: after comparing d4, d1 and d2, the search
    // reports d1 as revisited and goes on to its not-found lines.
    host.memory.put32(kD2 + L.descriptorNextLink.offset, kMemLinks1);
    EXPECT_EQ(testkit::run("cmm_find_addr", "2003FFFFF"),
              "searching.\n\n..\nList walk stopped: 0x81013000 was already visited.\n"
              "A memory descriptor could not be found in any CMM pool for\nthe specified physical address.\n");
}

TEST_F(CmmTest, ACircularListEndsAtTheBoundOrABreak) {
    // The second pool's successor link leads back to the first pool's link record.
    host.memory.put32(kPool2 + L.poolNextLink.offset, kPoolLinks);
    // With a limit of 3, the looping pool list stops after its third element, just after a
    // separator.
    brendl::walkStepLimit = 3;
    EXPECT_THAT(testkit::run("cmm"), EndsWith(kSeparator + "List walk stopped after 3 elements.\n"));

    // A break after one poll stops the walk before client1's row, and pool2 is never reached.
    host.breakAfterPolls(1);
    std::string shown = testkit::run("cmm");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_THAT(shown, EndsWith(kClientHeader)) << "the break comes before the first client";
    EXPECT_EQ(shown.find("0x81030000"), std::string::npos);
}

}  // namespace
}  // namespace cmm_test
