// !cachehw, its safe-disk words and !ca_transector of the 64-bit-target flavour over the fixture
// module of the driver's state globals.
#include "cache64_target.h"

#include "framework/abort.h"
#include "target64/cache/cache_hardware64.h"

#include <gmock/gmock.h>

#include <iterator>

namespace cache_hardware64_test {
namespace {

using namespace cache64test;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// Fixture giving !cachehw and !ca_transector an ADM_DATA record with 16-sector cache pages, raid
// group flag words, a hardware_information block and a CM_LOCAL record, with the setup's own
// output cleared.
class Hardware64 : public CacheViews64 {
protected:
    void SetUp() override
    {
        CacheViews64::SetUp();
        global64("VERIDADOR!adm_data_ptr", kAdmData);
        auto adm = rec("ADM_DATA", kAdmData);
        // raid_group_tabl is pointed at the record's own raid_groups field, so the view reads
        // group entries from inside ADM_DATA; the writes below treat entries as 1832 bytes apart
        // with a flag word 4 bytes in.
        adm.set("sys_config.cache_page_size", 16).set("raid_group_tabl", adm.at("raid_groups"));
        // Group 1 has flag 0x8; groups 0 and 2 none.
        host.memory.put32(adm.at("raid_groups") + 1832 + 4, 0x8);
        host.memory.put32(adm.at("raid_groups") + 2 * 1832 + 4, 0x4);
        // Seven words copied into hardware_information; the state lines the first test expects
        // (DEGRADED, FAILED, TESTING, PRESENT) are what the view prints for them.
        std::uint32_t hw[7] = {0, 3, 1, 2, 0x80, 3, 2};
        host.memory.put(symbol("VERIDADOR!hardware_information"), hw, sizeof hw);
        // Peer values 5, 7 and 1 are the ones the first test expects to read as CM_STATE_READY,
        // CM_PEER_SNIFF_FAILURE and CM_CACHE_ENABLED.
        rec("CM_LOCAL", symbol("VERIDADOR!cm_local")).set("peer_state", 5).set("peer_death_reason", 7).set("cache_state", 1);
        // Cleared last so the output and logs of each test start with the command it runs.
        host.clearLogs();
    }
};

TEST_F(Hardware64, ShowsTheWordsTheSafeDisksAndThePeerInfo)
{
    std::string got = testkit::run("cachehw", "");
    EXPECT_THAT(got, testing::StartsWith("\nSafe/Cache Hardware State:\n\tPower/Fans: \n\tSafe Disks: DEGRADED"
                                         "\n\tBattery:    FAILED\n\tLocal SPS:  TESTING\n\tPeer SPS:   "
                                         "\n\tPeer SP:    PRESENT\nLoading data from dravel...\n"
                                         "\nSafe Disk Status:\nSafe width: 5\n\tDisk 0x0: "));
    // The fixture's database has no drive table: after each disk's failure its line still shows
    // the code and word of a record that starts cleared.
    const std::string unread = "Error in reading fru_tabl offset of ADM_DATA \n(0x0)  OFF\n";
    EXPECT_THAT(got, HasSubstr("\tDisk 0x0: " + unread + "\tDisk 0x1: " + unread + "\tDisk 0x2: " + unread));
    EXPECT_THAT(got, HasSubstr("\tDisk 0x4: " + unread + "\nCM Peer Info:\n"));
    EXPECT_THAT(got, EndsWith("\nCM Peer Info:\n\tpeer_state:        CM_STATE_READY\n"
                              "\tpeer_death_reason: CM_PEER_SNIFF_FAILURE\n\tcache_state:       CM_CACHE_ENABLED\n\n"));
    // Values 6, 8 and 2 print no peer lines at all: the section ends with its heading and a blank
    // line.
    rec("CM_LOCAL", symbol("VERIDADOR!cm_local")).set("peer_state", 6).set("peer_death_reason", 8).set("cache_state", 2);
    EXPECT_THAT(testkit::run("cachehw", ""), EndsWith("\nCM Peer Info:\n\n"));
}

TEST_F(Hardware64, SafeDiskWordsAndTheDeferredGroup)
{
    testkit::run("cachehw", "");  // fills the view's copy of the database
    struct Case {
        std::uint32_t code;
        std::int32_t groups[2];
        const char* word;
    };
    // Code 0x100 reads DFR only when group 1 is among its groups, the one whose flag word SetUp
    // sets to 0x8; with groups 0 and 2, or group 7, it reads ENA.
    const Case cases[] = {
        {0, {-1, -1}, "OFF"},
        {0x1000, {-1, -1}, "UNFORMATTED"},
        {0x8200, {-1, -1}, "ZEROING"},
        {0x100, {-1, 1}, "DFR"},
        {0x100, {0, 2}, "ENA"},
        {0x100, {7, -1}, "ENA"},  // a group past the copy has no flags
        {0x180, {-1, -1}, "ENA"},
        {0x80, {1, -1}, "RDY"},
        {0x4000, {-1, -1}, "Hot Spare Ready"},
        {0x10000, {-1, -1}, "PROB"},
        {0x1001, {-1, -1}, "***"},
    };
    for (const Case& c : cases) {
        brendl::t64::SlotStatusRecord slot{};
        // Every group starts at -1 so only the two a case sets name a group; -1 counts as no
        // group.
        std::fill(std::begin(slot.groups), std::end(slot.groups), -1);
        slot.code = c.code;
        slot.groups[0] = c.groups[0];
        slot.groups[1] = c.groups[1];
        // Cleared each time so host.output holds only this slot's text, which ends without a
        // newline.
        host.clearLogs();
        brendl::t64::cache::cachehw_print_slot_state(slot);
        EXPECT_EQ(host.output, fmt("(0x%X)  %s", c.code, c.word));
        EXPECT_STREQ(slot.state_text, c.word);
    }
}

// A break at the first poll stops the database copy: nothing follows the loading line, and the
// abort flag stays set afterwards.
TEST_F(Hardware64, ABreakWhileTheDatabaseIsCopiedEndsTheCommand)
{
    host.breakAfterPolls(0);
    EXPECT_THAT(testkit::run("cachehw", ""), EndsWith("Loading data from dravel...\n"));
    EXPECT_TRUE(brendl::abortRequested());
}

// With 16-sector pages, sector 0x35 (53) is page 53 / 16 = 3 with remainder 5, printed one-based
// as page sector 0x6; sector 0x100000025 is page 0x10000002, page sector 0x6.
TEST_F(Hardware64, TranslatesASectorThroughThePageHeaderTable)
{
    const std::uint64_t dataTable = 0xFFFFF80060000000ull;
    struct Case {
        const char* args;
        std::string want;
    };
    // No write data table: the page address is 0.
    const Case without[] = {
        {"0", "No write data table.\n\nSector 0x0 should correspond to page 0x0 (Page #: 0x0, page sector: 0x1)\n"},
        {"0x100000025", "No write data table.\n\nSector 0x100000025 should correspond to page 0x0 "
                        "(Page #: 0x10000002, page sector: 0x6)\n"},
    };
    for (const Case& c : without)
        EXPECT_EQ(testkit::run("ca_transector", c.args), c.want);
    global64("VERIDADOR!ca_write_data_tbl", dataTable);
    auto t = rec("CA_WR_CA_DATA_TBL", dataTable);
    t.set("alloc_info.hdrs_per_block", 4).set("alloc_info.hdr_size", 0x100);
    // With four headers a block, page 3 is block 0 entry 3, so table[0].start + 3 * 0x100 ends in
    // 0300; page 5 (sector 0x50) is block 1 entry 1, table[1].start + 0x100. Empty arguments mean
    // sector 0.
    t.set("alloc_info.table[0].start", 0xFFFFF80070000000ull).set("alloc_info.table[1].start", 0xFFFFF80071000000ull);
    const Case with[] = {
        {"0x35", "Sector 0x35 should correspond to page 0xfffff80070000300 (Page #: 0x3, page sector: 0x6)\n"},
        {"0x50", "Sector 0x50 should correspond to page 0xfffff80071000100 (Page #: 0x5, page sector: 0x1)\n"},
        {"", "Sector 0x0 should correspond to page 0xfffff80070000000 (Page #: 0x0, page sector: 0x1)\n"},
    };
    for (const Case& c : with)
        EXPECT_EQ(testkit::run("ca_transector", c.args), c.want);
    t.set("alloc_info.hdrs_per_block", 0);
    EXPECT_EQ(testkit::run("ca_transector", "0x35"),
              "The page header table has 0 headers a block: sector 0x35 has no page.\n");
    // hdrs_per_block is still 0 here, so this message shows the page size is checked before the
    // header table.
    rec("ADM_DATA", kAdmData).set("sys_config.cache_page_size", 0);
    EXPECT_EQ(testkit::run("ca_transector", "0x35"), "The cache page size is 0: sector 0x35 has no page.\n");
    // A null adm_data_ptr fails before any sector arithmetic.
    global64("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(testkit::run("ca_transector", "0x35"), "error getting adm_handle\n");
}

}  // namespace
}  // namespace cache_hardware64_test
