// The flush, transfer-sector and SessionId views.
#include "cache_fixture.h"
#include "cache_page_records.h"
#include "framework/abort.h"
#include "lu_raid_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace flush_views_test {
namespace {

using namespace cachetest;
using testkit::PageTarget;
using testkit::run;

// kAdmPointer holds the pointer to the record at kAdm, and kTimeouts is the per-unit timeout id
// table.
constexpr std::uint32_t kAdmPointer = 0x80510000, kAdm = 0x8C000000, kTimeouts = 0x80540000;

class FlushTest : public CacheTest {
protected:
    // The pointer word at kAdmPointer is seeded to kAdm, and 2052 four-byte timeout ids are mapped
    // before the record image is built at kAdm.
    void SetUp() override {
        CacheTest::SetUp();
        pages.emplace(host);
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        host.resolve("VERIDADOR!ca_idle_unit_timeout_id", kTimeouts);
        host.memory.map(kTimeouts, 4 * 2052);
        adm.emplace(kAdm);
    }
    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();
    const brendl::LogicalUnitLayout& G = testkit::luRaidLayouts().unit;
    std::optional<PageTarget> pages;
    std::optional<testkit::AdmDataImage> adm;
};

TEST_F(FlushTest, FlushesOfEveryUnit) {
    RecordImage table = testkit::caWriteTableImage();
    const brendl::CacheUnitTableLayout& U = P.unit;
    RecordImage u0 = table.element(P.writeTable.units, 0);
    // On unit 0, unitIdle 1 prints UNIT_IDLE. syncFlush 2 prints nothing, so only PRIO-FL follows.
    u0.set(U.flushLevel, 3).set(U.nonforcedFlushes, 1).set(U.totalFlushes, 2).set(U.idleDetectTime, 0x40);
    u0.set(U.unitIdle, 1).set(U.syncFlush, 2).set(U.priorityFlush, 1);
    RecordImage u1 = table.element(P.writeTable.units, 1);
    // On unit 1, unitIdle 2 prints UNIT_BUSY and syncFlush 1 prints SYNC-FL, followed by the abort
    // and disable markers.
    u1.set(U.unitIdle, 2).set(U.syncFlush, 1).set(U.abortFlushes, 1).set(U.disableFlushes, 1);
    table.set(P.writeTable.forcedFlushesNeeded, 0x11).set(P.writeTable.watermarkFlushesRunning, 0x12);
    pages->writeTable(table);
    // This is unit 0's timeout id, the first word of the table.
    host.memory.put32(kTimeouts, 0x77);
    adm->unit(0).set(G.dirtyWord, 0x5).set(G.cacheDirtyWord, 0x6).set(G.idleThreshold, 0x7).set(G.idleDelay, 0x8);
    adm->place(host.memory);
    std::string out = run("flushes");
    EXPECT_THAT(out, ::testing::StartsWith(
                         "\nFlushes in progress:\n\n"
                         "Unit  0:  FlLev: 3, NonForced: 1   Total: 2  UNIT_IDLE PRIO-FL   \n"
                         "          IdleDetect: 0x40  TimeoutID: 0x77\n"
                         "          Dirty: 0x5  CDirty: 0x6  IThreshold: 0x7  IDelay: 0x8\n"
                         "Unit  1:  FlLev: 0, NonForced: 0   Total: 0  UNIT_BUSY SYNC-FL   ABRT-FL   DSBL-FL   \n"));
    // Unset units print zeros through unit 2051. The two table-wide counters follow, in hex.
    EXPECT_THAT(out, ::testing::EndsWith("Unit 2051:  FlLev: 0, NonForced: 0   Total: 0  UNIT_BUSY \n"
                                         "          IdleDetect: 0x0  TimeoutID: 0x0\n"
                                         "          Dirty: 0x0  CDirty: 0x0  IThreshold: 0x0  IDelay: 0x0\n"
                                         "\nForced Flushes Needed: 0x11\nWatermark Flushes Running: 0x12\n"));
    // A unit that cannot be read ends the listing after the lines before it.
    host.memory.failReads(adm->unitAddress(2), 1);
    EXPECT_THAT(run("flushes"), ::testing::EndsWith("TimeoutID: 0x0\n" +
                                                    readFailed("LOGICAL_UNIT", static_cast<std::uint32_t>(
                                                                                   adm->unitAddress(2)))));
    // A break in unit 0's timeout table ends the listing.
    host.breakAfterPolls(P.writeTable.size / 1024 + 5);
    out = run("flushes");
    // The break leaves unit 0's first line unfinished and sets stickyAbort to 1.
    EXPECT_THAT(out, ::testing::EndsWith("Unit  0:  FlLev: 3, NonForced: 1   Total: 2  UNIT_IDLE PRIO-FL   "));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // A null write table pointer prints only the NULL notice after the heading.
    pages->word(PageTarget::kWriteTableSymbol, 0);
    EXPECT_EQ(run("flushes"), "\nFlushes in progress:\n\nca_write_cache_table=NULL\n");
}

TEST_F(FlushTest, SectorToPage) {
    testkit::placeEmmTable(host.memory, 0x8A000000, 4, 0x58, {0x87000000, 0x87001000, 0x87002000});
    struct Case {
        std::uint32_t pageSize, sector, table;
        std::string expected;
    } cases[] = {
        {128, 0x81, 0, "No write data table.\n\nSector 0x81 should correspond to page 0x0 (Page #: 0x1, page sector: 0x2)\n"},
        {128, 0x7F, 0x8A000000,
         "Sector 0x7f should correspond to page 0x87000000 (Page #: 0x0, page sector: 0x80)\n"},
        {1, 9, 0x8A000000, "Sector 0x9 should correspond to page 0x87002058 (Page #: 0x9, page sector: 0x1)\n"},
        {0, 9, 0x8A000000, "Cache page size is 0; sector 0x9 cannot be translated.\n"},
    };
    for (const Case& c : cases) {
        adm->record().set(P.sysconfig.admCachePageSize, c.pageSize);
        adm->place(host.memory);
        pages->word(PageTarget::kWriteDataSymbol, c.table);
        // With page size 1, sector 9 is page 9, which the table placed above maps to 0x87002058.
        // Page size 0 is refused instead of being divided by.
        EXPECT_EQ(run("ca_transector", f("0x%x", c.sector)), c.expected);
    }
    // Zeroing the table's header size word makes the table count as missing, even though the
    // pointer is still set.
    host.memory.put32(0x8A000000 + P.emm.hdrSize.offset, 0);
    adm->record().set(P.sysconfig.admCachePageSize, 1);
    adm->place(host.memory);
    EXPECT_EQ(run("ca_transector", "9"), "No write data table.\n\n"
                                         "Sector 0x9 should correspond to page 0x0 (Page #: 0x9, page sector: 0x1)\n");
    // A break prints nothing and sets stickyAbort.
    host.breakAfterPolls(10);
    EXPECT_EQ(run("ca_transector", "9"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // A null record pointer stops the view at the handle lookup.
    host.memory.put32(kAdmPointer, 0);
    EXPECT_EQ(run("ca_transector", "9"), "error getting adm_handle\n");
}

TEST_F(FlushTest, SessionIdAndBoundUnits) {
    const std::uint32_t bound[] = {1, 5, 7, 9};
    for (std::uint32_t n : bound)
        adm->unit(n).set(G.state, 3).set(G.flags, n == 1 ? 0x9 : 0x1).set(G.dirtyWord, n).set(G.cacheDirtyWord, 2 * n);
    // The session id is read from unit 2052. In this output that unit is listed as LU_UNBOUND, and
    // entries wrap after three per line.
    adm->unit(2052).set(G.sessionId, 4321);
    adm->place(host.memory);
    EXPECT_EQ(run("ca_sessionid"),
              "\nCache related Session ID and other flags/words:\n\n\nCache SessionId=4321\n\n"
              "LUN Info(Unit:state:CA_Inv_Cache flag:Glut dirty word:CLD dirty word)\n\n"
              "1:LU_READY:8:1:2, 5:LU_READY:0:5:10, 7:LU_READY:0:7:14, \n"
              "9:LU_READY:0:9:18, 2052:LU_UNBOUND:0:0:0, \n\n");
    // A break after three polls stops after the first unit's entry.
    host.breakAfterPolls(3);
    EXPECT_THAT(run("ca_sessionid"), ::testing::EndsWith("(Unit:state:CA_Inv_Cache flag:Glut dirty word:CLD dirty word)\n\n"
                                                         "1:LU_READY:8:1:2, "));
    // The failed read is of the SYSCONFIG record, which the expected text places at kAdm + 0x34.
    host.memory.failReads(kAdm + P.sysconfig.offset, 4);
    EXPECT_EQ(run("ca_sessionid"),
              "\nCache related Session ID and other flags/words:\n\n" + readFailed("SYSCONFIG", kAdm + 0x34));
}

}  // namespace
}  // namespace flush_views_test
