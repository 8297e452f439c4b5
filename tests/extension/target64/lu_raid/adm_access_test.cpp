// The ADM_DATA field accessors of the 64-bit-target flavour over a hand-written type table: which
// database each one reads through, the value widths, the "none" values and the failure texts.
#include "adm_layout.h"

#include "extension_kit.h"
#include "lu_raid/status_shared.h"
#include "target64/load_caches.h"
#include "target64/lu_raid/adm_access64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace admtest;
using namespace brendl::t64;

// printed returns everything the host has output since the last log clear.
class AdmAccess : public AdmTest {
protected:
    std::string printed() const { return host.output; }
};

// The same unit index is read through both databases, and the database argument of each call picks
// the table. A capacity of 0x100000000 shows that the whole 8-byte field is read.
TEST_F(AdmAccess, UnitFieldsReadThroughTheDatabaseOfEachCall)
{
    host.memory.put64(unit(kUnitsA, 3) + kCapacity, 4000);
    host.memory.put64(unit(kUnitsB, 3) + kCapacity, 0x100000000ull);
    host.memory.put64(unit(kUnitsA, 3) + kState, 5);
    host.memory.put64(unit(kUnitsB, 3) + kState, 14);
    EXPECT_EQ(adm_lu_capacity(kAdmA, 3), 4000u);
    EXPECT_EQ(adm_lu_capacity(kAdmB, 3), 0x100000000ull) << "a later database is read, not the first one";
    EXPECT_EQ(adm_lu_state_is(kAdmA, 3, 5), 1);
    EXPECT_EQ(adm_lu_state_is(kAdmB, 3, 14), 1);
    EXPECT_EQ(adm_lu_state_is(kAdmB, 3, 5), 0);
    EXPECT_EQ(printed(), "");
}

// Unit 2 has flags 0x40000 | 0x3, so it reports expanding, while unit 1, with nothing put, does
// not. The attribute test 0x600000 & 0x200001 = 0x200000 gives 1, and 0x100000 shares no bit.
// FRU-info entry 4 lies at kFruInfo + 4 * 0x10, and its fru field is 4 bytes further in.
TEST_F(AdmAccess, EveryUnitFieldOfOneEntry)
{
    const std::uint64_t u = unit(kUnitsA, 2);
    host.memory.put32(u + kUnitType, 0x1000);
    host.memory.put64(u + kAddressOffset, 0x123456789ull);
    host.memory.put32(u + kPreExpNumFrus, 4);
    host.memory.put32(u + kPreExpAddrOffset, 0x800);
    host.memory.put32(u + kNumFrus, 5);
    host.memory.put32(u + kFlags, 0x40000 | 0x3);
    host.memory.put32(u + kAttributes, 0x200001);
    host.memory.put32(u + kNextLun, 0xFFFFFFFF);
    host.memory.put32(u + kFruInfo + 4 * kFruInfoSize + kFruInfoFru, 47);
    EXPECT_EQ(adm_lu_unit_type(kAdmA, 2), 0x1000u);
    EXPECT_EQ(adm_lu_unit_type_is(kAdmA, 2, 0x1000), 1);
    EXPECT_EQ(adm_lu_unit_type_is(kAdmA, 2, 0x2000), 0);
    EXPECT_EQ(adm_lu_address_offset(kAdmA, 2), 0x123456789ull);
    EXPECT_EQ(adm_lu_pre_exp_num_frus(kAdmA, 2), 4u);
    EXPECT_EQ(adm_lu_pre_exp_addr_offset(kAdmA, 2), 0x800u);
    EXPECT_EQ(adm_lu_num_frus(kAdmA, 2), 5u);
    EXPECT_EQ(adm_lu_is_expanding(kAdmA, 2), 1);
    EXPECT_EQ(adm_lu_has_flags(kAdmA, 2, 0x3), 1);
    EXPECT_EQ(adm_lu_has_flags(kAdmA, 2, 0x7), 0) << "every bit of the mask is needed";
    EXPECT_EQ(adm_lu_has_attribute(kAdmA, 2, 0x600000), 1) << "any bit of the mask is enough";
    EXPECT_EQ(adm_lu_has_attribute(kAdmA, 2, 0x100000), 0);
    EXPECT_EQ(adm_lu_attributes(kAdmA, 2), 0x200001u);
    EXPECT_EQ(adm_lu_rg_next_lun(kAdmA, 2), kNoEntry);
    EXPECT_EQ(adm_lu_fru(kAdmA, 2, 4), 47u);
    EXPECT_EQ(adm_lu_is_expanding(kAdmA, 1), 0);
}

