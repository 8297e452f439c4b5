// !odbsactiveset, !odbsbusyqueue, !odbsactivesubioreq and !odbsactivefruioreq of the 64-bit-target
// flavour: the on-disk database service's requests in their three levels (IoReq on the active
// set, its SubIoReqs, their FruIoReqs, which also stand on the busy queue), read by type and field
// name.
#include "target64/backend_cm/odbs64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/state.h"
#include "framework/walk.h"
#include "lu_raid/odbs_names.h"
#include "target64/args64.h"
#include "target64/backend_cm/odbs_fields64.h"
#include "target64/runtime_config.h"

#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

// Registers the help for four commands and prints the on-disk database service's requests from the
// target, reading each field by type and field name. odbs_active_set_head supplies the active
// set's head and checks the asked entry against the set's size. A single entry is reached by
// walkSteps along the node links, and every entry by a loop bounded by a WalkGuard. SubIoReqs and
// FruIoReqs are not walked as lists: each is indexed, from 1, in the pointer array that its
// parent's sub_req_ptr points to. Every request prints its common part through
// odbs_print_common_req, which keeps its widths and offsets in kept, as the IORB printer does,
// until the reset hook clears them.
const HelpRecord kHelp[] = {
    {"!odbsactiveset <entrynum or -1 for all entries>\n  Displays the IoReq that are on the active set\n",
     kOdbsViews64},
    {"!odbsbusyqueue <entrynum or -1 for all entries>\n  Displays the FruIoReq that are on the busy queue\n",
     kOdbsViews64},
    {"!odbsactivesubioreq <entry> <subioreq or -1 for all entries>\n  Displays the SubIoReqs on the active set\n",
     kOdbsViews64},
    {"!odbsactivefruioreq <entry> <subioreq> <fruioreq or -1 for all entries>\n  Displays the FruIoReqs on the "
     "active set\n",
     kOdbsViews64},
};
const HelpRegistration registerHelp(kHelp);

// Type names handed to the offset lookups: the set and its node, the queue and its node, the three
// request levels and their common part, and the IORB and DD_STATUS records that requests embed.
constexpr const char* kSet = "SetShouldNotBeUsed_TAG";
constexpr const char* kSetNode = "_c_SetNode";
constexpr const char* kQueue = "DQueueShouldNotBeUsed_TAG";
constexpr const char* kQueueNode = "_c_DQueueNode";
constexpr const char* kCommon = "CommonReqShouldNotBeUsed_TAG";
constexpr const char* kIoReq = "IoReqShouldNotBeUsed_TAG";
constexpr const char* kSubIoReq = "SubIoReqShouldNotBeUsed_TAG";
constexpr const char* kFruIoReq = "FruIoReqShouldNotBeUsed_TAG";
constexpr const char* kIorb = "IORB";
constexpr const char* kStatus = "DD_STATUS";

// Indent of the flag-bit lines that printFlagBits writes under each flags value.
constexpr std::uint32_t kFlagIndent = 8;
// A typed -1 becomes 0xFFFFFFFF after low32, which is why this value stands for every entry.
constexpr std::uint32_t kAll = kAllOnes32;  // "-1": every entry
// A request fans out at most once per FRU (an IoReq into SubIoReqs, a SubIoReq into FruIoReqs):
// a sub-request count read past the flavour's FRUs is damage.
constexpr std::uint32_t kMostSubRequests = kMaxPlatformFruCount;

// Stride of the sub-request pointer arrays read in subRequest.
std::uint32_t pointerWidth() { return GetTypeSize("ULONG_PTR"); }
// Width of the count and word fields, such as the active set's size and num_out_subreqs.
std::uint32_t wordWidth() { return GetTypeSize("UINT_32"); }

