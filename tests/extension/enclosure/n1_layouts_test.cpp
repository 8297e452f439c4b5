// The newest first-platform flavour's environment, link-control-card and memory-manager layouts,
// pinned to the offsets, widths, strides and sizes that the documentation of those records gives.
// Each value below is written from that documentation, not from the layout tables.
#include "enclosure/cmm_layouts.h"
#include "enclosure/env_layouts.h"
#include "enclosure/lcc_layouts.h"
#include "framework/profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace n1_layouts_test {
namespace {

using brendl::Field;
using brendl::Table;

// Checks the n1 flavour's 32-bit enclosure, link-control-card and memory-manager layout objects
// against expected numbers, with one gtest case per group of related records. Each case builds
// rows that pair a label, an actual layout value and an expected number, and passes them to one of
// three helpers. expectSizes compares plain integers, expectTables compares repeated entries by
// start, stride and optional count, and expectFields compares single members by offset and byte
// width. The layouts are read through three references bound once at namespace scope, so no case
// changes state another one uses. Every check is non-fatal, so one run reports every mismatched
// row rather than stopping at the first.
struct FieldRow {
    const char* name;
    Field actual;
    std::uint32_t offset;
    std::uint32_t width;  // bytes
};

// One repeated record: where its first entry starts, the byte distance from one entry to the next,
// and how many entries there are. expectTables compares the count only when it is nonzero.
struct TableRow {
    const char* name;
    Table actual;
    std::uint32_t offset, stride, count;  // count 0: not given by the documentation
};

// Compares any two integers, so rows also cover lone offsets, counts and markers, such as a queue
// header's offset or the number of buses.
struct SizeRow {
    const char* name;
    std::uint32_t actual, want;
};

// Compares offset and width for each row. SCOPED_TRACE adds the record name to every failure
// raised during this call, and the row name is streamed onto each failing check, so a message
// names both the record and the member. EXPECT_EQ keeps going after a mismatch, so all rows are
// always compared.
void expectFields(const char* record, const std::vector<FieldRow>& rows) {
    SCOPED_TRACE(record);
    for (const auto& r : rows) {
        EXPECT_EQ(r.actual.offset, r.offset) << r.name;
        EXPECT_EQ(r.actual.width, r.width) << r.name;
    }
}

// No trace label is pushed here, so a failing table is identified by its row name alone.
void expectTables(const std::vector<TableRow>& rows) {
    for (const auto& r : rows) {
        EXPECT_EQ(r.actual.offset, r.offset) << r.name;
        EXPECT_EQ(r.actual.stride, r.stride) << r.name;
        // A zero expected count skips the count check. For example, the fan-fault-words row passes
        // 0, so only its offset 204 and stride 4 are compared.
        if (r.count) {
            EXPECT_EQ(r.actual.count, r.count) << r.name;
        }
    }
}

// Plain equality on each row, with the row name attached to any failure.
void expectSizes(const std::vector<SizeRow>& rows) {
    for (const auto& r : rows)
        EXPECT_EQ(r.actual, r.want) << r.name;
}

// Each reference is bound by dereferencing one of the n1 flavour's target32 layout pointers, and
// every case below reads through E, L or C.
const brendl::EnclosureLayouts& E = *brendl::flavours::n1.target32.enclosure;
const brendl::LccLayouts& L = *brendl::flavours::n1.target32.lcc;
const brendl::CmmLayouts& C = *brendl::flavours::n1.target32.cmm;

TEST(N1Layouts, LocalEnvironment) {
    const auto& env = E.environLocal;
    expectSizes({{"buses", E.buses, 1}, {"CM_ENVIRON_LOCAL", env.size, 24184}, {"xpe_encl_environ", env.xpe, 22560}});
    // Worked check of the descriptor table: 32 + 8 × 2816 = 22560. That is exactly the xpe offset
    // expected on the line above, so the eight descriptors end where the processor-enclosure block
    // begins.
    expectTables({{"encl descriptors", env.descriptors, 32, 2816, 8}, {"encl_stability", env.stability, 24016, 20, 8}});
    // Offsets are from the start of the local environment. unstable_encl_address at 24012 with
    // width 4 ends at 24016, which is where the encl_stability table starts. hbaAlpa is one byte
    // wide but the next field begins four bytes later, at 23328.
    expectFields("CM_ENVIRON_LOCAL",
                 {{"max_enclosures", env.maxEnclosures, 0, 4},
                  {"num_enclosures", env.numEnclosures, 4, 4},
                  {"flags", env.flags, 8, 4},
                  {"encl_status_change_count", env.statusChangeCount, 23272, 4},
                  {"pbu_state", env.pbuState, 23276, 4},
                  {"md_deads_outstanding", env.mdDeadsOutstanding, 23280, 4},
                  {"pf_sniffs_outstanding", env.pfSniffsOutstanding, 23284, 4},
                  {"sendEnclMapData", env.enclMapType, 23320, 4},
                  {"hbaAlpa", env.hbaAlpa, 23324, 1},
                  {"current_bus_speed", env.currentBusSpeed, 23328, 4},
                  {"possible_bus_speed", env.possibleBusSpeed, 23332, 4},
                  {"speed_process.state", env.speedState, 23336, 4},
                  {"speed_process.encl_count", env.speedEnclCount, 23340, 4},
                  {"speed_process.requested_speed", env.requestedSpeed, 23348, 4},
                  {"duplicate_encl_address", env.duplicateEnclAddress, 24000, 4},
                  {"last_time_enclosure_gone", env.lastEnclosureGone, 24004, 4},
                  {"last_time_drive_gone", env.lastDriveGone, 24008, 4},
                  {"unstable_encl_address", env.unstableEnclAddress, 24012, 4}});
    // Offsets here are within one stability entry. is_unstable_enclosure at 12 + 4 = 16 fits
    // inside the 20-byte stride checked above.
    expectFields("ENCL_STABILITY_INFO", {{"first removal", E.stability.firstRemoval, 0, 4},
                                         {"last removal", E.stability.lastRemoval, 4, 4},
                                         {"removals", E.stability.removals, 8, 4},
                                         {"is_unstable_enclosure", E.stability.isUnstable, 12, 4}});
}

TEST(N1Layouts, EnclosureDescriptor) {
    const auto& d = E.enclDesc;
    // These sizes are the offsets of the embedded write, read and status blocks. The read block's
    // last field ends at 188 + 4 = 192, and 172 + 192 = 364, so the read block runs exactly up to
    // the status block.
    expectSizes({{"write_state", d.writeState, 76}, {"read_state", d.readState, 172}, {"retEnclStatInfo", d.enclStatus, 364}});
    // debug_state ends at 604 + 8 × 2 = 620, which is where debounce_count begins in the rows
    // below.
    expectTables({{"debug_state", d.debugRegisters, 604, 2, 8}, {"encl_cts_stat_elements", d.portStats, 716, 120, 17}});
    // Offsets are measured from the start of one descriptor, and each descriptor occupies the
    // 2816-byte stride of the table in the local environment.
    expectFields("CM_ENCL_DESC", {{"address", d.address, 8, 4},
                                  {"position", d.position, 12, 4},
                                  {"state", d.state, 28, 4},
                                  {"fault_symptom", d.faultSymptom, 36, 4},
                                  {"flags", d.flags, 40, 4},
                                  {"drive_discovery_pending", d.driveDiscoveryPending, 44, 4},
                                  {"drive_inserts_pending", d.driveInsertsPending, 48, 4},
                                  {"drive_removes_pending", d.driveRemovesPending, 52, 4},
                                  {"drive_insert_retries", d.driveInsertRetries, 56, 4},
                                  {"drive_remove_retries", d.driveRemoveRetries, 60, 4},
                                  {"software_pbc_bmask", d.softwarePbcMask, 64, 4},
                                  {"software_led_bmask", d.softwareLedMask, 68, 4},
                                  {"num_writes_outstanding", d.numWritesOutstanding, 72, 4},
                                  {"debounce_count", d.debounceCount, 620, 4},
                                  {"debounce_matches", d.debounceMatches, 624, 4},
                                  {"two_gig_mode", d.twoGigMode, 628, 4},
                                  {"cablePortOpen", d.cablePortOpen, 632, 4},
                                  {"encl_type", d.enclType, 636, 4},
                                  {"encl_drive_type", d.enclDriveType, 640, 4},
                                  {"ps_wattage_rating A", d.psWattageA, 652, 4},
                                  {"ps_wattage_rating B", d.psWattageB, 656, 4},
                                  {"current_encl_speed", d.currentEnclSpeed, 660, 4},
                                  {"max_encl_speed", d.maxEnclSpeed, 664, 4},
                                  {"max_lcc_speed", d.maxLccSpeed, 668, 4},
                                  {"current_lcc_speed", d.currentLccSpeed, 672, 4},
                                  {"lcc_type", d.lccType, 676, 4},
                                  {"lcc_peer_to_peer_channel_fault", d.lccChannelFault, 680, 4},
                                  {"duplicate_encl_count", d.duplicateEnclCount, 684, 4},
                                  {"verify_after_write_enabled", d.verifyAfterWrite, 688, 4},
                                  {"disable_read_error_handling", d.disableReadErrors, 692, 4},
                                  {"disable_write_error_handling", d.disableWriteErrors, 696, 4},
                                  {"newly_added", d.newlyAdded, 700, 4},
                                  {"faultLedReason", d.faultLedReason, 2752, 4}});
}

TEST(N1Layouts, LinkControlCardBlocks) {
    const auto& w = E.lccWrite;
    // Rows need not follow offset order because each one is checked on its own. Here drv led bmask
    // at 12 is listed before the shutdown words at 4 and 8. The three bitmasks are two bytes wide
    // and the rest are four.
    expectFields("LCC_WB", {{"pbc bmask", w.pbcBmask, 0, 2},           {"pbc odis bmask", w.pbcOdisBmask, 2, 2},
                            {"drv led bmask", w.drvLedBmask, 12, 2},    {"Shutdown PS A", w.shutdownA, 4, 4},
                            {"Shutdown PS B", w.shutdownB, 8, 4},       {"LCC fault LED", w.lccFaultLed, 20, 4},
                            {"Encl Fault LED", w.enclFaultLed, 16, 4},  {"Bypass Cable 0 Loop", w.bypassLoop0, 24, 4},
                            {"Bypass Cable 1 Loop", w.bypassLoop1, 28, 4},
                            {"Disable O/P Cable 0", w.disableCableOut0, 32, 4},
                            {"Disable O/P Cable 1", w.disableCableOut1, 36, 4},
                            {"Bypass Cable 0", w.bypassCable0, 40, 4},  {"Bypass Cable 1", w.bypassCable1, 44, 4},
                            {"PBC to SPA", w.disablePbcOutSpa, 48, 4},  {"PBC to SPB", w.disablePbcOutSpb, 52, 4},
                            {"MC Cable 0", w.disableMcOut0, 56, 4},     {"MC Cable 1", w.disableMcOut1, 60, 4}});
    const auto& r = E.lccRead;
    // The four drive bitmasks fill bytes 0–7 at two bytes each. The row labelled lcc_type checks
    // the member enclType, so a failure shows the label rather than the member name. That field is
    // a single byte at 164.
    expectFields("LCC_ReadB", {{"drv_pbc_bmask", r.drvPbcBmask, 0, 2},
                               {"drv_ins_bmask", r.drvInsBmask, 2, 2},
                               {"drv_flt_bmask", r.drvFltBmask, 4, 2},
                               {"drv_pbc_status_bmask", r.drvPbcStatusBmask, 6, 2},
                               {"ps_shut A", r.psShutA, 8, 4},
                               {"ps_shut B", r.psShutB, 12, 4},
                               {"ps_present A", r.psPresentA, 16, 4},
                               {"ps_present B", r.psPresentB, 20, 4},
                               {"ps_fault A", r.psFaultA, 24, 4},
                               {"ps_fault B", r.psFaultB, 28, 4},
                               {"single_fan_fault A", r.singleFanFaultA, 36, 4},
                               {"single_fan_fault B", r.singleFanFaultB, 40, 4},
                               {"mult_fan_fault A", r.multFanFaultA, 44, 4},
                               {"mult_fan_fault B", r.multFanFaultB, 48, 4},
                               {"thermal_fault A", r.thermalFaultA, 52, 4},
                               {"thermal_fault B", r.thermalFaultB, 56, 4},
                               {"peer_lcc_ins", r.peerLccIns, 60, 4},
                               {"peer_lcc_fault", r.peerLccFault, 64, 4},
                               {"rack mount", r.rackMount, 68, 4},
                               {"midplane_rev", r.midplaneRev, 72, 4},
                               {"lcc_slot", r.lccSlot, 76, 4},
                               {"dpe_encl", r.dpeEncl, 80, 4},
                               {"bus_id", r.busId, 84, 4},
                               {"enclosure_fault_indicated", r.enclFaultIndicated, 92, 4},
                               {"cable_port_byp 0", r.cablePortByp0, 96, 4},
                               {"cable_port_byp 1", r.cablePortByp1, 100, 4},
                               {"cable_in_1_gig 0", r.cableIn1Gig0, 104, 4},
                               {"cable_in_1_gig 1", r.cableIn1Gig1, 108, 4},
                               {"cable_signal_loss 0", r.cableSignalLoss0, 112, 4},
                               {"cable_signal_loss 1", r.cableSignalLoss1, 116, 4},
                               {"cable_latched_signal_loss 0", r.cableLatchedSignalLoss0, 120, 4},
                               {"cable_latched_signal_loss 1", r.cableLatchedSignalLoss1, 124, 4},
                               {"ps_ac_fail A", r.psAcFailA, 128, 4},
                               {"ps_ac_fail B", r.psAcFailB, 132, 4},
                               {"mc_cable_fault 0", r.mcCableFault0, 144, 4},
                               {"mc_cable_fault 1", r.mcCableFault1, 148, 4},
                               {"cable_1_input", r.cable1Input, 152, 4},
                               {"lcc_type", r.enclType, 164, 1},
                               {"extStateChg", r.extStateChg, 176, 4},
                               {"enclMapReq", r.enclMapReq, 180, 4},
                               {"voltMarginHigh", r.voltMarginHigh, 184, 4},
                               {"voltMarginLow", r.voltMarginLow, 188, 4}});
    const auto& s = E.lccEnclStatus;
    // midplane_speed and current_speed are adjacent single bytes at 24 and 25. midplane_id and
    // pcb_id pair up the same way at 40 and 41.
    expectFields("LCC_RetEnclStatB", {{"drvInitFltBmask", s.drvInitFltBmask, 4, 4},
                                      {"genFltChg", s.genFltChg, 8, 4},
                                      {"genFltBytes 0", s.genFltBytes0, 12, 4},
                                      {"genFltBytes 1", s.genFltBytes1, 16, 4},
                                      {"drvWrongSpeedBmask", s.drvWrongSpeedBmask, 20, 4},
                                      {"midplane_speed", s.midplaneSpeed, 24, 1},
                                      {"current_speed", s.currentSpeed, 25, 1},
                                      {"peer_cmi_error", s.peerCmiError, 28, 4},
                                      {"peer_com_error", s.peerComError, 32, 4},
                                      {"peer_rcv_error", s.peerRcvError, 36, 4},
                                      {"midplane_id", s.midplaneId, 40, 1},
                                      {"pcb_id", s.pcbId, 41, 1}});
    // Two one-byte masks, which matches the 2-byte stride of the descriptor's debug_state table.
    expectFields("LCC_DebugB", {{"and_mask", E.lccDebug.andMask, 0, 1}, {"or_mask", E.lccDebug.orMask, 1, 1}});
    const auto& p = E.lccPortStats;
    // Offsets are within one port-stats element. The descriptor holds 17 of these elements at a
    // 120-byte stride, and timestamp_history ends at 96, inside that stride.
    expectFields("LCC_RetEnclCTSStatsElement", {{"LCV_error_sum", p.lcvSum, 0, 4},
                                                {"CRC_error_sum", p.crcSum, 4, 4},
                                                {"lip_sum", p.lipSum, 8, 4},
                                                {"lcv_error_count_history", p.lcvHistory, 80, 4},
                                                {"crc_error_count_history", p.crcHistory, 84, 4},
                                                {"lip_count_history", p.lipHistory, 88, 4},
                                                {"timestamp_history", p.timeHistory, 92, 4}});
}

TEST(N1Layouts, ProcessorEnclosure) {
    const auto& x = E.xpe;
    // Offsets are relative to CM_XPE_ENV_DESC, which the local environment places at 22560. Each
    // PS B field sits 56 bytes after its PS A counterpart: 124 − 68 = 56, and 140 − 84 = 56.
    expectFields("CM_XPE_ENV_DESC", {{"state", x.state, 0, 4},
                                     {"fault_symptom", x.faultSymptom, 4, 4},
                                     {"flags", x.flags, 8, 4},
                                     {"num_writes_outstanding", x.numWritesOutstanding, 12, 4},
                                     {"write: shut down PS A", x.writeShutdownA, 20, 4},
                                     {"write: shut down PS B", x.writeShutdownB, 24, 4},
                                     {"write: fault LED", x.writeEnclFaultLed, 28, 4},
                                     {"PS A inserted", x.psInsertedA, 68, 4},
                                     {"PS A faulted", x.psFaultedA, 72, 4},
                                     {"PS A shut down", x.psShutdownA, 76, 4},
                                     {"PS A AC failed", x.psAcFailA, 80, 4},
                                     {"PS A thermal", x.psThermalA, 84, 4},
                                     {"PS B inserted", x.psInsertedB, 124, 4},
                                     {"PS B faulted", x.psFaultedB, 128, 4},
                                     {"PS B shut down", x.psShutdownB, 132, 4},
                                     {"PS B AC failed", x.psAcFailB, 136, 4},
                                     {"PS B thermal", x.psThermalB, 140, 4},
                                     {"fan count", x.fanCount, 196, 1},
                                     {"multiple fan fault", x.multFanFault, 224, 4},
                                     {"enclosure fault indicated", x.enclFaultIndicated, 228, 4},
                                     {"debounce count", x.debounceCount, 512, 4},
                                     {"debounce matches", x.debounceMatches, 516, 4},
                                     {"xpeFaultLedReason", x.faultLedReason, 524, 4}});
    // The fan-fault words have no expected count, so only their start and stride are compared. The
    // nine port-stats entries span 608 + 9 × 104 = 1544 bytes.
    expectTables({{"fan fault words", x.fanFaults, 204, 4, 0}, {"xpe_port_stats", x.portStats, 608, 104, 9}});
    const auto& s = E.xpePortStats;
    // The position of each name is the index i into s.sums and s.histories, so the order must
    // match those arrays.
    const char* sums[] = {"link_failure_count", "loss_of_sync_count", "loss_of_signal_count",
                          "prim_seq_error_count", "invalid_xmit_word_count", "invalid_crc_count"};
    // Sums run in 4-byte steps from 48 and histories from 72, so the six of each fill 48–71 and
    // 72–95.
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Traced for i = 2: loss_of_signal_count expects its sum at 48 + 8 = 56 and its history at
        // 72 + 8 = 80. The name is also the trace label for that call.
        expectFields(sums[i], {{"sum", s.sums[i], 48 + 4 * i, 4}, {"history", s.histories[i], 72 + 4 * i, 4}});
    }
    // timestamp_history at 96 comes straight after the last history, which sits at 72 + 20 = 92.
    expectFields("XPE_Port_Error_Stats", {{"timestamp_history", s.timeHistory, 96, 4}});
}

