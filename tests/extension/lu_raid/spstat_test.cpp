// !spstat and !spsinfo over a small array: the snapshot load, its failures and breaks, and the
// status lines and drive-slot map decoded from it.
#include "framework/abort.h"
#include "framework/flavour_sets.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/status_shared.h"
#include "lu_raid_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace spstat_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

// Each spstat output begins with this line, including runs that fail or break during the load,
// where it is the whole output.
const std::string kLoading = "About to start transfering DRAVEL globals\n";
// The peer and cache-state lines of the fixture's SP A.
const std::string kLines = "Statistics Logging: ENABLED\t PEER SP: PRESENT\nWRITE CACHE: ENABLED\t\t READ CACHE: ENABLED\n";

// Builds one small array over the base fixture's records: three RAID groups, two enclosures and
// the cache, host and SPS words. Each test then places the records into the fake host and runs the
// extension's commands against them.
class SpstatTest : public LuRaidTest {
protected:
    // The enclosure field layouts, used to reach the xPE, descriptor and LCC-read fields that the
    // enclosure section of spstat decodes.
    const brendl::EnclosureLayouts& E = testkit::enclosureLayouts();

    // The base SetUp must come first so that the records and word table exist before arrange()
    // fills them; Flavoured skips this and calls build() so that a profile can be installed in
    // between.
    void SetUp() override {
        LuRaidTest::SetUp();
        arrange();
    }

    // The records, laid out by the flavour in force.
    void arrange() {
        // With SimOddFlag at 1 the local SP reads as SP B (the status test expects "SP B" and
        // spstat_local_is_spb() == 1). Tests that need SP A set it to 0 before placeAll().
        words["VERIDADOR!SimOddFlag"] = 1;
        words["VERIDADOR!log_enabled"] = 1;
        words["VERIDADOR!cm_WriteCacheAllowed"] = 1;
        // State 3 is named ENABLED for both caches, as the status helper tests show, which gives
        // the "WRITE CACHE: ENABLED ... READ CACHE: ENABLED" line.
        words["VERIDADOR!ca_cache_state"] = 3;
        words["VERIDADOR!ca_read_cache_state"] = 3;
        words["VERIDADOR!ca_allow_caching"] = 1;
        // System config 3 counts the peer as configured from either SP (see
        // PeerConfiguredBySystemConfigAndLocalSp), so the peer's table is read and shown as "PEER
        // SP: PRESENT".
        adm.record().set(L.adm.systemConfig, 3);
        cmLocal.set(L.snapshot.peerState, 1);
        // 150 dirty of 2000 pages gives "DP 07%", because percent_of truncates 7.5 to 7.
        writeCache.set(L.snapshot.totalPages, 2000).set(L.snapshot.dirtyPages, 150).set(L.snapshot.unassignedPages, 100);
        peerWriteCache.set(L.snapshot.totalPages, 1800);
        hostInfo.set(L.snapshot.requestsComplete, 12345);
        // Status 2 prints "OK" and 0x80 prints "TE". On SP B the local value appears under "SPS
        // B", which gives "SPS A: TE / SPS B: OK".
        hardware.set(L.snapshot.localSpsStatus, 2).set(L.snapshot.peerSpsStatus, 0x80);

        // The processor enclosure has supply B faulted, which is printed as PSB1: FLT on SP B and
        // PSA1: FLT on SP A.
        RecordImage xpe = testkit::xpePart(env);
        xpe.set(E.xpe.state, 1).set(E.xpe.psInsertedA, 1).set(E.xpe.psInsertedB, 1).set(E.xpe.psFaultedB, 1);
        // Enclosure 0 at position 0 with type and speed 2 prints as "VDX2 0 ... ENC-2G". Enclosure
        // 1 (type and speed 4) prints as "VDX2S 1 ... ENC-4G" and shows fan A as FLT.
        enclosure(0, 0, 2, 2).set(E.lccRead.dpeEncl, 1);
        enclosure(1, 1, 4, 4).set(E.lccRead.multFanFaultA, 1);

        // Group 5: a RAID-5 unit on four drives of enclosure 0 and one of enclosure 1, which rebuilds.
        group(5, 17, 1);
        // With fifteen slots per enclosure, drive 16 is enclosure 1 slot 1, so unit 17 appears as
        // U0017 in both enclosures' rows.
        testkit::bindUnit(adm, 17, 0x1000, 0x100000, {0, 1, 2, 3, 16});
        unit(17, 5, 0x100000, 5);
        // Bound drives in state 4 with one unit show as ENA and carry their unit number.
        for (std::uint32_t d : {0, 1, 2, 3, 16})
            drive(d, 4, 1, 5);
        // The map shows drive 16 as REB.
        adm.fru(16).set(L.fru.fruFlags, 0x800);
        // Group 6: two single-disk units on drive 5.
        group(6, 20, 2);
        // Both units sit on drive 5. Its cell shows the group (G0006) rather than a unit, and its
        // state shows as RDY.
        testkit::bindUnit(adm, 20, 0x2000, 0x1000, {5}, 0);
        testkit::bindUnit(adm, 21, 0x2000, 0x1000, {5}, 1);
        // The group's lunList starts at 20, and rgNextLun links to 21, so the two-unit chain
        // matches numLuns 2.
        unit(20, 3, 0x200000, 6).set(L.unit.rgNextLun, 21);
        unit(21, 3, 0x200000, 6);
        drive(5, 4, 2, 6);
        // Group 7: the hot spare on drive 14.
        group(7, 12, 1);
        // Unit 12 on drive 14 shows as HSR with the cell H0012.
        testkit::bindUnit(adm, 12, 0x20000, 0x1000, {14});
        unit(12, 5, 0x100000, 7);
        drive(14, 4, 1, 7);
        // Off, unbound and powering up.
        adm.fru(7).set(L.fru.state, 1);
        adm.fru(8).set(L.fru.state, 4);
        adm.fru(15).set(L.fru.state, 2);
    }

