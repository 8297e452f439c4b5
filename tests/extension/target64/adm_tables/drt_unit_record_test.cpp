// The unit table entry of the 64-bit-target drt: the shared ADM_DATA address, the table address
// and stride, the entry read of min(stride, 664) bytes, and the fields at their unaligned offsets.
#include "drt_target.h"

#include "framework/record_image.h"

#include <string>

namespace drt_unit_record_test {
namespace {

using namespace drttest;
using namespace brendl::t64;
using brendl::View;

class DrtUnitRecord : public DrtTest {
protected:
    // The view's pair, fetched as a walk does.
    DrtTableView fetched()
    {
        DrtTableView view;
        // drt_adm_data supplies the shared ADM_DATA address, and the fetch fills the view's table
        // address and stride.
        EXPECT_TRUE(drt_fetch_unit_table(view, drt_adm_data()));
        return view;
    }
    View read(std::int32_t n, bool expectOk = true)
    {
        EXPECT_EQ(drt_read_unit(fetched(), n, image), expectOk);
        // The view always spans kLogicalUnitSize bytes of the image, whatever stride the type had.
        return View(image.data(), kLogicalUnitSize, 0);
    }

    // The image starts zeroed, so bytes that no read fills read as 0.
    DrtUnitImage image{};
};

TEST_F(DrtUnitRecord, TheAdmDataAddressIsReadOnceAndZeroExtended)
{
    EXPECT_EQ(drt_adm_data(), kAdm);
    host.memory.put64(kAdmPointer, kAdmMoved);
    EXPECT_EQ(drt_adm_data(), kAdm) << "kept for the rest of the command";
    drt_reset_caches();
    EXPECT_EQ(drt_adm_data(), kAdmMoved) << "a moved ADM_DATA is read afresh by the next drt";

    drt_forget_target();
    table.pointers64 = false;
    // With 4-byte pointers only the low four bytes, 0x01000000, are used and zero-extended. The
    // upper 0xFFFFFFFF half is dropped.
    host.memory.put64(kAdmPointer, 0xFFFFFFFF01000000ull);
    EXPECT_EQ(drt_adm_data(), 0x01000000u) << "a 4-byte pointer has its upper half 0";
    EXPECT_EQ(host.output, "");
}

TEST_F(DrtUnitRecord, AShortPointerReadIsReportedAndTriedAgain)
{
    host.memory.failReads(kAdmPointer, 8);
    // A failed read yields 0 and is not cached, so the next call reads and reports again.
    EXPECT_EQ(drt_adm_data(), 0u);
    EXPECT_EQ(host.output, "Error:Failed to Read address from 0x" + hex(kAdmPointer) + " for ADM_DATA\n");
    host.clearLogs();
    EXPECT_EQ(drt_adm_data(), 0u);
    EXPECT_EQ(host.output, "Error:Failed to Read address from 0x" + hex(kAdmPointer) + " for ADM_DATA\n")
        << "a value left at 0 is read again at the next call";
}

TEST_F(DrtUnitRecord, EntriesLieAtTheTargetsStride)
{
    const struct {
        std::uint32_t typeSize;
        std::int32_t n;
        // The bytes read are min(type size, 664). For 700, entry 3 lies at 3 * 700 = 2100 and 664
        // bytes are read. For 600, entry 5 lies at 3000 and 600 bytes are read.
        std::uint32_t readSize;
    } cases[] = {
        {700, 3, 664},  // larger type: 664 bytes of entry 3 at table + 2100
        {664, 3, 664},
        {600, 5, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeSize);
        useUnitSize(c.typeSize);
        // Cleared so that reads.back() is the entry read and not the table lookup.
        host.reads.clear();
        DrtTableView view = fetched();
        EXPECT_EQ(view.table, kUnits);
        EXPECT_EQ(view.stride, c.typeSize);
        ASSERT_TRUE(drt_read_unit(view, c.n, image));
        ASSERT_FALSE(host.reads.empty());
        EXPECT_EQ(host.reads.back().address, kUnits + std::uint64_t(c.n) * c.typeSize);
        EXPECT_EQ(host.reads.back().size, c.readSize);
    }
    EXPECT_EQ(host.output, "");
}

TEST_F(DrtUnitRecord, ASmallerTypeLeavesNoEarlierEntryBehind)
{
    brendl::RecordImage full(700);
    full.set(lu64::rg_next_lun, 77).set(lu64::group_id, 4);
    full.place(host.memory, unitAddress(0));
    EXPECT_EQ(drt_signed(read(0), lu64::rg_next_lun), 77);

    // At stride 600 entry 1 lies at kUnits + 600. rg_next_lun lies past the 600 bytes read, so it
    // must come back 0 and not the 77 left from the earlier 700-byte read.
    useUnitSize(600);
    brendl::RecordImage small(600);
    small.set(lu64::group_id, 9);
    small.place(host.memory, kUnits + 600);
    const View unit = read(1);
    EXPECT_EQ(drt_signed(unit, lu64::group_id), 9);
    EXPECT_EQ(drt_signed(unit, lu64::rg_next_lun), 0) << "the bytes past the type are cleared, not kept";
}

TEST_F(DrtUnitRecord, AFailedEntryLeavesItsNeighboursReadable)
{
    for (std::int32_t n : {1, 2, 3})
        host.memory.put32(unitAddress(n) + lu64::group_id.offset, 10 + n);
    // One unreadable byte inside entry 2 fails the whole entry. It is reported once with the
    // entry's start address.
    host.memory.failReads(unitAddress(2) + 100, 1);
    EXPECT_EQ(drt_signed(read(1), lu64::group_id), 11);
    read(2, false);
    EXPECT_EQ(host.output, "Read LOGICAL_UNIT @ 0x" + hex(unitAddress(2)) + " failed.\n");
    EXPECT_EQ(drt_signed(read(3), lu64::group_id), 13);
}

TEST_F(DrtUnitRecord, AFailedTableAddressIsReported)
{
    table.types["ADM_DATA"].fields.erase("glut_tabl");
    DrtTableView view;
    // The table address is read from the ADM_DATA address passed in (kAdmMoved), not from the
    // cached one.
    EXPECT_FALSE(drt_fetch_unit_table(view, kAdmMoved));
    EXPECT_EQ(view.table, 0u);
    EXPECT_EQ(host.output, "Err reading ADM_DATA field:glut_tabl at " + hex(kAdmMoved) + "\n")
        << "read at the address the entry holds";
    EXPECT_TRUE(host.expressions.empty()) << "the ADM_DATA pointer is not fetched again";
}

TEST_F(DrtUnitRecord, FieldsDecodeAtTheirUnalignedOffsets)
{
    brendl::RecordImage u(kLogicalUnitSize);
    u.set(lu64::unit_type, 0x1000)
        .set(lu64::capacity, 0x123456789ull)
        .set(lu64::address_offset, 0xA00000001ull)
        .set(lu64::num_frus, 2)
        .set(lu64::timestamp, 0xffff)
        .set(lu64::sectors_per_element, 128)
        .set(lu64::group_id, 0xFFFFFFFF)
        .set(lu64::rg_next_lun, 4099)
        .set(lu64::pre_exp_addr_offset, 0x100000002ull)
        .set(lu64::state, 3)
        .set(lu64::cm_element, 0xFFFFF80012345678ull)
        .set(lu64::disk_io_count, 5);
    const std::string name(64, 'n');
    u.bytes(lu64::lu_name.offset, name.data(), name.size());
    const std::uint8_t wwn[16] = {0x50, 0x06, 1, 2, 3, 4, 5, 6, 0x60, 7, 8, 9, 10, 11, 12, 13};
    u.bytes(lu64::kWwnPort, wwn, sizeof wwn);
    for (std::uint32_t i = 0; i < 16; ++i) {
        brendl::RecordImage entry = u.element(lu64::fru_info, i);
        entry.set(lu64::fru_info_fru, 100 + i).set(lu64::fru_info_flags, 1u << i).set(lu64::fru_info_checkpoint, 0x100000000ull + i);
    }
    u.place(host.memory, unitAddress(6));
    // The byte after the name is not part of it.
    host.memory.put8(unitAddress(6) + 530, 'x');

    const View unit = read(6);
    EXPECT_EQ(unit.word(lu64::unit_type), 0x1000u);
    EXPECT_EQ(unit.get(lu64::capacity), 0x123456789ull);
    EXPECT_EQ(unit.get(lu64::address_offset), 0xA00000001ull);
    EXPECT_EQ(unit.get(lu64::timestamp), 0xffffu);
    // group_id holds 0xFFFFFFFF, which drt_signed reads as -1.
    EXPECT_EQ(drt_signed(unit, lu64::group_id), -1);
    EXPECT_EQ(drt_signed(unit, lu64::rg_next_lun), 4099);
    EXPECT_EQ(unit.get(lu64::pre_exp_addr_offset), 0x100000002ull);
    EXPECT_EQ(unit.word(lu64::state), 3u);
    EXPECT_EQ(unit.get(lu64::cm_element), 0xFFFFF80012345678ull) << "all eight bytes at 632";
    EXPECT_EQ(unit.word(lu64::disk_io_count), 5u);
    EXPECT_EQ(unit.text(lu64::lu_name), name) << "64 characters without a NUL";
    EXPECT_EQ(unit.data()[lu64::kWwnPort], 0x50);
    EXPECT_EQ(unit.data()[lu64::kWwnNode], 0x60);
    // num_frus is 2, yet entries 0, 1 and 15 all decode, because fru_info covers all 16 slots.
    for (std::int32_t i : {0, 1, 15}) {
        const View entry = drt_unit_fru_info(unit, i);
        EXPECT_EQ(drt_signed(entry, lu64::fru_info_fru), 100 + i) << "all 16 entries, whatever num_frus";
        EXPECT_EQ(entry.word(lu64::fru_info_flags), 1u << i);
        EXPECT_EQ(entry.get(lu64::fru_info_checkpoint), 0x100000000ull + i);
    }
    // An index outside 0..15 gives an empty view instead of reading past the array.
    EXPECT_EQ(drt_unit_fru_info(unit, 16).size(), 0u) << "index 16 names no entry";
    EXPECT_EQ(drt_unit_fru_info(unit, -1).size(), 0u);
    EXPECT_EQ(drt_unit_fru_info(unit, 99).size(), 0u);
    EXPECT_EQ(host.output, "");
}

}  // namespace
}  // namespace drt_unit_record_test