TEST(N1Layouts, PlatformLimitsBackEndLoopMapAndPeerBoot) {
    const auto& g = E.platformLimits;
    expectSizes({{"CM_GLOBAL_PLATFORM_LIMITS", g.size, 28}});
    // Single-element arrays are written as tables with stride 4 and count 1, so their length is
    // checked as well as their start.
    expectTables({{"max_drives", g.maxDrives, 0, 4, 1},
                  {"min_drives", g.minDrives, 4, 4, 1},
                  {"max_allowed_enclosures", g.maxEnclosures, 8, 4, 1}});
    // enable_ha at 24 with width 4 ends at 28, which is the record size expected above.
    expectFields("CM_GLOBAL_PLATFORM_LIMITS", {{"bus count", g.busCount, 16, 4},
                                               {"max_fru_count", g.maxFruCount, 20, 4},
                                               {"enable_ha", g.enableHa, 24, 4}});

    const auto& b = E.beEnviron;
    // Worked check: one bus-info entry at 24 plus its 3820-byte stride gives 3844, the expected
    // size of CM_BE_ENVIRON.
    expectSizes({{"CM_BE_ENVIRON", b.size, 3844}, {"SFP information", b.sfp, 3776}, {"SP A smu_id", b.spAMarker, 555},
                 {"drive slots", E.slotsPerEnclosure, 15}});
    // Recovery entries end at 3516 + 8 × 8 = 3580, which is where drv enclosure index begins.
    // Drive entries end at 3596 + 15 × 12 = 3776, which is the SFP offset. Their count of 15
    // equals the drive-slot value checked above.
    expectTables({{"CM_BE_BUS_INFO", b.buses, 24, 3820, 1},
                  {"recovery enclosures", b.recoveryEnclosures, 3516, 8, 8},
                  {"drv_state entries", b.drvEntries, 3596, 12, 15}});
    // Three groups restart at zero. enc info state and encl_desc_p use 0 and 4, inside one 8-byte
    // recovery entry. drv_pos, init_state and work_state use 0, 4 and 8, inside one 12-byte drive
    // entry. The other rows count from the start of the bus-info record.
    expectFields("CM_BE_BUS_INFO", {{"flags", b.flags, 0, 4},
                                    {"bus number", b.busNumber, 4, 4},
                                    {"discover_timeout_id", b.timeoutId, 8, 4},
                                    {"discover_mode", b.discoverMode, 12, 4},
                                    {"discover_retries", b.discoverRetries, 16, 4},
                                    {"discover_count", b.discoverCount, 20, 4},
                                    {"discover_found", b.discoverFound, 24, 4},
                                    {"discover_attempts", b.discoverAttempts, 28, 4},
                                    {"discover_success", b.discoverSuccess, 32, 4},
                                    {"loop_fault_symptom", b.loopFaultSymptom, 40, 4},
                                    {"smu_id", b.smuId, 48, 4},
                                    {"recovery state", b.recoveryState, 3504, 4},
                                    {"chain_pos", b.chainPos, 3508, 4},
                                    {"loop_state", b.loopState, 3512, 4},
                                    {"enc info state", b.recoveryEnclState, 0, 4},
                                    {"encl_desc_p", b.recoveryEnclDesc, 4, 4},
                                    {"drv enclosure index", b.drvEnclosure, 3580, 4},
                                    {"array_idx", b.drvArrayIndex, 3584, 4},
                                    {"discovered_drvs", b.drvDiscovered, 3588, 4},
                                    {"failed_drvs", b.drvFailed, 3592, 4},
                                    {"drv_pos", b.drvPosition, 0, 4},
                                    {"init_state", b.drvInitState, 4, 4},
                                    {"work_state", b.drvWorkState, 8, 4}});
    const auto& f = E.sfp;
    // Most members are four-byte words. cable length, equalization and pre-emphasis are single
    // bytes, and the last two are adjacent at 36 and 37.
    expectFields("SFP information", {{"condition", f.condition, 0, 4},
                                     {"sub-condition", f.subcondition, 4, 4},
                                     {"cable length status", f.cableLengthStatus, 8, 4},
                                     {"cable length", f.cableLength, 12, 1},
                                     {"speed status", f.speedStatus, 16, 4},
                                     {"speed mask", f.speedMask, 20, 4},
                                     {"hardware type status", f.hwTypeStatus, 24, 4},
                                     {"hardware type", f.hwType, 28, 4},
                                     {"FRUMON notified", f.frumonNotified, 32, 4},
                                     {"equalization", f.equalization, 36, 1},
                                     {"pre-emphasis", f.preEmphasis, 37, 1}});

    const auto& l = E.loopCommand;
    expectSizes({{"CPD_CM_LOOP_COMMAND", l.size, 500}});
    // Worked check: 20 + 120 × 4 = 500, the expected size of CPD_CM_LOOP_COMMAND, so the
    // slot-state table fills the rest of the record.
    expectTables({{"slot states", l.slots, 20, 4, 120}});
    // command port at 16 with width 4 ends at 20, exactly where the slot-state table starts.
    expectFields("CPD_CM_LOOP_COMMAND", {{"command_type", l.commandType, 0, 4},
                                         {"ioctl_status", l.ioctlStatus, 4, 4},
                                         {"discover_loop_status", l.discoverStatus, 8, 4},
                                         {"loop_fail_status", l.loopFailStatus, 12, 4},
                                         {"command port", l.commandPort, 16, 4}});

    const auto& pb = E.peerBoot;
    expectSizes({{"PEER_BOOT_INFO", pb.size, 40}, {"text room", pb.textRoom, 80}, {"name entry", pb.nameEntrySize, 8},
                 {"components", pb.components, 23}, {"progress codes", pb.progressCodes, 4},
                 {"first exception code", pb.exceptionFirst, 0x80}, {"exception codes", pb.exceptionCodes, 5}});
    // component code and status code are adjacent bytes at 33 and 34. name entry text at 4 with
    // width 4 fills the second half of the 8-byte name entry.
    expectFields("PEER_BOOT_INFO", {{"fault/status code", pb.code, 0, 1},
                                    {"description", pb.description, 4, 4},
                                    {"boot state", pb.bootState, 8, 4},
                                    {"boot time-out", pb.timeout, 12, 4},
                                    {"component code", pb.component, 33, 1},
                                    {"status code", pb.status, 34, 1},
                                    {"name entry text", pb.nameEntryText, 4, 4}});
}

