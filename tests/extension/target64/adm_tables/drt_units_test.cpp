// The unit-table section of the 64-bit-target drt: a whole unit, the recording of every unit read,
// the selection by -l, -g, -f and -A, the probe, and the failed lookups.
#include "drt_target.h"

#include "framework/record_image.h"
#include "target64/adm_tables/drt_units64.h"

#include <string>
#include <vector>

namespace drt_units_test {
namespace {

using namespace drttest;
using namespace brendl::t64;
using brendl::RecordImage;

class DrtUnits : public DrtTest {
protected:
    // The image is kept in images with its unit number, and place() writes it when dump() runs.
    // The fields a test sets on the returned image are expected in the dump.
    RecordImage unit(std::int32_t n, std::uint32_t type, std::int32_t group)
    {
        RecordImage u(kLogicalUnitSize);
        u.set(lu64::unit_type, type).set(lu64::group_id, static_cast<std::uint32_t>(group));
        images.push_back({n, u});
        return u;
    }
    void place()
    {
        for (const auto& [n, image] : images)
            image.place(host.memory, unitAddress(static_cast<std::uint32_t>(n)));
    }
    // The arguments are -l, -g, -f, -A and the print switch; -1 means a switch is not given.
    std::string dump(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t all, std::int32_t print)
    {
        place();
        host.clearLogs();
        drt_dump_glut(lun, rg, fru, all, print);
        return host.output;
    }
    // The units whose first line was printed, in order.
    std::vector<std::int32_t> printed() const { return printedEntries(host.output, "glut", ".state: "); }

