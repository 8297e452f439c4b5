// !rl_queue, !rl_prob_fru_ts, !rl_log_ts and !rl_log: while a drive is on probation the driver
// logs which regions of its partitions were written; these show the tracking structures, the
// queued log requests and the logs turned into runs of dirty block addresses.
#include "lu_raid/rl_views.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/rl_options.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!rl_queue\n  Display brief information of the FRU Tracking structures.\n", kTarget32Flavours},
    {"!rl_prob_fru_ts\n  Display verbose information related to all Probational FRU     tracking structures.\n"
     "!rl_prob_fru_ts <fru number>\n  Display verbose information related to the Probational FRU     tracking "
     "structures for a given FRU.\n",
     kTarget32Flavours},
    {"!rl_log\n  Display Log information for all the FRUs marked for Rebuild Logging.\n!rl_log [-f fru]\n  Display "
     "Log information related to the FRU marked for Rebuild Logging.\n!rl_log [-f fru] [-l lun]\n  Display Log "
     "information related to the FRU & LUN marked for Rebuild Logging.\n",
     kTarget32Flavours},
    {"!rl_log_ts\n  Display information related to the Log Request Tracking structure.\n!rl_log_ts [-f fru]\n  "
     "Display information related to the Log Request Tracking structure     for a given FRU.\n!rl_log_ts [-f fru] "
     "[-l lun]\n  Display information related to the Log Request Tracking structure     for a given FRU & Lun.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// -1 marks a filter that was not given, and also a log or partition that belongs to no unit.
constexpr std::int32_t kNone = -1;
constexpr const char* kNotProbational = "FRU number specified is not valid or not under probation.\n";
constexpr const char* kTsLine = "TS:                         0x%x\n";

const RebuildLogLayouts& layouts() { return luRaidLayouts().services.rl; }

const char* yesNo(bool value) { return value ? "Yes" : "No"; }

// The list of probational structures: its first address and count, after the common start.
struct ProbList {
    std::uint32_t first = 0, count = 0;
};

// Reads rl_global_data, found through the host's expression evaluator, and takes the first
// probational structure's address and the structure count from it. A missing symbol prints a hint
// about loading symbols.
bool loadGlobal(ProbList& list) {
    std::uint64_t address = host::getExpression("VERIDADOR!rl_global_data");
    if (address == 0) {
        out("Unable to find Symbol rl_global_data. Are symbols loaded?\n");
        return false;
    }
    const RebuildLogLayouts& R = layouts();
    Record global(R.globalSize);
    if (!global.readOnce(address, "RL_GLOBAL_DATA"))
        return false;
    // Abort state is cleared only after the global record has been read, so the walk that follows
    // starts without a stale break.
    clearAbort();
    list.first = global.word(R.globalFirst);
    list.count = global.word(R.globalCount);
    return true;
}

// Walks the structures, calling visit(address, record) until it returns false. False when the
// command is over (a break, the walk budget, a failed read); a list that comes back on itself
// ends there, every structure it reaches visited.
template <class Visit>
bool walkProbList(const ProbList& list, Visit visit) {
    const RebuildLogLayouts& R = layouts();
    WalkGuard walk;
    std::uint32_t address = list.first;
    // The count alone ends the list: a link of 0 is read like any other and its read fails.
    for (std::uint32_t k = 0; k < list.count; ++k) {
        // walk.next refuses either when the command is over or when an address comes back. Only
        // the first case makes the walk report false, so a looping list counts as walked whole.
        if (!walk.next(address))
            return !walk.commandOver();
        Record ts(R.probFruTsSize);
        if (!ts.readOnce(address, "RL_PROB_FRU_TS"))
            return false;
        // A visitor that returns false ends the walk early, and the walk still counts as a
        // success.
        if (!visit(address, ts))
            return true;
        address = ts.word(R.next);
    }
    return true;
}

// These lines are shared by probational and log tracking structures, and the state routine is
// shown by its symbol name.
void rl_print_ts_common(const View& ts, bool verbose) {
    const RebuildLogLayouts& R = layouts();
    out("FRU:                        %d \n", ts.word(R.fru));
    out("State:                      %s\n", symbolName(ts.word(R.stateRoutine)));
    if (!verbose)
        return;
    out("Command:                    0x%x \n", ts.word(R.command));
    out("Peer RequestId:             0x%x \n", ts.word(R.peerRequestId));
    out("Local RequestId:            0x%x \n", ts.word(R.localRequestId));
}

void rl_print_prob_fru_ts(const View& ts, bool verbose) {
    const RebuildLogLayouts& R = layouts();
    rl_print_ts_common(ts, verbose);
    if (!verbose)
        return;
    out("Log Synched:                %s \n", yesNo(ts.word(R.logSynched) != 0));
    out("Pending Message Queue:      0x%x \t", ts.word(R.pendingQueue.first));
    out("Count: %d \n", ts.word(R.pendingQueue.count));
    out("Log Request Queue:          0x%x \t", ts.word(R.logQueue.first));
    out("Count: %d \n", ts.word(R.logQueue.count));
    out("Lun Specific Request Queue: 0x%x \t", ts.word(R.lunQueue.first));
    out("Count: %d \n", ts.word(R.lunQueue.count));
    out("-----------\n");
}

void rl_print_log_ts(const View& ts, bool verbose) {
    const RebuildLogLayouts& R = layouts();
    rl_print_ts_common(ts, verbose);
    out("LUN:                        %d \n", ts.word(R.logTsLun));
    if (!verbose)
        return;
    out("Block count:                0x%x \n", ts.word(R.logTsBlockCount));
    out("LBA:                        %I64X \n", ts.get(R.logTsLba));
    // The sender id is a signed 16-bit value: a low half of 0xFFFF sign-extends to -1 and prints
    // as 0xffffffff.
    out("Sender Id:                  0x%x \n", static_cast<std::int32_t>(static_cast<std::int16_t>(ts.word(R.logTsSenderId))));
}

bool bitSet(const View& log, const Table& words, std::uint32_t s) {
    // This reads bit s of a bitmap made of 32-bit words. For example, s = 37 reads word 1, bit 5.
    return (log.element(words, s / 32).word(u32(0)) >> (s % 32)) & 1u;
}

}  // namespace

