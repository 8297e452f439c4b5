// The record layouts of the 32-bit-target flavours: fields lie inside their records without
// overlapping, and the cross-checks that the documentation gives hold.
#include "enclosure/cmm_layouts.h"
#include "enclosure/env_layouts.h"
#include "enclosure/lcc_layouts.h"
#include "framework/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace layouts_test {
namespace {

using brendl::Field;
using brendl::Table;

// Holds a half-open byte range [begin, end) inside a record, named for failure messages.
struct Place {
    std::string name;
    std::uint64_t begin, end;
};

// Collects the places of one record: fields at a base, and tables as their whole extent.
class Record {
public:
    // The size is the record's length in bytes, and no place may end past it.
    Record(std::string name, std::uint64_t size) : name_(std::move(name)), size_(size) {}
    // Fields that present() rejects for this flavour are not recorded, so they take part in
    // neither the bounds nor the overlap checks. The base moves a field that is given relative to
    // a part of the record. For example, base 100 with offset 4 and width 2 gives [104, 106).
    Record& field(const char* name, Field f, std::uint64_t base = 0) {
        if (brendl::present(f))
            places_.push_back({name, base + f.offset, base + f.offset + f.width});
        return *this;
    }
    // used: the bytes of the last element that are read (all of it unless given).
    Record& table(const char* name, const Table& t, std::uint64_t base = 0, std::uint64_t used = 0) {
        // A table with no elements takes no bytes and is left out.
        if (t.count == 0)
            return *this;
        // A used value of 0 means the whole stride, so a last element that uses zero bytes cannot
        // be expressed.
        std::uint64_t last = used ? used : t.stride;
        // The extent covers count-1 full strides plus the used bytes of the last element. For
        // example, offset 16, stride 8, count 3 and used 0 give [16, 40). The stride is widened to
        // 64 bits before the multiply.
        places_.push_back({name, base + t.offset, base + t.offset + std::uint64_t{t.stride} * (t.count - 1) + last});
        return *this;
    }
    // Fields of an element, checked against the element's stride.
    static void element(const std::string& name, const Table& t, std::initializer_list<std::pair<const char*, Field>> fields) {
        Record r(name, t.stride);
        for (const auto& [n, f] : fields)
            r.field(n, f);
        r.check();
    }
    // Sorting by begin lets the check compare neighbours only. If a place overlaps any later
    // place, it also overlaps the one right after it, because that one begins no later. Places
    // that touch, where end equals the next begin, pass.
    void check() {
        // The trace puts the record's name on every failure raised below.
        SCOPED_TRACE(name_);
        std::sort(places_.begin(), places_.end(), [](const Place& a, const Place& b) { return a.begin < b.begin; });
        for (std::size_t i = 0; i < places_.size(); ++i) {
            EXPECT_LE(places_[i].end, size_) << places_[i].name << " lies beyond the record";
            if (i > 0) {
                EXPECT_LE(places_[i - 1].end, places_[i].begin) << places_[i - 1].name << " overlaps " << places_[i].name;
            }
        }
    }

private:
    std::string name_;
    std::uint64_t size_;
    std::vector<Place> places_;
};

// Each instance receives one flavour's profile and checks that profile's 32-bit-target layouts.
class LayoutTest : public ::testing::TestWithParam<const brendl::Profile*> {};

TEST_P(LayoutTest, FieldsLieInsideTheirRecordsWithoutOverlap) {
    const brendl::EnclosureLayouts& E = *GetParam()->target32.enclosure;
    const auto& env = E.environLocal;
    // The xPE part has only a start offset, so it is given as one element that runs from xpe up to
    // where statusChangeCount begins. The fields that follow must therefore start at or after that
    // point.
    Record("CM_ENVIRON_LOCAL", env.size)
        .field("max", env.maxEnclosures).field("num", env.numEnclosures).field("flags", env.flags)
        .table("descriptors", env.descriptors).table("xpe", {env.xpe, env.statusChangeCount.offset - env.xpe, 1})
        .field("status", env.statusChangeCount).field("pbu", env.pbuState).field("md", env.mdDeadsOutstanding)
        .field("pf", env.pfSniffsOutstanding).field("map", env.enclMapType).field("alpa", env.hbaAlpa)
        .field("cur", env.currentBusSpeed).field("pos", env.possibleBusSpeed).field("state", env.speedState)
        .field("count", env.speedEnclCount).field("req", env.requestedSpeed).field("dup", env.duplicateEnclAddress)
        .field("encl gone", env.lastEnclosureGone).field("drv gone", env.lastDriveGone)
        .field("unstable", env.unstableEnclAddress).table("stability", env.stability)
        .check();
    // Each stability element's four fields must fit its stride.
    Record::element("ENCL_STABILITY_INFO", env.stability,
                    {{"first", E.stability.firstRemoval}, {"last", E.stability.lastRemoval},
                     {"count", E.stability.removals}, {"unstable", E.stability.isUnstable}});

    const auto& d = E.enclDesc;
    // One descriptor is one element of the environment's descriptor table, so its length is that
    // table's stride.
    Record desc("CM_ENCL_DESC", env.descriptors.stride);
    for (Field f : {d.address, d.position, d.state, d.faultSymptom, d.flags, d.driveDiscoveryPending,
                    d.driveInsertsPending, d.driveRemovesPending, d.driveInsertRetries, d.driveRemoveRetries,
                    d.softwarePbcMask, d.softwareLedMask, d.numWritesOutstanding, d.debounceCount, d.debounceMatches,
                    d.twoGigMode, d.cablePortOpen, d.enclType, d.enclDriveType, d.psWattageA, d.psWattageB,
                    d.currentEnclSpeed, d.maxEnclSpeed, d.maxLccSpeed, d.currentLccSpeed, d.lccType, d.lccChannelFault,
                    d.duplicateEnclCount, d.verifyAfterWrite, d.disableReadErrors, d.disableWriteErrors, d.newlyAdded,
                    d.faultLedReason})
        desc.field("descriptor field", f);
    // The last port element's unread tail reaches into the fault-LED reason word.
    const auto& p = E.lccPortStats;
    // The used length ends at the last byte of timeHistory. Bytes of the last port element past
    // that point are not counted, so they may share space with later fields. For example,
    // timeHistory at 20 with width 4 gives a used length of 24.
    desc.table("debug", d.debugRegisters).table("port stats", d.portStats, 0, p.timeHistory.offset + p.timeHistory.width);
    // The read fields are offsets within the read-state part, so they are placed at d.readState
    // inside the descriptor.
    const auto& r = E.lccRead;
    for (Field f : {r.drvPbcBmask, r.drvInsBmask, r.drvFltBmask, r.drvPbcStatusBmask, r.psShutA, r.psShutB,
                    r.psPresentA, r.psPresentB, r.psFaultA, r.psFaultB, r.singleFanFaultA, r.singleFanFaultB,
                    r.multFanFaultA, r.multFanFaultB, r.thermalFaultA, r.thermalFaultB, r.peerLccIns, r.peerLccFault,
                    r.rackMount, r.midplaneRev, r.lccSlot, r.dpeEncl, r.busId, r.enclFaultIndicated, r.cablePortByp0,
                    r.cablePortByp1, r.cableIn1Gig0, r.cableIn1Gig1, r.cableSignalLoss0, r.cableSignalLoss1,
                    r.cableLatchedSignalLoss0, r.cableLatchedSignalLoss1, r.psAcFailA, r.psAcFailB, r.mcCableFault0,
                    r.mcCableFault1, r.cable1Input, r.enclType, r.extStateChg, r.enclMapReq, r.voltMarginHigh,
                    r.voltMarginLow})
        desc.field("LCC_ReadB field", f, d.readState);
    // The write fields are likewise offsets within the write-state part.
    const auto& w = E.lccWrite;
    for (Field f : {w.pbcBmask, w.pbcOdisBmask, w.drvLedBmask, w.shutdownA, w.shutdownB, w.lccFaultLed, w.enclFaultLed,
                    w.bypassLoop0, w.bypassLoop1, w.disableCableOut0, w.disableCableOut1, w.bypassCable0,
                    w.bypassCable1, w.disablePbcOutSpa, w.disablePbcOutSpb, w.disableMcOut0, w.disableMcOut1})
        desc.field("LCC_WB field", f, d.writeState);
    // The status fields are offsets within the enclosure-status part.
    const auto& s = E.lccEnclStatus;
    for (Field f : {s.drvInitFltBmask, s.genFltChg, s.genFltBytes0, s.genFltBytes1, s.drvWrongSpeedBmask,
                    s.midplaneSpeed, s.currentSpeed, s.peerCmiError, s.peerComError, s.peerRcvError, s.midplaneId, s.pcbId})
        desc.field("LCC_RetEnclStatB field", f, d.enclStatus);
    // A single check covers the descriptor's own fields and all three parts, so a part's fields
    // may not overlap the descriptor's fields either.
    desc.check();
    // Each debug register element holds an AND mask and an OR mask within its stride.
    Record::element("LCC_DebugB register", d.debugRegisters, {{"and", E.lccDebug.andMask}, {"or", E.lccDebug.orMask}});
    Record::element("LCC_RetEnclCTSStatsElement", d.portStats,
                    {{"lcv", p.lcvSum}, {"crc", p.crcSum}, {"lip", p.lipSum}, {"lcv h", p.lcvHistory},
                     {"crc h", p.crcHistory}, {"lip h", p.lipHistory}, {"time h", p.timeHistory}});

    const auto& x = E.xpe;
    // The xPE fields are offsets from env.xpe. This record runs from there to the end of
    // CM_ENVIRON_LOCAL, so it bounds them only by the end of the whole structure.
    Record xpe("CM_XPE_ENV_DESC within CM_ENVIRON_LOCAL", env.size - env.xpe);
    for (Field f : {x.state, x.faultSymptom, x.flags, x.numWritesOutstanding, x.writeShutdownA, x.writeShutdownB,
                    x.writeEnclFaultLed, x.psInsertedA, x.psFaultedA, x.psShutdownA, x.psAcFailA, x.psThermalA,
                    x.psInsertedB, x.psFaultedB, x.psShutdownB, x.psAcFailB, x.psThermalB, x.fanCount, x.multFanFault,
                    x.enclFaultIndicated, x.debounceCount, x.debounceMatches, x.faultLedReason})
        xpe.field("xPE field", f);
    xpe.table("fans", x.fanFaults).table("fan modules", x.fanModules).table("port stats", x.portStats).check();
    Record xpePort("XPE_Port_Error_Stats", x.portStats.stride);
    // Each counter adds one sum and one history field. All pairs must sit side by side with the
    // time history without overlapping.
    for (int k = 0; k < brendl::XpePortStatsLayout::kCounters; ++k)
        xpePort.field("sum", E.xpePortStats.sums[k]).field("history", E.xpePortStats.histories[k]);
    xpePort.field("times", E.xpePortStats.timeHistory).check();

    const auto& b = E.beEnviron;
    // The outer record holds only the bus table. One bus element is checked as a record of its own
    // below.
    Record("CM_BE_ENVIRON", b.size).table("buses", b.buses).check();
    Record bus("CM_BE_BUS_INFO", b.buses.stride);
    for (Field f : {b.flags, b.busNumber, b.timeoutId, b.discoverMode, b.discoverRetries, b.discoverCount,
                    b.discoverFound, b.discoverAttempts, b.discoverSuccess, b.loopFaultSymptom, b.smuId,
                    b.recoveryState, b.chainPos, b.loopState, b.drvEnclosure, b.drvArrayIndex, b.drvDiscovered,
                    b.drvFailed})
        bus.field("bus field", f);
    // The recovery and drive tables share the bus element with the plain fields listed above.
    bus.table("recovery enclosures", b.recoveryEnclosures).table("drive entries", b.drvEntries);
    // The SFP fields are offsets within the SFP part, placed at b.sfp inside the bus element.
    for (Field f : {E.sfp.condition, E.sfp.subcondition, E.sfp.cableLengthStatus, E.sfp.cableLength,
                    E.sfp.speedStatus, E.sfp.speedMask, E.sfp.hwTypeStatus, E.sfp.hwType, E.sfp.frumonNotified,
                    E.sfp.equalization, E.sfp.preEmphasis})
        bus.field("SFP field", f, b.sfp);
    bus.check();

    // These LCC layouts come from the same flavour's 32-bit target.
    const auto& g = *GetParam()->target32.lcc;
    Record rb("LCC_RB", g.rb.size);
    for (Field f : {g.rb.prev, g.rb.next, g.rb.cmdStatus, g.rb.command, g.rb.enclAddr, g.rb.callback, g.rb.param1,
                    g.rb.param2, g.rb.timeoutId, g.rb.isAsync})
        rb.field("LCC_RB field", f);
    rb.check();
    // The update record mixes scalar fields with six tables, which are added in two chains before
    // the check.
    const auto& u = g.mcUpdate;
    Record update("LCC_MC_UPDATE_FSM", u.size);
    for (Field f : {u.upgradeAll, u.maxEnclTypes, u.enclUpgrading, u.retryCount, u.eraseRetryCount, u.enclToDownload,
                    u.enclCompleted, u.percentComplete, u.pollInterval, u.statusCode, u.errorCode, u.issueEdsr})
        update.field("update field", f);
    update.table("types", u.enclTypes).table("revisions", u.revisions).table("paths", u.paths).table("bad", u.badMc);
    update.table("bad revisions", u.badRevisions).table("download status", u.downloadStatus).check();

    const auto& c = *GetParam()->target32.cmm;
    // The common descriptor is checked here only as a field of the pool. Its own contents are
    // checked in the next record.
    Record pool("CMM_POOL_DESCRIPTOR", c.poolSize);
    for (Field f : {c.poolNextLink, c.isUserPool, c.termOfUsage, c.inuseClientQueue, c.commonDescriptor})
        pool.field("pool field", f);
    pool.check();
    Record common("CMM_POOL_COMMON_DESCRIPTOR", c.commonSize);
    // The segments table is added before the fields. Order does not matter because check sorts the
    // places.
    common.table("segments", c.segments);
    for (Field f : {c.poolType, c.allocationUnitSize, c.totalAllocationUnits, c.freeAllocationUnits,
                    c.maxContiguousFree, c.freeEntries, c.inuseMemoryQueue})
        common.field("common field", f);
    common.check();
    Record client("CMM_CLIENT_DESCRIPTOR", c.clientSize);
    // The name is given as one element as long as clientName.room, so the whole room it reserves
    // counts, not just a field width.
    client.field("next", c.clientNextLink).table("name", {c.clientName.offset, c.clientName.room, 1});
    // The client embeds a pool descriptor at minimumPool and a common descriptor at
    // minimumPoolCommon. Each spans the full size of its own record.
    client.table("minimum pool", {c.minimumPool, c.poolSize, 1}).table("its common", {c.minimumPoolCommon, c.commonSize, 1});
    for (Field f : {c.currentSmallAlloc, c.currentMemory, c.maximumMemory, c.backingPool, c.deferredRequests})
        client.field("client field", f);
    client.check();
    Record descriptor("CMM_MEMORY_DESCRIPTOR", c.descriptorSize);
    for (Field f : {c.descriptorNextLink, c.memoryAddress, c.virtualAddress, c.allocationUnits, c.descriptorPool,
                    c.descriptorClient})
        descriptor.field("descriptor field", f);
    descriptor.check();
}

// Each of the four flavours gets one instance, and the instance's name suffix is the profile's
// name.
INSTANTIATE_TEST_SUITE_P(Target32, LayoutTest,
                         ::testing::Values(&brendl::flavours::n1, &brendl::flavours::o1, &brendl::flavours::n2,
                                           &brendl::flavours::o2),
                         [](const auto& info) { return std::string(info.param->name); });

// Positions the documentation gives in whole-record terms, against the newest layouts' parts.
TEST(NewestLayouts, CrossChecksOfTheDocumentation) {
    // Only the n1 layouts are checked, so reordering a part or a field in n1 changes these sums.
    const brendl::EnclosureLayouts& E = *brendl::flavours::n1.target32.enclosure;
    const brendl::EnclDescLayout& d = E.enclDesc;
    // Each check adds a part's base within the descriptor to a field's offset inside that part,
    // giving the field's position in the whole descriptor.
    EXPECT_EQ(d.writeState + E.lccWrite.drvLedBmask.offset, 88u);
    EXPECT_EQ(d.writeState + E.lccWrite.enclFaultLed.offset, 92u);
    EXPECT_EQ(d.readState + E.lccRead.drvInsBmask.offset, 174u);
    EXPECT_EQ(d.readState + E.lccRead.psFaultA.offset, 196u);
    EXPECT_EQ(d.readState + E.lccRead.singleFanFaultB.offset, 212u);
    EXPECT_EQ(d.readState + E.lccRead.thermalFaultB.offset, 228u);
    EXPECT_EQ(d.readState + E.lccRead.mcCableFault1.offset, 320u);
    // A position in the xPE part plus env.xpe gives a position within CM_ENVIRON_LOCAL.
    EXPECT_EQ(E.environLocal.xpe + E.xpe.portStats.offset, 23168u);
    // The PS B fields lie at the same distance from their PS A counterparts, at both the first and
    // the last field checked.
    EXPECT_EQ(E.xpe.psInsertedB.offset - E.xpe.psInsertedA.offset, 56u);
    EXPECT_EQ(E.xpe.psThermalB.offset - E.xpe.psThermalA.offset, 56u);
    EXPECT_EQ(E.environLocal.xpe + E.xpe.faultLedReason.offset, 23084u);
    // These sums locate fields of the first bus element within CM_BE_ENVIRON.
    EXPECT_EQ(E.beEnviron.buses.offset + E.beEnviron.smuId.offset, 72u);
    EXPECT_EQ(E.beEnviron.buses.offset + E.beEnviron.sfp, 3800u);
    // This is a distance inside one bus element, so it does not depend on where the bus table
    // begins.
    EXPECT_EQ(E.beEnviron.drvEntries.offset - E.beEnviron.drvEnclosure.offset, 16u);
    const brendl::McUpdateLayout& u = brendl::flavours::n1.target32.lcc->mcUpdate;
    // The offset plus stride times count is the byte just past the whole download status table.
    EXPECT_EQ(u.downloadStatus.offset + u.downloadStatus.stride * u.downloadStatus.count, 3376u);
}

}  // namespace
}  // namespace layouts_test
