// !fru end to end: a drive of the array-database module written into a target image and read by
// the console host in the local role through the 64-bit-target library.
#include "sparse_memory.h"
#include "support.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The module image is loaded at kVeridadorBase; kUnits and kFrus are free addresses where the unit
// and drive tables are laid down, and the database's glut_tabl and fru_tabl are pointed at them.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kUnits = 0xFFFFF80010000000ull, kFrus = 0xFFFFF80012000000ull;
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

TEST(FruConsole, DriveZeroThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kModule, kVeridadorBase}}, memory);
    // The command reaches the database through adm_data_ptr, so its value must hold adm_data's own
    // address before the database fields are filled.
    target.global("VERIDADOR!adm_data_ptr", "DRIVER_POINTER").set("value", target.symbol("VERIDADOR!adm_data"));
    target.global("VERIDADOR!adm_data", "ADM_DATA").set("glut_tabl", kUnits).set("fru_tabl", kFrus);
    const auto& module = target.module("veridador");
    // Byte offset of partition_table inside a FRU record, taken from the module's type data so
    // that the 0xFF fill below lands on the table.
    const std::uint32_t partitions = static_cast<std::uint32_t>(module.place("FRU", "partition_table").offset);
    testkit::RecordBuilder drive = target.record("FRU", kFrus);
    // slot_mask 0x8 has bit 3 as its highest set bit and prints as Slot 3, and deviceID 0x2a
    // prints as 42. hot_fru 0xFFFFFFFF keeps the Real FRU line out, and group_id[1] 0xFFFFFFFF
    // ends the group list after group 6.
    drive.set("enclosure", 2).set("slot_mask", 0x8).set("bus", 1).set("deviceID", 0x2a).set("hot_fru", 0xFFFFFFFF)
        .set("state", 4).set("fru_stability.keep_dead", 1).set("fru_pd.pd_state", 1)
        .set("group_id[0]", 6).set("group_id[1]", 0xFFFFFFFF);
    // One partition in use: unit 0 at disk position 0.
    memory.put(kFrus + partitions, std::vector<std::uint8_t>(272 * 8, 0xFF).data(), 272 * 8);
    // After the fill, each of the 272 entries of 8 bytes reads as unused; only entry 5 is
    // rewritten here.
    drive.set("partition_table[5].lun", 0).set("partition_table[5].lun_fru_info_index", 0);
    // Partition 5 points at unit 0, position 0, so 0x77 is the checkpoint printed under it.
    target.record("LOGICAL_UNIT", kUnits).set("fru_info[0].checkpoint", 0x77);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r =
        hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image, std::string("!load ") + BRENDL_T64 + "\n!fru 0\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The prompt prefix anchors the match at the output of !fru. The lines below are searched from
    // there on, so each must follow it.
    const std::size_t head = r.out.find("> " "    Enclosure 2, Slot 3, Bus 1, Device id: 42\n"
                                        "    State:              0x00000004\n"
                                        "        ENABLED\n");
    ASSERT_NE(head, std::string::npos) << r.out << r.err;
    for (const char* line : {"    Stability: keep_dead 1\n", "    Probational State: PD_INIT\n",
                             " Partition: 5\n       Lun:           0 (0x0)\n   FRU_Pos:           0 \n"
                             "   checkPoint:        0x77 \n",
                             "      User raid group:      0x00000006\n\n"})
        EXPECT_NE(r.out.find(line, head), std::string::npos) << line << "\n" << r.out;
}

}  // namespace