// States 5 and 11 count as bound, and 0, 1 and 12 do not. Only the low four bytes of the state are
// read, so 0x100000000 reads as 0 and 0x10000000C as 12, and neither is bound.
TEST_F(AdmAccess, BoundStatesAndAWideStateType)
{
    const struct {
        std::uint64_t state;
        int bound;
    } cases[] = {{0, 0}, {1, 0}, {12, 0}, {11, 1}, {5, 1}, {0x100000000ull, 0}, {0x10000000Cull, 0}};
    for (const auto& c : cases) {
        host.memory.put64(unit(kUnitsA, 4) + kState, c.state);
        EXPECT_EQ(adm_lu_is_bound(kAdmA, 4), c.bound) << std::hex << c.state;
    }
    host.memory.put64(unit(kUnitsA, 4) + kState, 0x700000005ull);
    EXPECT_EQ(adm_lu_state_is(kAdmA, 4, 5), 1) << "a state type of 8 bytes is read as 4";
}

// The group counters ignore their database argument and read through brendl::admDataAddress, which
// SetUp set to kAdmA. Passing kAdmB still yields A's 3 LUNs. Only lun_list_entry uses its argument
// and reads B's entry 2, which holds 21. Switching admDataAddress to kAdmB turns the count into 9.
TEST_F(AdmAccess, GroupFieldsReadThroughTheSharedDatabaseAddress)
{
    host.memory.put32(group(kGroupsA, 6) + kNumLuns, 3);
    host.memory.put32(group(kGroupsA, 6) + kStateFlags, 0x6);
    host.memory.put32(group(kGroupsA, 6) + kLunList, 17);
    host.memory.put32(group(kGroupsB, 6) + kNumLuns, 9);
    host.memory.put32(group(kGroupsB, 6) + kLunList + 2 * 4, 21);
    EXPECT_EQ(adm_rg_num_luns(kAdmB, 6), 3u) << "the database of the last status command";
    EXPECT_EQ(adm_rg_state_flags(kAdmB, 6), 0x6u);
    EXPECT_EQ(adm_rg_lun_list(kAdmB, 6), 17u);
    EXPECT_EQ(adm_rg_lun_list_entry(kAdmB, 6, 2), 21u) << "the element form reads through its argument";
    brendl::admDataAddress = kAdmB;
    EXPECT_EQ(adm_rg_num_luns(kAdmA, 6), 9u);
    EXPECT_EQ(printed(), "");
}

// With no database address, the table pointer is sought at 0 + 0x18 (kRaidGroupTabl). That read
// fails and is named, and the count reads 0.
TEST_F(AdmAccess, GroupTableNotFoundWhileNoStatusCommandRan)
{
    brendl::admDataAddress = 0;
    EXPECT_EQ(adm_rg_num_luns(kAdmA, 6), 0u);
    EXPECT_EQ(printed(), "Error:Failed to Read address from 0x18 for RAID_GROUP\n");
}