    // The descriptor's last-read LCC data, both power supplies present.
    RecordImage enclosure(std::uint32_t e, std::uint32_t position, std::uint32_t type, std::uint32_t speed) {
        // The descriptor is marked present with its bus position, type and current speed. The
        // LCC-read record is returned so that callers can set fault or presence bits on it
        // afterwards.
        RecordImage desc = testkit::enclDescPart(env, e);
        desc.set(E.enclDesc.state, 1).set(E.enclDesc.position, position).set(E.enclDesc.enclType, type);
        desc.set(E.enclDesc.currentEnclSpeed, speed);
        RecordImage read = testkit::lccReadPart(desc);
        read.set(E.lccRead.psPresentA, 1).set(E.lccRead.psPresentB, 1);
        return read;
    }
    // Runs with the peer unconfigured, configured, then unconfigured again (SP A).
    void peerKeptWhileUnconfigured() {
        // SP A with config 1 is the one case where the peer is not configured (status helper table
        // {1, 0, 0}), so the first run never reads the peer words.
        words["VERIDADOR!SimOddFlag"] = 0;
        words["VERIDADOR!ca_peer_read_cache_state"] = 8;
        adm.record().set(L.adm.systemConfig, 1);  // SP A alone, before any run saw the peer
        placeAll();
        std::string out = testkit::run("spstat");
        // Since nothing of the peer was read yet, its total and copied read-cache state stay at
        // zero.
        EXPECT_NE(out.find("PEER SP: NONE\n"), std::string::npos);
        EXPECT_NE(out.find("B: TOTAL 0000\n"), std::string::npos);
        EXPECT_EQ(brendl::spstatCopies.peer_read_cache_state, 0u);

        // Config 3 configures the peer, so this run reads its table (1800) and its read-cache
        // state (8).
        adm.record().set(L.adm.systemConfig, 3);
        adm.place(host.memory);
        EXPECT_NE(testkit::run("spstat").find("B: TOTAL 1800\n"), std::string::npos);
        EXPECT_EQ(brendl::spstatCopies.peer_read_cache_state, 8u);

        // The peer leaves the configuration; its target words change but are not read again.
        adm.record().set(L.adm.systemConfig, 1);
        adm.place(host.memory);
        // These target words change after the peer leaves. The next run must still show 1800 and
        // keep 8, which shows that the previous copies are kept rather than re-read or cleared.
        host.memory.put32(wordSymbols().at("VERIDADOR!ca_peer_read_cache_state"), 3);
        host.memory.put32(wordSymbols().at("VERIDADOR!ca_peer_write_cache_table"), 0);
        // clearLogs() empties host.reads, so the loop at the end checks only the reads of the
        // third run.
        host.clearLogs();
        out = testkit::run("spstat");
        EXPECT_NE(out.find("PEER SP: NONE\n"), std::string::npos);
        EXPECT_NE(out.find("B: TOTAL 1800\n"), std::string::npos);
        EXPECT_EQ(out.find("ca_peer_write_cache_table=NULL"), std::string::npos);
        EXPECT_EQ(brendl::peer_write_cache_present(), 1);
        EXPECT_EQ(brendl::spstatCopies.peer_read_cache_state, 8u);
        // Covers the table pointer, the read-state word and the peer table itself; none of the
        // three may appear among this run's reads.
        const std::uint64_t peerWords[] = {wordSymbols().at("VERIDADOR!ca_peer_write_cache_table"),
                                           wordSymbols().at("VERIDADOR!ca_peer_read_cache_state"), kPeerWriteCache};
        for (const auto& read : host.reads)
            for (std::uint64_t peer : peerWords)
                EXPECT_NE(read.address, peer);
    }
    // Each case after a sound run of other, nonzero counts (SP A, peer configured): the cache
    // lines that follow its failure or NULL line, and whether the peer's table counts as present.
    struct TableCase {
        // Names the case in SCOPED_TRACE.
        const char* name;
        // Applied after placeAll(), which would otherwise overwrite a zeroed pointer or clear a
        // read failure.
        std::function<void(SpstatTest&)> breakIt;
        // The output expected between kLoading and "Requests Complete: ", holding the failure or
        // NULL lines, the SP line and the three cache lines.
        std::string shown;
        // The value expected from peer_write_cache_present(); only a zero peer pointer makes it 0.
        int peerPresent;
    };
    // Runs every TableCase under the current profile, then checks that a break inside the table
    // copy aborts quietly.
    void tableCopyFailures() {
        words["VERIDADOR!SimOddFlag"] = 0;
        const std::uint32_t tableSize = L.snapshot.writeCacheTableSize;
        // Whichever piece of the table fails, the message names this same address, as the first
        // three cases show.
        const std::string localFailed = "Read CA_WRITE_CACHE_TABLE @ 0x82000000 failed.\n";
        const std::string peerFailed = "Read CA_WRITE_CACHE_TABLE @ 0x82200000 failed.\n";
        // 30 dirty of 3000 gives 01%. These counts differ from the sound run's, so the output
        // shows which copy the printed numbers came from.
        const std::string local3000 = "A: DP 01% TOTAL 3000 DIRTY 0030\n";
        const std::string peer2500 = "B: TOTAL 2500\nU: DP 100% TOTAL 0200\n";
        // A failure in a later piece still shows the new counts, which come from the table's first
        // piece. A failure at the first piece, or a NULL pointer, shows zeros rather than the
        // previous run's values.
        const std::vector<TableCase> cases = {
            {"local table, a later piece",
             [](SpstatTest& t) { t.host.memory.failReads(kWriteCache + 4096, 1); },
             localFailed + "SP A\n" + kLines + local3000 + peer2500, 1},
            {"local table, its last piece",
             [tableSize](SpstatTest& t) { t.host.memory.failReads(kWriteCache + tableSize - 1, 1); },
             localFailed + "SP A\n" + kLines + local3000 + peer2500, 1},
            {"local table, the first piece",
             [](SpstatTest& t) { t.host.memory.failReads(kWriteCache + 72, 4); },
             localFailed + "SP A\n" + kLines + "A: DP 00% TOTAL 0000 DIRTY 0000\nB: TOTAL 2500\nU: DP 00% TOTAL 0000\n",
             1},
            {"peer table, a later piece",
             [](SpstatTest& t) { t.host.memory.failReads(kPeerWriteCache + 2048, 1); },
             peerFailed + "SP A\n" + kLines + local3000 + peer2500, 1},
            {"peer table, the first piece",
             [](SpstatTest& t) { t.host.memory.failReads(kPeerWriteCache, 1); },
             peerFailed + "SP A\n" + kLines + local3000 + "B: TOTAL 0000\nU: DP 100% TOTAL 0200\n", 1},
            {"local pointer 0",
             [](SpstatTest& t) { t.host.memory.put32(wordSymbols().at("VERIDADOR!ca_write_cache_table"), 0); },
             "ca_write_cache_table=NULL\nSP A\n" + kLines + "A: DP 00% TOTAL 0000 DIRTY 0000\n" + "B: TOTAL 2500\n" +
                 "U: DP 00% TOTAL 0000\n",
             1},
            {"peer pointer 0",
             [](SpstatTest& t) { t.host.memory.put32(wordSymbols().at("VERIDADOR!ca_peer_write_cache_table"), 0); },
             "ca_peer_write_cache_table=NULL\nSP A\n" + kLines + local3000 + "B: TOTAL 0000\nU: DP 100% TOTAL 0200\n",
             0},
            {"local table fails, then the peer pointer 0",
             [](SpstatTest& t) {
                 // Both reports are printed in load order: the local table failure first, then the
                 // NULL peer pointer.
                 t.host.memory.failReads(kWriteCache + 4096, 1);
                 t.host.memory.put32(wordSymbols().at("VERIDADOR!ca_peer_write_cache_table"), 0);
             },
             localFailed + "ca_peer_write_cache_table=NULL\nSP A\n" + kLines + local3000 +
                 "B: TOTAL 0000\nU: DP 100% TOTAL 0200\n",
             0},
            {"both pointers 0",
             [](SpstatTest& t) {
                 t.host.memory.put32(wordSymbols().at("VERIDADOR!ca_write_cache_table"), 0);
                 t.host.memory.put32(wordSymbols().at("VERIDADOR!ca_peer_write_cache_table"), 0);
             },
             "ca_write_cache_table=NULL\nca_peer_write_cache_table=NULL\nSP A\n" + kLines +
                 "A: DP 00% TOTAL 0000 DIRTY 0000\nB: TOTAL 0000\nU: DP 00% TOTAL 0000\n",
             0},
        };
        for (const TableCase& c : cases) {
            SCOPED_TRACE(c.name);
            // reset() drops the previous case's read failures, breaks and logs.
            host.reset();
            writeCache.set(L.snapshot.totalPages, 2000).set(L.snapshot.dirtyPages, 150).set(L.snapshot.unassignedPages, 100);
            peerWriteCache.set(L.snapshot.totalPages, 1800);
            placeAll();
            // The sound run fills the copies with 2000/1800, so the zeros a case expects cannot
            // come from an earlier run.
            const std::string sound = testkit::run("spstat");
            ASSERT_NE(sound.find("A: DP 07% TOTAL 2000 DIRTY 0150\nB: TOTAL 1800\nU: DP 100% TOTAL 0100\n"),
                      std::string::npos);

            // The new counts are placed, and breakIt then spoils only the table read or pointer it
            // targets.
            writeCache.set(L.snapshot.totalPages, 3000).set(L.snapshot.dirtyPages, 30).set(L.snapshot.unassignedPages, 200);
            peerWriteCache.set(L.snapshot.totalPages, 2500);
            placeAll();
            c.breakIt(*this);
            const std::string out = testkit::run("spstat");
            // Splitting at "Requests Complete: " separates the table-dependent part from the rest
            // of the status, which must not change.
            const std::size_t requests = out.find("Requests Complete: ");
            ASSERT_NE(requests, std::string::npos) << out;
            EXPECT_EQ(out.substr(0, requests), kLoading + c.shown);
            // The load went on: the rest is the sound run's.
            EXPECT_EQ(out.substr(requests), sound.substr(sound.find("Requests Complete: ")));
            EXPECT_EQ(brendl::peer_write_cache_present(), c.peerPresent);
        }

        // A break inside the table copy still ends the command silently. The drive maps poll once
        // each, ADM_DATA before each piece but its last.
        host.reset();
        placeAll();
        // The two drive maps poll once each. The database is copied in 1024-byte pieces with a
        // poll before every piece but the last, so (size − 1) / 1024 polls; for a size of 3000
        // that is 2 polls for 3 pieces. The 3 further polls put the break inside the table copy.
        host.breakAfterPolls(2 + (L.adm.size - 1) / 1024 + 3);
        // The third argument is false for runs expected to stop on a break; the output is then
        // only kLoading.
        EXPECT_EQ(testkit::run("spstat", "", false), kLoading);
        EXPECT_EQ(brendl::stickyAbort, 1u);
        const std::uint64_t readState = wordSymbols().at("VERIDADOR!ca_read_cache_state");
        bool inTable = false;
        for (const auto& read : host.reads) {
            // Strictly greater than the table start, so the check proves that the copy was past
            // its first piece when the break came.
            inTable = inTable || (read.address > kWriteCache && read.address < kWriteCache + tableSize);
            // ca_read_cache_state is loaded after the table, so it must never be read once the
            // break has stopped the load.
            EXPECT_NE(read.address, readState);
        }
        EXPECT_TRUE(inTable);
    }
    void group(std::uint32_t g, std::uint32_t first, std::uint32_t luns) {
        // Flag 0x2 with a first unit and a count is the group shape that the map and listings
        // accept.
        adm.group(g).set(L.group.stateFlags, 0x2).set(L.group.lunList, first).set(L.group.numLuns, luns);
    }
    // Returns the unit record so that callers can chain more fields, such as rgNextLun.
    RecordImage unit(std::uint32_t n, std::uint32_t state, std::uint32_t attributes, std::uint32_t g) {
        RecordImage u = adm.unit(n);
        u.set(L.unit.state, state).set(L.unit.luAttributes, attributes).set(L.unit.groupId, g);
        return u;
    }
    void drive(std::uint32_t d, std::uint32_t state, std::uint32_t luns, std::uint32_t g) {
        RecordImage f = adm.fru(d);
        f.set(L.fru.state, state).set(L.fru.numLuns, luns);
        // Only the first group slot of the drive is set; it is the group the map reports for that
        // drive.
        f.element(L.fru.groups, 0).set(brendl::u32(0), g);
    }
};

