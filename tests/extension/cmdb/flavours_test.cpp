// The configuration-manager views under each 32-bit-target flavour: the second platform's FRU walk
// and disk-enclosure range, each driver's CM_LOCAL length, and the help records of every flavour.
#include "cache/cache_layouts.h"
#include "cmdb_fixture.h"
#include "framework/command_helpers.h"
#include "framework/profile.h"
#include "lu_raid_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace cmdbtest {
namespace {

TEST_F(CmdbTest, DiskEnclosureRangeFollowsThePlatform) {
    host.resolve("VERIDADOR!cm_vdx_rp_global", 0x80900000);
    host.memory.put32(0x80900000 + 4 * 31, 0);
    const struct {
        const brendl::Profile* profile;
        const char* text;
    } cases[] = {
        {&brendl::flavours::n1, "Enter a value for encl_addr between -1 and 7\n"},
        {&brendl::flavours::o1, "Enter a value for encl_addr between -1 and 7\n"},
        {&brendl::flavours::n2, "Encl: 31, is not present\n"},
        {&brendl::flavours::o2, "Encl: 31, is not present\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testkit::runUnder(*c.profile, "getprominfo", "31 1"), c.text) << c.profile->name;
    EXPECT_EQ(testkit::runUnder(brendl::flavours::n2, "getprominfo", "32 1"),
              "Enter a value for encl_addr between -1 and 31\n");
}

// The second platform's drives 120-479 hold requests too; the FRU table pointer and the drive
// entries lie where each flavour keeps them.
TEST_F(CmdbTest, FruWalkCoversThePlatformsDrives) {
    constexpr std::uint32_t kFruTable = 0x98000000;
    const brendl::Target32& second = brendl::flavours::n2.target32;
    const brendl::FruLayout& F = second.luRaid->fru;
    RecordImage frus(std::max(F.size, testkit::luRaidLayouts().fru.size) * 480);
    frus.part(F.size * 479).set(F.cmElement, request(0));
    frus.place(host.memory, kFruTable);
    placeChain(0, 1);
    host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
    host.memory.put32(kAdmPointer, kAdm);
    host.memory.put32(kAdm + brendl::flavours::n1.target32.admTables->fruTable, kFruTable);
    host.memory.put32(kAdm + second.admTables->fruTable, kFruTable);
    EXPECT_EQ(testkit::runUnder(brendl::flavours::n1, "cmrequests", "-cmfru"), "");
    EXPECT_EQ(testkit::runUnder(brendl::flavours::n2, "cmrequests", "-cmfru"),
              "\nFRU TABLE\n" + std::string(kColumns) + row(0, 0) + "Count: 1\n");
}

// Each driver's CM_LOCAL read whole where it ends a mapping: a byte less fails the read, and every
// reader of the record (the status snapshot and the cache views too) takes the same length.
TEST_F(CmdbTest, LocalStateReadsEachDriversRecordLength) {
    constexpr std::uint32_t kCmLocal = 0x80800000;
    host.resolve("VERIDADOR!cm_local", kCmLocal);
    const struct {
        const brendl::Profile* profile;
        std::uint32_t size;
    } cases[] = {
        {&brendl::flavours::n1, 992},
        {&brendl::flavours::o1, 972},
        {&brendl::flavours::n2, 960},
        {&brendl::flavours::o2, 940},
    };
    for (const auto& c : cases) {
        const brendl::Target32& t = c.profile->target32;
        EXPECT_EQ(t.cmdb->local.size, c.size) << c.profile->name;
        EXPECT_EQ(t.luRaid->snapshot.cmLocalSize, c.size) << c.profile->name;
        EXPECT_EQ(t.cache->pages.cmLocalSize, c.size) << c.profile->name;

        host.memory.clear();
        host.memory.map(kCmLocal, c.size);
        host.memory.put32(kCmLocal + t.cmdb->local.state.offset, 10);
        host.memory.put32(kCmLocal + t.cmdb->local.peerInitingFlags.offset, 0x41);
        std::string text = testkit::runUnder(*c.profile, "cm_localstate", "1");
        EXPECT_EQ(text.rfind("CM_LOCAL(0x80800000):\nState(0xa): CM_STATE_READY,", 0), 0u) << c.profile->name << text;
        EXPECT_NE(text.find("Peer Initing Flags: 0x41\n"), std::string::npos) << c.profile->name << text;
        EXPECT_NE(text.find("db_fru_numbers[7] = 0x0\n"), std::string::npos) << c.profile->name << text;

        host.memory.clear();
        host.memory.map(kCmLocal, c.size - 1);
        EXPECT_EQ(testkit::runUnder(*c.profile, "cm_localstate"), "Read VERIDADOR!cm_local @ 0x80800000 failed.\n")
            << c.profile->name;
    }
}

TEST_F(CmdbTest, EveryFlavourHasTheHelpRecords) {
    const char* const commands[] = {"cm_localstate", "cm_rg_busy_log", "cmdbaction", "cmdbop",
                                    "cmdbte",        "cmrbq",          "cmrequest",  "cmrequests",
                                    "cmrgq",         "cmrq",           "getprominfo"};
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        for (const char* c : commands)
            EXPECT_NE(brendl::helpRecordOf(c), nullptr) << c;
    });
}

}  // namespace
}  // namespace cmdbtest
