// The cache hardware view and the cache settings views.
#include "cache/cache_hardware.h"
#include "cache_fixture.h"
#include "cache_page_records.h"
#include "framework/abort.h"
#include "lu_raid/spstat_slots.h"
#include "lu_raid/status_shared.h"
#include "lu_raid_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace settings_views_test {
namespace {

using namespace cachetest;
using testkit::PageTarget;
using testkit::run;

// kAdm is where the adm data image is placed. kSymbols is the base of the symbol area, which SetUp
// splits into blocks of 0x4000 bytes.
constexpr std::uint32_t kAdm = 0x8C000000, kSymbols = 0x80560000;

class SettingsTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        pages.emplace(host);
        // Each name is resolved to its own mapped 0x4000-byte block, assigned in list order from
        // kSymbols. symbol keeps the address for word() and direct writes.
        for (const char* name : {"adm_data_ptr", "SimOddFlag", "hardware_information", "phy_to_log_fru",
                                 "log_to_phy_fru", "cm_local", "ca_read_cache_state", "ca_next_read_cache_state",
                                 "ca_peer_read_cache_state", "ca_cache_state", "ca_peer_state", "ca_hw_state",
                                 "ca_raid3_state", "ca_mirrored_cache", "ca_peer_channel_open", "ca_dump_needed",
                                 "ca_dump_status", "ca_peer_dump_status", "cm_SafeState", "ca_our_safe_status",
                                 "cm_PeerSafeState", "ca_peer_safe_status", "ca_allow_cache_to_enable",
                                 "SpsTestingInfo", "dirty_cache_unit", "caqe_running_count"}) {
            symbol[name] = next;
            host.resolve(std::string("VERIDADOR!") + name, next);
            host.memory.map(next, 0x4000);
            next += 0x4000;
        }
        // adm_data_ptr is made to point at kAdm, where adm->place writes the image.
        word("adm_data_ptr", kAdm);
        adm.emplace(kAdm);
        // An identity table for 480 entries, so physical FRU n maps to logical n, as in "Disk 0x2:
        // (0x2)".
        for (std::uint32_t n = 0; n < 480; ++n)
            host.memory.put32(symbol["phy_to_log_fru"] + 4 * n, n);
    }
    void word(const std::string& name, std::uint32_t value) { host.memory.put32(symbol[name], value); }
    // The sysconfig section of the adm record. Tests set fields here and then call adm->place so
    // the target memory holds them.
    RecordImage sysconfig() { return adm->record().part(P.sysconfig.offset); }
    // What fn printed.
    std::string printed(const std::function<void()>& fn) {
        std::size_t mark = host.output.size();
        fn();
        return host.output.substr(mark);
    }

    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();
    const brendl::LuRaidLayouts& LR = testkit::luRaidLayouts();
    std::map<std::string, std::uint32_t> symbol;
    // Next free symbol address, advanced by 0x4000 for each name in SetUp.
    std::uint32_t next = kSymbols;
    std::optional<PageTarget> pages;
    std::optional<testkit::AdmDataImage> adm;
};

