// The fixture of the RAID-group driver views' tests: the array database of the array-database
// views' fixture, the driver's globals with every table slot empty, the tick cache, and the check
// that no view writes target memory.
#pragma once

#include "framework/load_init.h"
#include "lu_raid/raid_frame.h"
#include "lu_raid_fixture.h"
#include "raid_records.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace raidtest {

using testkit::RecordImage;

constexpr std::uint64_t kTickSymbol = 0x80550000;
constexpr std::uint64_t kIncrementSymbol = 0x80550100;

class RaidTest : public luraidtest::LuRaidTest {
public:
    const brendl::RaidDriverLayouts& R = testkit::raidDriverLayouts();

    void SetUp() override {
        luraidtest::LuRaidTest::SetUp();
        // The history view shows its times in local time.
        setenv("TZ", "UTC", 1);
        tzset();
        testkit::placeRaidDriver(host);
    }

    // The tick cache as a load reads it.
    void ticks(std::uint64_t count, std::uint64_t increment) {
        host.resolve("nt!KeTickCount", kTickSymbol);
        host.memory.put64(kTickSymbol, count);
        host.resolve("nt!KeMaximumIncrement", kIncrementSymbol);
        host.memory.put64(kIncrementSymbol, increment);
        brendl::refresh_tick_info();
    }

    // The array database placed and its table addresses cached, as at load.
    void placeDatabase() {
        placeAdm();
        brendl::cacheAdmTablePointers();
    }

    std::string run(const char* command, const char* args = "") { return testkit::run(command, args); }
};

}  // namespace raidtest
