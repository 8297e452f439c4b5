// The page-directory tools !ca_readpde and !ca_writepde, and the physical memory dump !dd64.
#include "cache_fixture.h"
#include "framework/abort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace cachetest;
using testkit::run;
using ::testing::HasSubstr;

// CMM!SYSTEM_PROC_PD_UVA resolves to kDirectorySymbol, which holds the directory address
// kDirectory; CMM!SYSTEM_PROC_PDE_BITMAP resolves to kBitmap, the bitmap itself.
constexpr std::uint32_t kDirectorySymbol = 0x80A00000, kBitmap = 0x80A00100, kDirectory = 0x80B00000;
// Each directory entry maps one 4 MB window: entry k covers virtual k * kSpan, so entry 5 covers
// 0x1400000 to 0x17fffff and entry 2 starts at 0x800000.
constexpr std::uint32_t kSpan = 0x400000;

class PdeTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        // These tools write directory entries, so writes are allowed in every test.
        expectNoWrites = false;
        host.resolve("CMM!SYSTEM_PROC_PD_UVA", kDirectorySymbol);
        host.resolve("CMM!SYSTEM_PROC_PDE_BITMAP", kBitmap);
        host.memory.put32(kDirectorySymbol, kDirectory);
        // 512 four-byte entries and a 64-byte bitmap, one bit per entry.
        host.memory.map(kDirectory, 512 * 4);
        host.memory.map(kBitmap, 64);
    }
    std::uint32_t entry(std::uint32_t k) { return host.memory.get32(kDirectory + 4 * k); }
    void setEntry(std::uint32_t k, std::uint32_t value) { host.memory.put32(kDirectory + 4 * k, value); }
    // Marks entry k as the memory manager's: bit k % 32 of bitmap word k / 32, so entry 100 is bit
    // 4 of word 3.
    void managerUses(std::uint32_t k) {
        std::uint32_t at = kBitmap + 4 * (k / 32);
        host.memory.put32(at, host.memory.get32(at) | (1u << (k % 32)));
    }
    // Takes the first four bytes of a recorded write as a value, or fewer if the write was
    // shorter, the rest left zero.
    static std::uint32_t written(const testkit::MemoryWrite& w) {
        std::uint32_t v = 0;
        std::memcpy(&v, w.bytes.data(), std::min<std::size_t>(4, w.bytes.size()));
        return v;
    }
    // The DWORD at virtual address a is a + 0x11111111.
    void fill(std::uint32_t from, std::uint32_t bytes) {
        // Address 0x400010 holds 0x51111121, so each dumped word shows which virtual address was
        // read.
        for (std::uint32_t a = from; a < from + bytes; a += 4)
            host.memory.put32(a, a + 0x11111111);
    }
    // The dump lines of count bytes from physical p (or virtual v when p is 0), all in one window.
    static std::string dump(std::uint64_t p, std::uint32_t v, std::uint32_t count) {
        std::string text;
        // Four words per line; each line starts with a physical address printed as "0x", its bits
        // above 32, and eight hex digits of the low half, such as "0x100000010  ", or with the
        // eight-digit virtual address when p is 0.
        for (std::uint32_t q = 0; q < count; q += 4) {
            if (q % 16 == 0) {
                if (q != 0)
                    text += "\n";
                text += p ? f("0x%x", static_cast<std::uint32_t>((p + q) >> 32)) +
                                f("%08x  ", static_cast<std::uint32_t>(p + q))
                          : f("%08x  ", v + q);
            }
            text += f("%08x ", v + q + 0x11111111);
        }
        return text + "\n";
    }
    // The header line of a decoded entry followed by its flag lines and its range line, as
    // ca_readpde and dd64 -v print them.
    static std::string pdeLines(std::uint32_t index, std::uint32_t value, const char* flags,
                                const char* range) {
        return f("Page Directory Entry at SYSTEM_PROC_PD_UVA[%d]: %x\n", index, value) + flags + range;
    }
};