// The same fixture, built with the layouts of the flavour in force.
struct Flavoured : SpstatTest {
    using SpstatTest::peerKeptWhileUnconfigured;
    using SpstatTest::tableCopyFailures;
    // An empty body makes the fixture concrete, so it can be constructed inside another test's
    // lambda.
    void TestBody() override {}
    // Calls the base SetUp rather than SpstatTest::SetUp, so that useProfile() runs before
    // arrange() and the records are laid out by profile p.
    void build(const brendl::Profile& p) {
        LuRaidTest::SetUp();
        brendl::useProfile(&p);  // a load starts from the library's own
        arrange();
    }
};

// The slot index header is printed once before the enclosure rows.
const std::string kSlotHeader = "\nSlot 0    1    2    3    4    5    6    7    8    9   10   11   12   13   14\n";
// An empty five-column cell, used for a slot with no unit to show.
const std::string kBlank(5, ' ');
std::string blanks(int slots) { return std::string(5 * slots, ' '); }
// Each enclosure has a title line, a supplies/fans/speed line, a row of states and a row of unit
// cells. For enclosure 0 the cells are U0017 in slots 0–3, G0006 in slot 5, *** in slots 7–8 and
// H0012 in slot 14.
const std::string kEnclosures =
    "VDX2 0 (Bus 0, Pos 0) - EnclState: OK - NO FLT\n"
    "PS's A/B:   OK   OK   Fans A/B:   OK   Speeds :  ENC-2G \n"
    "   ENA  ENA  ENA  ENA  REM  RDY  REM  OFF  UNB  REM  REM  REM  REM  REM  HSR \n"
    " U0017U0017U0017U0017" + kBlank + "G0006" + kBlank + "  ***  ***" + blanks(5) + "H0012\n"
    "VDX2S 1 (Bus 0, Pos 1) - EnclState: OK - NO FLT\n"
    "PS's A/B:   OK   OK   Fans A/B:  FLT   OK   Speeds :  ENC-4G \n"
    "   POW  REB  REM  REM  REM  REM  REM  REM  REM  REM  REM  REM  REM  REM  REM \n"
    "   ***U0017" + blanks(13) + "\n";