std::uint32_t rl_region_bit(std::uint64_t lba, std::uint32_t size) {
    // Gives lba's position within a group of 32 pieces of size blocks. With size 8 and lba 300,
    // 300 % 256 = 44 and 44 / 8 = 5.
    return static_cast<std::uint32_t>(lba % (std::uint64_t{size} * 32)) / size;
}

bool rl_lba_in_bit(std::uint64_t lba, std::uint32_t r, std::uint32_t b) {
    const RebuildLogLayouts& R = layouts();
    // True when lba lies in region r (lba / regionBlocks) at piece bit b.
    return static_cast<std::uint32_t>(lba / R.regionBlocks) == r && rl_region_bit(lba, R.pieceBlocks) == b;
}

// Tests whether unit n lists drive f in its fru-info array. A negative n, or a unit outside the
// ADM table, gives false, and the unit's fru count is clamped to the array length.
bool lu_uses_fru(std::int32_t n, std::int32_t f) {
    const LuRaidLayouts& L = luRaidLayouts();
    if (n < 0 || entryNumber(static_cast<std::uint32_t>(n), L.adm.units) == kNoEntry)
        return false;
    View u = admMirror().unit(static_cast<std::uint32_t>(n));
    std::uint32_t positions = u.word(L.unit.numFrus);
    if (positions > L.unit.fruInfo.count)
        positions = L.unit.fruInfo.count;
    for (std::uint32_t p = 0; p < positions; ++p)
        if (u.element(L.unit.fruInfo, p).word(L.fruInfo.drive) == static_cast<std::uint32_t>(f))
            return true;
    return false;
}

