// !rl_queue, !rl_prob_fru_ts, !rl_log and !rl_log_ts of the 64-bit-target flavour: while a drive is
// on probation the driver logs which regions of its partitions were written. Every record is read
// field by field by type and field name; the units and drives come from the ADM_DATA accessors.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/walk.h"
#include "lu_raid/rl_options.h"
#include "target64/args64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/status64.h"
#include "target64/rebuild/rebuild64.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {
namespace t64 {

std::uint64_t rl_adm_data_address = 0;
std::uint64_t rl_log_array_address = 0;

namespace {

const HelpRecord kHelp[] = {
    {"!rl_queue\n  Display brief information of the FRU Tracking structures.\n", kRebuildViews64},
    {"!rl_prob_fru_ts\n  Display verbose information related to all Probational FRU     tracking structures.\n"
     "!rl_prob_fru_ts <fru number>\n  Display verbose information related to the Probational FRU     tracking "
     "structures for a given FRU.\n",
     kRebuildViews64},
    {"!rl_log\n  Display Log information for all the FRUs marked for Rebuild Logging.\n!rl_log [-f fru]\n  Display "
     "Log information related to the FRU marked for Rebuild Logging.\n!rl_log [-f fru] [-l lun]\n  Display Log "
     "information related to the FRU & LUN marked for Rebuild Logging.\n",
     kRebuildViews64},
    {"!rl_log_ts\n  Display information related to the Log Request Tracking structure.\n!rl_log_ts [-f fru]\n  "
     "Display information related to the Log Request Tracking structure     for a given FRU.\n!rl_log_ts [-f fru] "
     "[-l lun]\n  Display information related to the Log Request Tracking structure     for a given FRU & Lun.\n",
     kRebuildViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kPartitionGroups = 9, kGroupBits = 32;  // 288 partitions of a drive
constexpr std::uint32_t kLogSlots = 32;
constexpr const char* kNotProbational = "FRU number specified is not valid or not under probation.\n";
constexpr const char* kTsLine = "TS:                         0x%p\n";
constexpr const char* kCommonType = "_rl_common_ts";
constexpr const char* kProbType = "RL_PROB_FRU_TS";
constexpr const char* kLogType = "RL_LOG";

const char* yesNo(bool value) { return value ? "Yes" : "No"; }

std::uint32_t sizeOf(const char* type) { return std::min<std::uint32_t>(GetTypeSize(type), 8); }

// A pointer-sized value at address; false after the short-read text, the value read so far kept.
bool readLink(std::uint64_t address, const char* name, std::uint64_t* value)
{
    *value = 0;
    const std::uint32_t size = sizeOf("ULONG_PTR");
    std::uint32_t got = 0;
    host::readMemory(address, value, size, &got);
    if (got >= size)
        return true;
    printPointerReadFailure(address, name);
    return false;
}

// A field read with its failure text.
bool fieldOf(std::uint64_t address, const char* type, const char* field, std::uint32_t size, std::uint64_t* value)
{
    *value = 0;
    if (GetFieldData(address, type, field, size, value) == 0)
        return true;
    printFieldDataFailure(type, field, address);
    return false;
}

// The link of a tracking structure to the next of its queue, the value read so far after a short
// read's text; false after the offset text (the command ends).
bool nextOf(std::uint64_t ts, std::uint64_t* next)
{
    std::uint32_t offset = 0;
    if (!lookupOffset("PRL_COMMON_TS", "next", &offset))
        return false;
    readLink(ts + offset, "\"next\"", next);
    return true;
}

// The common part: FRU, and verbose the command and both request ids.
void rl_print_common_ts(std::uint64_t x, bool verbose)
{
    std::uint32_t fru = 0, state = 0, command = 0, peer = 0, local = 0;
    if (!lookupOffset(kCommonType, "fru", &fru) || !lookupOffset(kCommonType, "ptr_current_state_func", &state) ||
        !lookupOffset(kCommonType, "command", &command) || !lookupOffset(kCommonType, "peer_request_id", &peer) ||
        !lookupOffset(kCommonType, "local_request_id", &local))
        return;
    const std::uint32_t word = sizeOf("UINT_32"), pointer = sizeOf("ULONG_PTR");
    const std::uint64_t fruValue = readAdmValue(x + fru, word);
    const std::uint64_t commandValue = readAdmValue(x + command, word);
    const std::uint64_t peerId = readAdmValue(x + peer, pointer);
    const std::uint64_t localId = readAdmValue(x + local, pointer);
    out("FRU:                        %d \n", static_cast<std::uint32_t>(fruValue));
    if (!verbose)
        return;
    out("Command:                    0x%x \n", static_cast<std::uint32_t>(commandValue));
    out("Peer RequestId:             0x%I64x\n", peerId);
    out("Local RequestId:            0x%I64x \n", localId);
}

// One of the three queue lines: label with the header's address, then its count.
bool printQueueLine(std::uint64_t x, const char* queue, const char* label)
{
    std::uint32_t offset = 0;
    if (!lookupOffset(kProbType, queue, &offset))
        return false;
    out(label, x + offset);
    std::uint64_t count = 0;
    if (!fieldOf(x + offset, "QUEUE_HEADER", "qcnt", 4, &count))
        return false;
    out("Count: %d \n", static_cast<std::uint32_t>(count));
    return true;
}

void rl_print_prob_fru_ts(std::uint64_t x)
{
    rl_print_common_ts(x, true);
    std::uint32_t pending = 0;
    if (!lookupOffset(kProbType, "pended_msg_q", &pending))
        return;
    std::uint64_t count = 0, synched = 0;
    if (!fieldOf(x + pending, "QUEUE_HEADER", "qcnt", 4, &count) ||
        !fieldOf(x, kProbType, "is_log_synched", 4, &synched))
        return;
    out("Log Synched:                %s \n", yesNo(synched != 0));
    out("Pending Message Queue:      0x%p \t", x + pending);
    out("Count: %d \n", static_cast<std::uint32_t>(count));
    if (!printQueueLine(x, "logts_q", "Log Request Queue:          0x%p \t") ||
        !printQueueLine(x, "out_req_q", "Lun Specific Request Queue: 0x%p \t"))
        return;
    out("-----------\n");
}

void rl_print_log_ts(std::uint64_t x)
{
    rl_print_common_ts(x, true);
    std::uint32_t common = 0, lun = 0;
    if (!lookupOffset("PRL_LOG_TS", "rl_common_ts", &common) || !lookupOffset("RL_COMMON_TS", "lun", &lun))
        return;
    const std::uint64_t unit = readAdmValue(x + common + lun, sizeOf("UINT_32"));
    out("LUN:                        %d \n", static_cast<std::uint32_t>(unit));
    std::uint64_t count = 0, lba = 0, sender = 0;
    if (!fieldOf(x, "RL_LOG_TS", "count", 4, &count))
        return;
    out("Block count:                0x%x \n", static_cast<std::uint32_t>(count));
    if (!fieldOf(x, "RL_LOG_TS", "start_addr", 8, &lba))
        return;
    out("LBA:                        %I64X \n", lba);
    if (!fieldOf(x, "RL_LOG_TS", "sender_id", 2, &sender))
        return;
    out("Sender Id:                  0x%x \n", static_cast<std::uint32_t>(static_cast<std::int16_t>(sender)));
}

// The probational list's header; false after the missing-symbol or offset text.
bool listHeader(std::uint64_t* header)
{
    const std::uint64_t global = host::getExpression("VERIDADOR!rl_global_data");
    if (global == 0) {
        out("Unable to find Symbol rl_global_data. Are symbols loaded?\n");
        return false;
    }
    std::uint32_t offset = 0;
    if (!lookupOffset("RL_GLOBAL_DATA", "prob_fru_ts_list", &offset))
        return false;
    *header = global + offset;
    return true;
}

// The list as !rl_queue and !rl_prob_fru_ts read it: its count by field, its first element at the
// header's start.
bool readList(std::uint64_t* first, std::uint32_t* count)
{
    std::uint64_t header = 0, qcnt = 0;
    if (!listHeader(&header) || !fieldOf(header, "QUEUE_HEADER", "qcnt", 4, &qcnt))
        return false;
    *count = static_cast<std::uint32_t>(qcnt);
    readLink(header, "\"first\"", first);
    return true;
}

// How a walk over a queue ended.
enum class Walked { ranOut, left, stopped };

// Walks count elements from first, calling visit(element) until it returns false, and stepped()
// after each link read. The count alone bounds it: a zero or unreadable link is taken as the next
// element, its reads failing as they do. A link back to an element taken ends the walk as its end;
// a break, the walk budget or a failed offset lookup stop it.
template <class Visit, class Stepped = void (*)()>
Walked walkQueue(std::uint64_t first, std::uint32_t count, Visit visit, Stepped stepped = [] {})
{
    WalkGuard walk;
    std::uint64_t element = first;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!walk.next(element))
            return walk.commandOver() ? Walked::stopped : Walked::ranOut;
        if (!visit(element))
            return Walked::left;
        if (!nextOf(element, &element))
            return Walked::stopped;
        stepped();
    }
    return Walked::ranOut;
}

// Bit p of a word of the log.
bool bitOf(std::uint64_t word, std::uint32_t p) { return ((word >> p) & 1u) != 0; }

// Region and bit of block a for a resolution of r blocks a bit (r not 0); a region so large that
// 32 bits of it do not fit 64 bits holds every block.
struct BitPlace {
    std::uint64_t region;
    std::uint64_t bit;
};
BitPlace placeOf(std::uint64_t a, std::uint64_t r)
{
    if (r > ~std::uint64_t{0} / kGroupBits)
        return {0, a / r};
    const std::uint64_t regionBlocks = r * kGroupBits;
    return {a / regionBlocks, (a % regionBlocks) / r};
}

bool sameBit(std::uint64_t a, std::uint64_t r, const BitPlace& place)
{
    const BitPlace p = placeOf(a, r);
    return static_cast<std::uint32_t>(p.region) == static_cast<std::uint32_t>(place.region) && p.bit == place.bit;
}

// Word g of one of the log's partition bit groups; false after the offset text.
bool groupWord(std::uint64_t log, const char* field, std::uint32_t g, std::uint64_t* word)
{
    std::uint32_t offset = 0;
    if (!lookupOffset(kLogType, field, &offset))
        return false;
    const std::uint32_t size = sizeOf("BITS_32");
    *word = readAdmValue(log + offset + std::uint64_t(g) * size, size);
    return true;
}

// The dirty-region walk of partition g*32+p of the log's drive.
void rl_print_partition(std::uint64_t log, std::uint32_t p, std::uint32_t g)
{
    std::uint64_t mask = 0, startWord = 0, endWord = 0, fru = 0, resolution = 0;
    std::uint32_t bitmap = 0;
    if (!groupWord(log, "lun_bitmask", g, &mask) || !groupWord(log, "lun_start", g, &startWord) ||
        !groupWord(log, "lun_end", g, &endWord) || !lookupOffset(kLogType, "bitmap", &bitmap) ||
        !fieldOf(log, kLogType, "fru", 4, &fru) || !fieldOf(log, kLogType, "rebuild_log_resolution", 8, &resolution))
        return;
    if (!bitOf(mask, p))
        return;
    const std::uint64_t adm = rl_adm_data_address;
    const std::uint32_t partition = g * kGroupBits + p;
    const std::uint32_t n = adm_fru_partition_lun(adm, static_cast<std::uint32_t>(fru), partition);
    const std::uint64_t first = adm_lu_address_offset(adm, n);
    const std::uint64_t last = lu_last_disk_lba(adm, n);
    const bool startDirty = bitOf(startWord, p), endDirty = bitOf(endWord, p);
    out("Partition         : %d (LUN %d)\n", partition, n);
    out("Start of LUN Dirty: %s \n", yesNo(startDirty));
    out("End of LUN Dirty  : %s \n", yesNo(endDirty));
    out("Dirty Region      :\n");
    out("\tStart Address\tEnd Address\n");
    // Without a resolution the bitmap has no bits to walk.
    if (resolution == 0)
        return;
    const std::uint32_t wordSize = sizeOf("BITS_32");
    bool open = false;
    for (std::uint64_t s = first - first % resolution; s <= last;) {
        if (abortRequested())
            return;
        const BitPlace place = placeOf(s, resolution);
        const std::uint32_t region = static_cast<std::uint32_t>(place.region);
        const std::uint64_t word = readAdmValue(log + bitmap + std::uint64_t(region) * wordSize, wordSize);
        const bool atFirst = sameBit(first, resolution, place), atLast = sameBit(last, resolution, place);
        const bool marked = bitOf(word, static_cast<std::uint32_t>(place.bit));
        const bool dirty = (startDirty && atFirst) || (endDirty && atLast) || (marked && !atFirst && !atLast);
        if (dirty && !open) {
            out("\t\t%I64X   ", std::max(s, first));
            open = true;
        } else if (!dirty && open) {
            out("\t%I64X   \n", s - 1);
            open = false;
        }
        // The last bit of the address space has no next one.
        if (s > ~std::uint64_t{0} - resolution)
            break;
        s += resolution;
    }
    if (open)
        out("\t%I64X\n", last);
}

// One log: its drive, whether it logs, and its partitions with dirty regions (lun: only that
// unit's, kNone: every unit's).
void rl_print_log(std::uint64_t log, std::uint32_t lun)
{
    std::uint64_t fru = 0, state = 0;
    if (!fieldOf(log, kLogType, "fru", 4, &fru) || !fieldOf(log, kLogType, "log_state", 4, &state))
        return;
    out("FRU     : %d \n", static_cast<std::uint32_t>(fru));
    out("Logging : %s \n\n", yesNo(state != 0));
    out("\tPartition having dirty regions. \n");
    for (std::uint32_t g = 0; g < kPartitionGroups; ++g) {
        for (std::uint32_t p = 0; p < kGroupBits; ++p) {
            const std::uint32_t unit =
                adm_fru_partition_lun(rl_adm_data_address, static_cast<std::uint32_t>(fru), g * kGroupBits + p);
            if (lun != kNone && unit == lun) {
                rl_print_partition(log, p, g);
                return;
            }
            if (lun == kNone && unit != kNone)
                rl_print_partition(log, p, g);
            // A break in a partition's walk ends the command.
            if (stickyAbort)
                return;
        }
    }
}

// The switches of !rl_log and !rl_log_ts; an error leaves the filters set so far.
void parseFilters(const char* args, std::uint32_t* fru, std::uint32_t* lun)
{
    std::int32_t f = -1, l = -1;
    if (*args != '\0')
        rl_parse_options(args, &f, &l);
    *fru = static_cast<std::uint32_t>(f);
    *lun = static_cast<std::uint32_t>(l);
}

}  // namespace

bool rl_lun_has_fru(std::uint32_t n, std::uint32_t f)
{
    const std::uint64_t adm = rl_adm_data_address;
    // A unit has 16 disk positions, whatever its count says.
    const std::uint32_t positions = std::min(adm_lu_num_frus(adm, n), kGroupMembers64);
    for (std::uint32_t i = 0; i < positions; ++i)
        if (adm_lu_fru(adm, n, i) == f)
            return true;
    return false;
}

}  // namespace t64