// With mask 0, the result is 1 only when the flags are 0. Otherwise it is 1 when flags and mask
// share a bit: 0xC against 8 gives 1, and against 0x11 gives 0.
TEST_F(AdmAccess, StateFlagsTest)
{
    host.memory.put32(group(kGroupsA, 2) + kStateFlags, 0);
    host.memory.put32(group(kGroupsA, 3) + kStateFlags, 0xC);
    const struct {
        std::uint32_t group, mask, result;
    } cases[] = {{2, 0, 1}, {2, 4, 0}, {3, 0, 0}, {3, 8, 1}, {3, 0x11, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(adm_rg_state_flags_test(kAdmA, c.group, c.mask), c.result) << c.group << " " << c.mask;
    EXPECT_EQ(printed(), "");

    // The error names the group's start, 0xfffff80003000000 + 5 * 0x80, not the address of the
    // state_flags field.
    host.memory.failReads(group(kGroupsA, 5), kGroupSize);
    EXPECT_EQ(adm_rg_state_flags_test(kAdmA, 5, 0), kNoEntry);
    EXPECT_EQ(printed(), "Err reading RAID_GROUP field:state_flags at fffff80003000280\n");
}

// The failure address is the partition entry read: 6 * 0x1200 = 0x6C00 for drive 6, plus the
// partition table's 0x100, gives 0x6D00 for entry 0.
TEST_F(AdmAccess, PartitionUnits)
{
    host.memory.put32(fru(kFrusA, 0) + kPartitionTable + 2 * kPartitionSize + kPartitionLun, 33);
    host.memory.put32(fru(kFrusA, 5) + kPartitionTable + 1 * kPartitionSize + kPartitionLun, 0xFFFFFFFF);
    EXPECT_EQ(adm_fru_partition_lun(kAdmA, 0, 2), 33u);
    EXPECT_EQ(adm_fru_partition_lun(kAdmA, kNoEntry, 2), 33u) << "drive none reads entry 0";
    EXPECT_EQ(adm_fru_partition_lun(kAdmA, 5, 1), kNoEntry);
    EXPECT_EQ(printed(), "");
    host.memory.failReads(fru(kFrusA, 6), kFruSize);
    EXPECT_EQ(adm_fru_partition_lun(kAdmA, 6, 0), kNoEntry);
    EXPECT_EQ(printed(), "Err reading FRU_TBL_PARTITION_TABLE field:lun at fffff80004006d00\n");
}

// This database address lies outside every mapped range, so the unit-table pointer at adm + 0x10
// cannot be read.
TEST_F(AdmAccess, UnreadableUnitTablePointer)
{
    // The database's pointer cannot be read: the short read is named and the unit reads as 0.
    const std::uint64_t adm = 0xFFFFF80001200000ull;
    EXPECT_EQ(adm_lu_num_frus(adm, 1), 0u);
    EXPECT_EQ(printed(), "Error:Failed to Read address from 0xfffff80001200010 for LOGICAL_UNIT\n");
    host.clearLogs();
    EXPECT_EQ(adm_lu_unit_type(adm, 1), 0u);
    EXPECT_EQ(printed(), "") << "the unit type's pointer read reports nothing";
}

// The cached field addresses are set to database B's by hand. The entry addresses come from the
// pointer stored there plus index times stride. Unit 4133 is computed only, since the unit tables
// map just 8 entries.
TEST_F(AdmAccess, EntryAddressesThroughTheFieldsFoundAtLoad)
{
    brendl::t64::cachedRaidGroupTableField = kAdmB + kRaidGroupTabl;
    brendl::t64::cachedFruTableField = kAdmB + kFruTabl;
    brendl::t64::cachedLogicalUnitTableField = kAdmB + kGlutTabl;
    std::uint64_t address = 0;
    adm_rg_addr(3, &address);
    EXPECT_EQ(address, group(kGroupsB, 3));
    adm_fru_addr(959, &address);
    EXPECT_EQ(address, fru(kFrusB, 959));
    adm_lu_addr(4133, &address);
    EXPECT_EQ(address, unit(kUnitsB, 4133));
    host.memory.put64(kAdmB + kGlutTabl, kUnitsA);
    adm_lu_addr(1, &address);
    EXPECT_EQ(address, unit(kUnitsA, 1)) << "the pointer is read on every call";
    EXPECT_EQ(printed(), "");
}

}  // namespace
