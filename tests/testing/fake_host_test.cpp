// The fake host itself: what the extension tests rely on it to answer.
#include "fake_host.h"
#include "sparse_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using testkit::SparseMemory;

TEST(SparseMemory, MappedRangesReadAsZeroAndHolesFail) {
    SparseMemory m;
    m.map(0x1000, 16);
    std::uint32_t word = 7;
    EXPECT_TRUE(m.read(0x1000, &word, 4));
    EXPECT_EQ(word, 0u);
    word = 7;
    // The mapped span is [0x1000, 0x1010), so a four-byte read at 0x100E would need 0x100E..0x1011
    // and its last two bytes fall outside.
    EXPECT_FALSE(m.read(0x100E, &word, 4)) << "runs past the end";
    EXPECT_EQ(word, 7u) << "a failed read leaves the buffer alone";
    // 0xFFC + 4 = 0x1000, so all four bytes lie just below the mapped span and the read must fail
    // even though it ends touching it.
    EXPECT_FALSE(m.read(0xFFC, &word, 4));
    EXPECT_FALSE(m.write(0x2000, &word, 4));
    // A zero-length read still needs its start address to be mapped, so a type of size 0 at a
    // mapped address reads as success.
    EXPECT_TRUE(m.read(0x1000, nullptr, 0)) << "an empty read of a mapped byte, as for a type of size 0";
}

// put32 must map its own word, because the later reads of 0x1000 and 0x1008 succeed after only the
// hole at 0x1004 is mapped by hand.
TEST(SparseMemory, NeighbouringRangesMergeAndKeepTheirBytes) {
    SparseMemory m;
    m.put32(0x1000, 0x11111111);
    m.put32(0x1008, 0x22222222);  // a hole at 0x1004
    std::uint8_t buffer[12];
    // The 12-byte read spans 0x1000..0x100B and crosses the unmapped word 0x1004..0x1007, so it
    // fails as a whole.
    EXPECT_FALSE(m.read(0x1000, buffer, 12));
    m.map(0x1004, 4);
    ASSERT_TRUE(m.read(0x1000, buffer, 12));
    EXPECT_EQ(m.get32(0x1000), 0x11111111u);
    EXPECT_EQ(m.get32(0x1004), 0u);
    EXPECT_EQ(m.get32(0x1008), 0x22222222u);
    // 0xFF0 + 0x40 = 0x1030 swallows all three words at 0x1000..0x100B; mapping over them must
    // keep the bytes already written.
    m.map(0xFF0, 0x40);  // covers everything: contents stay
    EXPECT_EQ(m.get32(0x1008), 0x22222222u);
    EXPECT_TRUE(m.mapped(0xFF0, 0x40));
}

// ranges() is expected to give half-open [begin, end) pairs sorted by begin, with touching spans
// joined into one pair.
TEST(SparseMemory, RangesListTheMappedRegionsInOrder) {
    SparseMemory m;
    EXPECT_TRUE(m.ranges().empty());
    m.map(0x3000, 0x10);
    m.put32(0x1000, 1);
    // 0x1004 is exactly where the word put at 0x1000 ends, so the two spans join into {0x1000,
    // 0x1008}.
    m.map(0x1004, 4);  // touches the word before: one region
    using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(m.ranges(), (Ranges{{0x1000, 0x1008}, {0x3000, 0x3010}}));
    m.map(0x3004, 4);  // inside a region: nothing changes
    // A put inside an existing region must write its bytes without splitting or growing the region
    // list.
    m.put32(0x3008, 0x33333333);
    EXPECT_EQ(m.ranges(), (Ranges{{0x1000, 0x1008}, {0x3000, 0x3010}}));
    EXPECT_EQ(m.get32(0x1000), 1u);
    EXPECT_EQ(m.get32(0x3008), 0x33333333u);
}