// Prints the dirty block runs of partition s from a log, using the loaded ADM snapshot. It prints
// nothing when the partition's dirty bit is clear, when its drive is not in the table, or when its
// unit is not in the table.
void rl_print_partition(const View& log, std::uint32_t s) {
    const LuRaidLayouts& L = luRaidLayouts();
    const RebuildLogLayouts& R = layouts();
    if (!bitSet(log, R.dirtyPartitions, s))
        return;
    std::int32_t drive = entryNumber(log.word(R.logFru), L.adm.frus);
    if (drive == kNoEntry)
        return;
    std::uint32_t u = admMirror().fru(drive).element(L.fru.partitions, s).word(L.partition.lun);
    if (entryNumber(u, L.adm.units) == kNoEntry)
        return;
    std::uint64_t start = admMirror().unit(u).get(L.unit.addressOffset);
    std::uint64_t end = lu_last_disk_lba(admMirror(), u);
    bool sd = bitSet(log, R.startDirty, s);
    bool ed = bitSet(log, R.endDirty, s);
    out("Partition         : %d (LUN %d)\n", s, u);
    out("Start of LUN Dirty: %s \n", yesNo(sd));
    out("End of LUN Dirty  : %s \n", yesNo(ed));
    out("Dirty Region      :\n");
    out("\tStart Address\tEnd Address\n");

    // Rounds start down to the beginning of its piece. With regionBlocks 256 and pieceBlocks 8,
    // start 300 gives 256 + 5 * 8 = 296.
    std::uint64_t cur = std::uint64_t{static_cast<std::uint32_t>(start) / R.regionBlocks} * R.regionBlocks +
                        std::uint64_t{rl_region_bit(start, R.pieceBlocks)} * R.pieceBlocks;
    // cur is kept to 32 bits, as start already was in the division above.
    cur = static_cast<std::uint32_t>(cur);
    bool open = false;
    while (cur <= end) {
        std::uint64_t region = cur / R.regionBlocks;
        // The log has no bits past its bitmap: the partition ends there.
        if (region >= R.regions.count) {
            if (open)
                out("\t%I64X   \n", cur - 1);
            return;
        }
        std::uint32_t r = static_cast<std::uint32_t>(region);
        std::uint32_t b = rl_region_bit(cur, R.pieceBlocks);
        bool atStart = rl_lba_in_bit(start, r, b);
        bool atEnd = rl_lba_in_bit(end, r, b);
        bool marked = (log.element(R.regions, r).word(u32(0)) >> b) & 1u;
        // The unit's first and last pieces use the start and end dirty flags instead of their
        // bitmap bits, and pieces in between use the bitmap. When start and end share a piece,
        // either flag marks it.
        bool dirty = (sd && atStart) || (ed && atEnd) || (marked && !atStart && !atEnd);
        if (dirty && !open) {
            // A run opens at the piece boundary, but never before the unit's own start LBA.
            out("\t\t%I64X   ", cur > start ? cur : start);
            open = true;
        } else if (!dirty && open) {
            // A run closes on the last block before the first clean piece.
            out("\t%I64X   \n", cur - 1);
            open = false;
        }
        cur += R.pieceBlocks;
    }
    if (open)
        out("\t%I64X\n", end);
}

// Prints the log header and then the dirty runs. With lun -1, every partition assigned to a unit
// is printed; with a lun given, only the first partition of that unit is printed.
void rl_print_log(const View& log, std::int32_t lun) {
    const LuRaidLayouts& L = luRaidLayouts();
    const RebuildLogLayouts& R = layouts();
    std::uint32_t fru = log.word(R.logFru);
    out("FRU     : %d \n", fru);
    out("Logging : %s \n\n", yesNo(log.word(R.logActive) != 0));
    out("\tPartition having dirty regions. \n");
    // A drive outside the table has no partition table of ours to read.
    std::int32_t drive = entryNumber(fru, L.adm.frus);
    if (drive == kNoEntry)
        return;
    View f = admMirror().fru(drive);
    for (std::uint32_t s = 0; s < L.fru.partitions.count; ++s) {
        std::int32_t c = static_cast<std::int32_t>(f.element(L.fru.partitions, s).word(L.partition.lun));
        // With a lun filter, the first matching partition is printed and the scan stops.
        if (lun != kNone && c == lun) {
            rl_print_partition(log, s);
            return;
        }
        if (lun == kNone && c != kNone)
            rl_print_partition(log, s);
    }
}

