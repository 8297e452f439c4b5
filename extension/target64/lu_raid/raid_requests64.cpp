// The RAID-group driver's request printers of the 64-bit target: the queue walker that hands each
// tracking record to the printer of its kind, the IOTS and SIOTS printers, an RGDB's queues, and
// the lines they share (a record's age, its state history, the VRTS a SIOTS owns).
#include "target64/lu_raid/raid_requests64.h"

#include "framework/host.h"
#include "framework/load_init.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace brendl::t64 {
namespace {

// This driver's table: entry 23 is the LBA-stamp checksum counter the older tables lack.
const char* const kVrtsFields[] = {
    "u_crc_bitmap", "c_crc_bitmap", "u_coh_bitmap", "c_coh_bitmap", "u_ts_bitmap", "c_ts_bitmap", "u_ws_bitmap",
    "c_ws_bitmap", "u_ss_bitmap", "c_ss_bitmap", "u_n_poc_coh_bitmap", "c_n_poc_coh_bitmap", "u_poc_coh_bitmap",
    "c_poc_coh_bitmap", "u_coh_unk_bitmap", "c_coh_unk_bitmap", "w_bitmap", "u_bitmap", "m_bitmap",
    "hard_err_bitmap", "crc_raid_bitmap", "crc_dh_bitmap", "crc_traske_bitmap", "crc_lba_stamp_bitmap",
    "media_err_bitmap", "corrupt_crc_bitmap", "corrupt_data_bitmap", "crc_unknown_bitmap", "zeroed_bitmap", "unit",
    "redundancy_group",
};

// The VRTS block by offset: thirteen 16-bit counters, the 32-bit hard-error word, fifteen more
// counters; the last of them is also the current retry mask, the retried mask follows it.
constexpr std::uint32_t kVrtsLowItems = 13, kVrtsWideItem = 13, kVrtsLastItem = 28;
// Byte offsets in the VRTS block. Items 0..12 lie at 0..24, item 13 is the 32-bit word at 40, and
// item 14 onwards start at 44, two bytes apart; item 28 thus lands at 44 + 2*14 = 72, the current
// retry offset.
constexpr std::uint32_t kVrtsWideOffset = 40, kVrtsHighOffset = 44;
constexpr std::uint32_t kCurrentRetryOffset = 72, kRetriedOffset = 74;
// These asserts fail the build if the offsets drift. The retried mask's two bytes at 74 must end
// exactly at kVrtsBlockSize, and the last high item must meet kCurrentRetryOffset.
static_assert(kRetriedOffset + 2 == kVrtsBlockSize);
static_assert(kVrtsHighOffset + 2 * (kVrtsLastItem - kVrtsWideItem - 1) == kCurrentRetryOffset);

constexpr std::uint64_t kTicksPerSecond = 10000000;  // the clock increment counts 100 ns

// memcpy reads the value in host byte order at any alignment of the block buffer.
std::uint32_t blockWord16(const unsigned char* block, std::uint32_t offset) {
    std::uint16_t value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}
std::uint32_t blockWord32(const unsigned char* block, std::uint32_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

// Maps an item index to its place in the block, e.g. i = 5 reads 16 bits at 10, i = 13 reads 32
// bits at 40, and i = 20 reads 16 bits at 44 + 2*6 = 56.
std::uint32_t vrtsItem(const unsigned char* block, std::uint32_t i) {
    if (i < kVrtsLowItems)
        return blockWord16(block, 2 * i);
    if (i == kVrtsWideItem)
        return blockWord32(block, kVrtsWideOffset);
    return blockWord16(block, kVrtsHighOffset + 2 * (i - kVrtsWideItem - 1));
}

void printBlanks(std::uint32_t count) { out("%s", std::string(count, ' ').c_str()); }

// This driver's IORB flags, bit 0 upwards.
const char* const kIorbFlags[] = {
    "IORB_HOST_XFER", "IORB_CHECKSUM_ERROR_RECONSTRUCT", "IORB_RESOURCES_PREALLOCATED",
    "IORB_REQUEST_READY_NOTIFICATION", "IORB_USE_BM", "IORB_FORCE_UNIT_ACCESS", "IORB_COPY_SG", "IORB_STOP_SHUTDOWN",
    "IORB_STOP_HOLD", "IORB_INTERNAL_HOST_XFER", "UNKNOWN_FLAG", "UNKNOWN_FLAG", "UNKNOWN_FLAG", "UNKNOWN_FLAG",
    "IORB_L2_OPERATION", "IORB_IS_EMBEDDED_STRUCT", "WRITE_IS_NON_BUFFERED_REQ", "WRITE_IS_BUFFERED_REQ",
    "UNKNOWN_FLAG", "UNKNOWN_FLAG", "RAID_NO_REDIRECT", "UNKNOWN_FLAG", "RAID_READ_ONLY_BV", "UNKNOWN_FLAG",
    "RAID_VAULT_IO", "RAID_PASS_THRU", "RAID_ALIGNED_MR3", "RAID_GENERATE_IOS", "UNKNOWN_FLAG", "RAID_LOCK_OBTAINED",
    "RAID_VERIFY_AFTER_READ", "RAID_BACKFILL",
};
// Keeps one name per flag bit, so the print loop's indexes 0..31 stay inside the table.
static_assert(std::size(kIorbFlags) == 32);

constexpr const char* kCommon = "RAID_COMMON";
constexpr const char* kIots = "RAID_IOTS";
constexpr const char* kSiots = "RAID_SUB_IOTS";
constexpr const char* kIorb = "IORB";
constexpr const char* kIotsBlanks = "      ";  // after the indentation of an IOTS's later lines

// A printer of one tracking record, or the fixed line of a kind that has none.
using RecordPrinter = void (*)(std::uint64_t record, std::uint32_t mode, std::uint32_t level);
// A row has either a printer or a fixed line; raid_print_common_queue calls print when it is
// non-null and otherwise prints line.
struct KindRow {
    std::uint32_t kind;
    RecordPrinter print;
    const char* line;
};
// Kinds are matched exactly against these rows, and a kind missing from the table is printed as
// unknown. Nested SIOTS records share the SIOTS printer.
const KindRow kKinds[] = {
    {kKindIots, raid_print_iots, nullptr},        {kKindSiots, raid_print_siots, nullptr},
    {kKindFruts, raid_print_fruts, nullptr},      {kKindFedTs, nullptr, "fedts\n"},
    {kKindCxTs, nullptr, "cxts\n"},               {kKindNestedSiots, raid_print_siots, nullptr},
    {kKindNestedVrts, nullptr, "nest vrts\n"},    {kKindLunTs, raid_print_lunts, nullptr},
};

// A null indent string counts as width 0.
std::uint32_t indentLength(std::uint32_t level) {
    const char* text = indentString(level);
    return text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
}

// The IOTS's embedded IORB, read whole before its lines.
struct IorbFields {
    std::uint32_t opcode = 0, flags = 0, blocks = 0, sender = 0;
    std::uint64_t lba = 0, buffer = 0, requestId = 0;
};
// The && chain stops at the first failed read, which the helper has reported; the later fields
// keep their 0 defaults.
bool readIorb(std::uint64_t iorb, IorbFields* f) {
    return raidWord(iorb, kIorb, "opcode", &f->opcode) && raidWord(iorb, kIorb, "flags", &f->flags) &&
           raidQuad(iorb, kIorb, "lba", &f->lba) && raidWord(iorb, kIorb, "blocks", &f->blocks) &&
           raidQuad(iorb, kIorb, "buffer", &f->buffer) && raidQuad(iorb, kIorb, "request_id", &f->requestId) &&
           raidWord(iorb, kIorb, "sender_id", &f->sender);
}

// printWord and printQuad differ only in reading 4 or 8 bytes; raidPrintField picks the argument
// width from the format.
bool printWord(std::uint64_t record, const char* type, const char* field, const char* format) {
    return raidPrintField(record, type, field, format, 4);
}
bool printQuad(std::uint64_t record, const char* type, const char* field, const char* format) {
    return raidPrintField(record, type, field, format, 8);
}

// The printer's part of the IOTS from its IORB line on; false where a read failed.
bool printIotsIorb(std::uint64_t iots, std::uint32_t level) {
    // The "IORB: " label is printed before any read, so a failed read leaves the label alone on
    // the line.
    std::uint32_t iorbOffset = 0;
    printIndent(level);
    out("%sIORB: ", kIotsBlanks);
    IorbFields iorb;
    if (!raidFieldOffset(kIots, "iorb", &iorbOffset) || !readIorb(iots + iorbOffset, &iorb))
        return false;
    out("op:0x%x ", iorb.opcode);
    out("fl:0x%x ", iorb.flags);
    // Each set bit prints its name, e.g. flags 0x21 prints IORB_HOST_XFER and
    // IORB_FORCE_UNIT_ACCESS.
    for (std::uint32_t bit = 0; bit < std::size(kIorbFlags); ++bit)
        if (iorb.flags & (1u << bit))
            out(" %s ", kIorbFlags[bit]);
    out("\n");
    printIndent(level);
    out("%s      lba:0x%p ", kIotsBlanks, iorb.lba);
    out("blks:0x%x ", iorb.blocks);
    out("buffer:0x%p ", iorb.buffer);
    out("\n");
    printIndent(level);
    out("%s      req_id:0x%p ", kIotsBlanks, iorb.requestId);
    // The buffer is zero-filled and holds kDeviceNameChars characters plus a terminator.
    char name[kDeviceNameChars + 1] = {};
    std::uint32_t minor = 0;
    read_device(iorb.sender, name, &minor);
    out("sender vid: 0x%x name: %s minor: 0x%x", iorb.sender, name, minor);
    std::uint32_t stampOffset = 0;
    if (!raidFieldOffset(kIots, "time_stamp", &stampOffset))
        return false;
    out("\n");
    printIndent(level);
    out("%sTIMING: ", kIotsBlanks);
    print_timestamp_delta(iots + stampOffset);
    out("\n");
    return true;
}

// The SIOTS's lines from its parity line on; false where a read failed.
bool printSiotsDetail(std::uint64_t siots, std::uint64_t common, std::uint64_t parityStart, std::uint32_t level) {
    // The prefix is as wide as the indent plus kRequestContinuation, and its length becomes the
    // state history's indent so those lines align with the detail lines.
    const std::string prefix = std::string(indentLength(level), ' ') + kRequestContinuation;
    out("\n%spa_st:0x%p", prefix.c_str(), parityStart);
    const struct {
        const char* field;
        const char* format;
    } words[] = {{"parity_count", " pa_ct:0x%x"}, {"parity_pos", " ppos:0x%x"}, {"start_pos", " spos:0x%x"},
                 {"dead_pos", " dpos:0x%x"},     {"dead_pos_2", " dpos1:0x%x"}, {"data_disks", " dsks:0x%x"},
                 {"drive_operations", " dops:0x%x"}};
    // The words print in table order, and the first failure abandons the rest of the SIOTS.
    for (const auto& w : words)
        if (!printWord(siots, kSiots, w.field, w.format))
            return false;
    std::uint32_t commonFlags = 0;
    if (!printQuad(siots, kSiots, "buf_id", " buf_id:0x%p") || !raidWord(common, kCommon, "flags", &commonFlags))
        return false;
    // The retried answer comes from the RAID_COMMON flags, not from the SIOTS flags.
    out(" retried:%s", commonFlags & kCommonRetried ? "YES" : "NO");

    std::uint32_t fedOffset = 0, cxOffset = 0, fedStatus = 0;
    if (!raidFieldOffset(kSiots, "fedts", &fedOffset) || !raidWord(siots + fedOffset, "RAID_FED_TS", "status", &fedStatus))
        return false;
    out("\n%sfedts: status:0x%x", prefix.c_str(), fedStatus);
    std::uint32_t fedFlags = 0;
    if (!printWord(siots + fedOffset, "RAID_FED_TS", "fed_code", " fed_code:0x%x") ||
        !raidWord(siots + fedOffset, "RAID_FED_TS", "flags", &fedFlags))
        return false;
    // Only the low 8 bits of the FED_TS flags are shown.
    out(" flags:0x%x", fedFlags & 0xFF);
    if (!raidFieldOffset(kSiots, "misc_ts", &cxOffset) ||
        !printWord(siots + cxOffset, "RAID_CX_TS", "status", " cxts: status:0x%x") ||
        !printWord(siots + cxOffset, "RAID_CX_TS", "req_status", " req_status:0x%x"))
        return false;

    std::uint32_t continueMask = 0, stampOffset = 0;
    if (!raidWord(siots, kSiots, "continue_bitmask", &continueMask))
        return false;
    out("\n%scontinue_bitmask: 0x%x ", prefix.c_str(), continueMask);
    if (!printWord(siots, kSiots, "needs_continue_bitmask", " needs_continue_bitmask:0x%x") ||
        !raidFieldOffset(kSiots, "time_stamp", &stampOffset))
        return false;
    out("       TIMING: ");
    print_timestamp_delta(siots + stampOffset);
    out("\n");

    std::uint32_t index = 0, ringOffset = 0;
    if (!raidWord(siots, kSiots, "state_index", &index) || !raidFieldOffset(kSiots, "prevState", &ringOffset))
        return false;
    // state_index is the ring's next slot; the history prints the kSiotsHistory entries newest
    // first.
    raid_print_state_history(siots + ringOffset, kSiotsHistory, index, static_cast<std::uint32_t>(prefix.size()));
    return true;
}

}  // namespace

// Exposes this driver's VRTS names, including the LBA-stamp entry.
raid::BitNames raid_vrts_field_names() { return kVrtsFields; }

// GetFieldOffset returns 0 on success; on failure the message is printed here, so callers just
// return.
bool raidFieldOffset(const char* type, const char* field, std::uint32_t* offset) {
    if (GetFieldOffset(type, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, type);
    return false;
}

// Reads exactly sizeof(value) bytes, 4 here and 8 in raidQuad, and a nonzero GetFieldData result
// is reported with the record address.
bool raidWord(std::uint64_t record, const char* type, const char* field, std::uint32_t* value) {
    if (GetFieldData(record, type, field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

bool raidQuad(std::uint64_t record, const char* type, const char* field, std::uint64_t* value) {
    if (GetFieldData(record, type, field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

bool raidPrintField(std::uint64_t record, const char* type, const char* field, const char* format,
                    std::uint32_t size) {
    // value starts at 0, so a 4-byte read leaves the upper half clear on the little-endian host.
    std::uint64_t value = 0;
    if (GetFieldData(record, type, field, size, &value) != 0) {
        printFieldDataFailure(type, field, record);
        return false;
    }
    // "%p" and "%I64x" take all 64 bits; any other format the low 32.
    if (std::strstr(format, "%p") != nullptr || std::strstr(format, "I64") != nullptr)
        out(format, value);
    else
        out(format, static_cast<std::uint32_t>(value));
    return true;
}

// The read covers GetTypeSize(pointer_type) bytes, at most 8, into a zeroed value, so a 4-byte
// target pointer comes back zero-extended.
std::uint64_t raidSizedPointer(std::uint64_t address, const char* pointer_type) {
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    host::readMemory(address, &value, std::min<std::uint32_t>(GetTypeSize(pointer_type), sizeof value), &done);
    return value;
}

// The state field holds a code address, and symbolName turns it into the handler's symbol text.
bool raidStateName(std::uint64_t common, const char** name) {
    std::uint64_t state = 0;
    if (!raidQuad(common, kCommon, "state", &state))
        return false;
    *name = symbolName(state);
    return true;
}

// Levels from kNestingLimit upwards print a marker at that indent instead of the record, which
// bounds recursion through nested queues.
bool raidNestingAllowed(std::uint32_t level) {
    if (level < static_cast<std::uint32_t>(kNestingLimit))
        return true;
    printIndent(level);
    out("Nesting limit reached\n");
    return false;
}

// Walks at most count elements from head along RAID_COMMON next_ptr and hands each one to the
// printer of its kind. The walk stops at a zero next pointer, a refused address, a spent walk
// budget, a failed read, or when count reaches 0. A count of 0 prints nothing.
void raid_print_common_queue(std::uint64_t head, std::uint32_t count, std::uint32_t mode, std::uint32_t level) {
    if (count == 0)
        return;
    WalkGuard guard;
    for (std::uint64_t element = head; element != 0 && guard.next(element);) {
        std::uint32_t flags = 0;
        if (!raidWord(element, kCommon, "flags", &flags))
            return;
        // Unknown kinds are reported with kRaidStructTypeMask applied, not kCommonKindMask.
        const std::uint32_t kind = flags & kCommonKindMask;
        const KindRow* row = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindRow& r) { return r.kind == kind; });
        if (row == std::end(kKinds))
            out("unknown RAID COMMON type 0x%x\n", flags & kRaidStructTypeMask);
        else if (row->print)
            row->print(element, mode, level);
        else
            out("%s", row->line);
        // A nested queue that spent the budget ends the command.
        if (walkBudgetSpent() || !raidQuad(element, kCommon, "next_ptr", &element) || --count == 0)
            return;
    }
}

// Prints the IOTS header, the counts line and the IORB lines at this level. Any failed read ends
// the output where it stands. With mode 0 it stops there; otherwise it walks up to siotsCount
// records of the SIOTS queue one level deeper.
void raid_print_iots(std::uint64_t iots, std::uint32_t mode, std::uint32_t level) {
    if (!raidNestingAllowed(level))
        return;
    printIndent(level);
    out("IOTS: 0x%p ", iots);
    std::uint32_t commonOffset = 0;
    const char* state = "";
    if (!printWord(iots, kIots, "unit", "unit:0x%x ") || !printWord(iots, kIots, "group", "group:0x%x ") ||
        !raidFieldOffset(kIots, "common", &commonOffset) || !raidStateName(iots + commonOffset, &state))
        return;
    out("state: %s ", state);
    if (!printWord(iots, kIots, "flags", "fl:0x%x ") || !printWord(iots, kIots, "error", "err:0x%x\n"))
        return;

    std::uint32_t outstanding = 0, queueOffset = 0, siotsCount = 0, siotsOffset = 0;
    if (!raidWord(iots, kIots, "outstanding_requests", &outstanding))
        return;
    printIndent(level);
    out("%soutst:0x%x ", kIotsBlanks, outstanding);
    if (!raidFieldOffset(kIots, "siots_q", &queueOffset) ||
        !raidWord(iots + queueOffset, "RAID_SUB_IOTS_QUEUE", "count", &siotsCount))
        return;
    out("siots cnt:0x%x ", siotsCount);
    if (!printQuad(iots, kIots, "current_lba", "cur lba:0x%p ") ||
        !printWord(iots, kIots, "blocks_remaining", "rem:0x%x ") ||
        !printWord(iots, kIots, "blocks_transferred", "xferred:0x%x ") ||
        !raidFieldOffset(kIots, "siots", &siotsOffset))
        return;
    // The embedded SIOTS is shown by its address, iots plus its offset; its contents are not read
    // here.
    out("siots:0x%p \n", iots + siotsOffset);
    if (!printIotsIorb(iots, level) || mode == 0)
        return;
    std::uint64_t head = 0;
    // The queue head is read only after all lines are printed, and a failed read skips the queue
    // silently apart from the failure message.
    if (raidQuad(iots + queueOffset, "RAID_SUB_IOTS_QUEUE", "head", &head))
        raid_print_common_queue(head, siotsCount, mode, level + 1);
}

// All chain heads, the nested-queue head and the VRTS pointer are read before printing, and then
// the SIOTS lines follow. With a nonzero mode each non-empty chain gets a title and up to
// kSiotsChainCount records at level + 1. The VRTS comes last, or a blank line when it is null.
void raid_print_siots(std::uint64_t siots, std::uint32_t mode, std::uint32_t level) {
    if (!raidNestingAllowed(level))
        return;
    std::uint32_t commonOffset = 0, nestedOffset = 0, headOffset = 0;
    if (!raidFieldOffset(kSiots, "common", &commonOffset))
        return;
    // The chains and the VRTS are taken before anything is printed; a failed read leaves 0.
    const struct {
        const char* field;
        const char* title;
    } chains[] = {{"read_fruts_ptr", "read fruts chain\n"},
                  {"read2_fruts_ptr", "read2 fruts chain\n"},
                  {"write_fruts_ptr", "write fruts chain\n"}};
    // The one extra slot holds the nested SIOTS queue head, titled "NESTED" when printed.
    std::uint64_t heads[std::size(chains) + 1] = {};
    for (std::size_t i = 0; i < std::size(chains); ++i) {
        std::uint32_t offset = 0;
        if (!raidFieldOffset(kSiots, chains[i].field, &offset))
            return;
        heads[i] = raidSizedPointer(siots + offset, "RAID_FRU_TS*");
    }
    std::uint32_t vrtsOffset = 0;
    if (!raidFieldOffset(kSiots, "nsiots_q", &nestedOffset) || !raidFieldOffset("RAID_COMMON_QUEUE", "head", &headOffset) ||
        !raidFieldOffset(kSiots, "vrts_ptr", &vrtsOffset))
        return;
    // The nested head lies at nsiots_q plus the head offset inside RAID_COMMON_QUEUE.
    heads[std::size(chains)] = raidSizedPointer(siots + nestedOffset + headOffset, "RAID_COMMON*");
    const std::uint64_t vrts = raidSizedPointer(siots + vrtsOffset, "RAID_VR_TS*");

    const std::uint64_t common = siots + commonOffset;
    const char* state = "";
    if (!raidStateName(common, &state))
        return;
    printIndent(level);
    out("SIOTS: 0x%p state:%s ", siots, state);
    std::uint32_t flags = 0;
    std::uint64_t parityStart = 0;
    if (!printQuad(siots, kSiots, "start_lba", " lba:0x%p") || !printWord(siots, kSiots, "xfer_count", " blks:0x%x") ||
        !raidWord(siots, kSiots, "flags", &flags))
        return;
    out(" fl:0x%x", flags);
    if (!printWord(siots, kSiots, "wait_count", " wt:0x%x") || !printWord(siots, kSiots, "algorithm", " alg:0x%x") ||
        !printWord(siots, kSiots, "error", " err:0x%x") || !raidQuad(siots, kSiots, "parity_start", &parityStart))
        return;
    // Each listed flag bit adds its own continuation line, e.g. flags 0x102000 adds both notes.
    const struct {
        std::uint32_t bit;
        const char* note;
    } notes[] = {
        {0x2000, "This siots is waiting for the CM to send a shutdown or continue ioctl to this raid group."},
        {0x100000, "This siots is waiting for the rebuild log thread."},
    };
    for (const auto& n : notes)
        if (flags & n.bit) {
            out("\n");
            printIndent(level);
            out("%s%s", kRequestContinuation, n.note);
        }
    if (!printSiotsDetail(siots, common, parityStart, level))
        return;
    if (mode != 0) {
        for (std::size_t i = 0; i < std::size(heads); ++i) {
            if (walkBudgetSpent())
                return;
            // Empty chains are skipped without a title.
            if (heads[i] == 0)
                continue;
            printIndent(level + 1);
            out("%s", i < std::size(chains) ? chains[i].title : "NESTED\n");
            raid_print_common_queue(heads[i], kSiotsChainCount, mode, level + 1);
        }
    }
    if (vrts != 0)
        raid_print_vrts(vrts, level);
    else
        out("\n");
}

// Reads both queues before printing anything, so a group with both counts at 0 prints nothing at
// all. A failed read returns having printed only the failure message.
void raid_print_rgdb_queues(std::uint64_t rgdb, std::uint32_t mode) {
    struct Queue {
        const char* field;
        const char* line;
        std::uint64_t head = 0, tail = 0;
        std::uint32_t count = 0;
    } queues[] = {{"active_q", "Active q: head:0x%I64X tail:0x%I64X count:0x%x\n"},
                  {"wait_q", "Wait q: head:0x%I64X tail:0x%I64X count:0x%x\n"}};
    for (Queue& q : queues) {
        std::uint32_t offset = 0;
        if (!raidFieldOffset("RAID_GROUP_DB", q.field, &offset) ||
            !raidQuad(rgdb + offset, "RAID_IOTS_QUEUE", "head", &q.head) ||
            !raidQuad(rgdb + offset, "RAID_IOTS_QUEUE", "tail", &q.tail) ||
            !raidWord(rgdb + offset, "RAID_IOTS_QUEUE", "count", &q.count))
            return;
    }
    std::uint32_t minor = 0, type = 0;
    if (!raidWord(rgdb, "RAID_GROUP_DB", "minor", &minor) || !raidWord(rgdb, "RAID_GROUP_DB", "unit_type", &type))
        return;
    if (queues[0].count == 0 && queues[1].count == 0)
        return;
    out("RAID GROUP DB 0x%p", rgdb);
    out(" minor: 0x%x", minor);
    out(" type: 0x%x - %s\n", type, raid::rg_type_name(type));
    for (const Queue& q : queues) {
        if (walkBudgetSpent())
            return;
        if (q.count == 0)
            continue;
        out(q.line, q.head, q.tail, q.count);
        // Queue records start at level 0 under the group header.
        raid_print_common_queue(q.head, q.count, mode, 0);
    }
    if (!walkBudgetSpent())
        out("\n");
}

void print_timestamp_delta(std::uint64_t stamp) {
    std::uint64_t ticks = 0;
    if (GetFieldData(stamp, "FL_TIMESTAMP", "ticks", sizeof ticks, &ticks) != 0) {
        printFieldDataFailure("FL_TIMESTAMP", "ticks", stamp);
        return;
    }
    print_delta_time(ticks);
}

// now comes from cachedTickCount; a zero stamp, or one not earlier than now, prints nothing.
void print_delta_time(std::uint64_t ticks) {
    const std::uint64_t now = cachedTickCount;
    if (ticks == 0 || now <= ticks)
        return;
    const std::uint64_t delta = now - ticks;
    // Each tick is worth cachedMaxIncrement units of 100 ns, truncated to 32 bits first, e.g. 200
    // ticks at 100000 give 200 * 100000 / 10000000 = 2 seconds.
    const std::uint64_t seconds = delta * static_cast<std::uint32_t>(cachedMaxIncrement) / kTicksPerSecond;
    out(" DeltaSeconds: %d", static_cast<std::uint32_t>(seconds));
    out(" DeltaTicks: %d", static_cast<std::uint32_t>(delta));
}

// Reads a ring of count entries backwards from the slot before next_index, wrapping at 0, and
// stops at the first entry whose symbol name is empty. For count 4 and next_index 1 the slots read
// are 0, 3, 2, 1. next_index 0 or 4 reads 3, 2, 1, 0.
void raid_print_state_history(std::uint64_t ring, std::uint32_t count, std::uint32_t next_index,
                              std::uint32_t width) {
    printBlanks(width);
    out("History: ");
    const std::uint64_t stride = GetTypeSize("RAID_COMMON_STATE");
    // An index beyond the ring would start the read past its last entry: take it as a full wrap.
    std::uint32_t k = next_index > count ? 0 : next_index;
    for (std::uint32_t j = 0; j < count; ++j) {
        if (k == 0)
            k = count;
        --k;
        // Each entry starts from 0, so a short read never repeats the previous entry's name.
        const std::uint64_t state = readTargetPointer(ring + k * stride, "RAID_COMMON_STATE");
        const char* name = symbolName(state);
        if (name[0] == '\0')
            break;
        // A new line starts after every kHistoryPerLine entries, indented past the label by
        // kHistoryContinuation.
        if (j != 0 && j % kHistoryPerLine == 0) {
            out("\n");
            printBlanks(width + kHistoryContinuation);
        }
        out("[%d]:%s ", j, name);
    }
    out("\n");
}

// Reads at most kVrtsBlockSize bytes into a zeroed block, so a smaller RAID_VR_TS leaves its tail
// items at 0. Only nonzero values are printed: the retried mask, the current retry mask, then
// items 0..28 by name.
void raid_print_vrts(std::uint64_t vrts, std::uint32_t level) {
    printIndent(level);
    if (vrts == 0) {
        out("  VRTS: 0x%p (NULL) ", vrts);
        out("\n");
        return;
    }
    out("  VRTS: 0x%0p ", vrts);
    unsigned char block[kVrtsBlockSize] = {};
    const std::uint32_t size = std::min(GetTypeSize("RAID_VR_TS"), kVrtsBlockSize);
    if (!readTargetBlock64(vrts, "RAID_VR_TS", block, static_cast<std::int32_t>(size)))
        return;
    std::uint32_t items = 0;
    // The count starts at 1 only when the retried mask is printed.
    if (std::uint32_t retried = blockWord16(block, kRetriedOffset)) {
        out(" %s : 0x%x", "retried_crc_bitmask", retried);
        items = 1;
    }
    if (std::uint32_t current = blockWord16(block, kCurrentRetryOffset)) {
        out(" %s : 0x%x", "current_crc_retry_bitmask", current);
        ++items;
    }
    for (std::uint32_t i = 0; i <= kVrtsLastItem; ++i) {
        if (std::uint32_t value = vrtsItem(block, i)) {
            out(i == kVrtsWideItem ? " %s: 0x%x\n" : " %s: 0x%x ", kVrtsFields[i], value);
            ++items;
        }
        // Once more than kVrtsItemsPerLine values are on a line, the line breaks, the next one is
        // indented by kVrtsContinuation and the count restarts.
        if (items > kVrtsItemsPerLine) {
            out("\n");
            printBlanks(kVrtsContinuation);
            items = 0;
        }
    }
    out("\n");
}

}  // namespace brendl::t64
