// A hand-written layout of the array database as a 64-bit target declares it, for the accessor
// tests: ADM_DATA with its unit, group and drive tables placed apart, two copies of the database
// so that a test can tell which one an accessor read through.
#pragma once

#include "extension_kit.h"
#include "fake_host.h"
#include "lu_raid/status_shared.h"
#include "typed_table.h"

#include <cstdint>
#include <map>
#include <string>

namespace admtest {

// The two databases sit 1 MiB apart, each with its own three tables. The same index therefore
// reaches different memory depending on the database read through.
constexpr std::uint64_t kAdmA = 0xFFFFF80001000000ull;
constexpr std::uint64_t kAdmB = 0xFFFFF80001100000ull;
constexpr std::uint64_t kUnitsA = 0xFFFFF80002000000ull, kGroupsA = 0xFFFFF80003000000ull,
                        kFrusA = 0xFFFFF80004000000ull;
constexpr std::uint64_t kUnitsB = 0xFFFFF80005000000ull, kGroupsB = 0xFFFFF80006000000ull,
                        kFrusB = 0xFFFFF80007000000ull;

// These are the offsets of the three table pointers inside ADM_DATA. Both admTypes and
// placeDatabases use them, so the type table and the memory agree.
constexpr std::uint32_t kGlutTabl = 0x10, kRaidGroupTabl = 0x18, kFruTabl = 0x20;
// These are the entry strides that unit, group and fru multiply the index by.
constexpr std::uint32_t kUnitSize = 0x200, kGroupSize = 0x80, kFruSize = 0x1200;
constexpr std::uint32_t kFruInfo = 0x40, kFruInfoSize = 0x10, kFruInfoFru = 0x4;
constexpr std::uint32_t kPartitionTable = 0x100, kPartitionSize = 0x10, kPartitionLun = 0x8, kLunFruInfoIndex = 0xC;
// 272 partitions of 0x10 bytes take 0x1100 bytes. Starting at 0x100, the partition table ends at
// 0x1200, which is exactly kFruSize.
constexpr std::uint32_t kPartitions = 272;

// Unit fields.
constexpr std::uint32_t kUnitType = 0x0, kCapacity = 0x8, kAddressOffset = 0x10, kPreExpNumFrus = 0x18,
                        kPreExpAddrOffset = 0x1C, kNumFrus = 0x20, kFlags = 0x24, kState = 0x28,
                        kAttributes = 0x30, kNextLun = 0x34;
// Group fields.
constexpr std::uint32_t kLunList = 0x0, kNumLuns = 0x40, kStateFlags = 0x44, kNumDisks = 0x48, kDiskSet = 0x50;
// Drive fields.
constexpr std::uint32_t kHotFru = 0x4, kDeadsInProgress = 0x8, kFruState = 0x20, kFruPd = 0x28, kCmElement = 0x30,
                        kFruNumLuns = 0x38, kFruFlags = 0x3C, kRebuildCmElement = 0x40, kHotFruType = 0x48;
constexpr std::uint32_t kFruInfoFlags = 0x0;
// The local environment of each bus.
constexpr std::uint64_t kEnviron = 0xFFFFF80001300000ull;
// placeDatabases stores kAdmA here.
constexpr std::uint64_t kAdmPointer = 0xFFFFF80001400000ull;  // VERIDADOR!adm_data_ptr
constexpr std::uint32_t kEnvironSize = 0x100, kMdDeads = 0x10;
// The group and drive tables are mapped for this many entries. The unit tables are mapped for only
// 8.
constexpr std::uint32_t kGroups = 967, kDrives = 960;

// Each type maps to its size and its fields, and each field maps to an offset and a byte width.
// The field-less entries give sizes only. LU_STATE's width of 8 is what the wide-state tests rely
// on.
inline std::map<std::string, testkit::Type> admTypes()
{
    return {
        {"ADM_DATA", {0x100, {{"glut_tabl", {kGlutTabl, 8}}, {"raid_group_tabl", {kRaidGroupTabl, 8}},
                              {"fru_tabl", {kFruTabl, 8}}}}},
        {"LOGICAL_UNIT",
         {kUnitSize,
          {{"unit_type", {kUnitType, 4}},
           {"capacity", {kCapacity, 8}},
           {"address_offset", {kAddressOffset, 8}},
           {"pre_exp_num_frus", {kPreExpNumFrus, 4}},
           {"pre_exp_addr_offset", {kPreExpAddrOffset, 4}},
           {"num_frus", {kNumFrus, 4}},
           {"flags", {kFlags, 4}},
           {"state", {kState, 8}},
           {"lu_attributes", {kAttributes, 4}},
           {"rg_next_lun", {kNextLun, 4}},
           {"fru_info", {kFruInfo, 16 * kFruInfoSize}}}}},
        {"GLUT_FRU_INFO", {kFruInfoSize, {{"flags", {kFruInfoFlags, 4}}, {"fru", {kFruInfoFru, 4}}, {"checkpoint", {0x8, 8}}}}},
        {"PD_FRU_INFO", {8, {{"pd_state", {0, 4}}}}},
        {"PROBATIONAL_DRIVE_STATE", {4, {}}},
        {"INT_32", {4, {}}},
        {"BITS_32", {4, {}}},
        {"LU_TYPE", {4, {}}},
        {"LU_STATE", {8, {}}},  // wider than the word it is read into
        {"UINT_32", {4, {}}},
        {"RAID_GROUP",
         {kGroupSize,
          {{"lun_list", {kLunList, 16 * 4}},
           {"num_luns", {kNumLuns, 4}},
           {"state_flags", {kStateFlags, 4}},
           {"num_disks", {kNumDisks, 4}},
           {"disk_set", {kDiskSet, 16 * 4}}}}},
        {"FRU",
         {kFruSize,
          {{"hot_fru", {kHotFru, 4}},
           {"fru_deads_in_progress", {kDeadsInProgress, 4}},
           {"state", {kFruState, 4}},
           {"fru_pd", {kFruPd, 8}},
           {"cm_element", {kCmElement, 8}},
           {"num_luns", {kFruNumLuns, 4}},
           {"fru_flags", {kFruFlags, 4}},
           {"rebuild_cm_element", {kRebuildCmElement, 8}},
           {"hot_fru_type", {kHotFruType, 4}},
           {"partition_table", {kPartitionTable, kPartitions * kPartitionSize}}}}},
        {"CM_ENVIRON_LOCAL", {kEnvironSize, {{"md_deads_outstanding", {kMdDeads, 4}}}}},
        {"FRU_TBL_PARTITION_TABLE",
         {kPartitionSize, {{"lun", {kPartitionLun, 4}}, {"lun_fru_info_index", {kLunFruInfoIndex, 4}}}}},
    };
}

// The two databases with their table pointers; the tables themselves hold what each test puts.
inline void placeDatabases(testkit::SparseMemory& memory)
{
    // Each database is mapped for ADM_DATA's 0x100 bytes, so its table pointers at 0x10 to 0x20
    // can be read.
    memory.map(kAdmA, 0x100);
    memory.map(kAdmB, 0x100);
    memory.put64(kAdmA + kGlutTabl, kUnitsA);
    memory.put64(kAdmA + kRaidGroupTabl, kGroupsA);
    memory.put64(kAdmA + kFruTabl, kFrusA);
    memory.put64(kAdmB + kGlutTabl, kUnitsB);
    memory.put64(kAdmB + kRaidGroupTabl, kGroupsB);
    memory.put64(kAdmB + kFruTabl, kFrusB);
    for (std::uint64_t table : {kUnitsA, kUnitsB})
        memory.map(table, 8 * kUnitSize);
    for (std::uint64_t table : {kGroupsA, kGroupsB})
        memory.map(table, kGroups * kGroupSize);
    for (std::uint64_t table : {kFrusA, kFrusB})
        memory.map(table, kDrives * kFruSize);
    memory.map(kEnviron, 8 * kEnvironSize);
    memory.put64(kAdmPointer, kAdmA);
}

// Example: unit(kUnitsA, 3) = 0xFFFFF80002000000 + 3 * 0x200 = 0xFFFFF80002000600.
inline std::uint64_t unit(std::uint64_t table, std::uint32_t n) { return table + n * kUnitSize; }
inline std::uint64_t group(std::uint64_t table, std::uint32_t g) { return table + g * kGroupSize; }
inline std::uint64_t fru(std::uint64_t table, std::uint32_t f) { return table + f * kFruSize; }

// A test over the two databases, the first one the status views' own; the write log stays empty.
class AdmTest : public testkit::ExtensionTest {
protected:
    // The types are set before install, and the databases placed after it. admDataAddress is set
    // to kAdmA so the group accessors read database A. The logs are cleared last, so the setup
    // does not count toward a test's checks.
    void SetUp() override
    {
        ExtensionTest::SetUp();
        table.types = admTypes();
        table.install();
        placeDatabases(host.memory);
        brendl::admDataAddress = kAdmA;
        host.clearLogs();
    }
    void TearDown() override
    {
        // The database address and the typed-read hook are reset, so a later test in the same
        // binary starts without this fixture's database.
        EXPECT_TRUE(host.writes.empty()) << "the array-database readers never write the target";
        brendl::admDataAddress = 0;
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    testkit::TypedTable table;
};

}  // namespace admtest