// An entry number typed as 0 counts as 1; -1 stays "all".
std::uint32_t entryArg(const char* args, unsigned n)
{
    const std::uint32_t value = low32(getArgN64(args, n));
    // Example: 0 gives 1, 3 gives 3, and -1 gives 0xFFFFFFFF, which selects every entry.
    return value == 0 ? 1 : value;
}
// A number below 1 (-1 included) counts as 1.
std::uint32_t positiveArg(const char* args, unsigned n)
{
    // Reading the low 32 bits as signed keeps -1 as -1, so an argument read here can never ask for
    // all entries; 0 and -5 also give 1.
    const auto value = static_cast<std::int32_t>(low32(getArgN64(args, n)));
    return value < 1 ? 1 : static_cast<std::uint32_t>(value);
}

// From node, steps times along the 8-byte link at linkOffset; a zero link, or a link back to a
// node taken, leaves the walk on the last node. The walk draws on the command's budget: 0 when a
// break or the budget stopped it.
std::uint64_t walkSteps(std::uint64_t node, std::uint32_t steps, std::uint32_t linkOffset, const char* quoted)
{
    WalkGuard guard;
    // With no steps the head is returned untouched and the guard is not used; otherwise the head
    // is given to the guard first, so a link back to it is seen. Example: entry 3 gives 2 steps,
    // from head to node 2 to node 3.
    if (steps != 0 && !guard.next(node))
        return 0;
    for (std::uint32_t k = 0; k < steps; ++k) {
        const std::uint64_t next = readTargetPointer(node + linkOffset, quoted);
        if (next == 0)
            break;
        // The guard refuses a node either because it repeats, which ends the walk on the current
        // node, or because the command's budget ran out or a break came, which makes the whole
        // walk give 0.
        if (!guard.next(next)) {
            if (guard.commandOver())
                return 0;
            break;
        }
        node = next;
    }
    return node;
}

// Sub-request k (from 1) of the array whose address lies at request + arrayOffset.
std::uint64_t subRequest(std::uint64_t request, std::uint32_t arrayOffset, std::uint32_t k, const char* arrayName,
                         const char* entryName)
{
    // The parent holds a pointer to the array rather than the array itself, so two reads are
    // needed. Example: k 3 with 8-byte pointers reads the entry at array + 16. k must be at least
    // 1.
    const std::uint64_t array = readTargetPointer(request + arrayOffset, arrayName);
    return readTargetPointer(array + std::uint64_t(k - 1) * pointerWidth(), entryName);
}

// The common part's lookups, in the order that decides the message when several fail.
enum CommonField : std::size_t {
    // kStatusField is the offset of the embedded DD_STATUS. kCode1 and kCode2 are offsets inside
    // DD_STATUS and are added to that address, not to the request's. kCommonFields is the count
    // and sizes the kept array.
    kId, kOp, kFlags, kStatusField, kCode1, kCode2, kNumErrors, kNumOut, kNumSub, kBufId, kSubReq, kAddr, kSize,
    kCommonFields
};
// Must stay in CommonField order, since each index reads its offset from the same position.
const std::array<OdbsLookup, kCommonFields> kCommonLookups = {{{kCommon, "id"},
                                                                {kCommon, "op"},
                                                                {kCommon, "flags"},
                                                                {kCommon, "status"},
                                                                {kStatus, "code_1"},
                                                                {kStatus, "code_2"},
                                                                {kCommon, "num_errors"},
                                                                {kCommon, "num_out_subreqs"},
                                                                {kCommon, "num_subreqs"},
                                                                {kCommon, "buf_id"},
                                                                {kCommon, "sub_req_ptr"},
                                                                {kCommon, "addr"},
                                                                {kCommon, "size"}}};
// Indices into the IORB printer's kept offsets; kIorbFields is their count.
enum IorbField : std::size_t {
    kOpcode, kLba, kBlocks, kIorbFlags, kSender, kRequestId, kBuffer, kPriority, kAge, kIorbStatus, kExtra,
    kIorbFields
};
// Must stay in IorbField order for the same reason as kCommonLookups.
const std::array<OdbsLookup, kIorbFields> kIorbLookups = {{{kIorb, "opcode"},
                                                            {kIorb, "lba"},
                                                            {kIorb, "blocks"},
                                                            {kIorb, "flags"},
                                                            {kIorb, "sender_id"},
                                                            {kIorb, "request_id"},
                                                            {kIorb, "buffer"},
                                                            {kIorb, "priority"},
                                                            {kIorb, "age_threshold"},
                                                            {kIorb, "status"},
                                                            {kIorb, "extra_req_info"}}};

