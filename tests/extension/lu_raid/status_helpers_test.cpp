// The state helpers over the copied status words, and the local-SP word's life.
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/status_shared.h"
#include "lu_raid_fixture.h"

#include <string>

namespace status_helpers_test {
namespace {

using luraidtest::LuRaidTest;

class StatusHelpersTest : public LuRaidTest {};

// Only config 1 seen from SP A and config 2 seen from SP B count the peer as unconfigured; each
// other pair counts it as configured.
TEST_F(StatusHelpersTest, PeerConfiguredBySystemConfigAndLocalSp) {
    struct Case {
        std::uint32_t systemConfig, spb;
        int configured;
    };
    const Case cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 1}, {2, 0, 1}, {2, 1, 0}, {3, 0, 1}, {3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.systemConfig) + (c.spb ? " on SP B" : " on SP A"));
        brendl::spstatCopies.system_config = c.systemConfig;
        brendl::sim_odd_flag_copy = c.spb;
        EXPECT_EQ(brendl::spstat_peer_configured(), c.configured);
    }
}

TEST_F(StatusHelpersTest, PercentOf) {
    struct Case {
        std::uint32_t whole, part, percent;
    };
    // Integer division truncates (2 of 3 is 66), and a zero whole gives 0 instead of dividing.
    const Case cases[] = {{3000, 1, 1}, {0, 5, 0}, {200, 100, 50}, {100, 0, 0}, {3, 2, 66}, {7, 7, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.whole) + " " + std::to_string(c.part));
        EXPECT_EQ(brendl::percent_of(c.whole, c.part), c.percent);
    }
}

TEST_F(StatusHelpersTest, WriteCacheStateNames) {
    struct Case {
        std::uint32_t allowed, state, peerState;
        std::uint32_t effective;
        std::string name;
    };
    // A peer state of 18 turns local DISABLED (8) into DISABLING (7), but leaves other states as
    // they are, and 17 changes nothing. With writes not allowed, the name is UNKNOWN while the
    // effective state is still computed; 10 and above are also UNKNOWN.
    const Case cases[] = {
        {1, 0, 0, 0, "INIT"},        {1, 1, 0, 1, "SYNCING"},    {1, 2, 0, 2, "ENABLING"},
        {1, 3, 0, 3, "ENABLED"},     {1, 4, 0, 4, "QUIESCING"},  {1, 5, 0, 5, "FROZEN"},
        {1, 6, 0, 6, "DUMPING"},     {1, 7, 0, 7, "DISABLING"},  {1, 8, 0, 8, "DISABLED"},
        {1, 9, 0, 9, "RECOVERING"},  {1, 10, 0, 10, "UNKNOWN"},  {1, 8, 18, 7, "DISABLING"},
        {1, 8, 17, 8, "DISABLED"},   {1, 3, 18, 3, "ENABLED"},   {0, 3, 0, 3, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.state));
        brendl::spstatCopies.write_cache_allowed = c.allowed;
        brendl::spstatCopies.cache_state = c.state;
        brendl::spstatCopies.peer_state = c.peerState;
        EXPECT_EQ(brendl::ca_effective_cache_state(), c.effective);
        EXPECT_EQ(brendl::spstat_write_cache_state_name(), c.name);
    }
}

TEST_F(StatusHelpersTest, ReadCacheStateNames) {
    const std::pair<std::uint32_t, std::string> cases[] = {
        {3, "ENABLED"}, {7, "DISABLING"}, {8, "DISABLED"}, {0, "UNKNOWN"}, {5, "UNKNOWN"}};
    for (const auto& [state, name] : cases) {
        brendl::spstatCopies.read_cache_state = state;
        EXPECT_EQ(brendl::spstat_read_cache_state_name(), name);
    }
}

TEST_F(StatusHelpersTest, DriveToEnclosureAndSlot) {
    std::uint32_t enclosure = 99, slot = 99;
    // Fifteen slots per enclosure: drive 47 is 3 × 15 + 2, so enclosure 3 slot 2, and drive 14 is
    // the last slot of enclosure 0.
    EXPECT_EQ(brendl::fru_to_encl_slot(47, &enclosure, &slot), 1);
    EXPECT_EQ(enclosure, 3u);
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(brendl::fru_to_encl_slot(14, &enclosure, &slot), 1);
    EXPECT_EQ(enclosure, 0u);
    EXPECT_EQ(slot, 14u);
}

// Each cell is printed five columns wide, and the local SP's cell gets a star: SP A while the
// copied word is 0, SP B once it is 1.
TEST_F(StatusHelpersTest, CellsOfTheLocalSpCarryAStar) {
    brendl::lustat_print_cell('A', "BRK");
    brendl::lustat_print_cell('B', "BRK");
    brendl::sim_odd_flag_copy = 1;
    brendl::lustat_print_cell('A', "RDY");
    brendl::lustat_print_cell('B', "RDY");
    EXPECT_EQ(host.output, "BRK*  BRK  RDY  RDY*  ");
}

// reload() must clear both the local-SP word and the ADM_DATA address, so a new load cannot
// inherit them.
TEST_F(StatusHelpersTest, LocalSpWordIsZeroAtLoadAndAfterReset) {
    EXPECT_EQ(brendl::sim_odd_flag_copy, 0u);
    EXPECT_EQ(brendl::spstat_local_is_spb(), 0);
    brendl::sim_odd_flag_copy = 1;
    brendl::admDataAddress = 0x1234;
    EXPECT_EQ(brendl::spstat_local_is_spb(), 1);
    reload();
    EXPECT_EQ(brendl::sim_odd_flag_copy, 0u);
    EXPECT_EQ(brendl::admDataAddress, 0u);
}

}  // namespace
}  // namespace status_helpers_test