TEST(SparseMemory, InjectedFailuresCutReads) {
    SparseMemory m;
    m.map(0x1000, 0x100);
    // failReads marks [0x1040, 0x1044) as unreadable while it stays mapped, which is why the write
    // at 0x1040 below still succeeds.
    m.failReads(0x1040, 4);
    std::vector<std::uint8_t> buffer(0x100);
    EXPECT_FALSE(m.read(0x1000, buffer.data(), 0x100));
    EXPECT_TRUE(m.read(0x1000, buffer.data(), 0x40));
    // readPrefix counts the bytes readable from the start up to the first failing byte: 0x1040 -
    // 0x1000 = 0x40.
    EXPECT_EQ(m.readPrefix(0x1000, buffer.data(), 0x100), 0x40u);
    // 0x1042 lies inside the failing span, so not even one byte can be read from there.
    EXPECT_EQ(m.readPrefix(0x1042, buffer.data(), 0x10), 0u);
    // 0x1044 is the first byte past the failing span, so reads from there succeed again.
    EXPECT_TRUE(m.read(0x1044, buffer.data(), 0x10));
    std::uint32_t value = 5;
    EXPECT_TRUE(m.write(0x1040, &value, 4)) << "writes are not affected";
}

TEST(FakeHost, BreakComesOnceAfterTheScriptedPolls) {
    testkit::FakeHost host;
    // With a count of 2, the first two polls answer false, the third answers true, and every later
    // poll answers false again; polls counts all calls.
    host.breakAfterPolls(2);
    std::vector<bool> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(host.checkControlC());
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(host.polls, 5u);
}

TEST(FakeHost, SymbolsForwardAndBackward) {
    testkit::FakeHost host;
    host.resolve("VERIDADOR!adm_data_ptr", 0x81000000);
    EXPECT_EQ(host.getExpression("VERIDADOR!adm_data_ptr"), 0x81000000u);
    // An unknown name answers 0, and every name asked is still logged in order, misses included.
    EXPECT_EQ(host.getExpression("VERIDADOR!missing"), 0u);
    EXPECT_EQ(host.expressions, (std::vector<std::string>{"VERIDADOR!adm_data_ptr", "VERIDADOR!missing"}));

    host.symbolAt(0x81000000, "VERIDADOR!first");
    host.symbolAt(0x81000100, "VERIDADOR!second");
    char text[256] = "untouched";
    std::uint64_t displacement = 99;
    // 0x80FFFFFF lies one byte below the lowest registered symbol, so no symbol is found and the
    // text buffer is expected to stay as it was.
    host.getSymbol(0x80FFFFFF, text, &displacement);
    EXPECT_STREQ(text, "untouched");
    // The nearest symbol at or below the address wins: 0x810000FF - 0x81000000 = 0xFF, still short
    // of the second symbol at 0x81000100.
    host.getSymbol(0x810000FF, text, &displacement);
    EXPECT_STREQ(text, "VERIDADOR!first");
    EXPECT_EQ(displacement, 0xFFu);
    host.getSymbol(0x81000100, text, &displacement);
    EXPECT_STREQ(text, "VERIDADOR!second");
    EXPECT_EQ(displacement, 0u);
}

TEST(FakeHost, MemoryCallsAreLogged) {
    testkit::FakeHost host;
    host.memory.put32(0x5000, 0xAABBCCDD);
    std::uint32_t value = 0, done = 0;
    EXPECT_TRUE(host.readMemory(0x5000, &value, 4, &done));
    EXPECT_EQ(done, 4u);
    // A read of unmapped memory reports 0 bytes done, and the failed call is still logged with its
    // address and ok set to false.
    EXPECT_FALSE(host.readMemory(0x6000, &value, 4, &done));
    EXPECT_EQ(done, 0u);
    ASSERT_EQ(host.reads.size(), 2u);
    EXPECT_TRUE(host.reads[0].ok);
    EXPECT_FALSE(host.reads[1].ok);
    EXPECT_EQ(host.reads[1].address, 0x6000u);

    // writeProtected refuses every write, leaves the memory contents alone and still logs the
    // attempt.
    host.writeProtected = true;
    EXPECT_FALSE(host.writeMemory(0x5000, &value, 4, &done));
    EXPECT_EQ(host.memory.get32(0x5000), 0xAABBCCDDu);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_FALSE(host.writes[0].ok);
}