TEST(N1Layouts, QueuesRequestBlocksAndStateMachines) {
    const auto& g = L.envGlobal;
    // The two queue headers are checked by offset as plain numbers, and they sit 12 bytes apart,
    // 36 then 48.
    expectSizes({{"CM_environGlobal_T", g.size, 80},
                 {"lcc_complete_request_queue", g.completeQueue.offset, 36},
                 {"diplex_initiated_message_queue", g.diplexInitiatedQueue.offset, 48},
                 {"CM_LCC_REQUEST", g.requestSize, 44},
                 {"LCC_RB", L.rb.size, 432}});
    // first and count are measured from the start of each header, which is why both queues expect
    // the same 0 and 8.
    expectFields("QUEUE_HEADER", {{"complete first", g.completeQueue.first, 0, 4},
                                  {"complete count", g.completeQueue.count, 8, 4},
                                  {"diplex first", g.diplexInitiatedQueue.first, 0, 4},
                                  {"diplex count", g.diplexInitiatedQueue.count, 8, 4}});
    expectFields("CM_LCC_REQUEST", {{"next", g.requestNext, 0, 4}, {"cm_lcc_rb", g.requestBlock, 8, 4}});
    const auto& rb = L.rb;
    // The previous and next pointers fill the first eight bytes of the 432-byte request block.
    expectFields("LCC_RB", {{"p_ptr", rb.prev, 0, 4},         {"n_ptr", rb.next, 4, 4},
                            {"cmd_status", rb.cmdStatus, 12, 4}, {"command", rb.command, 16, 4},
                            {"encl_addr", rb.enclAddr, 20, 4},   {"callback", rb.callback, 40, 4},
                            {"param1", rb.param1, 44, 4},        {"param2", rb.param2, 48, 4},
                            {"timeout_id", rb.timeoutId, 52, 4}, {"is_async_req", rb.isAsync, 56, 4}});

    const auto& u = L.mcUpdate;
    expectSizes({{"LCC_MC_UPDATE_FSM", u.size, 3376}, {"types", u.types, 4}});
    // downloadStatus ends at 2984 + 49 × 8 = 3376, the expected FSM size. The other tables end at
    // 124 + 48 = 172, 184 + 2048 = 2232, 2848 + 16 = 2864 and 2868 + 48 = 2916. The per-bus
    // enclosure types row has no count, so its length is not checked.
    expectTables({{"MC Rev", u.revisions, 124, 12, 4},
                  {"MC Path", u.paths, 184, 512, 4},
                  {"Bad MC", u.badMc, 2848, 4, 4},
                  {"Bad MC Rev", u.badRevisions, 2868, 12, 4},
                  {"download status", u.downloadStatus, 2984, 8, 49},
                  {"enclosure type per bus", u.enclTypes, 16, 4, 0}});
    // Most of these are single bytes in the 2936–2973 range. status and extended status restart at
    // 0 and 4 because they lie within one 8-byte download-status entry.
    expectFields("LCC_MC_UPDATE_FSM", {{"Upgrade All", u.upgradeAll, 0, 4},
                                       {"Max Encl. Types", u.maxEnclTypes, 4, 1},
                                       {"Encl Currently Upgrading", u.enclUpgrading, 12, 1},
                                       {"retry count", u.retryCount, 2936, 1},
                                       {"erase retry count", u.eraseRetryCount, 2937, 1},
                                       {"enclosures to download", u.enclToDownload, 2939, 1},
                                       {"enclosures completed", u.enclCompleted, 2940, 1},
                                       {"percentage complete", u.percentComplete, 2949, 1},
                                       {"poll interval", u.pollInterval, 2960, 4},
                                       {"status code", u.statusCode, 2972, 1},
                                       {"error code", u.errorCode, 2973, 1},
                                       {"issue EDSR", u.issueEdsr, 2980, 4},
                                       {"status", u.status, 0, 4},
                                       {"extended status", u.extendedStatus, 4, 4}});
    const auto& d = L.mcDownload;
    expectSizes({{"LCC_MC_DOWNLOAD_FSM", d.size, 276}});
    // Single-byte counters and codes sit back to back from 140 to 148. Only 143 is skipped between
    // offset LSB at 141 and ping attempts at 144.
    expectFields("LCC_MC_DOWNLOAD_FSM", {{"Upgrade All", d.upgradeAll, 0, 4},
                                         {"Max Encl. Types", d.maxEnclTypes, 4, 1},
                                         {"enclosure upgrading", d.enclUpgrading, 5, 1},
                                         {"enclosure type", d.enclType, 8, 4},
                                         {"next bytes", d.nextBytes, 136, 4},
                                         {"offset MSB", d.offsetMsb, 140, 1},
                                         {"offset LSB", d.offsetLsb, 141, 1},
                                         {"retry count", d.retryCount, 142, 1},
                                         {"ping attempts", d.pingAttempts, 144, 1},
                                         {"erase retry count", d.eraseRetryCount, 145, 1},
                                         {"percentage complete", d.percentComplete, 146, 1},
                                         {"status code", d.statusCode, 147, 1},
                                         {"error code", d.errorCode, 148, 1}});
}