// The argument is ignored. SimOddFlag 1 makes this SP B: the local table prints under B with the
// dirty percentage, and the peer's prints under A.
TEST_F(SpstatTest, StatusOfSpBWithTwoEnclosures) {
    placeAll();
    EXPECT_EQ(testkit::run("spstat", "ignored"),
              kLoading +
                  "SP B\n"
                  "Statistics Logging: ENABLED\t PEER SP: PRESENT\n"
                  "WRITE CACHE: ENABLED\t\t READ CACHE: ENABLED\n"
                  "A: TOTAL 1800 \n"
                  "B: DP 07% TOTAL 2000 DIRTY 0150\n"
                  "U: DP 100% TOTAL 0100\n"
                  "Requests Complete: 12345\n"
                  "SPS A: TE\n"
                  "SPS B: OK"
                  "\n\nxPE EnclState: OK - NO FLT\n"
                  "\nxPE Power Supplies:\tPSB0: OK\tPSB1: FLT\n"
                  "xPE Peer Power Supplies: OK\n" +
                  kSlotHeader + kEnclosures);
    // After the run, the copied local-SP word and the ADM_DATA address must hold what the load
    // read.
    EXPECT_EQ(brendl::sim_odd_flag_copy, 1u);
    EXPECT_EQ(brendl::spstat_local_is_spb(), 1);
    EXPECT_EQ(brendl::admDataAddress, kAdm);
}