// Widths and offsets shared by the common and IORB printers. Each printer refreshes the widths
// while its own offset list is still unfound.
struct Kept {
    std::uint32_t word = 0, quad = 0, lba = 0, vid = 0;  // UINT_32, ULONG64, LBA_T, VID
    KeptOffsets<kCommonFields> common;
    KeptOffsets<kIorbFields> iorb;
};
Kept kept;
// Returns every width and offset to its unfound state, so the next print looks them all up again.
const ResetHook resetKept([] { kept = Kept{}; });

struct KindNames {
    const char* (*op)(std::uint32_t);
    FlagNameFn flag;
};
// Indexed by kind minus kOdbsIoReq, so the rows must stay in IoReq, SubIoReq, FruIoReq order to
// match the values 1 to 3.
const KindNames kKinds[] = {{ioreq_op_name, ioreq_flag_name},
                            {subio_req_op_name, subio_req_flag_name},
                            {fruio_req_op_name, fruio_req_flag_name}};

// The node's IoReq: its common part, its DDE and its IORB.
void printIoReq(std::uint64_t request, std::uint32_t ddeOffset, std::uint32_t iorbOffset)
{
    // The DDE and the IORB sit inside the IoReq, so their addresses are the request plus the field
    // offset, not pointers read from it.
    odbs_print_common_req(request, kOdbsIoReq);
    out("\n\tDDE DATA:\n");
    odbs_print_dde_data(request + ddeOffset);
    out("\n\tIORB:\n");
    odbs_print_iorb(request + iorbOffset);
}

// The three lines a SubIoReq adds to its common part.
struct SubIoReqOffsets {
    std::uint32_t physical = 0, dboType = 0, xferSize = 0;
};
bool lookupSubIoReq(SubIoReqOffsets& at)
{
    // The && chain stops at the first failed lookup, whose text has already been printed, and
    // leaves the later offsets at 0.
    return lookupOffset(kSubIoReq, "physical_id", &at.physical) && lookupOffset(kSubIoReq, "dbo_type", &at.dboType) &&
           lookupOffset(kSubIoReq, "xfer_size", &at.xferSize);
}
// Every SubIoReq of the walk reads its three fields with pointer width; the one asked for by
// number reads physical_id and dbo_type as words. A short pointer-width read is reported and
// shows the bytes read.
void printSubIoReq(std::uint64_t sub, const SubIoReqOffsets& at, bool wordFields)
{
    odbs_print_common_req(sub, kOdbsSubIoReq);
    // value chooses the read: a word-width read for the numbered form, or a pointer-width read
    // that names the field on a short read for the walked form.
    auto value = [&](std::uint32_t offset, const char* quoted) {
        return wordFields ? readAdmValue(sub + offset, wordWidth()) : readTargetPointer(sub + offset, quoted);
    };
    out("\t fru_index         : %d\n", low32(value(at.physical, "\"physical_id\"")));
    out("\t dbo_type          : %s\n", dd_ms_type_name(low32(value(at.dboType, "\"dbo_type\""))));
    // xfer_size is read at pointer width in both forms.
    out("\t xfer_size         : %d\n", low32(readTargetPointer(sub + at.xferSize, "\"xfer_size\"")));
}

void printFruIoReq(std::uint64_t fruReq, std::uint32_t blockOffset, const char* format)
{
    odbs_print_common_req(fruReq, kOdbsFruIoReq);
    // Prints the address of the embedded bm_req_blk, which is the request plus its offset, not the
    // block's contents. The caller supplies format, so each command keeps its own spacing.
    out(format, fruReq + blockOffset);
}

