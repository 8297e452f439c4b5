// The FRU-table section of the 64-bit-target drt: a whole entry with its partitions and their
// units, what every read entry records and which entries are selected, marked and printed, and
// the failed lookups and reads.
#include "drt_target.h"

#include "cmdb/drt_names.h"
#include "framework/record_image.h"
#include "target64/adm_tables/drt_frus64.h"
#include "target64/adm_tables/drt_fru_sigs64.h"

#include <algorithm>
#include <string>
#include <vector>

namespace drt_frus_test {
namespace {

using namespace drttest;
using namespace brendl::t64;
using brendl::RecordImage;
using brendl::u32;
using brendl::u64;

// FRU offsets of the 64-bit target.
constexpr std::uint32_t kFruFlags = 4, kHotFru = 8, kHotFruType = 12, kBus = 16, kDeviceId = 20, kEnclosure = 24,
                        kSlotMask = 28, kState = 32, kDeathReason = 36, kDhErrorCode = 40, kSerialNum = 44,
                        kCapacity = 64, kGroupId = 72, kNumLuns = 104, kDeadsInProgress = 136, kPartitions = 140;

class DrtFrus : public DrtTest {
protected:
    // FRU f with its first group, state and partition LUNs (the other slots -1, the other groups -1).
    RecordImage& fru(std::int32_t f, std::int32_t group, std::uint32_t state, std::vector<std::int32_t> luns = {})
    {
        images.push_back({f, RecordImage(kFruImageSize)});
        RecordImage& r = images.back().second;
        r.set(u32(kState), state);
        for (std::uint32_t g = 0; g < 8; ++g)
            r.set(u32(kGroupId + 4 * g), g == 0 ? static_cast<std::uint32_t>(group) : 0xFFFFFFFF);
        for (std::uint32_t p = 0; p < kDrtFruSlots; ++p)
            r.set(u32(kPartitions + 8 * p), p < luns.size() ? static_cast<std::uint32_t>(luns[p]) : 0xFFFFFFFF);
        return r;
    }
    std::string dump(std::int32_t lun, std::int32_t rg, std::int32_t f, std::int32_t all, std::int32_t print)
    {
        for (const auto& [n, image] : images)
            image.place(host.memory, fruAddress(static_cast<std::uint32_t>(n)));
        host.clearLogs();
        drt_dump_fru_table(lun, rg, f, all, print);
        return host.output;
    }
    std::vector<std::int32_t> printed() const { return printedEntries(host.output, "fru_tbl", ".state: "); }
    static std::vector<std::int32_t> marked()
    {
        std::vector<std::int32_t> frus;
        for (std::int32_t f = 0; f < kDrtFrus; ++f)
            if (drt_fru_printed[f] != 0)
                frus.push_back(f);
        return frus;
    }