    std::vector<std::pair<std::int32_t, RecordImage>> images;
};

TEST_F(DrtUnits, AWholeUnit)
{
    RecordImage u = unit(7, 0x1000, 3);
    u.set(lu64::state, 3).set(lu64::dirty_word, 0x12).set(lu64::status, 0x9).set(lu64::capacity, 0x123456789ull)
        .set(lu64::rebuild_time, 0xFFFFFFFF).set(lu64::address_offset, 0xA00000001ull).set(lu64::request_count, 7)
        .set(lu64::num_frus, 2).set(lu64::timestamp, 0xffff).set(lu64::sectors_per_element, 128)
        .set(lu64::cm_element, 0xFFFFF80012345678ull).set(lu64::dirty_io_count, 6)
        .set(lu64::total_element_count, 0x1FFFFFFFFull).set(lu64::chkpt_verify_time, 0x77)
        .set(lu64::chkpt_verify_checkpoint, 0x500000010ull).set(lu64::assign_word, 0x10001).set(lu64::rev_num, 0x40)
        .set(lu64::flags, 0x80).set(lu64::elements_per_parity_stripe, 0x100000004ull).set(lu64::lun_SessionID, 0xabc)
        .set(lu64::disk_io_count, 9).set(lu64::vp_sniff_time, 0x3c).set(lu64::partition_index, 4)
        .set(lu64::rg_next_lun, 0xFFFFFFFF).set(lu64::L2_stage, 2).set(lu64::pre_exp_num_frus, 3)
        .set(lu64::pre_exp_addr_offset, 0x200003000ull).set(lu64::exp_timestamp, 0x55)
        .set(lu64::bind_offset, 'x').set(lu64::aligned_sector, 0x80).set(lu64::external_capacity, 0x300000020ull)
        .set(lu64::nhead, 255).set(lu64::nsec, 63).set(lu64::ncyl, 1000).set(lu64::bg_zero_throttle_rate, 5)
        .set(lu64::bg_zero_checkpoint, 0x100000000ull).set(lu64::bd_transition_lba, 0x44)
        .set(lu64::bd_transition_data, 1).set(lu64::disk_io_count, 9);
    u.element(lu64::fru_info, 0).set(lu64::fru_info_fru, 130).set(lu64::fru_info_flags, 1)
        .set(lu64::fru_info_checkpoint, 0x100000abcull);
    u.element(lu64::fru_info, 1).set(lu64::fru_info_fru, 959).set(lu64::fru_info_flags, 0x10)
        .set(lu64::fru_info_checkpoint, 0xFFFFFFFFull);
    u.element(lu64::fru_info, 15).set(lu64::fru_info_fru, 44);
    const std::uint8_t wwn[16] = {0x50, 0x06, 0x01, 0x60, 0, 0, 0, 0x0a, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    u.bytes(lu64::kWwnPort, wwn, sizeof wwn);
    const std::string name(64, 'n');  // no NUL: the byte after it ('x' of bind_offset) is not shown
    u.bytes(lu64::lu_name.offset, name.data(), name.size());

    // Wide values print their low 32 bits: capacity 0x123456789 gives 0x23456789, and checkpoint
    // 0x100000abc gives 2748. Signed fields print 0xFFFFFFFF and 0x1FFFFFFFF as -1, and
    // bg_zero_checkpoint 0x100000000 prints as 0x0. fru[] lists all 16 slots although num_frus is
    // 2.
    EXPECT_EQ(dump(7, -1, -1, 0, 1),
              "glut[7].state: 0x3 LU_READY\n"
              "glut[7].unit_type: 0x1000 LU_RAID5_DISK_ARRAY\n"
              "glut[7].dirty_word: 0x12\n"
              "glut[7].status: 0x9 LU_BOUND_BY_EVEN_CONTROLLER LU_UNBINDING_QUEUED\n"
              "glut[7].capacity: 0x23456789\n"
              "glut[7].rebuild_time: -1\n"
              "glut[7].address_offset: 0x1\n"
              "glut[7].request_count: 7\n"
              "glut[7].fru[]: 130 959 0 0 0 0 0 0 0 0 0 0 0 0 0 44\n"
              "glut[7].num_frus: 2\n"
              "glut[7].timestamp: 0xffff\n"
              "glut[7].sectors_per_element: 128\n"
              "glut[7].cm_element: 0x12345678\n"
              "glut[7].dirty_io_count: 6\n"
              "glut[7].total_element_count: -1\n"
              "glut[7].chkpt_verify_time: 0x77\n"
              "glut[7].chkpt_verify_checkpoint: 0x10\n"
              "glut[7].assign_word: 0x10001 LU_DEFAULT_ASSIGN_ODD_SP LU_AUTO_ASSIGN_DISABLE LU_AUTO_TRESPASS_DISABLE\n"
              "glut[7].rev_num: 0x40\n"
              "glut[7].flags[]: 1 16 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "glut[7].checkpoint[]: 2748 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "glut[7].flags: 0x80\n"
              "glut[7].elements_per_parity_stripe: 4\n"
              "glut[7].lun_SessionID: 0xabc\n"
              "glut[7].disk_io_count: 9\n"
              "glut[7].vp_sniff_time: 0x3c\n"
              "glut[7].group_id: 3\n"
              "glut[7].partition_index: 4\n"
              "glut[7].rg_next_lun: -1\n"
              "glut[7].L2_stage: 0x2\n"
              "glut[7].pre_exp_num_frus: 3\n"
              "glut[7].pre_exp_addr_offset: 0x3000\n"
              "glut[7].exp_timestamp: 0x55\n"
              "glut[7].lu_wwn.nPort.bytes[]: 0x500601600000000a\n"
              "glut[7].lu_wwn.node.bytes[]: 0x0011223344556677\n"
              "glut[7].lu_name: " + name + "\n"
              "glut[7].bind_offset: 0x78\n"
              "glut[7].aligned_sector: 0x80\n"
              "glut[7].external_capacity: 0x20\n"
              "glut[7].nhead: 255\n"
              "glut[7].nsec: 63\n"
              "glut[7].ncyl: 1000\n"
              "glut[7].bg_zero_throttle_rate: 5\n"
              "glut[7].bg_zero_checkpoint: 0x0\n"
              "glut[7].bd_transition_lba: 0x44\n"
              "glut[7].bd_transition_data: 0x1\n");
    // Dumping a unit also records its group_id in drt_lu_rg_map.
    EXPECT_EQ(drt_lu_rg_map[7], 3);
}

TEST_F(DrtUnits, AnEmptyNameEndsAfterItsLabel)
{
    unit(2, 0x1000, 0);
    dump(2, -1, -1, 0, 1);
    // An empty name prints nothing after its label, and the next field starts on the next line.
    EXPECT_NE(host.output.find("glut[2].lu_name: \nglut[2].bind_offset: 0x0\n"), std::string::npos);
}

TEST_F(DrtUnits, SelectionAndRecording)
{
    // A unit_type of 0 counts as empty. It is printed only with -A or when -l names it.
    unit(0, 0, 3);                                                    // empty
    // The fru in slot 15 lies past num_frus, and -f 44 must still match it.
    unit(1, 0x1000, 3).element(lu64::fru_info, 15).set(lu64::fru_info_fru, 44);  // beyond num_frus
    unit(2, 0x2000, 5).element(lu64::fru_info, 0).set(lu64::fru_info_fru, 44);
    unit(12, 0, 5);
    const struct {
        const char* name;
        std::int32_t lun, rg, fru, all, print;
        std::vector<std::int32_t> shown;
    } cases[] = {
        {"all units", -1, -1, -1, 0, 1, {1, 2}},
        {"-A shows the empty ones", -1, 3, -1, 1, 1, {0, 1}},
        {"-g", -1, 3, -1, 0, 1, {1}},
        {"-f in any position", -1, -1, 44, 0, 1, {1, 2}},
        {"-g and -f", -1, 5, 44, 0, 1, {2}},
        {"-l shows an empty unit whatever -g and -f say", 12, 3, 7, 0, 1, {12}},
        {"no print switch", -1, -1, -1, 1, 0, {}},
        {"no print switch with -l", 12, -1, -1, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with drt_lu_rg_map cleared to -1, so the checks below see only this
        // dump.
        drt_reset_caches();
        dump(c.lun, c.rg, c.fru, c.all, c.print);
        EXPECT_EQ(printed(), c.shown);
        if (c.lun >= 0) {
            // Only unit 12 is recorded, with group 5, and unit 1 stays at -1.
            EXPECT_EQ(drt_lu_rg_map[c.lun], 5);
            EXPECT_EQ(drt_lu_rg_map[1], -1) << "only the unit named is recorded";
        } else {
            EXPECT_EQ(drt_lu_rg_map[1], 3) << "every unit is recorded, printed or not";
            EXPECT_EQ(drt_lu_rg_map[2], 5);
            // The last slot is a zero image, so it records group 0. That shows the walk reaches
            // the map's end.
            EXPECT_EQ(drt_lu_rg_map[kDrtLuns - 1], 0);
        }
    }
}

TEST_F(DrtUnits, AUnitBeyondTheMapIsReadButNotRecorded)
{
    // 4100 is past the map's last index (kDrtLuns - 1), so the unit prints but no slot changes.
    unit(4100, 0x1000, 3);
    dump(4100, -1, -1, 0, 1);
    EXPECT_EQ(printed(), std::vector<std::int32_t>{4100}) << "read at its computed address";
    for (std::int32_t lun : {0, kDrtLuns - 1})
        EXPECT_EQ(drt_lu_rg_map[lun], -1);
}

// The symbol, its probe and a unit size of 0 end the section; a table address not found ends only
// the unit that asked for it, and the next unit asks again. A short read of the ADM_DATA pointer is
// told once by the unit that read it, and its table address is looked for at the address read.
TEST_F(DrtUnits, FailuresOfTheSection)
{
    const std::string field = "Err reading ADM_DATA field:glut_tabl at " + hex(kAdm) + "\n";
    const std::string pointer = "Error:Failed to Read address from 0x" + hex(kAdmPointer) + " for ADM_DATA\n";
    // In the found-by-unit-2 case, units 0 and 1 fail and print the field line twice, unit 2 is
    // empty, and unit 3 prints. In the nothing-read case, the 4-byte probe at kAdmPointer
    // succeeds, but the whole 8-byte read fails. The address stays 0, so every unit reads it
    // again.
    const FailureCase cases[] = {
        {"symbol", [](testkit::FakeHost& h, testkit::TypedTable&) { h.resolve("VERIDADOR!adm_data_ptr", 0); },
         "GetExpression(VERIDADOR!adm_data_ptr) failed.\n"},
        {"probe", [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kAdmPointer, 4); },
         "Read VERIDADOR!adm_data_ptr @ 0x" + hex(kAdmPointer) + " failed.\n"},
        {"table address, by every unit",
         [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["ADM_DATA"].fields.erase("glut_tabl"); },
         repeated(field, kUnitCount)},
        {"table address, found by unit 2",
         [](testkit::FakeHost& h, testkit::TypedTable& t) { findFieldAfter(h, t, "ADM_DATA", "glut_tabl", 2); },
         field + field, {3}},
        {"type size 0", [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["LOGICAL_UNIT"].size = 0; },
         "Size of type LOGICAL_UNIT is 0.\n"},
        // Nothing came back: each unit reads the pointer again.
        {"ADM_DATA pointer, nothing read",
         [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kAdmPointer + 4, 4); },
         repeated(pointer + "Err reading ADM_DATA field:glut_tabl at 0\n", kUnitCount)},
        // Its low half came back and is kept.
        {"ADM_DATA pointer, half read",
         [](testkit::FakeHost& h, testkit::TypedTable&) {
             // With partial reads the low half, 0x01000000, comes back. It is nonzero, so it is
             // kept and the pointer error prints only once.
             h.partialReads = true;
             h.memory.failReads(kAdmPointer + 4, 4);
         },
         pointer + repeated("Err reading ADM_DATA field:glut_tabl at " + hex(kAdm & 0xFFFFFFFF) + "\n", kUnitCount)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the target and the images, because the spoil changes the host or the
        // type table.
        TearDown();
        SetUp();
        images.clear();
        unit(1, 0x1000, 3).set(lu64::state, 3).set(lu64::capacity, 0x77);
        unit(3, 0x1000, 5).set(lu64::state, 3);
        c.spoil(host, table);
        dump(-1, -1, -1, 0, 1);
        EXPECT_EQ(linesWithout(host.output, "glut["), c.expected);
        EXPECT_EQ(printed(), c.shown);
        EXPECT_EQ(drt_lu_rg_map[1], -1) << "a unit that was not read is not recorded";
        // Unit 3 is recorded with group 5 only in the cases where it printed.
        EXPECT_EQ(drt_lu_rg_map[3], c.shown.empty() ? -1 : 5);
    }
}

TEST_F(DrtUnits, AFailedUnitIsSkippedAndTheWalkGoesOn)
{
    unit(1, 0x1000, 3);
    unit(2, 0x1000, 4);
    unit(3, 0x1000, 5);
    // One failing byte inside unit 2 fails that whole read. With print 0, the error line is the
    // only output.
    host.memory.failReads(unitAddress(2) + 600, 1);
    dump(-1, -1, -1, 0, 0);
    EXPECT_EQ(host.output, "Read LOGICAL_UNIT @ 0x" + hex(unitAddress(2)) + " failed.\n");
    EXPECT_EQ(drt_lu_rg_map[1], 3);
    // The failed unit stays at -1, while units 1 and 3 on either side are still recorded.
    EXPECT_EQ(drt_lu_rg_map[2], -1);
    EXPECT_EQ(drt_lu_rg_map[3], 5);
}

}  // namespace
}  // namespace drt_units_test