// The IoReq of set entry `entry` (the caller has checked it against the set's size).
bool activeIoReq(std::uint64_t head, std::uint32_t entry, std::uint64_t& request)
{
    std::uint32_t next = 0, data = 0;
    if (!lookupOffset(kSetNode, "next", &next))
        return false;
    // Entry 1 takes no step and gives head itself; entry n follows n - 1 next links. entry must be
    // 1 or more.
    const std::uint64_t node = walkSteps(head, entry - 1, next, "\"next\"");
    if (node == 0 || !lookupOffset(kSetNode, "data", &data))
        return false;
    // The node's data field holds the pointer to the IoReq.
    request = readTargetPointer(node + data, "\"ioreq\"");
    return true;
}

}  // namespace

std::uint64_t odbs_active_set_head(std::uint32_t entry)
{
    // The global holds the service pointer; a short read is reported under "_odbs_p".
    const std::uint64_t service = readTargetPointer(host::getExpression(kOdbsServicesSymbol), "\"_odbs_p\"");
    std::uint32_t setOffset = 0, sizeOffset = 0, headOffset = 0;
    if (!lookupOffset(kOdbsService, "active_set", &setOffset))
        return 0;
    const std::uint64_t set = readTargetPointer(service + setOffset, "\"active_set\"");
    if (!lookupOffset(kSet, "size", &sizeOffset))
        return 0;
    // Only the low 32 bits of size are used, read at word width.
    const std::uint32_t size = low32(readAdmValue(set + sizeOffset, wordWidth()));
    if (size == 0) {
        out(" No active requests");
        return 0;
    }
    // -1 skips the range check because every entry is wanted. Example: a size of 4 with entry 6
    // prints the count and gives 0.
    if (entry != kAll && entry > size) {
        out("There are only %d ioreq on the active set", size);
        return 0;
    }
    if (!lookupOffset(kSet, "head", &headOffset))
        return 0;
    return readTargetPointer(set + headOffset, "\"head\"");
}

void odbs_print_common_req(std::uint64_t request, std::uint32_t kind)
{
    // The widths are refreshed only while the offsets are not all found, so a failed lookup makes
    // the next call retry both.
    if (!kept.common.valid) {
        kept.word = GetTypeSize("UINT_32");
        kept.quad = GetTypeSize("ULONG64");
    }
    if (!kept.common.load(kCommonLookups))
        return;
    const auto& at = kept.common.at;
    auto word = [&](std::uint64_t address) { return low32(readAdmValue(address, kept.word)); };
    // A kind outside 1 to 3 leaves names null. That drops the op line and the flag-bit lines, but
    // the rest is still printed.
    const KindNames* names = kind >= kOdbsIoReq && kind <= kOdbsFruIoReq ? &kKinds[kind - kOdbsIoReq] : nullptr;
    out("\t Id                : %I64X\n", readTargetPointer(request + at[kId], "\"id\""));
    if (names)
        out("\t op                : %s\n", names->op(word(request + at[kOp])));
    const std::uint32_t flags = word(request + at[kFlags]);
    out("\t flags             : 0x%08x\n", flags);
    if (names)
        printFlagBits(kFlagIndent, names->flag, flags);
    // status is embedded. code_1 is named by vd_request_status_name and code_2 is shown in hex,
    // both read relative to the status field's address.
    const std::uint64_t status = request + at[kStatusField];
    out("\t status            : %s : 0x%08x\n", vd_request_status_name(word(status + at[kCode1])),
        word(status + at[kCode2]));
    out("\t num_errors        : %d\n", word(request + at[kNumErrors]));
    out("\t num_out_subreqs        : %d\n", word(request + at[kNumOut]));
    out("\t num_subreqs       : %d\n", word(request + at[kNumSub]));
    out("\t buf_id            : 0x%I64X\n", readTargetPointer(request + at[kBufId], "\"buf_id\""));
    out("\t Sub Request       : 0x%I64X\n", readTargetPointer(request + at[kSubReq], "\"sub_req_ptr\""));
    const std::uint64_t addr = readTargetPointer(request + at[kAddr], "\"addr\"");
    // An all-ones addr marks a request with no FRU address and is shown as INVALID_FRU.
    if (addr == ~std::uint64_t(0))
        out("\t addr              : INVALID_FRU\n");
    else
        out("\t addr              : 0x%I64X\n", addr);
    out("\t size              : %d\n", word(request + at[kSize]));
}

