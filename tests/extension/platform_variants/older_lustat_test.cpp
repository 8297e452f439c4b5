// !lustat of the older drivers (older first-platform and older second-platform flavours): the
// Hi-5 types, the broken, ready and expansion cells, and the progress of a Hi-5 unit's disk.
#include "lu_raid/status_shared.h"
#include "lu_raid_fixture.h"
#include "variant_fixture.h"

#include <string>

namespace older_lustat_test {
namespace {

using luraidtest::LuRaidTest;
using testkit::RecordImage;

// kRaid5 and kHi5 go into the unit's type. kGeneral is OR-ed with the owner bit into the
// attributes. kExpanding goes into the unit flags and turns the status cell into an expansion
// cell.
constexpr std::uint32_t kRaid5 = 0x1000, kHi5 = 0x200000, kGeneral = 0x100000, kExpanding = 0x40000;

// Built over each flavour's fixture, so every test runs under o1 and o2.
template <class Fixture>
class OlderLustatTest : public Fixture {
protected:
    // Unit 7 of group 2, alone in its group, on drives 10 to 14.
    RecordImage unit(std::uint32_t type, std::uint64_t capacity, std::uint32_t state, std::uint32_t owner = 0) {
        const brendl::LuRaidLayouts& L = this->L;
        // Unit 7 is bound on drives 10 to 14. The lines that follow make group 2 hold only unit 7,
        // and give each drive state 4 and one unit.
        testkit::bindUnit(this->adm, 7, type, capacity, {10, 11, 12, 13, 14});
        RecordImage u = this->adm.unit(7);
        // owner is OR-ed with kGeneral. A value of 1 makes the row's owner letter 'B', and 0 makes
        // it 'A'.
        u.set(L.unit.state, state).set(L.unit.luAttributes, kGeneral | owner).set(L.unit.groupId, 2);
        this->adm.group(2).set(L.group.stateFlags, 0x2).set(L.group.lunList, 7).set(L.group.numLuns, 1);
        for (std::uint32_t d = 10; d <= 14; ++d)
            this->adm.fru(d).set(L.fru.state, 4).set(L.fru.numLuns, 1);
        return u;
    }
    // Unit 7's line from its owner letter on, with the SimOddFlag that !spstat last copied.
    std::string line(std::uint32_t spB = 0) {
        this->placeAll();
        brendl::sim_odd_flag_copy = spB;
        std::string shown = testkit::run("lustat");
        // The row prefix holds unit 7, group 2, the G column and "SP-", which is 25 characters, so
        // the text kept starts at the owner letter.
        std::size_t at = shown.find("   7     2      G     SP-");
        // When no row matches, the whole output is returned, so a failing expectation shows it.
        if (at == std::string::npos)
            return shown;
        // Runs from the owner letter to the end of the line, without the newline.
        std::string text = shown.substr(at + 25, shown.find('\n', at) - at - 25);
        return text;
    }
};

template <const brendl::Profile* P>
using On = varianttest::Under<LuRaidTest, P>;
using Flavours = ::testing::Types<On<&brendl::flavours::o1>, On<&brendl::flavours::o2>>;
TYPED_TEST_SUITE(OlderLustatTest, Flavours);

TYPED_TEST(OlderLustatTest, BrokenAndReadyCellsOfEightCharacters) {
    const struct {
        std::uint32_t state, owner, spB;
        const char* cell;
    } cases[] = {
        {2, 0, 0, "  BRK*  "},
        {2, 1, 0, "  BRK   "},
        {3, 0, 1, "  RDY   "},
        {3, 1, 1, "  RDY*  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        this->unit(kRaid5, 2097152, c.state, c.owner);
        char owner = c.owner ? 'B' : 'A';
        // The first character of the row is the owner letter.
        EXPECT_EQ(this->line(c.spB).substr(0, 1), std::string(1, owner));
        // The 8-character cell sits between the "---   " column and the drive list.
        EXPECT_NE(this->line(c.spB).find(std::string("---   ") + c.cell + " 10 11 12 13 14"), std::string::npos)
            << this->line(c.spB);
    }
}

TYPED_TEST(OlderLustatTest, ExpansionCells) {
    const brendl::LuRaidLayouts& L = this->L;
    const struct {
        std::uint32_t state, groupStatus, spB;
        const char* cell;
    } cases[] = {
        {5, 0x08, 0, "EXP:XL  "},
        {5, 0x00, 0, "EXP:50% "},
        {6, 0x01, 0, "EXP:HALTED"},
        {5, 0x09, 0, "EXP:HALTED"},
        {2, 0x00, 0, "EXP:RDY*"},
        {2, 0x00, 1, "EXP:RDY"},
        {3, 0x01, 0, "EXP:HLTRDY*"},
        {14, 0x01, 1, "EXP:HLTRDY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        this->unit(kRaid5, 1000, c.state).set(L.unit.flags, kExpanding);
        this->adm.group(2).set(L.group.statusFlags, c.groupStatus).set(L.group.logicalExpChkpt, 500);
        // Only " 10 11" is required after the cell, because EXP:HALTED and EXP:HLTRDY* are wider
        // than 8 characters and push the drive list right.
        EXPECT_NE(this->line(c.spB).find(std::string("---   ") + c.cell + " 10 11"), std::string::npos)
            << this->line(c.spB);
    }
}

TYPED_TEST(OlderLustatTest, TypeColumnOfTheOlderTypes) {
    const struct {
        std::uint32_t type;
        const char* text;
    } cases[] = {{kHi5, "  Hi-5  "}, {0x400000, "  Log   "}, {0x800000, "BAD TYPE"}, {kRaid5, " RAID-5 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        this->unit(c.type, 2097152, 5);
        // The first 13 characters are the owner letter, four spaces and the 8-character type cell.
        EXPECT_EQ(this->line().substr(0, 13), std::string("A    ") + c.text);
    }
}

// Four of a Hi-5 array's five disks hold data: a disk's share of 4000 blocks is 1000.
TYPED_TEST(OlderLustatTest, RebuildProgressOfAHiFiveDisk) {
    const brendl::LuRaidLayouts& L = this->L;
    for (const auto& [past, percent] : {std::pair{500u, "(REB:50%)"}, std::pair{1050u, "(REB:100%)"}}) {
        SCOPED_TRACE(percent);
        this->unit(kHi5, 4000, 5).set(L.unit.addressOffset, 2000);
        // Drive 12 rebuilds partition 0 of the unit.
        this->adm.fru(12).set(L.fru.rebuildCmElement, 1);
        // Element 2 of the unit's drive list is drive 12, the third of drives 10 to 14. Its
        // checkpoint minus the 2000-block address offset gives the blocks past: 500 of the
        // 1000-block share is 50%, and 1050 still shows 100%.
        this->adm.unit(7).element(L.unit.fruInfo, 2).set(L.fruInfo.checkpoint, 2000 + past);
        EXPECT_NE(this->line().find(std::string(" 12") + percent), std::string::npos) << this->line();
    }
}

// A group number beyond the table names no group: the unit's own state shows.
TYPED_TEST(OlderLustatTest, GroupNumberBeyondTheTable) {
    const brendl::LuRaidLayouts& L = this->L;
    // Group 9999 names no group, so the unit's state 3 and expansion flag give EXP:RDY*. The star
    // shows because the owner is A and the flag is 0.
    this->unit(kRaid5, 1000, 3).set(L.unit.groupId, 9999).set(L.unit.flags, kExpanding);
    this->placeAll();
    std::string shown = testkit::run("lustat");
    EXPECT_NE(shown.find("   7   9999      G     SP-A     RAID-5        0 MB  ---   EXP:RDY* 10 11 12 13 14\n"),
              std::string::npos)
        << shown;
}

}  // namespace
}  // namespace older_lustat_test