// The array database and the status words, laid out by each flavour's own records, read alike
// under every flavour; the enclosure section from the xPE on follows each flavour's own layouts.
TEST_F(SpstatTest, EveryThirtyTwoBitFlavourReadsTheSameArray) {
    placeAll();
    // Up to the SPS lines; the line breaks before the processor enclosure are the flavour's.
    auto arrayPart = [](const std::string& shown) {
        std::string part = shown.substr(0, shown.find("\nxPE "));
        return part.substr(0, part.find_last_not_of('\n') + 1);
    };
    std::string whole = testkit::run("spstat");
    std::string own = arrayPart(whole);
    ASSERT_NE(own.find("Requests Complete: 12345\n"), std::string::npos);
    // Each flavour builds its own fixture, so the records are laid out by that profile's layouts,
    // while the output of the default run is the reference.
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        Flavoured flavoured;
        flavoured.build(p);
        flavoured.placeAll();
        std::string shown = testkit::run("spstat");
        EXPECT_EQ(arrayPart(shown), own);
        // The first platform's older driver shows the same map from its shorter drive entries.
        if (brendl::inFlavours(brendl::kFirstPlatform)) {
            // Only under the first platform must the whole output, maps included, match the
            // default run.
            EXPECT_EQ(shown, whole);
        }
    });
}

