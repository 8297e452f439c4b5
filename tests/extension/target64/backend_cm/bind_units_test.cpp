// The bind driver's unit views of a 64-bit target over a module of their records: the BDDB lines
// with their flag names, the ten statistics lines, the zeroing table, the zero map's bitmap with
// its limit and page checks, the chunk state of a chunk, a logical and a physical LBA, and the
// ioctl ring from its newest slot; units that are not open and the usage texts.
#include "bind_clean_target.h"

#include "target64/backend_cm/bd_views64.h"

#include <string>

namespace {

namespace t64 = brendl::t64;

// Fixture for the unit views. zodUnit lays out a zeroing-on-demand unit over BindClean's records,
// and the tests then change single fields. Every unit built by zodUnit shares the same page table,
// pages and sectors, so a bit set with setMapByte shows in each of those units.
class BindUnits : public BindClean {
protected:
    // Unit 5 zeroing on demand, chunks of 0x80 blocks on 4 data disks; a zero map of two pages at
    // 0x1000 on disk, page 0 and page 1 in memory with their sector arrays.
    static constexpr std::uint64_t kTable = kRecords + 0x100000;
    static constexpr std::uint64_t kPages = kRecords + 0x110000;   // pages 0x1000 apart
    static constexpr std::uint64_t kSectors = kRecords + 0x120000;  // a page's sectors, 0x2000 apart
    std::uint64_t pageAt(int p) const { return kPages + 0x1000ull * p; }
    std::uint64_t sectorAt(int p, int s) const { return kSectors + 0x2000ull * p + sizeOf("BD_ZM_SECTOR") * s; }

