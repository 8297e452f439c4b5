// Block reads, symbol reads and the address-to-symbol lookup.
#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/target.h"

#include <string>
#include <vector>

namespace target_test {
namespace {

using testkit::ExtensionTest;

// size is signed so that a negative length can be tried; polls is the number of break polls the
// host should see.
struct BlockCase {
    const char* what;
    std::int32_t size;
    std::vector<std::uint32_t> readSizes;  // the host's read calls, in order
    unsigned polls;
};

TEST_F(ExtensionTest, ReadTargetBlockReadsInPiecesOf1024) {
    // Traced: 3100 bytes make three 1024-byte reads and one of 28, with three polls, that is
    // pieces minus one. Zero and negative sizes read nothing and still return true.
    const BlockCase cases[] = {
        {"nothing", 0, {}, 0},
        {"negative", -5, {}, 0},
        {"one byte", 1, {1}, 0},
        {"one piece", 1024, {1024}, 0},
        {"a piece and a byte", 1025, {1024, 1}, 1},
        {"two pieces", 2048, {1024, 1024}, 1},
        {"three and a bit", 3100, {1024, 1024, 1024, 28}, 3},
    };
    // One 4096-byte mapping covers the largest case, and logs and polls are reset per case so
    // counts belong to one call.
    host.memory.map(0x400000, 4096);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.clearLogs();
        host.polls = 0;
        std::vector<unsigned char> buffer(4096);
        EXPECT_TRUE(brendl::readTargetBlock(0x400000, "RECORD", buffer.data(), c.size));
        std::vector<std::uint32_t> sizes;
        for (std::size_t i = 0; i < host.reads.size(); ++i) {
            sizes.push_back(host.reads[i].size);
            EXPECT_EQ(host.reads[i].address, 0x400000 + 1024 * i);
        }
        EXPECT_EQ(sizes, c.readSizes);
        EXPECT_EQ(host.polls, c.polls);
        EXPECT_EQ(host.output, "");
    }
}

TEST_F(ExtensionTest, ReadTargetBlockCopiesTheTargetBytes) {
    // Each word holds its own offset, so word i reading back as 4 * i proves that bytes from all
    // three pieces land in order.
    for (std::uint32_t i = 0; i < 3000; i += 4)
        host.memory.put32(0x400000 + i, i);
    std::vector<std::uint32_t> words(750);
    ASSERT_TRUE(brendl::readTargetBlock(0x400000, "RECORD", words.data(), 3000));
    for (std::uint32_t i = 0; i < 750; ++i)
        ASSERT_EQ(words[i], 4 * i);
}

TEST_F(ExtensionTest, AFailedPieceNamesTheRecordAndTheBlockStart) {
    host.memory.map(0x400000, 2048);
    // The second piece fails, yet the line names the block's start 0x00400000. The read stops
    // after two calls and leaves the abort flag at 0: a failed read is not a break.
    host.memory.failReads(0x400400, 1);
    unsigned char buffer[2048];
    EXPECT_FALSE(brendl::readTargetBlock(0x400000, "CA_CACHE_PAGE", buffer, 2048));
    EXPECT_EQ(host.output, "Read CA_CACHE_PAGE @ 0x00400000 failed.\n");
    EXPECT_EQ(host.reads.size(), 2u);
    EXPECT_EQ(brendl::stickyAbort, 0u);
}

TEST_F(ExtensionTest, ASetFlagStopsLongBlocksOnlyAndSilently) {
    host.memory.map(0x400000, 2048);
    unsigned char buffer[2048];
    brendl::stickyAbort = 1;
    // With the flag set, a 1025-byte block polls once, makes no read and says nothing. A 1024-byte
    // block reads regardless.
    EXPECT_FALSE(brendl::readTargetBlock(0x400000, "RECORD", buffer, 1025));
    EXPECT_TRUE(host.reads.empty());
    EXPECT_EQ(host.polls, 1u) << "the host still sees the poll";
    EXPECT_TRUE(brendl::readTargetBlock(0x400000, "RECORD", buffer, 1024));
    EXPECT_EQ(host.reads.size(), 1u);
    EXPECT_EQ(host.output, "");
}

TEST_F(ExtensionTest, ReadSymbolValueIsSilentForAnUnresolvedSymbol) {
    std::uint32_t value = 7;
    // An unresolved symbol fails silently with no read; a resolved but unmapped one prints the
    // read failure with its symbol and address.
    EXPECT_FALSE(brendl::read_symbol_value("VERIDADOR!missing", 4, &value));
    EXPECT_EQ(host.output, "");
    EXPECT_TRUE(host.reads.empty());

    host.resolve("VERIDADOR!present", 0x81000000);
    host.memory.put32(0x81000000, 0xFEEDBEEF);
    EXPECT_TRUE(brendl::read_symbol_value("VERIDADOR!present", 4, &value));
    EXPECT_EQ(value, 0xFEEDBEEFu);

    host.resolve("VERIDADOR!unmapped", 0x82000000);
    EXPECT_FALSE(brendl::read_symbol_value("VERIDADOR!unmapped", 4, &value));
    EXPECT_EQ(host.output, "Read VERIDADOR!unmapped @ 0x82000000 failed.\n");
}

TEST_F(ExtensionTest, ResolveSymbolReportsTheExpression) {
    // A failed resolution returns 0 and prints the GetExpression line; a resolved one prints
    // nothing.
    EXPECT_EQ(brendl::resolveSymbol("VERIDADOR!ntfePanic"), 0u);
    EXPECT_EQ(host.output, "GetExpression(VERIDADOR!ntfePanic) failed.\n");
    host.clearLogs();
    host.resolve("JTRACE!Jtrace_info", 0x90000000);
    EXPECT_EQ(brendl::resolveSymbol("JTRACE!Jtrace_info"), 0x90000000u);
    EXPECT_EQ(host.output, "");
}

TEST_F(ExtensionTest, ReadTargetRecordIsOneCall) {
    host.memory.map(0x400000, 8192);
    unsigned char buffer[4096];
    // A record is read in one call of its whole size with no poll. 0x401000 + 4096 is 0x402000,
    // the first byte past the 8192-byte mapping.
    EXPECT_TRUE(brendl::readTargetRecord(0x400000, "ADM_DATA", buffer, sizeof buffer));
    EXPECT_EQ(host.reads.size(), 1u);
    EXPECT_EQ(host.polls, 0u);
    EXPECT_FALSE(brendl::readTargetRecord(0x401000 + 4096, "UINT_32", buffer, 4));
    EXPECT_EQ(host.output, "Read UINT_32 @ 0x00402000 failed.\n");
}

TEST_F(ExtensionTest, SymbolNameGivesTheHostTextOrNothing) {
    // An address below every symbol, such as 0x80FFFFFF below the only one, gives "". A
    // 400-character host name comes back cut to 255.
    EXPECT_STREQ(brendl::symbolName(0x1234), "");
    host.symbolAt(0x81000000, "VERIDADOR!cm_local");
    EXPECT_STREQ(brendl::symbolName(0x81000010), "VERIDADOR!cm_local");
    EXPECT_STREQ(brendl::symbolName(0x80FFFFFF), "");
    // A host text is cut at 255 characters; the buffer holds it whole.
    host.symbolAt(0x82000000, std::string(400, 'n'));
    EXPECT_EQ(std::string(brendl::symbolName(0x82000000)), std::string(255, 'n'));
}

TEST_F(ExtensionTest, TheThirtyTwoBitFormRefusesAddressesItCannotCarry) {
    host.memory.map(0x100000000ull, 16);
    // Address 0 is mapped only to catch a cut: the wide address is refused with no read, and
    // symbolName returns "" without asking the host.
    host.memory.map(0, 16);
    unsigned char buffer[4];
    EXPECT_FALSE(brendl::readTargetBlockAt(0x100000000ull, "WIDE", buffer, 4));
    EXPECT_TRUE(host.reads.empty()) << "never cut to address 0";
    EXPECT_STREQ(brendl::symbolName(0x100000000ull), "");
    EXPECT_TRUE(host.symbolQueries.empty());
}

}  // namespace
}  // namespace target_test