    std::vector<std::pair<std::int32_t, RecordImage>> images;
};

TEST_F(DrtFrus, AWholeEntryWithItsPartitions)
{
    RecordImage& f = fru(5, -1, 4, {12, -1, -1, 9999, 13, 14});
    f.set(u32(0), 0x33).set(u32(kFruFlags), 0x1).set(u32(kHotFru), 0xFFFFFFFF).set(u32(kHotFruType), 2)
        .set(u32(kBus), 1).set(u32(kDeviceId), 0x1a).set(u32(kEnclosure), 3).set(u32(kSlotMask), 0x400)
        .set(u32(kDeathReason), 17).set(u32(kDhErrorCode), 0xbad).set(u64(kCapacity), 0x100000005ull)
        .set(u32(kNumLuns), 4).set(u32(kDeadsInProgress), 0x2).set(u32(kGroupId + 4), 7);
    const std::string serial = "SERIAL0123456789ABCD";  // all 20 bytes, no NUL
    f.bytes(kSerialNum, serial.data(), serial.size());
    f.set(u32(kPartitions + 4), 1);                // slot 0: unit 12, position 1
    f.set(u32(kPartitions + 8 * 4 + 4), 99);       // slot 4: a position outside fru_info
    f.set(u32(kPartitions + 8 * 5 + 4), 0);        // slot 5: unit 14 cannot be read
    RecordImage u(kLogicalUnitSize);
    u.element(lu64::fru_info, 1).set(lu64::fru_info_flags, 0x1).set(lu64::fru_info_checkpoint, 0x100000007ull);
    u.place(host.memory, unitAddress(12));
    host.memory.failReads(unitAddress(14) + 10, 1);

    EXPECT_EQ(dump(-1, -1, 5, 0, 1),
              "fru_tbl[5].state: 0x4 PFSM_STATE_READY\n"
              "fru_tbl[5].fru_flags: 0x1 FRU_INITIALIZED\n"
              "fru_tbl[5].enclosure: 3\n"
              "fru_tbl[5].slot_mask: 0x400\n"
              "fru_tbl[5].bus: 1\n"
              "fru_tbl[5].deviceID: 0x1a\n"
              "fru_tbl[5].capacity: 0x5\n"
              "fru_tbl[5].rev_num: 0x33\n"
              "fru_tbl[5].fru_deads_in_progress: 0x2\n"
              "fru_tbl[5].hot_fru: -1\n"
              "fru_tbl[5].hot_fru_type: 2\n"
              "fru_tbl[5].group_id[]: -1 7 -1 -1 -1 -1 -1 -1\n"
              "fru_tbl[5].num_luns: 4\n"
              "fru_tbl[5].disk_obit.serial_num = SERIAL0123456789ABCD \n"
              "fru_tbl[5].disk_obit.dh_error_code = 0xbad\n"
              "fru_tbl[5].disk_obit.death_reason = 17 DRIVE_FRU_SIG_FAILURE\n"
              "fru_tbl[5].partition_table[0].lun = 12 (0xC)\n"
              "fru_tbl[5].partition_table[0].flags = 0x1 NEEDS_REBUILD\n"
              "fru_tbl[5].partition_table[0].checkpoint = 0x7\n"
              "fru_tbl[5].partition_table[3].lun = 9999 (0x270F)\n"
              "fru_tbl[5].partition_table[4].lun = 13 (0xD)\n"
              "fru_tbl[5].partition_table[5].lun = 14 (0xE)\n"
              "Read LOGICAL_UNIT @ 0x" + hex(unitAddress(14)) + " failed.\n");
    EXPECT_EQ(drt_fru_rg_map[5], -1);
    EXPECT_EQ(drt_fru_lun_list[5][3], 9999);
    EXPECT_EQ(marked(), std::vector<std::int32_t>{5}) << "an obituary passes every filter";
}

TEST_F(DrtFrus, ThePowerStateIsNamedByItsBits)
{
    // DEFINED stands for either low bit; 0 alone is REMOVED; bits above 0x4 have no name.
    const struct {
        std::uint32_t state;
        const char* names;
    } kStates[] = {
        {0, " PFSM_STATE_REMOVED\n"},
        {1, " PFSM_STATE_FAULTED PFSM_STATE_DEFINED\n"},
        {2, " PFSM_STATE_POWERING_UP PFSM_STATE_DEFINED\n"},
        {3, " PFSM_STATE_FAULTED PFSM_STATE_POWERING_UP PFSM_STATE_DEFINED\n"},
        {4, " PFSM_STATE_READY\n"},
        {0xD, " PFSM_STATE_FAULTED PFSM_STATE_DEFINED PFSM_STATE_READY\n"},
        {0x8, "\n"},
    };
    for (const auto& c : kStates) {
        SCOPED_TRACE(c.state);
        host.clearLogs();
        brendl::drt_print_pfsm_state_bits(c.state);
        EXPECT_EQ(host.output, c.names);
    }
}

TEST_F(DrtFrus, SelectionMarksAndRecords)
{
    fru(0, -1, 4, {12});          // no group
    fru(1, 3, 4, {-1, 12}).set(u32(kGroupId + 4), 7);  // groups 3 then 7
    fru(2, 7, 0, {8});            // empty state
    fru(3, -1, 0).bytes(kSerialNum, "OBIT", 4);          // obituary only
    for (std::int32_t f = 4; f < 8; ++f)
        fru(f, -1, 0);                                     // unused slots of the count of 8
    const struct {
        const char* name;
        std::int32_t lun, rg, f, all, print;
        std::vector<std::int32_t> shown, marks;
    } cases[] = {
        {"all", -1, -1, -1, 0, 1, {1, 3}, {1, 3}},
        {"-A leaves out a drive without a group", -1, -1, -1, 1, 1, {1, 2, 3}, {1, 2, 3}},
        {"-g by the first group only", -1, 7, -1, 1, 1, {2, 3}, {2, 3}},
        {"-l", 12, -1, -1, 0, 1, {1, 3}, {1, 3}},
        {"-l of an empty drive's unit", 8, -1, -1, 0, 1, {3}, {3}},
        {"-f of a drive without a group", -1, -1, 0, 0, 1, {}, {}},
        {"-f of an empty drive", -1, -1, 2, 0, 1, {2}, {2}},
        {"print flag 0 still marks", -1, -1, -1, 0, 0, {}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drt_reset_caches();
        dump(c.lun, c.rg, c.f, c.all, c.print);
        EXPECT_EQ(printed(), c.shown);
        EXPECT_EQ(marked(), c.marks);
        if (c.f < 0) {
            EXPECT_EQ(drt_fru_rg_map[1], 3) << "every drive read is recorded";
            EXPECT_EQ(drt_fru_lun_list[1][1], 12);
            EXPECT_EQ(drt_fru_rg_map[0], -1);
        } else {
            EXPECT_EQ(drt_fru_rg_map[1], -1) << "-f reads its drive alone";
            EXPECT_EQ(drt_fru_lun_list[c.f][0], c.f == 0 ? 12 : 8);
        }
    }
}

TEST_F(DrtFrus, DrivesBeyondTheCachesAndTheCount)
{
    fru(960, 2, 4, {12});
    drt_fru_rg_map[kDrtFrus - 1] = 42;
    dump(-1, -1, 960, 0, 1);
    EXPECT_EQ(printed(), std::vector<std::int32_t>{960}) << "read at its computed address";
    EXPECT_EQ(marked(), std::vector<std::int32_t>{});
    EXPECT_EQ(drt_fru_rg_map[kDrtFrus - 1], 42) << "nothing is written past the caches";

    fru(0, 3, 4);
    setFruCount(0);
    drt_reset_caches();
    EXPECT_EQ(dump(-1, -1, -1, 1, 1), "") << "a count of 0 visits nothing";
    EXPECT_EQ(drt_fru_rg_map[0], -1);
}

// The probe and a FRU size of 0 end the section. fru_tabl's offset not found ends only the entry
// that asked for it, and the next entry asks again. The unit table not found ends the entry that
// does the setup; the setup is done, and the later entries show their partitions' lun lines only:
// a table address that was not read is not followed. One read as 0 is followed like any other.
// What the section recorded and marked is what the signature section shows. An ADM_DATA pointer
// that cannot be read is told once by each entry, the setup's included, and the tables are read
// from the address read.
TEST_F(DrtFrus, FailuresOfTheSection)
{
    const std::string offset = "Error in reading fru_tabl offset of ADM_DATA \n";
    // Partition 0 of drive f (unit 12) with its unit's lines, or with the unit's failed read at 0.
    const auto sound = [](int f) {
        const std::string p = "fru_tbl[" + std::to_string(f) + "].partition_table[0].";
        return p + "lun = 12 (0xC)\n" + p + "flags = 0x1 NEEDS_REBUILD\n" + p + "checkpoint = 0x7\n";
    };
    const auto lunOnly = [](int f) {
        return "fru_tbl[" + std::to_string(f) + "].partition_table[0].lun = 12 (0xC)\n";
    };
    const auto unitAtZero = [&lunOnly](int f) {
        return lunOnly(f) + "Read LOGICAL_UNIT @ 0x" + hex(12 * brendl::t64::kLogicalUnitSize) + " failed.\n";
    };
    const FailureCase cases[] = {
        {"probe", [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kAdmPointer, 4); },
         "Read VERIDADOR!adm_data_ptr @ 0x" + hex(kAdmPointer) + " failed.\n"},
        {"fru_tabl offset, by every entry",
         [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["ADM_DATA"].fields.erase("fru_tabl"); },
         repeated(offset, 8)},
        {"fru_tabl offset, found by entry 1",
         [](testkit::FakeHost& h, testkit::TypedTable& t) { findFieldAfter(h, t, "ADM_DATA", "fru_tabl", 1); },
         offset + sound(1) + sound(2), {1, 2}},
        {"FRU size 0", [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["FRU"].size = 0; },
         "Size of type FRU is 0.\n"},
        {"unit table: the entry of the setup ends, the later ones show their lun lines",
         [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["ADM_DATA"].fields.erase("glut_tabl"); },
         "Err reading ADM_DATA field:glut_tabl at " + hex(kAdm) + "\n" + lunOnly(1) + lunOnly(2), {1, 2}},
        {"unit table read as 0: the partitions' units are read from 0",
         [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.put64(kAdm + kGlutTabl, 0); },
         unitAtZero(0) + unitAtZero(1) + unitAtZero(2), {0, 1, 2}},
        {"an entry", [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(fruAddress(1) + 2000, 1); },
         sound(0) + "Read FRU @ 0x" + hex(fruAddress(1)) + " failed.\n" + sound(2), {0, 2}},
        {"ADM_DATA pointer, nothing read: the setup reads at 0, the entries at the FRU table read as 0",
         [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kAdmPointer + 4, 4); },
         [] {
             const std::string pointer = "Error:Failed to Read address from 0x" + hex(kAdmPointer) + " for ADM_DATA\n";
             std::string lines = pointer + "Error:Failed to Read address from 0x" + hex(kFruTabl) + " for FRU\n" +
                                 "Err reading ADM_DATA field:glut_tabl at 0\n";
             for (std::uint32_t f = 1; f < 8; ++f)
                 lines += pointer + "Read FRU @ 0x" + hex(std::uint64_t{f} * kFruSize) + " failed.\n";
             return lines;
         }()},
    };
    const std::int32_t groups[] = {5, 3, 4};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        images.clear();
        fru(0, groups[0], 4, {12}).set(u32(kPartitions + 4), 1).set(u32(kBus), 2);
        fru(1, groups[1], 4, {12}).set(u32(kPartitions + 4), 1).set(u32(kBus), 3);
        fru(2, groups[2], 4, {12}).set(u32(kPartitions + 4), 1);
        RecordImage u(kLogicalUnitSize);
        u.element(lu64::fru_info, 1).set(lu64::fru_info_flags, 0x1).set(lu64::fru_info_checkpoint, 0x100000007ull);
        u.place(host.memory, unitAddress(12));
        c.spoil(host, table);
        const std::string output = dump(-1, -1, -1, 0, 1);
        std::string failures;  // the lines other than the 16 lines of each drive
        std::size_t at = 0;
        for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = output.substr(at, end - at + 1);
            if (line.rfind("fru_tbl[", 0) != 0 || line.find("partition_table") != std::string::npos)
                failures += line;
        }
        EXPECT_EQ(failures, c.expected);
        EXPECT_EQ(printed(), c.shown);
        EXPECT_EQ(marked(), c.shown);
        for (std::int32_t f = 0; f < 3; ++f) {
            const bool read = std::find(c.shown.begin(), c.shown.end(), f) != c.shown.end();
            EXPECT_EQ(drt_fru_rg_map[f], read ? groups[f] : -1) << f;
            EXPECT_EQ(drt_fru_lun_list[f][0], read ? 12 : -1) << f;
        }
        if (!c.shown.empty()) {
            EXPECT_NE(output.find("fru_tbl[2].bus: 0\n"), std::string::npos) << "no earlier entry's values";
        }
        host.clearLogs();
        drt_dump_fru_sig_table(-1, -1, -1, 0);
        EXPECT_EQ(printedEntries(host.output, "cm_fru_sig_cache", ".fru_sig.fru: "), c.shown);
    }
}

// A FRU type smaller than the layout holds fewer partition slots: the slots past its end were
// never read, so they are neither recorded nor shown (not as partitions of unit 0).
TEST_F(DrtFrus, ASmallerFruTypeHoldsOnlyItsSlots)
{
    fru(0, 3, 4, {12, 13, 14, 15, 16});
    table.types["FRU"].size = kPartitions + 8 * 3;
    const std::string shown = dump(-1, -1, 0, 0, 1);
    EXPECT_NE(shown.find("fru_tbl[0].partition_table[2].lun = 14 (0xE)\n"), std::string::npos);
    EXPECT_EQ(shown.find("partition_table[3]"), std::string::npos);
    EXPECT_TRUE(drt_fru_holds_lun(0, 14));
    EXPECT_FALSE(drt_fru_holds_lun(0, 15));
    EXPECT_EQ(drt_fru_lun_list[0][3], -1);
    EXPECT_EQ(drt_fru_lun_list[0][kDrtFruSlots - 1], -1);
}

}  // namespace
}  // namespace drt_frus_test