    testkit::RecordBuilder zodUnit(std::uint32_t unit = 5, std::uint32_t flags = 0x2)
    {
        testkit::RecordBuilder r = bddb(unit, 3);
        r.set("flags", flags).set("chunk_size", 0x80).set("data_drives", 4).set("total_chunks", 0x10000)
            .set("zero_checkpoint_chunk_index", 0x10).set("zero_map_lba", 0x1000).set("zero_map_table", kTable)
            .set("zero_map_table_size", 2).set("zero_map_chunk_index", 0xFFFF);
        // Entry p of the two-entry table at kTable holds page p's address. Each page's bitmap
        // points at its sector 0, and the eight sector records of each page are written with their
        // spare cleared.
        for (int p = 0; p < 2; ++p) {
            host.memory.put64(kTable + 8 * p, pageAt(p));
            target->record("BD_ZM_PAGE", pageAt(p)).set("bitmap", sectorAt(p, 0));
            for (int s = 0; s < 8; ++s)
                target->record("BD_ZM_SECTOR", sectorAt(p, s)).set("spare", 0);
        }
        return r;
    }
    // Bits are shown least significant first, so byte n bit b stands for chunk 8 * n + b of that
    // sector. For example, setMapByte(1, 0, 0, 0x01) marks chunk 0x7f00 (8 × 4064) as initialized.
    void setMapByte(int page, int sector, int byte, std::uint8_t value)
    {
        target->record("BD_ZM_SECTOR", sectorAt(page, sector)).set("zeroMap[" + std::to_string(byte) + "]", value);
    }
};

TEST_F(BindUnits, BddbLinesWithFlagNames)
{
    // Flags 0x46 is 0x40 | 0x04 | 0x02. Each set bit gets its own name line, printed in the order
    // completing, background, on demand.
    bddb(5, 3).set("flags", 0x46).set("chunk_size", 0x80).set("total_chunks", 0x100).set("uninit_chunks", 0x40)
        .set("zero_map_lba", 0x123456789ull).set("zero_map_chunk_index", 0x2f).set("zero_map_table_size", 2)
        .set("user_data_lba", 0x5000).set("user_data_chunk", 0x11).set("zero_checkpoint", 0x3000)
        .set("zero_checkpoint_chunk_index", 0x10);
    const std::string want = "BIND DRIVER DB 0x" + hex(bddbAt(5)) + " unit: 0x5 group: 0x3\n"
                             "    chunksize:0x80 chunks:0x100 uninit chunks:0x40\n"
                             "    flags:0x46\n"
                             "          BD_DB_FLAG_ZEROING_COMPLETING\n"
                             "          BD_DB_FLAG_BACKGROUND_ZEROING\n"
                             "          BD_DB_FLAG_ZEROING_ON_DEMAND\n"
                             "    zero map: lba:0x123456789, chunk:0x2f, size:0x2\n"
                             "    user data: lba:0x5000, chunk:0x11\n"
                             "    zero chkpt: lba:0x3000, chunk:0x10\n";
    EXPECT_EQ(run("bd_bddb", "5"), want);
    EXPECT_EQ(run("bd_bddb"), want) << "every open unit: only unit 5 is";
    EXPECT_EQ(run("bd_bddb", "4"), "");
}

// A unit past the driver's table is not open: nothing is read for it.
TEST_F(BindUnits, UnitPastTheTableIsNotOpen)
{
    // Only unit 5 is opened. 0n4134 is decimal for 0x1026, which lies past the table.
    zodUnit();
    struct Case {
        const char* command;
        const char* args;
        const char* want;
    };
    // bd_bddb and bd_stats stay silent for such a unit. The map, LBA and chunk views print the
    // unit in hex, while the ioctl log prints it in decimal.
    const Case cases[] = {
        {"bd_bddb", "0n4134", ""},
        {"bd_stats", "0n4134", ""},
        {"bd_zero_map", "0n4134", "The unit 0x1026 has not been opened.\n"},
        {"bd_lba", "0n4134 0", "The unit 0x1026 has not been opened.\n"},
        {"bd_physical_lba", "0n4134 0", "The unit 0x1026 has not been opened.\n"},
        {"bd_chunk_state", "0n4134 0", "The unit 0x1026 has not been opened.\n"},
        {"bd_ioctl_log", "0n4134", "No ioctl log for unit 4134\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.command, c.args), c.want) << c.command;
        // Each command must give up before any target read is logged.
        EXPECT_TRUE(host.reads.empty()) << c.command;
    }
}

TEST_F(BindUnits, StatsShowTenCounters)
{
    bddb(5);
    bddb(7);
    // Word 0 (77) is never printed. Words 1 to 10 feed the ten labels, and the -1 in word 10 must
    // print as signed -1 through %d.
    const std::int32_t words[11] = {77, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
    for (std::uint32_t unit : {5u, 7u})
        for (int i = 0; i < 11; ++i)
            target->record("BIND_DRIVER_DB", bddbAt(unit))
                .set("bd_stats.words[" + std::to_string(i) + "]", static_cast<std::uint32_t>(words[i]));
    const char* labels[] = {"bd_wait_lock", "max_active",   "avg_active", "max_wait", "avg_wait",
                            "failed bdts",  "aborted bdts", "busies",     "fed busy", "user data moves"};
    auto block = [&](std::uint32_t unit) {
        std::string text = format("BIND DRIVER Stats (unit: 0x%x)\n", unit);
        for (int i = 0; i < 10; ++i)
            text += format("  %-20.20s %d\n", labels[i], words[i + 1]);
        return text;
    };
    EXPECT_EQ(run("bd_stats", "5"), block(5));
    // With no unit given, the blocks follow in unit order, 5 then 7.
    EXPECT_EQ(run("bd_stats"), block(5) + block(7));
}

TEST_F(BindUnits, InfoRowsByZeroingState)
{
    struct Unit {
        std::uint32_t unit, flags, total, uninit, rate;
    };
    // Percent zeroed is (total - uninit) * 100 / total, truncated. Unit 1 gives 150 * 100 / 200 =
    // 75 and unit 6 gives 200 / 3 = 66. A unit with no chunks shows 0, and the rate in KB/s
    // appears only when background zeroing (0x04) is set; otherwise it shows N/A.
    const Unit units[] = {
        {1, 0x42, 200, 50, 0},     // completing whatever bit 0x2 says, no background zeroing
        {2, 0x06, 0, 0, 1234},     // ZOD with BZ and no chunks: 0 percent
        {3, 0x04, 100, 0, 99},     // BZ alone: no row
        {4, 0x44, 100, 100, 5},    // completing with BZ
        {6, 0x02, 3, 1, 0},        // ZOD: 66 percent, truncated
    };
    for (const Unit& u : units)
        bddb(u.unit).set("flags", u.flags).set("total_chunks", u.total).set("uninit_chunks", u.uninit)
            .set("current_bz_rate", u.rate);
    const std::string header = "                             Percent   Zeroing\n"
                               "| Unit |       State       | Zeroed  | Rate (Phys)|\n"
                               "---------------------------------------------------\n";
    const std::string rows = format("  %4d  %s    %3d        N/A\n", 1, "Completing ZOD     ", 75) +
                             format("  %4d  %s    %3d      %5d KB/s\n", 2, "      ZOD + BZ     ", 0, 1234) +
                             format("  %4d  %s    %3d      %5d KB/s\n", 4, "Completing ZOD + BZ", 0, 5) +
                             format("  %4d  %s    %3d        N/A\n", 6, "      ZOD          ", 66);
    // "*" lists the units in ascending order. Unit 3, with background zeroing alone, gets no row,
    // and unit 5 has no BDDB here.
    EXPECT_EQ(run("bd_info", "*"), header + rows);
    EXPECT_EQ(run("bd_info", "3"), header) << "the header stands without a row";
    EXPECT_EQ(run("bd_info", "1"), header + format("  %4d  %s    %3d        N/A\n", 1, "Completing ZOD     ", 75));
    EXPECT_EQ(run("bd_info"), "Please specify a unit number or '*' for all units.\n");
}

TEST_F(BindUnits, ZeroMapBitmapAndItsLimits)
{
    zodUnit();
    // Bytes 0xFF and 0x01 set bits 0 to 8 of page 0 sector 0.
    setMapByte(0, 0, 0, 0xFF);
    setMapByte(0, 0, 1, 0x01);
    struct Case {
        const char* what;
        std::uint32_t limit;
        const char* args;
        std::string want;
    };
    // zero_map_chunk_index is the last bit shown, inclusive, so limit 9 shows ten marks. Marks are
    // grouped by eight, 64 to a line, and each line is labeled with its first bit in hex. Limit 70
    // therefore puts 7 marks after label 0x0040. Page 2 is refused because the table holds two
    // pages.
    const Case cases[] = {
        {"limit 0: one bit", 0, "5", "Page 0, Sector 0:\n0x0000: +\n"},
        {"limit 9: the bit at position 9 is the last", 9, "5 0", "Page 0, Sector 0:\n0x0000: ++++++++ +-\n"},
        {"a second line", 70, "5",
         "Page 0, Sector 0:\n0x0000: ++++++++ +------- -------- -------- -------- -------- -------- --------\n"
         "0x0040: -------\n"},
        {"page past the table", 0, "5 2", "Calculated page index (0x2) is out of range for the unit.\n"},
    };
    for (const Case& c : cases) {
        target->record("BIND_DRIVER_DB", bddbAt(5)).set("zero_map_chunk_index", c.limit);
        EXPECT_EQ(run("bd_zero_map", c.args), c.want) << c.what;
    }
    // Clearing page 1's table entry leaves only page 0 in memory.
    host.memory.put64(kTable + 8, 0);
    EXPECT_EQ(run("bd_zero_map", "5 1"), "Page not in memory\n");
    EXPECT_EQ(run("bd_zero_map", ""), "Please specify a unit and page number.\n");
    EXPECT_EQ(run("bd_zero_map", "4"), "The unit 0x4 has not been opened.\n");
}

// Every sector of a page, each ended by a blank line, runs into the next one's labels.
TEST_F(BindUnits, ZeroMapAcrossSectorsOutOfSync)
{
    zodUnit();
    // Flag 0x1 on page 0 adds the OUT OF SYNC header and puts "(?) " before every bitmap line.
    target->record("BD_ZM_PAGE", pageAt(0)).set("common.flags", 0x1);
    setMapByte(0, 1, 0, 0x02);
    target->record("BIND_DRIVER_DB", bddbAt(5)).set("zero_map_chunk_index", 4064 + 1);
    const std::string text = run("bd_zero_map", "5");
    std::string sector0 = "Page 0, Sector 0:\n";
    for (int line = 0; line < 64; ++line) {
        // Labels are the bit offset within the sector, line * 64, printed as four hex digits.
        sector0 += format("%s0x%4.4x: (?) ", line ? "\n" : "", line * 64);
        for (int b = 0; b < (line == 63 ? 4 : 8); ++b)
            sector0 += b ? " --------" : "--------";
    }
    sector0 += "\n\n";
    // Sector 1's label goes on from 0x0fe0 (4064) instead of starting again at 0.
    EXPECT_EQ(text, "\nPage 0 is OUT OF SYNC,  Displaying RAM contents.\n\n" + sector0 +
                        "Page 0, Sector 1:\n0x0fe0: (?) -+\n");
}

TEST_F(BindUnits, ChunkStateCases)
{
    // Units 5 to 8 share one bitmap. Unit 6 is not ZOD, unit 7 is completing up to user data chunk
    // 0x33, and unit 8 has no zero-map table.
    zodUnit(5);
    zodUnit(6, 0x0);
    zodUnit(7, 0x42).set("user_data_chunk", 0x33);
    zodUnit(8).set("zero_map_table", 0);
    setMapByte(1, 0, 0, 0x01);
    // Byte 1 bit 7 of page 0 sector 2 is chunk 2 × 4064 + 15 = 8143.
    setMapByte(0, 2, 1, 0x80);
    struct Case {
        const char* args;
        std::string want;
    };
    // The state sector is zero_map_lba + chunk / 4064 and the bit is chunk % 4064. So chunk 0x7f01
    // falls in sector 8 (LBA 0x1008) at bit 1. Chunks below checkpoint 0x10, such as chunk 3, are
    // reported as uninitialized with the checkpoint note. For unit 7, chunk 0x33 counts as
    // uninitialized and 0x34 as initialized.
    const Case cases[] = {
        {"5 0x7f00", "Unit 0x5, chunk 0x7f00:\nState stored at LBA 0x1008, bit 0x0:\n\nInitialized.\n"},
        {"5 0x7f01", "Unit 0x5, chunk 0x7f01:\nState stored at LBA 0x1008, bit 0x1:\n\nUninitialized.\n"},
        // 2 × 4064 + 15: sector 2, byte 1, bit 7.
        {"5 0n8143", "Unit 0x5, chunk 0x1fcf:\nState stored at LBA 0x1002, bit 0xf:\n\nInitialized.\n"},
        {"5 3", "Unit 0x5, chunk 0x3:\nState stored at LBA 0x1000, bit 0x3:\n\n"
                "Chunk is below the zero checkpoint: Uninitialized.\n"},
        {"5 -1", "Unit 0x5, chunk 0xffffffff:\nState stored at LBA 0x200000ff7, bit 0xffffffff:\n\n"
                 "Chunk is greater than the total chunks in the unit (0x10000).\n"
                 "Calculated page index (0xffffffff) is out of range for the unit.\n"},
        {"6 0x7f00", "Unit 0x6, chunk 0x7f00:\nState stored at LBA 0x1008, bit 0x0:\n\n"
                     "Unit is not ZOD, all chunks are initialized.\n"},
        {"7 0x33", "Unit 0x7, chunk 0x33:\nState stored at LBA 0x1000, bit 0x33:\n\n"
                   "Unit is completing ZOD, chunk is uninitialized.\n"},
        {"7 0x34", "Unit 0x7, chunk 0x34:\nState stored at LBA 0x1000, bit 0x34:\n\n"
                   "Unit is completing ZOD, chunk is initialized.\n"},
        {"8 0x20", "Unit 0x8, chunk 0x20:\nState stored at LBA 0x1000, bit 0x20:\n\nNo Zero Map exists for the unit.\n"},
        {"5", "Please specify a unit and a chunk index.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("bd_chunk_state", c.args), c.want) << c.args;
    // Page 1 drops out of memory, so chunk 0x7f00, which lies on it, can no longer be judged.
    host.memory.put64(kTable + 8, 0);
    EXPECT_EQ(run("bd_chunk_state", "5 0x7f00"),
              "Unit 0x5, chunk 0x7f00:\nState stored at LBA 0x1008, bit 0x0:\n\nContaining page (0x1) is not in memory.\n");
    target->record("BD_ZM_PAGE", pageAt(0)).set("common.flags", 0x1);
    EXPECT_EQ(run("bd_chunk_state", "5 0x20"),
              "Unit 0x5, chunk 0x20:\nState stored at LBA 0x1000, bit 0x20:\n\nContaining page (0x0) is out of sync.\n");
}

// The zero-map table's address is read by name. Unit 9's cannot be read: the views print the
// read's failure text and end, and the chunk state does not say that the unit has no zero map.
// Only a table address read as 0 (unit 8) ends the map view silently. Unit 5 is sound.
TEST_F(BindUnits, ZeroMapTableThatCannotBeRead)
{
    zodUnit(5);
    zodUnit(8).set("zero_map_table", 0);
    zodUnit(9);
    setMapByte(0, 0, 0, 0xFF);
    setMapByte(0, 0, 1, 0x01);
    target->record("BIND_DRIVER_DB", bddbAt(5)).set("zero_map_chunk_index", 9);
    // Only the 8 bytes of unit 9's zero_map_table field fail to read, so its other BDDB fields
    // still read.
    host.memory.failReads(bddbAt(9) + offsetOf("BIND_DRIVER_DB", "zero_map_table"), 8);
    const std::string failed = "Err reading BIND_DRIVER_DB field:zero_map_table at " + hex(bddbAt(9)) + "\n";
    struct Case {
        const char* command;
        const char* args;
        std::string want;
    };
    const Case cases[] = {
        {"bd_zero_map", "5", "Page 0, Sector 0:\n0x0000: ++++++++ +-\n"},
        {"bd_zero_map", "9", failed},
        {"bd_zero_map", "8", ""},
        {"bd_chunk_state", "5 0x20", "Unit 0x5, chunk 0x20:\nState stored at LBA 0x1000, bit 0x20:\n\nUninitialized.\n"},
        {"bd_chunk_state", "9 0x20", "Unit 0x9, chunk 0x20:\nState stored at LBA 0x1000, bit 0x20:\n\n" + failed},
        // Chunk 8 lies below the checkpoint: the failure text follows on that line.
        {"bd_lba", "9 0x1000",
         "Unit 0x9, LBA 0x1000, Chunk 0x8:\nState stored at LBA 0x1000, bit 0x8:\n\nChunk is below the zero checkpoint: " +
             failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.command, c.args), c.want) << c.command << " " << c.args;
}

TEST_F(BindUnits, ChunkOfAnLba)
{
    // Units 6 to 9 all print the not-ZOD line for an LBA: chunk size 0, zero data drives, chunk
    // size 0xFFFFFFFF, and background zeroing without the ZOD flag.
    zodUnit(5);
    zodUnit(6).set("chunk_size", 0);
    zodUnit(7).set("data_drives", 0);
    zodUnit(8).set("chunk_size", 0xFFFFFFFF);
    zodUnit(9, 0x4);
    struct Case {
        const char* args;
        std::string want;
    };
    // 0x7f0400 / 0x200 = 0x3f82 = 16258. 16258 / 4064 = 4 gives LBA 0x1004, and the remainder 2 is
    // the bit.
    const Case cases[] = {
        // 0x80 blocks on each of 4 disks: 0x200 user blocks a chunk.
        {"5 0x7f0400", "Unit 0x5, LBA 0x7f0400, Chunk 0x3f82:\nState stored at LBA 0x1004, bit 0x2:\n\nUninitialized.\n"},
        {"6 0x400", "Unit 0x6 is not ZOD, all addresses are initialized\n"},
        {"7 0x400", "Unit 0x7 is not ZOD, all addresses are initialized\n"},
        {"8 0x400", "Unit 0x8 is not ZOD, all addresses are initialized\n"},
        {"9 0x400", "Unit 0x9 is not ZOD, all addresses are initialized\n"},
        {"5", "Please specify a unit and an LBA.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("bd_lba", c.args), c.want) << c.args;
    // A zero BDDB address prints the error and returns kNoChunk64.
    EXPECT_EQ(printed([&] { EXPECT_EQ(t64::bd_lba_to_chunk(0, 0x400, true), t64::kNoChunk64); }),
              "ERROR: No BDDB exists.\n");
    // With the third argument false, 0x400 on unit 5 yields chunk 8, which is 0x400 / 0x80 with no
    // data-drive factor, and nothing is printed.
    EXPECT_EQ(printed([&] { EXPECT_EQ(t64::bd_lba_to_chunk(bddbAt(5), 0x400, false), 8u); }), "");
    EXPECT_EQ(printed([&] { t64::bd_print_chunk_state(0, 1); }), "ERROR: No BDDB exists.\n");
}

TEST_F(BindUnits, PhysicalLbaTakesTheAddressOffsetOff)
{
    zodUnit(5);
    // adm_data_ptr must hold adm_data's address before the view can reach
    // glut_tabl[5].address_offset.
    const std::uint64_t admPointer = target->symbol("VERIDADOR!adm_data_ptr");
    host.memory.put64(admPointer, target->symbol("VERIDADOR!adm_data"));
    target->global("VERIDADOR!adm_data", "ADM_DATA").set("glut_tabl[5].address_offset", 0x10000);
    struct Case {
        const char* args;
        std::string want;
    };
    // The offset 0x10000 is taken off first. 0x18000 becomes physical LBA 0x8000, and 0x8000 /
    // 0x80 gives chunk 0x100. An LBA below the offset is refused.
    const Case cases[] = {
        {"5 0x10000", "Unit 0x5, Physical LBA 0x0, Chunk 0x0:\nState stored at LBA 0x1000, bit 0x0:\n\n"
                      "Chunk is below the zero checkpoint: Uninitialized.\n"},
        {"5 0x18000", "Unit 0x5, Physical LBA 0x8000, Chunk 0x100:\nState stored at LBA 0x1000, bit 0x100:\n\n"
                      "Uninitialized.\n"},
        {"5 0xffff", "The address offset 0x10000 is greater than the Physical LBA 0xffff\n"},
        {"5", "Please specify a unit and a Physical LBA.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("bd_physical_lba", c.args), c.want) << c.args;
    // When the pointer itself cannot be read, the view reports it and shows nothing for the unit.
    host.memory.failReads(admPointer, 8);
    EXPECT_EQ(run("bd_physical_lba", "5 0x10000"),
              "Error:Failed to Read address from 0x" + hex(admPointer) + " for ADM_DATA\n");
}

TEST_F(BindUnits, IoctlLogFromTheNewestSlot)
{
    zodUnit(5);
    auto slot = [&](int i) { return "ioctl_log.log[" + std::to_string(i) + "]."; };
    // Slots 23, 0 and 1 are filled. Every other slot is left zero and yields no row.
    target->record("BIND_DRIVER_DB", bddbAt(5))
        .set(slot(23) + "ioctl_type", 49).set(slot(23) + "lba", 0x123456789ull).set(slot(23) + "ioctl_vid", 0x21)
        .set(slot(23) + "extra_info", 0xAAAAAAAABBBBBBBBull)
        .set(slot(0) + "ioctl_type", 0x77).set(slot(0) + "lba", 0x10)
        .set(slot(1) + "ioctl_type", 0x2000004).set(slot(1) + "ioctl_vid", 7);
    const std::string header = "----------------------------------------------------------------\n"
                               "|  #   |                  IOCTL or MSG type                    |\n"
                               "       |       LBA          | Sender VID |    Xtra             |\n"
                               "----------------------------------------------------------------\n";
    // The LBA prints as two 8-digit halves, so 0x123456789 shows as 0x0000000123456789. Only the
    // low 32 bits of extra_info appear, as 0xBBBBBBBB.
    const std::string s23 = format("| 0x%02x |", 23) + format(" %-53.53s |\n", "BD_START_ZEROING_ON_DEMAND") +
                            format("         0x%8.8x%8.8x | 0x%8.8x | 0x%8.8x          |\n", 1, 0x23456789, 0x21, 0xBBBBBBBB);
    // A type with no known name prints as UNKNOWN IOCTL followed by its raw value in hex.
    const std::string s0 = format("| 0x%02x |", 0) + format(" %-42.42s 0x%8.8x |\n", "UNKNOWN IOCTL", 0x77) +
                           format("         0x%8.8x%8.8x | 0x%8.8x | 0x%8.8x          |\n", 0, 0x10, 0, 0);
    const std::string s1 = format("| 0x%02x |", 1) +
                           format(" %-53.53s |\n", "To CM:BD_CM_ZERO_MAP_TRANSITION_UPDATE (UData moved)") +
                           format("         0x%8.8x%8.8x | 0x%8.8x | 0x%8.8x          |\n", 0, 0, 7, 0);
    struct Case {
        std::uint32_t index;
        std::string want;
    };
    // Rows run from the newest slot backward. Index 2 starts at slot 1, then goes to 0 and wraps
    // to 23. Indexes 0, 24 and 25 all start at slot 23.
    const Case cases[] = {{0, s23 + s1 + s0}, {25, s23 + s1 + s0}, {2, s1 + s0 + s23}, {24, s23 + s1 + s0}};
    for (const Case& c : cases) {
        target->record("BIND_DRIVER_DB", bddbAt(5)).set("ioctl_log.index", c.index);
        EXPECT_EQ(run("bd_ioctl_log", "5"), header + c.want) << c.index;
    }
    EXPECT_EQ(run("bd_ioctl_log", "4"), "No ioctl log for unit 4\n");
    // Without a unit the view prints only its usage line.
    EXPECT_EQ(run("bd_ioctl_log"), "\n Unit number must be specified:\n   !bd_ioctl_log <unit>\n");
}

}  // namespace
