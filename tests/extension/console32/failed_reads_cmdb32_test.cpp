// The drive views through the older console host in each 32-bit flavour: a partition whose unit
// cannot be read, after a partition whose unit was read, still shows its checkpoint and flags lines,
// with 0, after the host's report and the view's failure line.
#include "fake_host.h"
#include "printf_text.h"
#include "target32_image.h"

#include "framework/profile.h"
#include "framework/record_image.h"
#include "lu_raid/lu_layouts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using brendl::RecordImage;
using testkit::printfText;

namespace flavours = brendl::flavours;
const brendl::Profile* const kFlavours[] = {&flavours::n1, &flavours::o1, &flavours::n2, &flavours::o2};

const char* const kHostReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";

// Where the records lie, away from the globals (0xA0000000 on) and the module.
constexpr std::uint32_t kAdm = 0x84000000, kUnitTable = 0x85000000, kFruTable = 0x87000000;

// Drive 0 in RAID group 5: partition 3 holds unit 7 at position 1 (rebuild checkpoint 0x1234abcd,
// flags 0x401), partition 7 unit 8 at position 1, which lies in no mapped memory.
void layDrive(testkit::Target32Image& image, const brendl::Profile& p) {
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::LuRaidLayouts& L = *p.target32.luRaid;
    image.word("adm_data_ptr", kAdm);
    host.memory.put32(kAdm + p.target32.admTables->fruTable, kFruTable);
    host.memory.put32(kAdm + p.target32.admTables->logicalUnitTable, kUnitTable);
    RecordImage fru(L.fru.size);
    fru.set(L.fru.state, 4);
    fru.element(L.fru.groups, 0).set(brendl::u32(0), 5);
    for (std::uint32_t k = 1; k < L.fru.groups.count; ++k)
        fru.element(L.fru.groups, k).set(brendl::u32(0), 0xFFFFFFFF);
    for (std::uint32_t i = 0; i < L.fru.partitions.count; ++i)
        fru.element(L.fru.partitions, i).set(L.partition.lun, 0xFFFFFFFF);
    fru.element(L.fru.partitions, 3).set(L.partition.lun, 7).set(L.partition.lunFruInfoIndex, 1);
    fru.element(L.fru.partitions, 7).set(L.partition.lun, 8).set(L.partition.lunFruInfoIndex, 1);
    fru.place(host.memory, kFruTable);
    RecordImage unit(L.unit.size);
    unit.element(L.unit.fruInfo, 1).set(L.fruInfo.flags, 0x401).set(L.fruInfo.checkpoint, 0x1234ABCD);
    unit.place(host.memory, kUnitTable + 7 * L.unit.size);
}

std::string unitFailed(const brendl::Profile& p) {
    return kHostReport + printfText("Read LOGICAL_UNIT @ 0x%08x failed.\n", kUnitTable + 8 * p.target32.luRaid->unit.size);
}

// !fru: from the first partition to the end of the block.
std::string fruPartitions(const brendl::Profile& p) {
    return " Partition: 3\n"
           "       Lun:           7 (0x7)\n"
           "   FRU_Pos:           1 \n"
           "   checkPoint:        0x1234abcd \n"
           "   Flags:         0x00000401\n"
           "        FRU_SIGNATURE_OK\n"
           "        NEEDS_REBUILD\n"
           " Partition: 7\n"
           "       Lun:           8 (0x8)\n"
           "   FRU_Pos:           1 \n" +
           unitFailed(p) +
           "   checkPoint:        0x0 \n"
           "   Flags:         0x00000000\n"
           "   Set of raid groups that use this fru:\n"
           "      User raid group:      0x00000005\n"
           "\n";
}

// !drt's FRU section: the drive's partition lines.
std::string drtPartitions(const brendl::Profile& p) {
    return "fru_tbl[0].partition_table[3].lun = 7 (0x7)\n"
           "fru_tbl[0].partition_table[3].flags = 0x401 NEEDS_REBUILD FRU_SIGNATURE_OK\n"
           "fru_tbl[0].partition_table[3].checkpoint = 0x1234ABCD\n"
           "fru_tbl[0].partition_table[7].lun = 8 (0x8)\n" +
           unitFailed(p) +
           "fru_tbl[0].partition_table[7].flags = 0x0\n"
           "fru_tbl[0].partition_table[7].checkpoint = 0x0\n";
}

TEST(FailedReadsCmdb32, PartitionWhoseUnitCannotBeReadShowsZeroAfterASoundOne) {
    const testkit::Console32Fixture fixture{{TRELVO32_PROGRAM, BRENDL_DIR}, MODULE_DIR, SOURCE_DIR "/globals.txt"};
    const std::string fru = "!fru 0", drt = "!drt -F -f 0";
    for (const brendl::Profile* flavour : kFlavours) {
        SCOPED_TRACE(flavour->name);
        testkit::ScratchDir dir;
        const testkit::Output r = testkit::runLaidConsole32(
            fixture, dir, *flavour, [flavour](testkit::Target32Image& image) { layDrive(image, *flavour); },
            fru + "\n" + drt + "\n");
        EXPECT_EQ(r.status, 0) << r.err;

        const std::string block = testkit::commandOutput(r.out, fru);
        ASSERT_EQ(block.rfind("FRU 0 (0x87000000)\n", 0), 0u) << r.out;
        const std::size_t partitions = block.find(" Partition: ");
        ASSERT_NE(partitions, std::string::npos) << r.out;
        EXPECT_EQ(block.substr(partitions), fruPartitions(*flavour)) << r.out;

        const std::string dump = testkit::commandOutput(r.out, drt);
        EXPECT_NE(dump.find("fru_tbl[0].num_luns: 0\n"), std::string::npos) << r.out;
        EXPECT_NE(dump.find(drtPartitions(*flavour)), std::string::npos) << r.out;
    }
    brendl::useProfile(nullptr);
}

}  // namespace
