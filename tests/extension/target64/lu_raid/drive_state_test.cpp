// The drive display state of the 64-bit-target flavour over a hand-written type table: the
// drive's own states, its spares' rebuilds, and the bits of the units on its partitions.
#include "adm_layout.h"

#include "extension_kit.h"
#include "target64/lu_raid/drive_state64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace admtest;
using namespace brendl::t64;

constexpr std::uint64_t kRequest = 0xFFFFF80009000000ull;  // a pending CM_REQUEST
// The default attribute word for lu(). The cases compare it with 0x200000, 0x400000 and 0x1.
constexpr std::uint32_t kGeneral = 0x100000;

class DriveState : public AdmTest {
protected:
    // Drive f with every partition free.
    void drive(std::uint32_t f, std::uint32_t state, std::uint32_t luns, std::uint32_t flags = 0)
    {
        const std::uint64_t d = fru(kFrusA, f);
        host.memory.put32(d + kFruState, state);
        host.memory.put32(d + kFruNumLuns, luns);
        host.memory.put32(d + kFruFlags, flags);
        host.memory.put32(d + kHotFru, 0xFFFFFFFF);
        for (std::uint32_t i = 0; i < kPartitions; ++i)
            host.memory.put32(d + kPartitionTable + i * kPartitionSize + kPartitionLun, 0xFFFFFFFF);
    }
    void partition(std::uint32_t f, std::uint32_t i, std::uint32_t lun, std::uint32_t index = 0)
    {
        const std::uint64_t p = fru(kFrusA, f) + kPartitionTable + i * kPartitionSize;
        host.memory.put32(p + kPartitionLun, lun);
        host.memory.put32(p + kLunFruInfoIndex, index);
    }
    void lu(std::uint32_t n, std::uint64_t state, std::uint32_t attributes = kGeneral, std::uint32_t flags = 0)
    {
        host.memory.put64(unit(kUnitsA, n) + kState, state);
        host.memory.put32(unit(kUnitsA, n) + kAttributes, attributes);
        host.memory.put32(unit(kUnitsA, n) + kFlags, flags);
    }

};

// Traced rows: state 0 with pdState 2 gives 0x10000, but with pdState 0 it gives 0x1. State 4 with
// a pending request gives 0x2. State 4 with no units gives 0x8000 under flag 0x200000, and 0x40
// without it.
TEST_F(DriveState, TheDrivesOwnStates)
{
    const struct {
        std::uint32_t state, pdState, luns, flags;
        bool request;
        std::uint32_t code;
    } cases[] = {
        {0, 2, 1, 0, false, 0x10000}, {0, 0, 1, 0, false, 0x1},      {1, 0, 1, 0, false, 0x0},
        {2, 0, 1, 0, false, 0x2},     {3, 0, 1, 0, false, 0x2},      {4, 0, 1, 0, true, 0x2},
        {4, 0, 0, 0x200000, false, 0x8000}, {4, 0, 0, 0, false, 0x40},
    };
    for (const auto& c : cases) {
        drive(2, c.state, c.luns, c.flags);
        host.memory.put32(fru(kFrusA, 2) + kFruPd, c.pdState);
        host.memory.put64(fru(kFrusA, 2) + kCmElement, c.request ? kRequest : 0);
        EXPECT_EQ(fru_display_state(kAdmA, 2), c.code) << c.state << " " << c.luns;
    }
    // None of these cases prints anything.
    EXPECT_EQ(host.output, "");
}

// Unit 9 sits on partition 4 of drive 3. Unsupported pairs print the LU_STATE error and give 0:
// drive state 5, unit state 0, or attribute 0x1.
TEST_F(DriveState, UnitStatesOnTheDrivesPartitions)
{
    const struct {
        std::uint32_t driveState;
        std::uint64_t unitState;
        std::uint32_t attributes, code;
        const char* printed;
    } cases[] = {
        {4, 5, kGeneral, 0x100, ""},
        {4, 1, 0x200000, 0x20, ""},
        {4, 14, 0x400000, 0x80, ""},
        {5, 5, kGeneral, 0, "\n ERROR - Host state is not supported for this LU_STATE 5.\n"},
        {4, 0, kGeneral, 0, "\n ERROR - Host state is not supported for this LU_STATE 0.\n"},
        {4, 5, 0x1, 0, "\n ERROR - Host state is not supported for this LU_STATE 5.\n"},
    };
    for (const auto& c : cases) {
        // Each row compares its own printed text, so the output is cleared first.
        host.clearLogs();
        drive(3, c.driveState, 1);
        partition(3, 4, 9);
        lu(9, c.unitState, c.attributes);
        EXPECT_EQ(fru_display_state(kAdmA, 3), c.code) << c.driveState << " " << c.unitState;
        EXPECT_EQ(host.output, c.printed);
    }
}