TEST(FakeHost, PartialReadsHandBackWhatCouldBeRead) {
    testkit::FakeHost host;
    host.memory.put64(0x5000, 0x1122334455667788ULL);
    // The failing span cuts the eight-byte value at 0x5000 after its first four bytes.
    host.memory.failReads(0x5004, 4);
    std::uint64_t value = 0;
    std::uint32_t done = 9;
    EXPECT_FALSE(host.readMemory(0x5000, &value, 8, &done));
    // done starts at 9 so the check shows a failed read does write 0 into it.
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(value, 0u) << "by default a failed read copies nothing";
    host.partialReads = true;
    EXPECT_FALSE(host.readMemory(0x5000, &value, 8, &done));
    EXPECT_EQ(done, 4u);
    // put64 stores little-endian, so the four readable bytes at 0x5000 hold the low half
    // 0x55667788 and the upper half stays 0.
    EXPECT_EQ(value, 0x55667788u);
    host.reset();
    EXPECT_FALSE(host.partialReads);
}

TEST(FakeHost, PhysicalAndIoSpaceBehindIoctl) {
    testkit::FakeHost host;
    host.physical.put32(0x2000, 0x01020304);
    std::vector<std::uint8_t> record(16 + 8, 0);
    extapi::Physical head{0x2000, 8, {}};
    std::memcpy(record.data(), &head, extapi::kPhysicalHeaderSize);
    // The record is a header followed by its data; 8 bytes are asked for at 0x2000, but only the
    // four from put32 are mapped, so the answer is 1 and BufLen shrinks to 4.
    EXPECT_EQ(host.ioctl(extapi::IG_READ_PHYSICAL, record.data(), static_cast<std::uint32_t>(record.size())), 1u);
    std::memcpy(&head, record.data(), extapi::kPhysicalHeaderSize);
    EXPECT_EQ(head.BufLen, 4u) << "the mapped bytes before the hole";
    // The first data byte sits at index 12 of the record, and the low byte of 0x01020304 stored
    // little-endian is 0x04.
    EXPECT_EQ(record[12], 0x04);

    extapi::IoSpace io{0x80, 2, 0xABCD};
    EXPECT_EQ(host.ioctl(extapi::IG_WRITE_IO_SPACE, &io, sizeof io), 1u);
    io = {0x80, 4, 0};
    // Reading 4 bytes after a 2-byte write of 0xABCD gives 0xABCD with zero upper bytes, and
    // Length keeps the requested 4.
    EXPECT_EQ(host.ioctl(extapi::IG_READ_IO_SPACE, &io, sizeof io), 1u);
    EXPECT_EQ(io.Data, 0xABCDu);
    EXPECT_EQ(io.Length, 4u);
    ASSERT_EQ(host.io.log.size(), 2u);
    EXPECT_TRUE(host.io.log[0].write);

    // refuseIoctl makes every request answer 0, pointer-width queries included.
    host.refuseIoctl = true;
    io = {0x80, 4, 0x55};
    EXPECT_EQ(host.ioctl(extapi::IG_READ_IO_SPACE, &io, sizeof io), 0u);
    EXPECT_EQ(io.Data, 0x55u) << "a refused request leaves its record alone";
    EXPECT_EQ(host.ioctl(extapi::IG_IS_PTR64, &io, sizeof io), 0u);
    // Refused requests are logged too: read physical, write io, read io and the two refused calls
    // make 5.
    EXPECT_EQ(host.ioctls.size(), 5u);
}

}  // namespace