namespace cmd {

void rl_queue(const Call&) {
    ProbList list;
    // A count of 0 prints nothing, not even the heading.
    if (!loadGlobal(list) || list.count == 0)
        return;
    out("\nFRU Information for Rebuild Logging\n");
    walkProbList(list, [](std::uint32_t address, const Record& ts) {
        out(kTsLine, address);
        rl_print_prob_fru_ts(ts.view(), false);
        out("\n\n");
        return true;
    });
}

void rl_prob_fru_ts(const Call& call) {
    ProbList list;
    if (!loadGlobal(list))
        return;
    bool haveDrive = *skipBlanks(call.args) != '\0';
    std::uint32_t drive = haveDrive ? getArgN(call.args, 1) : 0;
    bool matched = false;
    // With a drive number, only the first structure of that drive is printed, because the visitor
    // then returns false and the walk stops. Without one, every structure is printed in full.
    bool whole = walkProbList(list, [&](std::uint32_t address, const Record& ts) {
        if (haveDrive && ts.word(layouts().fru) != drive)
            return true;
        out(kTsLine, address);
        rl_print_prob_fru_ts(ts.view(), true);
        matched = true;
        return !haveDrive;
    });
    // The not-probational message is printed only when the walk covered the list, since a walk
    // that was cut short has already reported why.
    if (whole && haveDrive && !matched)
        out(kNotProbational);
}

void rl_log_ts(const Call& call) {
    ProbList list;
    if (!loadGlobal(list))
        return;
    std::int32_t fru = kNone, lun = kNone;
    // An option error is told; the command goes on with the filters taken before it.
    rl_parse_options(call.args, &fru, &lun);
    const RebuildLogLayouts& R = layouts();
    bool fruMatched = false, lunMatched = false, stopped = false;
    // For each probational structure that passes the fru filter, this walks that structure's queue
    // of log requests. Returning fru == kNone stops the outer walk after the first matching drive
    // when a drive was given.
    bool whole = walkProbList(list, [&](std::uint32_t, const Record& prob) {
        if (fru != kNone && prob.word(R.fru) != static_cast<std::uint32_t>(fru))
            return true;
        fruMatched = true;
        WalkGuard walk;
        std::uint32_t address = prob.word(R.logQueue.first);
        std::uint32_t count = prob.word(R.logQueue.count);
        for (std::uint32_t k = 0; k < count; ++k) {
            // A queue that comes back on itself ends only this queue, while a command that is over
            // ends everything.
            if (!walk.next(address)) {
                if (!walk.commandOver())
                    break;
                stopped = true;
                return false;
            }
            Record ts(R.logTsSize);
            if (!ts.readOnce(address, "RL_LOG_TS")) {
                stopped = true;
                return false;
            }
            if (lun == kNone || ts.word(R.logTsLun) == static_cast<std::uint32_t>(lun)) {
                out(kTsLine, address);
                rl_print_log_ts(ts.view(), true);
                // With a lun filter, the first matching request is printed and this queue's walk
                // ends.
                if (lun != kNone) {
                    lunMatched = true;
                    break;
                }
            }
            address = ts.word(R.next);
        }
        return fru == kNone;
    });
    // After a break, a spent budget or a failed read, no not-found message is printed.
    if (!whole || stopped)
        return;
    if (fru != kNone && !fruMatched) {
        out(kNotProbational);
        return;
    }
    if (lun != kNone && !lunMatched)
        out("LUN specified is not valid.\n");
}

void rl_log(const Call& call) {
    const RebuildLogLayouts& R = layouts();
    // rlt_logs_ptr holds R.logSlots 4-byte log addresses. They are read as one record and indexed
    // through slotTable.
    std::uint64_t symbol = resolveSymbol("VERIDADOR!rlt_logs_ptr");
    if (symbol == 0)
        return;
    Record slots(R.logSlots * 4);
    if (!slots.readOnce(symbol, "RLT Log Pointer"))
        return;
    // The ADM snapshot must be loaded because rl_print_log and lu_uses_fru read drives and units
    // through admMirror.
    if (!loadAdmSnapshot("ADM_DATA"))
        return;
    clearAbort();
    std::int32_t fru = kNone, lun = kNone;
    // An option error is told; the command goes on with the filters taken before it.
    rl_parse_options(call.args, &fru, &lun);
    const Table slotTable{0, 4, R.logSlots};
    bool found = false;
    Record log(R.logSize);
    for (std::uint32_t i = 0; i < R.logSlots; ++i) {
        if (abortRequested())
            return;
        // A log that cannot be read is skipped, unless the failure left a sticky abort, which ends
        // the command.
        if (!log.readBlock(slots.view().element(slotTable, i).word(u32(0)), "RL_LOG")) {
            if (stickyAbort)
                return;
            continue;
        }
        std::int32_t f = static_cast<std::int32_t>(log.word(R.logFru));
        // With no -f, logs whose fru is -1 are skipped as unused. With -f, only that drive's log
        // is kept.
        if (fru == kNone ? f == kNone : f != fru)
            continue;
        // found is set before the unit check, so when the drive's log exists but the given unit
        // does not use that drive, neither the log nor the not-probational message is printed.
        found = true;
        if (lun == kNone) {
            rl_print_log(log.view(), kNone);
            out("-----------\n\n");
        } else if (lu_uses_fru(lun, f)) {
            rl_print_log(log.view(), lun);
            out("-----------\n\n");
        }
        // With -f, only the first log for that drive is shown.
        if (fru != kNone)
            break;
    }
    if (fru != kNone && !found)
        out(kNotProbational);
}

}  // namespace cmd
}  // namespace brendl