// SP A with caching disallowed shows zero counts although the tables hold 2000/150/100. The local
// SPS (status 2) prints under A as OK and the peer's 0x80 under B as TE.
TEST_F(SpstatTest, OnSpAWithoutCachingEveryCountIsZero) {
    words["VERIDADOR!SimOddFlag"] = 0;
    words["VERIDADOR!ca_allow_caching"] = 0;
    placeAll();
    std::string out = testkit::run("spstat");
    EXPECT_NE(out.find("SP A\n"), std::string::npos);
    EXPECT_NE(out.find("A: DP 00% TOTAL 0000 DIRTY 0000\nB: TOTAL 0000\nU: DP 00% TOTAL 0000\n"), std::string::npos);
    EXPECT_NE(out.find("SPS A: OK\nSPS B: TE\n\nxPE"), std::string::npos);
    EXPECT_NE(out.find("\nxPE Power Supplies:\tPSA0: OK\tPSA1: FLT\n"), std::string::npos);
}

// tableCopyFailures() runs once for each 32-bit flavour, each on a freshly built fixture.
TEST_F(SpstatTest, AFailedTableCopyGoesOnWithThePiecesReadAndAZeroPointerCountsAsAbsent) {
    testkit::forEachTarget32Flavour([](const brendl::Profile& p) {
        Flavoured f;
        f.build(p);
        f.tableCopyFailures();
    });
}

// peerKeptWhileUnconfigured() runs once for each 32-bit flavour.
TEST_F(SpstatTest, WithoutAConfiguredPeerItsTableAndReadStateAreNotReadButKept) {
    testkit::forEachTarget32Flavour([](const brendl::Profile& p) {
        Flavoured f;
        f.build(p);
        f.peerKeptWhileUnconfigured();
    });
}