// Drive 3's spare is drive 7. A spare rebuild gives 0x20100 with hotType 2 but 0x500 with hotType
// 1. 0x100 is the healthy unit's bit, and the rest comes from the spare or the flags.
TEST_F(DriveState, SparesRebuildsAndExpansion)
{
    const struct {
        std::uint32_t flags, hotType, unitFlags, infoFlags;
        bool ownRebuild, spareRebuild;
        std::uint32_t code;
    } cases[] = {
        {0, 2, 0, 0, false, true, 0x20100},
        {0, 1, 0, 0, false, true, 0x500},
        {0x400, 2, 0, 0, true, true, 0x100},       // a hot spare itself shows none of them
        {0x800, 2, 0, 0, false, false, 0x300},
        {0, 2, 0, 0, true, false, 0x300},
        {0, 2, 0x40000, 0, false, false, 0x2100},  // expanding
        {0x800, 2, 0x40000, 0, false, false, 0x300},
        {0, 2, 0, 0x80, false, false, 0x8100},     // the partition is zeroing
    };
    for (const auto& c : cases) {
        drive(3, 4, 1, c.flags);
        // This replaces the "no spare" value that drive() writes.
        host.memory.put32(fru(kFrusA, 3) + kHotFru, 7);
        host.memory.put32(fru(kFrusA, 3) + kHotFruType, c.hotType);
        host.memory.put64(fru(kFrusA, 3) + kRebuildCmElement, c.ownRebuild ? kRequest : 0);
        host.memory.put64(fru(kFrusA, 7) + kRebuildCmElement, c.spareRebuild ? kRequest : 0);
        partition(3, 0, 9, 2);
        lu(9, 5, kGeneral, c.unitFlags);
        // Info entry 2 is the one that partition(3, 0, 9, 2) points at. Flag 0x80 there adds
        // 0x8000, giving 0x8100.
        host.memory.put32(unit(kUnitsA, 9) + kFruInfo + 2 * kFruInfoSize + kFruInfoFlags, c.infoFlags);
        EXPECT_EQ(fru_display_state(kAdmA, 3), c.code) << std::hex << c.flags << " " << c.unitFlags;
    }
    EXPECT_EQ(host.output, "");
}

// Bits from the units on all partitions are OR'ed together. 0x1A0 is 0xA0 from units 1 and 2 plus
// 0x100 from unit 3 in slot 271, the last one. Freeing that slot leaves 0xA0.
TEST_F(DriveState, ThePartitionScanStopsAtTheTablesEnd)
{
    lu(1, 1);
    lu(2, 3);
    lu(3, 5);
    drive(0, 4, 3);
    partition(0, 0, 1);
    partition(0, 100, 2);
    partition(0, 271, 3);
    EXPECT_EQ(fru_display_state(kAdmA, 0), 0x1A0u);
    partition(0, 271, 0xFFFFFFFF);
    // Where a 273rd partition would lie: the next drive's entry, never read as a partition.
    host.memory.put32(fru(kFrusA, 0) + kPartitionTable + kPartitions * kPartitionSize + kPartitionLun, 3);
    EXPECT_EQ(fru_display_state(kAdmA, 0), 0xA0u);
}

// Drive 2 gives different codes in the two databases, 0x40 in A and 0x10000 in B. These are the
// same codes as the matching rows of the first test.
TEST_F(DriveState, EachCallReadsThroughItsDatabase)
{
    drive(2, 4, 0);
    host.memory.put32(fru(kFrusB, 2) + kFruState, 0);
    host.memory.put32(fru(kFrusB, 2) + kFruPd, 2);
    EXPECT_EQ(fru_display_state(kAdmA, 2), 0x40u);
    EXPECT_EQ(fru_display_state(kAdmB, 2), 0x10000u);
}

}  // namespace