namespace cmd {

void rl_queue(const Call&)
{
    using namespace t64;
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    if (!readList(&first, &count))
        return;
    clearAbort();
    if (count == 0)
        return;
    out("\nFRU Information for Rebuild Logging\n");
    walkQueue(
        first, count,
        [](std::uint64_t ts) {
            out(kTsLine, ts);
            rl_print_common_ts(ts, false);
            return true;
        },
        [] { out("\n\n"); });
}

void rl_prob_fru_ts(const Call& call)
{
    using namespace t64;
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    if (!readList(&first, &count))
        return;
    clearAbort();
    const bool filtered = *skipBlanks(call.args) != '\0';
    const std::uint32_t wanted = filtered ? static_cast<std::uint32_t>(getArgN64(call.args, 1)) : kNone;
    const Walked walked = walkQueue(first, count, [&](std::uint64_t ts) {
        if (filtered) {
            std::uint32_t common = 0, fru = 0;
            if (!lookupOffset(kProbType, "rl_common_ts", &common) || !lookupOffset("RL_COMMON_TS", "fru", &fru))
                return false;
            if (static_cast<std::uint32_t>(readAdmValue(ts + common + fru, sizeOf("UINT_32"))) != wanted)
                return true;
        }
        out(kTsLine, ts);
        rl_print_prob_fru_ts(ts);
        return !filtered;
    });
    if (filtered && walked == Walked::ranOut)
        out(kNotProbational);
}

void rl_log(const Call& call)
{
    using namespace t64;
    rl_log_array_address = host::getExpression("VERIDADOR!rlt_logs_ptr");
    if (rl_log_array_address == 0) {
        out("Unable to find Symbol rlt_logs_ptr. Are symbols loaded? \n");
        return;
    }
    readLink(host::getExpression(kAdmDataPointerSymbol), "ADM_DATA", &rl_adm_data_address);
    if (rl_adm_data_address == 0) {
        out("Unable to find Symbol adm_data_ptr. Are symbols loaded? \n");
        return;
    }
    clearAbort();
    std::uint32_t fruFilter = kNone, lunFilter = kNone;
    parseFilters(call.args, &fruFilter, &lunFilter);
    const std::uint32_t slotSize = sizeOf("ULONG_PTR");
    for (std::uint32_t i = 0; i < kLogSlots; ++i) {
        if (abortRequested())
            return;
        std::uint64_t log = 0;
        readLink(rl_log_array_address + std::uint64_t(i) * slotSize, kLogType, &log);
        if (log == 0)
            continue;
        std::uint64_t value = 0;
        if (!fieldOf(log, kLogType, "fru", 4, &value))
            return;
        const std::uint32_t fru = static_cast<std::uint32_t>(value);
        if (fruFilter != kNone ? fru != fruFilter : fru == kNone)
            continue;
        if (lunFilter == kNone || rl_lun_has_fru(lunFilter, fru)) {
            rl_print_log(log, lunFilter);
            if (stickyAbort)
                return;
            out("-----------\n\n");
        }
        if (fruFilter != kNone)
            return;
    }
    if (fruFilter != kNone)
        out(kNotProbational);
}

void rl_log_ts(const Call& call)
{
    using namespace t64;
    std::uint64_t header = 0;
    std::uint32_t qcnt = 0, first = 0;
    if (!listHeader(&header) || !lookupOffset("QUEUE_HEADER", "qcnt", &qcnt) ||
        !lookupOffset("QUEUE_HEADER", "first", &first))
        return;
    const std::uint32_t count = static_cast<std::uint32_t>(readAdmValue(header + qcnt, sizeOf("UINT_32")));
    std::uint64_t firstTs = 0;
    readLink(header + first, "\"first\"", &firstTs);
    std::uint32_t fruFilter = kNone, lunFilter = kNone;
    parseFilters(call.args, &fruFilter, &lunFilter);
    clearAbort();
    bool lunFound = false, fruFound = false, stopped = false;
    const Walked outer = walkQueue(firstTs, count, [&](std::uint64_t ts) {
        std::uint32_t logQueue = 0, common = 0, fruField = 0;
        if (!lookupOffset(kProbType, "logts_q", &logQueue)) {
            stopped = true;
            return false;
        }
        std::uint64_t element = 0, logCount = 0, fru = 0;
        readLink(ts + logQueue + first, "\"first\"", &element);
        readLink(ts + logQueue + qcnt, "\"qcnt\"", &logCount);
        if (!lookupOffset(kProbType, "rl_common_ts", &common) || !lookupOffset("RL_COMMON_TS", "fru", &fruField)) {
            stopped = true;
            return false;
        }
        readLink(ts + common + fruField, "\"fru\"", &fru);
        if (fruFilter != kNone && static_cast<std::uint32_t>(fru) != fruFilter)
            return true;
        fruFound = true;
        const Walked inner = walkQueue(element, static_cast<std::uint32_t>(logCount), [&](std::uint64_t log) {
            if (lunFilter != kNone) {
                std::uint32_t logCommon = 0, lun = 0;
                if (!lookupOffset("RL_LOG_TS", "rl_common_ts", &logCommon) ||
                    !lookupOffset("RL_COMMON_TS", "lun", &lun)) {
                    stopped = true;
                    return false;
                }
                std::uint64_t value = 0;
                readLink(log + logCommon + lun, "\"lun\"", &value);
                if (static_cast<std::uint32_t>(value) != lunFilter)
                    return true;
                lunFound = true;
            }
            out("TS:                         %I64x\n", log);
            rl_print_log_ts(log);
            return lunFilter == kNone;
        });
        if (stopped || inner == Walked::stopped) {
            stopped = true;
            return false;
        }
        // Without a drive the next structures may still hold the unit.
        if (inner == Walked::ranOut && lunFilter != kNone && !lunFound)
            return fruFilter == kNone;
        // The structure's drive is read again for the end test.
        readLink(ts + common + fruField, "\"fru\"", &fru);
        return static_cast<std::uint32_t>(fru) != fruFilter;
    });
    if (stopped || outer == Walked::stopped)
        return;
    if (fruFilter != kNone && !fruFound) {
        out(kNotProbational);
        return;
    }
    if (lunFilter != kNone && !lunFound)
        out("LUN specified is not valid.\n");
}

}  // namespace cmd
}  // namespace brendl