void odbs_print_iorb(std::uint64_t iorb)
{
    // Refreshes all four widths until every IORB offset has been found.
    if (!kept.iorb.valid) {
        kept.word = GetTypeSize("UINT_32");
        kept.quad = GetTypeSize("ULONG64");
        kept.lba = GetTypeSize("LBA_T");
        kept.vid = GetTypeSize("VID");
    }
    if (!kept.iorb.load(kIorbLookups))
        return;
    const auto& at = kept.iorb.at;
    auto word = [&](IorbField field) { return low32(readAdmValue(iorb + at[field], kept.word)); };
    out("\t opcode            : %s\n", iorb_op_name(word(kOpcode)));
    // lba is read at LBA_T width, but only its low 32 bits are printed.
    out("\t lba               : 0x%x\n", low32(readAdmValue(iorb + at[kLba], kept.lba)));
    out("\t blocks            : 0x%x\n", word(kBlocks));
    const std::uint32_t flags = word(kIorbFlags);
    out("\t flags             : 0x%x\n", flags);
    printFlagBits(kFlagIndent, odbs_iorb_flag_name, flags);
    out("\t sender_id         : %d\n", low32(readAdmValue(iorb + at[kSender], kept.vid)));
    out("\t request_id        : 0x%I64X\n", readTargetPointer(iorb + at[kRequestId], "\"request_id\""));
    out("\t buffer            : 0x%I64X\n", readTargetPointer(iorb + at[kBuffer], "\"buffer\""));
    out("\t priority          : %s\n", iorb_priority_name(word(kPriority)));
    out("\t age_threshold     : %d\n", word(kAge));
    out("\t status            : %s\n", vd_status_name(word(kIorbStatus)));
    out("\t extra_req_info    : 0x%I64X\n", readTargetPointer(iorb + at[kExtra], "\"extra_req_info\""));
}

}  // namespace t64