TEST_F(SettingsTest, SpsTestFlags) {
    // Trace of the cases: 0 lacks both 0x200 and 0x400 and so gets both "not set" texts. 0x500
    // lacks 0x200 and gets only the interval text. 0x80, 0x80000 and 0x800000 add nothing. Named
    // flags end with a space before the newline.
    struct Case {
        std::uint32_t word;
        std::string text;
    } cases[] = {
        {0, "SPS_TEST_INTERVAL not set!!SPS_SNIFF_ENABLE not set!!\n"},
        {0x600, "\n"},
        {0x600 | 0x80 | 0x80000 | 0x800000, "\n"},
        {0x1 | 0x600 | 0x400000, "SPS_TEST_TEST_IN_PROGRESS SPS_TEST_OTHER_SPS_SC_INVALID \n"},
        {0x100 | 0x400 | 0x800, "SPS_TEST_VSC_FAILED_DURING_TEST SPS_TEST_INTERVAL not set!!SPS_OK_TO_ENABLE_CACHE \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed([&] { brendl::sps_print_test_flags(c.word); }), c.text) << c.word;
    // Status 0x4000 prints "NOT PRESENT" with no newline, and status 3 prints nothing.
    EXPECT_EQ(printed([] { brendl::sps_print_status(0x4000); }), "NOT PRESENT");
    EXPECT_EQ(printed([] { brendl::sps_print_status(3); }), "");
}

TEST_F(SettingsTest, HardwareStateAndSafeDisks) {
    // These six words, with the rest of the block zero, produce the state lines expected below.
    // The break test leaves them zero and gets "Peer SP: ABSENT".
    host.memory.put32(symbol["hardware_information"] + 4, 0);
    host.memory.put32(symbol["hardware_information"] + 8, 1);
    host.memory.put32(symbol["hardware_information"] + 12, 3);
    host.memory.put32(symbol["hardware_information"] + 16, 0x2);
    host.memory.put32(symbol["hardware_information"] + 20, 3);
    host.memory.put32(symbol["hardware_information"] + 24, 1);
    const brendl::FruLayout& F = LR.fru;
    adm->fru(0).set(F.state, 1);                       // OFF
    adm->fru(1).set(F.state, 0);                       // REMOVED
    adm->fru(2).set(F.state, 2);                       // POWERING UP
    adm->fru(3).set(F.state, 4);                       // UNBOUND
    // The fruFlags bit turns an unbound state into code 0x8000, ZEROING, as the Disk 0x4 line
    // shows.
    adm->fru(4).set(F.state, 4).set(F.fruFlags, 0x200000);  // ZEROING
    // Group 3's flag 0x8 makes code 0x100 in group 3 print DFR in the cases below, while group 2
    // prints ENA.
    adm->group(3).set(LR.group.stateFlags, 0x8);
    // Edits to the image reach target memory only after place.
    adm->place(host.memory);
    host.memory.put32(symbol["cm_local"] + 8, 6);
    host.memory.put32(symbol["cm_local"] + 16, 4);
    host.memory.put32(symbol["cm_local"] + 20, 1);
    // Safe width 5 matches the five FRUs given states above. Each disk line shows its code in hex
    // before the state name.
    EXPECT_EQ(run("cachehw"),
              "\nSafe/Cache Hardware State:\n\tPower/Fans: OK\n\tSafe Disks: DEGRADED\n\tBattery:    \n\tLocal SPS:  "
              "BATTERY OK\n\tPeer SPS:   \n\tPeer SP:    PRESENT\nLoading data from dravel...\n"
              "\nSafe Disk Status:\nSafe width: 5\n"
              "\tDisk 0x0: (0x0)  OFF\n\tDisk 0x1: (0x1)  REMOVED\n\tDisk 0x2: (0x2)  POWERING UP\n"
              "\tDisk 0x3: (0x40)  UNBOUND\n\tDisk 0x4: (0x8000)  ZEROING\n"
              "\nCM Peer Info:\n\tpeer_death_reason: CM_KILLED_BY_SFE\n\tcache_state:       CM_CACHE_ENABLED\n\n");

    // The rules on codes the slots above do not reach, over the snapshot just loaded.
    struct Case {
        std::uint32_t code;
        // Group index stored in groups[1]. -1 means no group, and 0x7FFFFFF lies past the loaded
        // groups and falls back to ENA.
        std::int32_t group;
        const char* text;
    } cases[] = {{0x10, -1, "FMT"},   {0x8210, -1, "ZEROING"}, {0x100, 3, "DFR"},     {0x100, 2, "ENA"},
                 {0x100, 0x7FFFFFF, "ENA"}, {0x180, -1, "ENA"}, {0x4000, -1, "Hot Spare Ready"},
                 {0x10000, -1, "PROB"}, {0x1, -1, "REMOVED"}, {0x3, -1, "***"}, {0x1000, -1, "UNFORMATTED"}};
    for (const Case& c : cases) {
        brendl::SpstatSlot slot{};
        // Every group entry but index 1 is -1, so only c.group can affect the text.
        std::fill(std::begin(slot.groups), std::end(slot.groups), -1);
        slot.groups[1] = c.group;
        slot.code = c.code;
        EXPECT_EQ(printed([&] { brendl::print_safe_disk_state(slot); }), f("(0x%X)  %s", c.code, c.text));
        // rfind with position 0 tests that slot.text is a prefix of the expected name.
        EXPECT_EQ(std::string(c.text).rfind(slot.text, 0), 0u) << "the slot keeps the text as far as it fits";
    }
}

TEST_F(SettingsTest, ABreakInTheAdmDataLoadEndsTheReport) {
    // The record is placed so the load has data. A break after 100 polls still ends the report
    // right after the "Loading data" line and sets stickyAbort.
    adm->place(host.memory);
    host.breakAfterPolls(100);
    EXPECT_THAT(run("cachehw"), ::testing::EndsWith("\tPeer SP:    ABSENT\nLoading data from dravel...\n"));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(SettingsTest, ReadCacheSettings) {
    // On SP B the size comes from spbReadCacheSize, giving 200 MB. A cachePageSize of 16 prints as
    // 8 KB, and 8 prints as 4 KB in the write-cache test.
    word("SimOddFlag", 1);
    word("ca_read_cache_state", 7);
    word("ca_next_read_cache_state", 4);
    sysconfig().set(P.sysconfig.spaReadCacheSize, 100).set(P.sysconfig.spbReadCacheSize, 200);
    sysconfig().set(P.sysconfig.cachePageSize, 16);
    adm->place(host.memory);
    RecordImage table = testkit::caReadTableImage();
    table.set(P.readTable.totalPages, 500);
    testkit::setLru(table, P.readTable.cacheLru, 0, 40);
    table.element(P.readTable.unitLru, 3).set(P.lru.queueLength, 6);  // no exempt pages: no line
    // Unit 9 has both a unit and an exempt count, so it is the only unit line printed.
    table.element(P.readTable.unitLru, 9).set(P.lru.queueLength, 7);
    table.element(P.readTable.exemptLru, 9).set(P.lru.queueLength, 2);
    pages->readTable(table);
    EXPECT_EQ(run("ca_prc"), "\nRead Cache Settings:\n\nCRC State:  7  DISABLING\nNRC State:  4  "
                             "RC MC-Current Size: 200 MB, Pg Size 8 KB\n"
                             "\nRC Table:\n   Tot # pgs: 500\n   CacheLRU: 40 pages\n"
                             "   Unit    9, UnitLru     7, ExemptLru     2 pages\n");
    // Back on SP A the size is SP A's 100 MB. A null table pointer prints
    // "ca_read_cache_table=NULL" in place of the table section, and "prc" gives the same header as
    // "ca_prc".
    word("SimOddFlag", 0);
    word("ca_next_read_cache_state", 8);
    pages->word(PageTarget::kReadTableSymbol, 0);
    EXPECT_EQ(run("prc"), "\nRead Cache Settings:\n\nCRC State:  7  DISABLING\nNRC State:  8  DISABLED\n"
                          "RC MC-Current Size: 100 MB, Pg Size 8 KB\nca_read_cache_table=NULL\n");
}

TEST_F(SettingsTest, WriteCacheSettings) {
    word("ca_cache_state", 9);
    word("ca_peer_state", 9);
    word("ca_hw_state", 6);
    word("ca_raid3_state", 3);
    word("ca_peer_channel_open", 1);
    word("ca_dump_needed", 0x10);
    // Some words print in hex: dump status 57 shows as 39, peer dump 22 as 16 and cm_PeerSafeState
    // 11 as b.
    word("ca_dump_status", 57);
    word("cm_SafeState", 0xFFFFFFFF);
    word("ca_our_safe_status", 5);
    word("ca_peer_dump_status", 22);
    word("cm_PeerSafeState", 11);
    word("ca_peer_safe_status", 6);
    word("ca_allow_cache_to_enable", 0x3);
    word("SpsTestingInfo", 0x601);
    word("caqe_running_count", 12);
    word("ca_read_cache_state", 3);
    // dirty_cache_unit entries 2 and 5 fill the DCUa column, and the adm units 4 and 5 fill the
    // Glut column. So unit 2 shows in DCUa only, 4 in Glut only, and 5 in both.
    host.memory.put32(symbol["dirty_cache_unit"] + 4 * 2, 1);
    host.memory.put32(symbol["dirty_cache_unit"] + 4 * 5, 1);
    adm->unit(4).set(LR.unit.cacheDirtyWord, 1);
    adm->unit(5).set(LR.unit.cacheDirtyWord, 1);
    // Unit 2052's sessionId is what prints as "Cache SessionId=77".
    adm->unit(2052).set(LR.unit.sessionId, 77);
    sysconfig().set(P.sysconfig.writeCacheSize, 512).set(P.sysconfig.cachePageSize, 8);
    adm->place(host.memory);
    RecordImage table = testkit::caWriteTableImage();
    const brendl::WriteCacheTableLayout& W = P.writeTable;
    table.set(W.totalPages, 1000).set(W.unassignedPages, 30).set(W.maxPagesPerSp, 400);
    // First dirty unit 6 with count 1 limits the verbose listing and the unit lines to unit 6.
    table.set(W.firstDirtyUnit, 6).set(W.dirtyUnitCount, 1);
    testkit::setLru(table, W.freelist, 0, 11);
    testkit::setLru(table, W.cacheLru, 0, 13);
    RecordImage unit = table.element(W.units, 6);
    unit.set(P.unit.pageCount, 20).set(P.unit.nextDirtyUnit, 7).set(P.unit.prevDirtyUnit, 5);
    // unitIdle and abortFlushes give the 'i' and 'a' flag letters. Total 2 and nonforced 1 fill
    // the two flush columns of the listing.
    unit.set(P.unit.unitIdle, 1).set(P.unit.abortFlushes, 1).set(P.unit.totalFlushes, 2).set(P.unit.nonforcedFlushes, 1);
    testkit::setLru(table, W.units.offset + W.units.stride * 6 + P.unit.unitLru, 0, 15);
    testkit::setLru(table, W.units.offset + W.units.stride * 6 + P.unit.unassignedLru, 0, 3);
    pages->writeTable(table);
    std::string head =
        "\nWrite Cache Settings:\n\nLWC State:  9  SUSPENDED\nPWC State:  9  SYNCING\n HW State:  6  HW OK\n"
        " R3 State:  3  \n\nCache SessionId=77\n\n WC Size: 512 MB, Pg Size 4 KB\n \nPeerCMIChannel: OPEN\n"
        "Dump Needed:  0x10\nDump Status: 39      CA_CLEAN_BACKUP_OK\ncm_SafeState: ffffffff     Safe Not Yet Loaded\n"
        "ca_our_safe_status:  5     Safe Disks Scrambled\nPeer Dump Status: 16 CA_PEER_BACKUP_NOT_NEEDED\n"
        "cm_PeerSafeState:  b Safe Dump Failed\nca_peer_safe_status:  6 \nAllow Cache to Enable: 0x3\n"
        "SPS Testing Info: 0x601\nSPS_TEST_TEST_IN_PROGRESS \n"
        "\nDirty Units:\n\tDCUa Glut\n\t---- ----\n\t  2     \n\t       4\n\t  5    5\n\n\n"
        "CAQE Running Count: 12\n" +
        f("\nWC Table %08x:\n", PageTarget::kWriteTable) +
        "   Tot # pgs: 1000,  Tot Usgn Pgs: 30\n   Max pgs per SP: 400\n   FreeList: 11 pages\n"
        "   CacheLRU: 13 pages\n   First Dirty: 6, Count 1\n";
    std::string units = "   Unit 6 UnitLru:     15 pages\n   Unit 6 UsgnLru: 3 pages\n   TempWriteAside: 0 blocks\n";
    std::string tail = f("\nLWC Tbl: 0x%x\n", PageTarget::kWriteTable) + "PWC Tbl: 0x0\n\nLRC State:  3  ENABLED\n\n";
    EXPECT_EQ(run("ca_pwc"), head + units + tail);
    // Listing for unit 6: its address in the write table, unit 6, next 7, prev 5, 20 pages, LRU
    // 15, the flags, then the flush counts.
    std::string listing = "cu_table unit next prev  pages    lru flags flush\n" +
                          f("%08x %4d,%4d,%4d %6d,%6d %c%c%c%c%c %2d %2d\n",
                            PageTarget::kWriteTable + W.units.offset + W.units.stride * 6, 6, 7, 5, 20, 15, 'i', ' ',
                            ' ', 'a', ' ', 2, 1);
    EXPECT_EQ(run("pwc", "-v"), head + listing + units + tail);
    // A leading space before "-v" is not taken as the option, so no listing is printed.
    EXPECT_EQ(run("ca_pwc", " -v"), head + units + tail);
    // The peer's table goes into the same copy and has no listing.
    pages->writeTable(table, PageTarget::kPeerWriteTable, PageTarget::kPeerWriteTableSymbol);
    EXPECT_THAT(run("ca_pwc", "-v"),
                ::testing::EndsWith("\nPWC Table:\n   Tot # pgs: 0x3e8,  Tot Usgn Pgs: 0x1e\n   Max pgs per SP: 0x190\n"
                                    "   FreeList: 11 pages\n   CacheLRU: 13 pages\n   Unit 6 UnitLru: 15 pages\n"
                                    "   Unit 6 UsgnLru: 3 pages\n" +
                                    f("\nLWC Tbl: 0x%x\n", PageTarget::kWriteTable) +
                                    f("PWC Tbl: 0x%x\n", PageTarget::kPeerWriteTable) + "\nLRC State:  3  ENABLED\n\n"));
    // The channel's label comes before its word is read; the failure ends the command.
    host.memory.failReads(symbol["ca_peer_channel_open"], 4);
    // The expected text stops just before "OPEN", so it still includes the "PeerCMIChannel: "
    // label.
    const std::string beforeChannel = head.substr(0, head.find("OPEN\n"));
    EXPECT_EQ(run("ca_pwc"), beforeChannel + readFailed("VERIDADOR!ca_peer_channel_open", symbol["ca_peer_channel_open"]));
}

TEST_F(SettingsTest, SetCacheAndBothSummaries) {
    // Mirrored cache 1 prints MIRRORED. Read states 3 and 8 print ENABLED and DISABLED, and
    // SpsTestingInfo 0x400 prints SPS testing ENABLED.
    word("ca_mirrored_cache", 1);
    word("ca_cache_state", 9);
    word("ca_read_cache_state", 3);
    word("ca_peer_read_cache_state", 8);
    word("SpsTestingInfo", 0x400);
    host.memory.put32(symbol["cm_local"] + 8, 7);
    sysconfig()
        .set(P.sysconfig.cachePageSize, 16)
        .set(P.sysconfig.hiWatermark, 80)
        .set(P.sysconfig.loWatermark, 60)
        .set(P.sysconfig.characteristics, 0x2)
        .set(P.sysconfig.writeCacheSize, 512)
        .set(P.sysconfig.spaReadCacheSize, 100)
        .set(P.sysconfig.spbReadCacheSize, 200);
    adm->place(host.memory);
    std::string head = "SP A\nWrite Cache type and state:   MIRRORED\t RECOVERING\n"
                       "Local, Peer read cache state: ENABLED \t DISABLED\nCache Page Size: \t\t\t  8 KB\n"
                       "High, Low watermark levels:   80 %\t\t 60 %\nHA Cache Vault and state:     DISABLED\n"
                       "CHRB Enabler:                 NOT INSTALLED\nSPS testing is: \t\t\t  ENABLED\n"
                       "Reading in values, this may take a minute.\nca_read_cache_table=NULL\n\n";
    // system_config bits both clear: both SPs count as configured.
    EXPECT_EQ(run("ca_setcache"), head + "\t\t         \t\t\t  SP-A \t\t  SP-B\n"
                                         "Write cache size: \t\t\t 512 MB \t 512 MB\n"
                                         "Read cache size: \t\t\t 100 MB \t 200 MB\n");
    // The command leaves the read cache state it read, 3, in spstatCopies.
    EXPECT_EQ(brendl::spstatCopies.read_cache_state, 3u);
    // A break after 10 polls ends the output at the "Reading in values" line.
    host.breakAfterPolls(10);
    EXPECT_THAT(run("ca_setcache"), ::testing::EndsWith("Reading in values, this may take a minute.\n"));
    // On SP B with only SP B configured.
    word("SimOddFlag", 1);
    word("ca_cache_state", 10);
    host.memory.put32(symbol["cm_local"] + 8, 2);
    // With systemConfig 0x2 only SP B counts as configured. The peer read state then prints N/A
    // and the sizes show in a single SP-B column.
    adm->record().set(LR.adm.systemConfig, 0x2);
    adm->place(host.memory);
    std::string out = run("ca_setcache");
    EXPECT_THAT(out, ::testing::StartsWith("SP B\nWrite Cache type and state:   MIRRORED\t UNKNOWN\n"
                                           "Local, Peer read cache state: ENABLED \t N/A\n"));
    EXPECT_THAT(out, ::testing::EndsWith("\t\t\t\t\t SP-B (SP-A not configured)\n"
                                         "Write cache size: \t\t\t 512 MB\nRead cache size: \t\t\t 200 MB\n"));

    // A write-cache state that cannot be read is told after the type, whose word was read first.
    host.memory.failReads(symbol["ca_cache_state"], 4);
    // Each 32-bit profile flavour must give the same truncated output.
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        EXPECT_EQ(run("ca_setcache"), "SP B\nWrite Cache type and state:   MIRRORED\t " +
                                          readFailed("VERIDADOR!ca_cache_state", symbol["ca_cache_state"]));
    });
}

}  // namespace
}  // namespace settings_views_test