// Before any spstat the copies are empty, so spsinfo prints SPA, NR and no caching problems.
TEST_F(SpstatTest, SpsinfoShowsWhatTheLastSpstatLoaded) {
    EXPECT_EQ(testkit::run("spsinfo"),
              "Information on SPS for SPA\n  State/Configuration  : NR\nZOV Caching Status - \tNo Problems\n");
    words["VERIDADOR!ZOV_CachingStatus"] = 0x22;
    placeAll();
    testkit::run("spstat");
    host.clearLogs();
    EXPECT_EQ(testkit::run("spsinfo", "ignored"),
              "Information on SPS for SPB\n"
              "  State/Configuration  : OK\n"
              "ZOV Caching Status - \tCannot support Write Caching\n"
              "\tCMI Faulted\n"
              "\tVDX0 Fan Faulted\n");
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(SpstatTest, SpsinfoListsEveryCachingReasonInItsOrder) {
    // With every bit set, all seven reasons are listed, in this fixed order.
    words["VERIDADOR!ZOV_CachingStatus"] = 0xFFFFFFFF;
    placeAll();
    testkit::run("spstat");
    EXPECT_EQ(testkit::run("spsinfo"),
              "Information on SPS for SPB\n"
              "  State/Configuration  : OK\n"
              "ZOV Caching Status - \tCannot support Write Caching\n"
              "\tCMI Faulted\n\tSPS Not Available\n\txPE Fan Faulted\n\txPE Power Supply Faulted\n"
              "\tVDX0 Fan Faulted\n\tVDX0 Power Supply Faulted\n\tVault LUN Faulted\n");
}

struct SpsCase {
    const char* name;
    // code goes to the local SPS status; the other four fields are written to the same-named
    // target words before each run.
    std::uint32_t code, testingInfo, kw22, shortTest, ignore;
    std::string text;
};

// Each case places its words and runs spstat to load them, then spsinfo to print them. The cases
// show that the short-test suffix beats the ignore suffix and that the peer's testing bits
// (0x20000000, 0x100000) add nothing to the local text.
TEST_F(SpstatTest, SpsTextOfTheLocalSps) {
    const SpsCase cases[] = {
        {"ready", 2, 0, 0, 0, 0, "OK"},
        {"ready, short test", 2, 0, 0, 1, 0, "OK  SPS SHORT TEST ENABLED"},
        {"ready, short test wins over ignore", 2, 0, 0, 1, 1, "OK  SPS SHORT TEST ENABLED"},
        {"ready, ignored", 2, 0, 0, 0, 1, "OK  DEBUG - IGNORE REAL SPS STATUS"},
        {"type not supported", 0x200, 0x10000000, 0, 0, 0, "OK  SPS Type Not Supported"},
        {"peer's type not supported", 0x200, 0x20000000, 0, 0, 0, "OK"},
        {"power cable 1", 2, 0x10000, 0, 0, 0, "OK  Invalid Power Cable1"},
        {"power cable 2", 2, 0x20000, 0, 0, 0, "OK  Invalid Power Cable2"},
        {"serial cable", 2, 0x40000, 0, 0, 0, "OK  Invalid Serial Cable"},
        {"unknown config", 0x200, 0x80000, 0, 0, 0, "OK  Unknown Config"},
        {"multiple cables", 2, 0x30000, 0, 0, 0, "OK  Invalid Multiple Cables"},
        {"peer's cable code", 2, 0x100000, 0, 0, 0, "OK"},
        {"testing", 0x81, 0, 0, 0, 0, "TE"},
        {"2.2 kW", 0x80, 0, 1, 0, 0, "  (2.2KW)  TE"},
        {"not present", 0x20000, 0, 1, 0, 0, "--"},
        {"faulted", 0x4, 0, 0, 0, 0, "FLT"},
        {"faulted high bit", 0x10000, 0, 0, 0, 0, "FLT"},
        {"not ready", 0x1, 0, 0, 0, 0, "NR"},
    };
    for (const SpsCase& c : cases) {
        SCOPED_TRACE(c.name);
        hardware.set(L.snapshot.localSpsStatus, c.code);
        words["VERIDADOR!SpsTestingInfo"] = c.testingInfo;
        words["VERIDADOR!ZOV_2_2KwSpsPresent"] = c.kw22;
        words["VERIDADOR!zov_short_sps_test"] = c.shortTest;
        words["VERIDADOR!ca_ignore_sps_state"] = c.ignore;
        placeAll();
        testkit::run("spstat");
        std::string out = testkit::run("spsinfo");
        // Only the state line is compared; the output is cut where the ZOV caching line starts.
        EXPECT_EQ(out.substr(0, out.find("ZOV")), "Information on SPS for SPB\n  State/Configuration  : " + c.text + "\n");
    }
}

TEST_F(SpstatTest, SpsTextOfThePeerCarriesNoMarkerNorSuffix) {
    hardware.set(L.snapshot.peerSpsStatus, 2);
    words["VERIDADOR!SpsTestingInfo"] = 0x20200000;
    words["VERIDADOR!ZOV_2_2KwSpsPresent"] = 1;
    words["VERIDADOR!zov_short_sps_test"] = 1;
    placeAll();
    testkit::run("spstat");
    // spstat_sps_text writes into a caller buffer of kSpsTextRoom bytes.
    char text[brendl::kSpsTextRoom];
    brendl::spstat_sps_text(1, text);
    EXPECT_STREQ(text, "OK  SPS Type Not Supported");
    hardware.set(L.snapshot.peerSpsStatus, 2);
    words["VERIDADOR!SpsTestingInfo"] = 0x200000;
    placeAll();
    testkit::run("spstat");
    brendl::spstat_sps_text(1, text);
    EXPECT_STREQ(text, "OK  Invalid Power Cable2");
    brendl::spstat_sps_text(2, text);
    EXPECT_STREQ(text, "--");
}

struct LoadFailure {
    const char* name;
    std::function<void(testkit::FakeHost&)> breakIt;
    std::string message;
};

// Each failure ends the command right after kLoading with one message. For read failures the
// message names the symbol and an address that stays the same wherever in the object the failing
// byte lies.
TEST_F(SpstatTest, ALoadFailureEndsTheCommandWithItsMessage) {
    const std::vector<LoadFailure> cases = {
        {"drive map symbol", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!phy_to_log_fru", 0); },
         "GetExpression(VERIDADOR!phy_to_log_fru) failed.\n"},
        {"drive map", [](testkit::FakeHost& h) { h.memory.failReads(kLogToPhy + 1500, 1); },
         "Read VERIDADOR!log_to_phy_fru @ 0x80002000 failed.\n"},
        {"local SP word", [](testkit::FakeHost& h) { h.memory.failReads(0x80003000, 4); },
         "Read VERIDADOR!SimOddFlag @ 0x80003000 failed.\n"},
        {"host info", [](testkit::FakeHost& h) { h.memory.failReads(kHostInfo + 36, 4); },
         "Read VERIDADOR!host_info @ 0x80003100 failed.\n"},
        {"database pointer symbol", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!adm_data_ptr", 0); },
         "GetExpression(VERIDADOR!adm_data_ptr) failed.\n"},
        {"database", [](testkit::FakeHost& h) { h.memory.failReads(kAdm + 3000000, 1); },
         "Read ADM_DATA_HANDLE @ 0x81000000 failed.\n"},
        {"write-cache table pointer", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!ca_write_cache_table", 0); },
         "GetExpression(VERIDADOR!ca_write_cache_table) failed.\n"},
        {"CM_LOCAL", [](testkit::FakeHost& h) { h.memory.failReads(kCmLocal + 900, 1); },
         "Read VERIDADOR!cm_local @ 0x80004000 failed.\n"},
        {"hardware information", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!hardware_information", 0); },
         "GetExpression(VERIDADOR!hardware_information) failed.\n"},
        {"environment", [](testkit::FakeHost& h) { h.memory.failReads(kEnvironLocal + 20000, 1); },
         "Read VERIDADOR!cm_environ_local @ 0x80010000 failed.\n"},
        {"last word", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!SpsTestingInfo", 0); },
         "GetExpression(VERIDADOR!SpsTestingInfo) failed.\n"},
    };
    for (const LoadFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // reset() removes the previous case's failure or unresolved symbol before the records are
        // placed again.
        host.reset();
        placeAll();
        c.breakIt(host);
        EXPECT_EQ(testkit::run("spstat"), kLoading + c.message);
    }
}

TEST_F(SpstatTest, AFailedOrInterruptedDatabaseCopyKeepsThePreviousCopy) {
    placeAll();
    testkit::run("spstat");
    // The first load fills the mirror; the later changes must not reach it.
    ASSERT_EQ(brendl::admMirror().unit(17).word(L.unit.unitType), 0x1000u);

    adm.unit(17).set(L.unit.unitType, 0x8000);
    adm.place(host.memory);
    // The two drive maps poll once each; the break comes inside the database copy.
    host.breakAfterPolls(5);
    EXPECT_EQ(testkit::run("spstat", "", false), kLoading);
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // The mirror still holds 0x1000, so an interrupted copy does not overwrite the previous copy.
    EXPECT_EQ(brendl::admMirror().unit(17).word(L.unit.unitType), 0x1000u);

    // A read failure far into the database also leaves the previous mirror in place.
    host.memory.failReads(kAdm + 4000000, 1);
    EXPECT_EQ(testkit::run("spstat"), kLoading + "Read ADM_DATA_HANDLE @ 0x81000000 failed.\n");
    EXPECT_EQ(brendl::admMirror().unit(17).word(L.unit.unitType), 0x1000u);
}

TEST_F(SpstatTest, FansAndSuppliesWithOneSupplyAbsent) {
    // The LCC-read record of enclosure 1; the edits show on its "PS's A/B" line.
    RecordImage read = testkit::lccReadPart(testkit::enclDescPart(env, 1));
    read.set(E.lccRead.psPresentB, 0).set(E.lccRead.psFaultA, 1);
    placeAll();
    std::string out = testkit::run("spstat");
    // An absent supply B shows "--" for both its supply and its fan, while present supply A shows
    // its fault.
    EXPECT_NE(out.find("PS's A/B:  FLT   --   Fans A/B:   OK   --   Speeds :  ENC-4G \n"), std::string::npos) << out;
    // With supply A absent, its fan prints "--" even though a fan-A fault bit is set.
    read.set(E.lccRead.singleFanFaultA, 1).set(E.lccRead.psPresentB, 1).set(E.lccRead.psPresentA, 0);
    placeAll();
    out = testkit::run("spstat");
    EXPECT_NE(out.find("PS's A/B:   --   OK   Fans A/B:   --   OK   Speeds :  ENC-4G \n"), std::string::npos) << out;
}

TEST_F(SpstatTest, DriveNumbersOutsideTheTablesShowAsOff) {
    // Slot 3 maps to a drive number past the tables, so it shows OFF and "***".
    phyToLog[3] = 5000;
    // A group number and partition index beyond the tables make slot 1 print "***", while its
    // state stays ENA.
    adm.fru(1).element(L.fru.groups, 0).set(brendl::u32(0), 9999);
    adm.fru(1).element(L.fru.partitions, 0).set(L.partition.lunFruInfoIndex, 99);
    // An out-of-range hot-spare number leaves slot 2 showing U0017.
    adm.fru(2).set(L.fru.hotFru, 7000);
    placeAll();
    std::string out = testkit::run("spstat");
    EXPECT_NE(out.find("   ENA  ENA  ENA  OFF  REM  RDY"), std::string::npos) << out;
    EXPECT_NE(out.find(" U0017  ***U0017  ***     G0006"), std::string::npos) << out;
}

}  // namespace
}  // namespace spstat_test