namespace cmd {

void odbsactiveset(const Call& call)
{
    using namespace t64;
    clearAbort();
    const std::uint32_t entry = entryArg(call.args, 1);
    // A 0 head means the reason, or a lookup's failure text, has already been printed.
    const std::uint64_t head = odbs_active_set_head(entry);
    if (head == 0)
        return;
    out("Address: 0x%I64X\n", head);
    std::uint32_t key = 0, data = 0, next = 0, dde = 0, iorb = 0;
    if (!lookupOffset(kSetNode, "key", &key) || !lookupOffset(kSetNode, "data", &data) ||
        !lookupOffset(kSetNode, "next", &next) || !lookupOffset(kIoReq, "dde", &dde) ||
        !lookupOffset(kIoReq, "iorb", &iorb))
        return;
    // A numbered entry is reached by walking from the head again through activeIoReq, which looks
    // up the set-node offsets itself.
    if (entry != kAll) {
        out("\n IoReq: %d\n", entry);
        std::uint64_t request = 0;
        if (activeIoReq(head, entry, request))
            printIoReq(request, dde, iorb);
        return;
    }
    // Every entry is walked until a zero next link. The guard ends the loop on a repeated node, a
    // break or the end of the command's budget, and entries are numbered from 1 as they print.
    WalkGuard guard;
    std::uint32_t count = 0;
    for (std::uint64_t node = head; node != 0; node = readTargetPointer(node + next, "\"next\"")) {
        if (!guard.next(node))
            return;
        out("\n IoReq: %d\n", ++count);
        // The node's key is read at ULONG64 width and labelled SetNode.
        out("SetNode:0x%I64X\n", readAdmValue(node + key, GetTypeSize("ULONG64")));
        printIoReq(readTargetPointer(node + data, "\"ioreq\""), dde, iorb);
    }
}

void odbsbusyqueue(const Call& call)
{
    using namespace t64;
    clearAbort();
    std::uint64_t queue = 0, size = 0, head = 0;
    // The service record, the busy-queue pointer and the head are read as 8 bytes and size as 4.
    // These widths are fixed in the code, not taken from type sizes.
    if (!odbsField(odbsServiceRecord(8), kOdbsService, "busy_queue", 8, queue) ||
        !odbsField(queue, kQueue, "size", 4, size))
        return;
    if (low32(size) == 0) {
        out(" No pending requests");
        return;
    }
    const std::uint32_t entry = entryArg(call.args, 1);
    // Example: a queue of 3 with entry 5 prints the count and stops. -1 skips this check.
    if (entry != kAll && entry > low32(size)) {
        out(" There are only %d FruIoReqs in the Busy Queue", low32(size));
        return;
    }
    // size is read again together with head, and the new value is the one printed.
    if (!odbsField(queue, kQueue, "head", 8, head) || !odbsField(queue, kQueue, "size", 4, size))
        return;
    out("No. of requests in Busy Queue: %d\n", low32(size));
    std::uint32_t next = 0, block = 0, data = 0;
    if (!lookupOffset(kQueueNode, "next", &next) || !lookupOffset(kFruIoReq, "bm_req_blk", &block))
        return;
    constexpr const char* kBlockLine = "\t bm_req_blk         : 0x%I64X\n";
    if (entry != kAll) {
        out("\n FruIoReq: %d\n", entry);
        // Entry n follows n - 1 next links from head; node 0 means the guard stopped the walk.
        const std::uint64_t node = walkSteps(head, entry - 1, next, "\"next\"");
        if (node == 0 || !lookupOffset(kQueueNode, "data", &data))
            return;
        printFruIoReq(readAdmValue(node + data, 8), block, kBlockLine);
        return;
    }
    WalkGuard guard;
    std::uint32_t count = 0;
    // The walked form follows next at ULONG64 width. Each node's data pointer, read as 8 bytes, is
    // the FruIoReq.
    for (std::uint64_t node = head; node != 0; node = readAdmValue(node + next, GetTypeSize("ULONG64"))) {
        if (!guard.next(node))
            return;
        out("\n FruIoReq: %d", ++count);
        if (!lookupOffset(kQueueNode, "data", &data))
            return;
        printFruIoReq(readAdmValue(node + data, 8), block, kBlockLine);
    }
}

void odbsactivesubioreq(const Call& call)
{
    using namespace t64;
    clearAbort();
    // entry goes through positiveArg, so -1 asks for IoReq 1 rather than all of them; only the
    // SubIoReq number can be -1.
    const std::uint32_t entry = positiveArg(call.args, 1), subNumber = entryArg(call.args, 2);
    const std::uint64_t head = odbs_active_set_head(entry);
    if (head == 0)
        return;
    out("\n IoReq: %d\n", entry);
    std::uint64_t request = 0;
    std::uint32_t array = 0;
    SubIoReqOffsets at;
    // The IoReq's sub_req_ptr offset locates the pointer to its SubIoReq array.
    if (!activeIoReq(head, entry, request) || !lookupOffset(kIoReq, "sub_req_ptr", &array) || !lookupSubIoReq(at))
        return;
    if (subNumber != kAll) {
        std::uint64_t outstanding = 0;
        // A single SubIoReq is checked against num_out_subreqs, the outstanding ones. Example:
        // with 2 outstanding, number 3 prints the count and stops.
        if (!odbsField(request, kIoReq, "num_out_subreqs", wordWidth(), outstanding))
            return;
        if (subNumber > low32(outstanding)) {
            out("There are only %d SubIoReqs", low32(outstanding));
            return;
        }
        out("\n SubIoReq: %d\n", subNumber);
        // The numbered form reads physical_id and dbo_type at word width.
        printSubIoReq(subRequest(request, array, subNumber, "\"sub_req_ptr_p\"", "\"sub_req_ptr\""), at, true);
        return;
    }
    std::uint64_t count = 0;
    // The walked form counts num_subreqs, not the outstanding ones.
    if (!odbsField(request, kIoReq, "num_subreqs", wordWidth(), count))
        return;
    // The count read from the target goes through boundTargetCount, with kMostSubRequests as its
    // limit, before it drives the loop.
    const std::uint32_t subRequests = boundTargetCount(low32(count), kMostSubRequests);
    WalkGuard guard;
    for (std::uint32_t i = 1; i <= subRequests; ++i) {
        out("\n SubIoReq: %d\n", i);
        // This guard takes no node. It only spends the command's budget or sees a break, so each
        // SubIoReq costs one step, and its heading is already printed when the guard stops the
        // loop.
        if (!guard.next())
            return;
        printSubIoReq(subRequest(request, array, i, "\"sub_req_ptr_p\"", "\"sub_req_ptr\""), at, false);
    }
}

void odbsactivefruioreq(const Call& call)
{
    using namespace t64;
    clearAbort();
    // Only the FruIoReq number can be -1; an IoReq or SubIoReq number of -1 or 0 becomes 1.
    const std::uint32_t entry = positiveArg(call.args, 1), subNumber = positiveArg(call.args, 2),
                        fruNumber = entryArg(call.args, 3);
    const std::uint64_t head = odbs_active_set_head(entry);
    if (head == 0)
        return;
    out("\n IoReq: %d\n", entry);
    std::uint32_t next = 0, fruArray = 0, block = 0, subArray = 0;
    // fruArray is the SubIoReq's own sub_req_ptr offset: the FruIoReq array hangs off the SubIoReq
    // just as the SubIoReq array hangs off the IoReq.
    if (!lookupOffset(kSetNode, "next", &next) || !lookupOffset(kSubIoReq, "sub_req_ptr", &fruArray) ||
        !lookupOffset(kFruIoReq, "bm_req_blk", &block))
        return;
    std::uint64_t request = 0, outstanding = 0, count = 0;
    if (!activeIoReq(head, entry, request))
        return;
    out("\n SubIoReq: %d\n", subNumber);
    if (!lookupOffset(kIoReq, "sub_req_ptr", &subArray) ||
        !odbsField(request, kIoReq, "num_out_subreqs", wordWidth(), outstanding))
        return;
    // Both forms: a SubIoReq past the outstanding ones is not read.
    if (subNumber > low32(outstanding)) {
        out("There are only %d SubIoReqs", low32(outstanding));
        return;
    }
    // The SubIoReq is indexed in the IoReq's array. The FruIoReq count used below is that
    // SubIoReq's num_subreqs.
    const std::uint64_t sub = subRequest(request, subArray, subNumber, "\"SubIoReq\"", "\"SubIoReq\"");
    if (!odbsField(sub, kSubIoReq, "num_subreqs", wordWidth(), count))
        return;
    constexpr const char* kBlockLine = "\t bm_req_blk        : 0x%I64X\n";
    if (fruNumber != kAll) {
        // Example: a SubIoReq with 4 FruIoReqs and number 6 prints the count and stops.
        if (fruNumber > low32(count)) {
            out("There are only %d fruioreqs", low32(count));
            return;
        }
        out("\n FruIoReq: %d\n", fruNumber);
        printFruIoReq(subRequest(sub, fruArray, fruNumber, "\"FruIoReq\"", "\"FruIoReq\""), block, kBlockLine);
        return;
    }
    // Uses the same bound and guard as the SubIoReq walk: one budget step per FruIoReq.
    const std::uint32_t fruRequests = boundTargetCount(low32(count), kMostSubRequests);
    WalkGuard guard;
    for (std::uint32_t j = 1; j <= fruRequests; ++j) {
        out("\n FruIoReq: %d\n", j);
        if (!guard.next())
            return;
        printFruIoReq(subRequest(sub, fruArray, j, "\"FruIoReq\"", "\"FruIoReq\""), block, kBlockLine);
    }
}

}  // namespace cmd
}  // namespace brendl