TEST_F(PdeTest, ReadDecodesAnEntry) {
    // 0x83 sets bits 0, 1 and 7: present, read_write and pageSize; index 5 gives the range 5 * 4
    // MB.
    setEntry(5, 0x83);
    EXPECT_EQ(run("ca_readpde", "5"),
              "Address of SYSTEM_PROC_PD_UVA: 80a00000 \n"
              "Page Directory Entry at SYSTEM_PROC_PD_UVA[5]: 83\n"
              "\t->present\t\t\t= TRUE\n\t->read_write\t\t= TRUE\n\t->user_super\t\t= FALSE\n"
              "\t->writeThrough\t\t= FALSE\n\t->cacheDisabled\t\t= FALSE\n\t->accessed\t\t\t= FALSE\n"
              "\t->dirty\t\t\t= FALSE\n\t->pageSize\t\t\t= 1\n\t->global\t\t\t= FALSE\n\t->usedByOS\t\t\t= 0\n"
              "\t->PATI\t\t\t= 0\n\t->pageBaseAddrHigh\t= 0\n\t->reserved\t\t\t= 0\n\t->pageBaseAddrLow\t\t= 0\n"
              "\nUVA range for PDE: 0x1400000 - 0x17fffff\n\n");
    // usedByOS is bits 9-11 (7), PATI bit 12 (1), pageBaseAddrHigh bits 13-16 (f), reserved bits
    // 17-21 (1) and pageBaseAddrLow bits 22-31 (3ff); bits 0 and 1 are clear.
    setEntry(0, 0xFFC3FF7C);
    // No index means entry 0.
    std::string out = run("ca_readpde");
    EXPECT_THAT(out, HasSubstr("SYSTEM_PROC_PD_UVA[0]: ffc3ff7c\n\t->present\t\t\t= FALSE\n\t->read_write\t\t= FALSE\n"
                               "\t->user_super\t\t= TRUE\n"));
    EXPECT_THAT(out, HasSubstr("\t->usedByOS\t\t\t= 7\n\t->PATI\t\t\t= 1\n\t->pageBaseAddrHigh\t= f\n"
                               "\t->reserved\t\t\t= 1\n\t->pageBaseAddrLow\t\t= 3ff\n"));
    // The range of entry 0 is printed with 00000000 as its start.
    EXPECT_THAT(out, ::testing::EndsWith("\nUVA range for PDE: 00000000 - 0x3fffff\n\n"));
    // Reading an entry writes nothing.
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(PdeTest, ReadFailures) {
    // A symbol that resolves to 0 counts as a failed lookup.
    host.resolve("CMM!SYSTEM_PROC_PD_UVA", 0);
    EXPECT_EQ(run("ca_readpde", "1"), "GetExpression(CMM!SYSTEM_PROC_PD_UVA) failed.\n");
    host.resolve("CMM!SYSTEM_PROC_PD_UVA", kDirectorySymbol);
    // Index 600 lies past the 512 mapped entries, so the read at kDirectory + 2400 fails after the
    // address line.
    EXPECT_EQ(run("ca_readpde", "0n600"),
              "Address of SYSTEM_PROC_PD_UVA: 80a00000 \n" + readFailed("SYSTEM_PROC_PD_UVA", kDirectory + 4 * 600));
}

TEST_F(PdeTest, WriteTheLastEntryAndRefuseOthers) {
    setEntry(511, 0x1234);
    // 511 is the last index accepted, and the old value is printed before the write.
    EXPECT_EQ(run("ca_writepde", "0n511 0x83"),
              "Old value of SYSTEM_PROC_PD_UVA[511]: 0x1234\nWrote 0x83 to SYSTEM_PROC_PD_UVA[511]\n");
    EXPECT_EQ(entry(511), 0x83u);
    host.clearLogs();
    // 512 and -1 are refused before the directory is read or written.
    for (const char* args : {"0n512 83", "-1 83"}) {
        EXPECT_EQ(run("ca_writepde", args), "Invalid entry\n") << args;
    }
    EXPECT_TRUE(host.writes.empty());
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(PdeTest, RefusedWritePrintsItsFailureAndNoWroteLine) {
    // Entry 3's four bytes refuse writes, so the write fails, no Wrote line follows and the entry
    // stays 0.
    host.memory.refuseWrites(kDirectory + 12, 4);
    EXPECT_EQ(run("ca_writepde", "3 83"), "Old value of SYSTEM_PROC_PD_UVA[3]: 0\n" +
                                              f("Write SYSTEM_PROC_PD_UVA @ 0x%08x failed.\n", kDirectory + 12));
    EXPECT_EQ(entry(3), 0u);
}

class Dd64Test : public PdeTest {};

// With no address and no earlier run there is nothing to continue from.
TEST_F(Dd64Test, NoAddressesRightAfterLoading) { EXPECT_EQ(run("dd64"), "Invalid Entry.\n"); }

// Entry 0 is never chosen and entry 1 is the memory manager's: entry 2 maps the window for the
// dump and is put back afterwards.
TEST_F(Dd64Test, DumpsThroughABorrowedEntryAndPutsItBack) {
    managerUses(0);
    managerUses(1);
    setEntry(1, 0x12345683);
    setEntry(2, 0x60000);
    // v is where physical 0x100000010 lands in entry 2's window: the window base 0x100000000 plus
    // 0x10.
    std::uint32_t v = 2 * kSpan + 0x10;
    fill(v, 0x100);
    // Without an end the dump covers 0x80 bytes, eight lines.
    EXPECT_EQ(run("dd64", "100000010"), dump(0x100000010, v, 0x80));
    // One write maps entry 2 and one puts its old value back.
    ASSERT_EQ(host.writes.size(), 2u);
    EXPECT_EQ(host.writes[0].address, kDirectory + 8);
    EXPECT_EQ(written(host.writes[0]), 0x628F3u);  // present, writable, 4 MB, bits 32-35 = 1, reserved kept
    EXPECT_EQ(written(host.writes[1]), 0x60000u);
    EXPECT_EQ(entry(2), 0x60000u);
    // The next run goes on from the end of this one, through the same (released) entry.
    host.clearLogs();
    // With no arguments the run continues from 0x100000090, the byte after the last run's end.
    EXPECT_EQ(run("dd64"), dump(0x100000090, v + 0x80, 0x80));
    EXPECT_EQ(host.writes[0].address, kDirectory + 8);
}

TEST_F(Dd64Test, MapOnlyKeepsTheEntriesAndAFollowingRunFindsThem) {
    setEntry(1, 0x40000);
    // -m only maps: the first free index, 1, is taken, and its old value is printed in place of a
    // dump.
    EXPECT_EQ(run("dd64", "-m 100000010 100000020"),
              "PDE index 1 of SYSTEM_PROC_PD_UVA assigned.\n"
              "Physical Address range 0x100000000 - 0x1003fffff mapped\n"
              " to Virtual Address range 0x400000 - 0x7fffff\n\n"
              "PDE index 1 was 0x40000\n");
    // The new value keeps the old reserved bits of 0x40000 and maps 0x100000000; with -m it is
    // left in place.
    EXPECT_EQ(entry(1), 0x428F3u);
    host.clearLogs();
    fill(kSpan + 0x20, 0x10);
    // Entry 1 is taken now; it already maps the window, so it is used again.
    EXPECT_EQ(run("dd64", "100000020 100000030"), dump(0x100000020, kSpan + 0x20, 0x10));
    // The run's first write is to entry 1.
    EXPECT_EQ(host.writes.front().address, kDirectory + 4);
    EXPECT_EQ(entry(1), 0x428F3u) << "put back to what it was before this run";
}

TEST_F(Dd64Test, TwoWindowsTakeTheHighestFreePairAndJoinTheStraddlingDword) {
    // s is two bytes below the 4 MB physical boundary, so the range needs two windows, and they go
    // to the highest free pair, 510 and 511.
    std::uint64_t s = 0x3FFFFE;
    std::uint32_t v1 = 510 * kSpan, v2 = 511 * kSpan;
    // The last two bytes of 510's window are 0xAA and 0xBB and the first two of 511's are 0xCC and
    // 0xDD, so the dword at 0x3FFFFE reads as ddccbbaa, joined across the two windows.
    host.memory.put32(v1 + 0x3FFFF8, 0);
    host.memory.put32(v1 + 0x3FFFFC, 0xBBAA0000);
    host.memory.put32(v2, 0x4433DDCC);
    host.memory.put32(v2 + 4, 0x88776655);
    host.memory.put32(v2 + 8, 0xCCBBAA99);
    host.memory.put32(v2 + 12, 0x00FFEEDD);
    // -v prints each modified entry decoded; entry 511's pageBaseAddrLow of 1 maps physical
    // 0x400000. Only one line is dumped because the end rounds up to a whole 16-byte line.
    EXPECT_EQ(run("dd64", "-v 3ffffe 400004"),
              "PDE index 510 of SYSTEM_PROC_PD_UVA assigned.\n"
              "Physical Address range 0 - 0x3fffff mapped\n"
              " to Virtual Address range 0x7f800000 - 0x7fbfffff\n\n"
              "PDE index 511 of SYSTEM_PROC_PD_UVA assigned.\n"
              "Physical Address range 0x400000 - 0x7fffff mapped\n"
              " to Virtual Address range 0x7fc00000 - 0x7fffffff\n\n"
              "Modified PDE data1:\n" +
                  pdeLines(510, 0x8F3,
                           "\t->present\t\t\t= TRUE\n\t->read_write\t\t= TRUE\n\t->user_super\t\t= FALSE\n"
                           "\t->writeThrough\t\t= FALSE\n\t->cacheDisabled\t\t= TRUE\n\t->accessed\t\t\t= TRUE\n"
                           "\t->dirty\t\t\t= TRUE\n\t->pageSize\t\t\t= 1\n\t->global\t\t\t= FALSE\n"
                           "\t->usedByOS\t\t\t= 4\n\t->PATI\t\t\t= 0\n\t->pageBaseAddrHigh\t= 0\n"
                           "\t->reserved\t\t\t= 0\n\t->pageBaseAddrLow\t\t= 0\n",
                           "\nUVA range for PDE: 0x7f800000 - 0x7fbfffff\n\n") +
                  "Modified PDE data2:\n" +
                  pdeLines(511, 0x4008F3,
                           "\t->present\t\t\t= TRUE\n\t->read_write\t\t= TRUE\n\t->user_super\t\t= FALSE\n"
                           "\t->writeThrough\t\t= FALSE\n\t->cacheDisabled\t\t= TRUE\n\t->accessed\t\t\t= TRUE\n"
                           "\t->dirty\t\t\t= TRUE\n\t->pageSize\t\t\t= 1\n\t->global\t\t\t= FALSE\n"
                           "\t->usedByOS\t\t\t= 4\n\t->PATI\t\t\t= 0\n\t->pageBaseAddrHigh\t= 0\n"
                           "\t->reserved\t\t\t= 0\n\t->pageBaseAddrLow\t\t= 1\n",
                           "\nUVA range for PDE: 0x7fc00000 - 0x7fffffff\n\n") +
                  "0x0" + f("%08x  ", static_cast<std::uint32_t>(s)) + "ddccbbaa 66554433 aa998877 eeddccbb \n");
    // Both entries are put back to 0 after the dump.
    EXPECT_EQ(entry(510), 0u);
    EXPECT_EQ(entry(511), 0u);
}

TEST_F(Dd64Test, RangeRules) {
    const struct {
        const char* args;
        const char* want;
    } refusals[] = {
        {"800000001", "Invalid Entry. Memory address out of bounds, > 32GB\n"},
        {"1000 800000001", "Invalid Entry. Memory address out of bounds, > 32GB\n"},
        {"2000 1000", "Invalid address input.\n"},
        {"1000 801001", "Invalid Entry. Please choose a smaller range\n"},
        {"-f 0n511 1000", "\nInvalid PDE index.\n"},
        {"-x 1000", "\nInvalid argument.\n"},
    };
    // The limits: any address above 32 GB, an end below the start, a range over 8 MB (0x800001
    // bytes here), index 511 after -f and an unknown switch.
    for (const auto& r : refusals)
        EXPECT_EQ(run("dd64", r.args), r.want) << r.args;
    // "-1" after -f reads as a switch of its own: the value is missing.
    EXPECT_EQ(run("dd64", "-f -1 1000"), "\nInvalid argument.\n");
    // No refused range writes to the directory.
    EXPECT_TRUE(host.writes.empty());
    // Accepted: ends rounded up to whole lines, the highest address, exactly 8 MB.
    fill(kSpan + 0x1000, 0x20);
    // An end of 0x1005 rounds up to one 16-byte line and 0x1014 to two.
    EXPECT_EQ(run("dd64", "1000 1005"), dump(0x1000, kSpan + 0x1000, 16));
    EXPECT_EQ(run("dd64", "1000 1014"), dump(0x1000, kSpan + 0x1000, 32));
    // 0x800000000 itself is accepted; the exact 8 MB range from 0x1000 to 0x801000 spans two
    // windows and takes entry 510.
    EXPECT_THAT(run("dd64", "-m 800000000"), HasSubstr("Physical Address range 0x800000000 - 0x8003fffff mapped\n"));
    EXPECT_THAT(run("dd64", "-m 1000 801000"), HasSubstr("PDE index 510 of"));
}

TEST_F(Dd64Test, AnEndOnTheWindowBoundaryUsesOneEntry) {
    // The end 0x400000 is not dumped itself, so 0x3ffff0 to 0x400000 stays inside one window and
    // needs only entry 1.
    EXPECT_EQ(run("dd64", "-m 3ffff0 400000"),
              "PDE index 1 of SYSTEM_PROC_PD_UVA assigned.\n"
              "Physical Address range 0 - 0x3fffff mapped\n"
              " to Virtual Address range 0x400000 - 0x7fffff\n\n"
              "PDE index 1 was 0\n");
}

TEST_F(Dd64Test, VirtualAddressesAfterTheSwitch) {
    fill(kSpan + 0x40, 0x10);
    // -a switches the dump to virtual addresses and the setting carries into the next run; a
    // second -a switches back to physical addresses.
    EXPECT_EQ(run("dd64", "-a 40 50"), dump(0, kSpan + 0x40, 0x10));
    EXPECT_EQ(run("dd64", "40 50"), dump(0, kSpan + 0x40, 0x10)) << "the setting stays";
    EXPECT_EQ(run("dd64", "-a 40 50"), dump(0x40, kSpan + 0x40, 0x10));
}

// A start of 0 has no physical address to show: the lines show virtual addresses.
TEST_F(Dd64Test, AStartOfZeroShowsVirtualAddresses) {
    fill(kSpan, 0x10);
    EXPECT_EQ(run("dd64", "0 10"), dump(0, kSpan, 0x10));
}

// A pair already in use that maps both windows is used again, wherever it lies.
TEST_F(Dd64Test, APairThatAlreadyMapsBothWindowsIsUsedAgain) {
    // Both entries are the memory manager's, yet they already map 0x100000000 and 0x100400000, so
    // they are reused; 100 * 4 MB is virtual 0x19000000.
    managerUses(100);
    managerUses(101);
    setEntry(100, 0x428F3);
    setEntry(101, 0x4428F3);
    EXPECT_EQ(run("dd64", "-m 1003ffff0 100400010"),
              "PDE index 100 of SYSTEM_PROC_PD_UVA assigned.\n"
              "Physical Address range 0x100000000 - 0x1003fffff mapped\n"
              " to Virtual Address range 0x19000000 - 0x193fffff\n\n"
              "PDE index 101 of SYSTEM_PROC_PD_UVA assigned.\n"
              "Physical Address range 0x100400000 - 0x1007fffff mapped\n"
              " to Virtual Address range 0x19400000 - 0x197fffff\n\n"
              "PDE index 100 was 0x428f3\nPDE index 101 was 0x4428f3\n");
}

TEST_F(Dd64Test, ForcedIndexes) {
    managerUses(7);
    setEntry(7, 0x12345683);
    // A forced entry of the memory manager that maps another address is refused before anything is
    // written.
    EXPECT_EQ(run("dd64", "-f 7 100000000"), "PDE 7 is in use by the memory manager; choose another.\n");
    EXPECT_TRUE(host.writes.empty());
    // An entry of the memory manager that already maps the window is used, with the warning.
    setEntry(7, 0x428F3);
    fill(7 * kSpan, 0x10);
    // The warning is printed, the window is dumped and the entry keeps its value.
    EXPECT_EQ(run("dd64", "-f 7 100000000 100000010"),
              "\nPDE 7 is currently mapping a physical address.\n"
              "You must select GO and then BREAK in\n"
              "your debugger so this change will take effect.\n\n" +
                  dump(0x100000000, 7 * kSpan, 0x10));
    EXPECT_EQ(entry(7), 0x428F3u);
    // Entry 0 can be forced.
    fill(0x10, 0x10);
    // Entry 0's window starts at virtual 0, so physical 0x10 shows the fill at virtual 0x10.
    EXPECT_EQ(run("dd64", "-f 0 10 20"), dump(0x10, 0x10, 0x10));
}

// A failed read in the search: without a candidate the command says that it found none; with a
// forced index or a candidate held, the failure ends it. Nothing is written either way.
TEST_F(Dd64Test, AFailedReadInTheSearchWritesNothing) {
    const std::string none = "Unable to find free PDE(s).\n";
    const struct {
        const char* what;
        std::uint32_t word0, word15;  // bitmap words 0 and 15
        std::uint32_t failAt;
        const char* args;
        std::string want;
    } cases[] = {
        {"bitmap word 1, no candidate", 0xFFFFFFFF, 0, kBitmap + 4, "100001000",
         readFailed("SYSTEM_PROC_PDE_BITMAP", kBitmap + 4) + none},
        {"entry 1, no candidate", 0xFFFFFFFF, 0, kDirectory + 4, "100001000",
         readFailed("SYSTEM_PROC_PD_UVA", kDirectory + 4) + none},
        {"entry 2, entry 1 held", 0xFFFFFFFC, 0, kDirectory + 8, "100001000",
         readFailed("SYSTEM_PROC_PD_UVA", kDirectory + 8)},
        {"bitmap word 1, entry 1 held", 0, 0, kBitmap + 4, "100001000",
         readFailed("SYSTEM_PROC_PDE_BITMAP", kBitmap + 4)},
        {"two windows: bitmap word 14, no pair", 0, 0xFFFFFFFF, kBitmap + 56, "3ffff0 400010",
         readFailed("SYSTEM_PROC_PDE_BITMAP", kBitmap + 56) + none},
        {"two windows: bitmap word 14, pair 510 and 511 held", 0, 0, kBitmap + 56, "3ffff0 400010",
         readFailed("SYSTEM_PROC_PDE_BITMAP", kBitmap + 56)},
        {"two windows: entry 480, no pair", 0, 0xFFFFFFFF, kDirectory + 4 * 480, "3ffff0 400010",
         readFailed("SYSTEM_PROC_PD_UVA", kDirectory + 4 * 480) + none},
        {"forced: bitmap word 0", 0, 0, kBitmap, "-f 5 1000", readFailed("SYSTEM_PROC_PDE_BITMAP", kBitmap)},
        {"forced: entry 5 of the memory manager", 0x20, 0, kDirectory + 20, "-f 5 1000",
         readFailed("SYSTEM_PROC_PD_UVA", kDirectory + 20)},
    };
    for (const auto& c : cases) {
        SetUp();  // a fresh target and extension
        // Entries in use map nothing that is asked for.
        for (std::uint32_t k = 0; k < 512; ++k)
            setEntry(k, 0x12345683);
        // Word 0 covers entries 0-31 and word 15 entries 480-511; all ones there makes those
        // entries unavailable.
        host.memory.put32(kBitmap, c.word0);
        host.memory.put32(kBitmap + 60, c.word15);
        // The four bytes at failAt fail to read, so the search meets the failure at that bitmap
        // word or entry.
        host.memory.failReads(c.failAt, 4);
        host.clearLogs();
        EXPECT_EQ(run("dd64", c.args), c.want) << c.what;
        EXPECT_TRUE(host.writes.empty()) << c.what;
    }
    SetUp();
    // With the bitmap symbol unresolved, a forced run ends at the lookup failure, and an unforced
    // run also reports that no free entry was found.
    host.resolve("CMM!SYSTEM_PROC_PDE_BITMAP", 0);
    EXPECT_EQ(run("dd64", "-f 5 1000"), "GetExpression(CMM!SYSTEM_PROC_PDE_BITMAP) failed.\n");
    EXPECT_EQ(run("dd64", "1000"), "GetExpression(CMM!SYSTEM_PROC_PDE_BITMAP) failed.\n" + none);
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(Dd64Test, ARefusedSecondWriteRestoresTheFirst) {
    setEntry(510, 0x20000);
    // Entry 510 is written and then entry 511's write is refused, so a third write puts 510 back
    // to 0x20000.
    host.memory.refuseWrites(kDirectory + 4 * 511, 4);
    EXPECT_EQ(run("dd64", "3ffff0 400010"), f("Write SYSTEM_PROC_PD_UVA @ 0x%08x failed.\n", kDirectory + 4 * 511));
    EXPECT_EQ(entry(510), 0x20000u);
    ASSERT_EQ(host.writes.size(), 3u);
    EXPECT_EQ(written(host.writes[2]), 0x20000u);
    // Both entries are free again for the next run.
    EXPECT_THAT(run("dd64", "-m 3ffff0 400010"), HasSubstr("PDE index 510 of"));
}

TEST_F(Dd64Test, AFailedDumpReadOrABreakStillRestores) {
    setEntry(1, 0x20000);
    // Entry 1 maps the window, but the dump read at its virtual address fails; the line's address
    // is printed before the failure, and the entry is still restored.
    EXPECT_EQ(run("dd64", "1000 1010"), "0x000001000  " + readFailed("<unknown>", kSpan + 0x1000));
    EXPECT_EQ(entry(1), 0x20000u);
    fill(kSpan + 0x2000, 0x40);
    // A break after two polls ends the dump early and sets the sticky abort flag, and entry 1 is
    // still restored.
    host.breakAfterPolls(2);
    run("dd64", "2000 2040");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_EQ(entry(1), 0x20000u);
}

TEST_F(Dd64Test, ARangeBeyondTwoWindowsEndsAtTheBoundary) {
    // Only the last 16 bytes of 510's window and all of 511's are mapped.
    host.memory.map(510 * kSpan + kSpan - 16, 16);
    host.memory.map(511 * kSpan, kSpan);
    // In virtual mode, 0x3ffff0 to 0xbffff0 is exactly 8 MB but runs past the end of 511's window,
    // so after that window's last line the dump stops with the bounds error.
    std::string out = run("dd64", "-a 3ffff0 bffff0");
    EXPECT_THAT(out, ::testing::EndsWith(f("%08x  ", 511 * kSpan + kSpan - 16) +
                                         "00000000 00000000 00000000 00000000 "
                                         "\nError. Attempted to print data from outside of PDE virtual memory "
                                         "bounds.\n"));
    // Entry 510 is put back to 0.
    EXPECT_EQ(entry(510), 0u);
}

}  // namespace