TEST(N1Layouts, DiplexPipes) {
    const auto& x = L.diplex;
    // The pipe name is checked by its offset as a plain number, and it sits at the very start of
    // NPIPE_CNTL.
    expectSizes({{"pipes", x.pipes, 1},
                 {"NP_INTERNAL_DATA", x.internalSize, 1636},
                 {"NPIPE_CNTL", x.pipeSize, 240},
                 {"NP_INTERNAL_MSG header", x.messageSize, 16},
                 {"embedded data area", x.messageArea, 12},
                 {"pipeName", x.pipeName.offset, 0}});
    // The minor table ends at 8 + 400 × 4 = 1608, which is within the 1636-byte NP_INTERNAL_DATA
    // size expected above.
    expectTables({{"np_minor", x.minors, 8, 4, 400}});
    expectFields("NPIPE_CNTL", {{"process", x.process, 40, 4},
                                {"processPending", x.processPending, 44, 4},
                                {"readQueue", x.readQueue, 176, 4},
                                {"writeQueue", x.writeQueue, 184, 4},
                                {"readIrp_p", x.readIrp, 196, 4},
                                {"npDevIndex", x.devIndex, 224, 4},
                                {"deviceObject_p", x.deviceObject, 228, 4}});
    // dataPtr at 8 with width 4 ends at 12, the same value expected above for the embedded data
    // area, and still inside the 16-byte header.
    expectFields("NP_INTERNAL_MSG",
                 {{"flink", x.messageNext, 0, 4}, {"length", x.messageLength, 4, 4}, {"dataPtr", x.messageData, 8, 4}});
}

TEST(N1Layouts, MemoryManager) {
    // Offsets and counts are mixed in with true sizes here. clientName is checked by its offset
    // alone.
    expectSizes({{"link record", C.linkSize, 12},
                 {"CMM_POOLS", C.rootSize, 16},
                 {"CMM_POOL_DESCRIPTOR", C.poolSize, 56},
                 {"CMM_POOL_COMMON_DESCRIPTOR", C.commonSize, 360},
                 {"CMM_CLIENT_DESCRIPTOR", C.clientSize, 544},
                 {"minimum pool", C.minimumPool, 80},
                 {"minimumPoolCommon", C.minimumPoolCommon, 136},
                 {"CMM_MEMORY_DESCRIPTOR", C.descriptorSize, 64},
                 {"CMM_REQUEST", C.requestSize, 96},
                 {"clientName", C.clientName.offset, 12}});
    // Sixteen segments at a 16-byte stride end at 256, which is where pool type begins in the
    // common descriptor.
    expectTables({{"poolMemory", C.segments, 0, 16, 16}});
    // inuse is the first link at the start of the CMM_POOLS root, and nextPtr and element lie
    // within one 12-byte link record.
    expectFields("links", {{"nextPtr", C.linkNext, 0, 4}, {"element", C.linkElement, 8, 4}, {"inuse", C.rootFirstLink, 0, 4}});
    expectFields("CMM_POOL_DESCRIPTOR", {{"next pool link", C.poolNextLink, 0, 4},
                                         {"isUserPool", C.isUserPool, 12, 1},
                                         {"termOfUsage", C.termOfUsage, 16, 4},
                                         {"inuseClientQueue", C.inuseClientQueue, 36, 4},
                                         {"commonDescriptorPtr", C.commonDescriptor, 52, 4}});
    // MemSegLength and MemSegAddress are 8 bytes each and together fill one 16-byte poolMemory
    // segment entry. allocationUnitSize is also 8 bytes wide.
    expectFields("CMM_POOL_COMMON_DESCRIPTOR", {{"MemSegLength", C.segmentLength, 0, 8},
                                                {"MemSegAddress", C.segmentAddress, 8, 8},
                                                {"pool type", C.poolType, 256, 4},
                                                {"allocationUnitSize", C.allocationUnitSize, 272, 8},
                                                {"totalAllocationUnits", C.totalAllocationUnits, 280, 4},
                                                {"freeAllocationUnits", C.freeAllocationUnits, 284, 4},
                                                {"maxContiguousFreeMemoryPtr", C.maxContiguousFree, 288, 4},
                                                {"numberOfEntries", C.freeEntries, 320, 4},
                                                {"inuseMemoryQueue", C.inuseMemoryQueue, 324, 4}});
    // currentMemory and maximumMemory are 8 bytes wide. deferredRequests at 528 + 4 = 532 fits
    // within the 544-byte client descriptor.
    expectFields("CMM_CLIENT_DESCRIPTOR", {{"next client link", C.clientNextLink, 0, 4},
                                           {"currentSmallAlloc", C.currentSmallAlloc, 496, 4},
                                           {"currentMemory", C.currentMemory, 504, 8},
                                           {"maximumMemory", C.maximumMemory, 512, 8},
                                           {"backingPoolId", C.backingPool, 520, 4},
                                           {"deferredRequests", C.deferredRequests, 528, 4}});
    // memoryAddress is 8 bytes wide, while virtualAddress and the pointer fields are 4. clientPtr
    // ends at 52, inside the 64-byte descriptor.
    expectFields("CMM_MEMORY_DESCRIPTOR", {{"next link", C.descriptorNextLink, 0, 4},
                                           {"memoryAddress", C.memoryAddress, 16, 8},
                                           {"virtualAddress", C.virtualAddress, 24, 4},
                                           {"allocationUnits", C.allocationUnits, 40, 4},
                                           {"owning pool", C.descriptorPool, 44, 4},
                                           {"clientPtr", C.descriptorClient, 48, 4}});
    // The link in CMM_REQUEST starts at 12, not 0. numberOfBytes spans 80–87, and clientPrivate
    // ends at 92, within the 96-byte request.
    expectFields("CMM_REQUEST", {{"next link", C.requestNextLink, 12, 4},
                                 {"callbackSGL", C.callbackSgl, 28, 4},
                                 {"numberOfBytes", C.numberOfBytes, 80, 8},
                                 {"clientPrivate", C.clientPrivate, 88, 4}});
}

}  // namespace
}  // namespace n1_layouts_test
