// !findbmreq, !findbmreqinuse and !findbmreqnext of the 64-bit-target flavour: the request blocks
// held by the vectors of the request-block group, found by the routine each names and printed with
// their owner, arguments and kind.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target_text.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/handler64.h"
#include "target64/typed_read.h"

#include <string>

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kGroup = "BM_MEMORY_GROUP";
constexpr const char* kVector = "BM_MEMORY_VECTOR";
constexpr const char* kRequest = "BM_REQ_BLK_S";
constexpr const char* kOrig = "BM_ORIG_REQ_BLK_S";
constexpr const char* kUnion = "BM_REQUEST_TYPE_U";
constexpr const char* kBuffer = "BM_REQ_BUFFER_S";
constexpr const char* kRequestGroup = "VERIDADOR!BM_PEND_REQ_ID";
// The typed -1 asks for every request block.
constexpr std::uint64_t kAllCallbacks = ~std::uint64_t{0};
// A progress line every this many vectors, from the first.
constexpr std::uint32_t kProgressEvery = 100;
// Characters of an owner name read one at a time.
constexpr std::uint32_t kOwnerRoom = 80;

struct Search {
    const char* firstField;  // in BM_MEMORY_GROUP
    const char* linkField;   // in BM_MEMORY_VECTOR
    bool allocatedOnly;
    std::uint32_t followAlloc;
};
constexpr Search kTotal{"list_p", "list_p", false, 1};
constexpr Search kInUse{"list_p", "list_p", true, 0};
constexpr Search kFree{"free_list_ptr", "next", false, 0};

// The vectors allocated to one request, through their next field; shows only what cannot be read.
void bm_walk_alloc_chain(std::uint64_t first) {
    WalkGuard walk;
    for (std::uint64_t at = first; at != 0 && walk.next(at);) {
        std::uint64_t memory = 0, group = 0;
        if (!readPointerField(at, kVector, "memory_ptr", &memory) || !readPointerField(at, kVector, "group_ptr", &group) ||
            !readPointerField(at, kVector, "next", &at))
            return;
    }
}

// The owner's name, read one byte at a time up to kOwnerRoom characters; false after a break or
// a failed read.
bool ownerText(std::uint64_t process, std::string& name) {
    std::uint64_t user = 0, text = 0;
    if (!readPointerField(process, "SPTBL", "user_ptbl", &user) || !readPointerField(user, "UPTBL", "name", &text))
        return false;
    return readTargetText32(text, "name", kOwnerRoom, name);
}

bool word32(std::uint64_t record, const char* type, const char* field, std::uint32_t* value) {
    std::uint64_t wide = 0;
    if (!field64(record, type, field, &wide))
        return false;
    *value = static_cast<std::uint32_t>(wide);
    return true;
}

// The member of the type union that request_type selects; false after a failed offset lookup or
// a failed read of a named field, which end the request's print.
bool printKind(std::uint64_t req, std::uint32_t type) {
    std::uint32_t offset = 0;
    if (!offset64(kRequest, "type", &offset))
        return false;
    const std::uint64_t kind = req + offset;
    std::uint64_t pointer = 0;
    std::uint32_t value = 0, bytes = 0;
    switch (type) {
    case 1:
        if (!readPointerField(kind, kUnion, "buffer", &pointer) || !word32(pointer, kBuffer, "region_id", &value) ||
            !word32(pointer, kBuffer, "num_bytes", &bytes))
            return false;
        out("\tBUFFER region %d num bytes %d\n", value, bytes);
        return true;
    case 2:
        if (!readPointerField(kind, kUnion, "db_id", &pointer))
            return false;
        out("\tDB ID 0x%I64x\n", pointer);
        return true;
    case 3:
        if (!word32(kind, kUnion, "num_sectors", &value))
            return false;
        out("\tMIRROR num sectors 0x%x\n", value);
        return true;
    default:
        if (!readPointerField(kind, kUnion, "group_p", &pointer))
            return false;
        out("\tQUEUE group ptr 0x%I64x\n", pointer);
        return true;
    }
}

void bm_search(const char* args, const Search& search) {
    clearAbort();
    const std::uint64_t global = host::getExpression(kRequestGroup);
    const std::uint64_t group = readTargetPointer(global, kGroup);
    std::uint64_t vector = 0;
    if (!readPointerField(group, kGroup, search.firstField, &vector))
        return;
    const std::uint64_t callback = getArgN64(args, 1);
    WalkGuard walk;
    for (std::uint32_t position = 0; vector != 0 && walk.next(vector); ++position) {
        std::uint64_t allocated = 1;
        if (search.allocatedOnly && !field64(vector, kVector, "is_allocated", &allocated))
            return;
        std::uint64_t req = 0;
        if (!readPointerField(vector, kVector, "memory_ptr", &req))
            return;
        if (allocated != 0) {
            std::uint64_t named = 0;
            if (!readPointerField(req, kRequest, "callback_fcn_p", &named))
                return;
            if (callback == kAllCallbacks || callback == named)
                bm_print_req(req, position, search.followAlloc);
            // The request's allocation chain spent the budget: no progress line follows.
            if (walkBudgetSpent())
                return;
        }
        if (position % kProgressEvery == 0)
            out("BMREQ[%d]: 0x%I64x \n", position, req);
        if (!readPointerField(vector, kVector, search.linkField, &vector))
            return;
    }
}

}  // namespace

void bm_print_req(std::uint64_t req, std::uint32_t index, std::uint32_t follow_alloc) {
    std::uint64_t process = 0;
    if (!readPointerField(req, kRequest, "process_p", &process))
        return;
    std::string name;
    if (process != 0 && !ownerText(process, name))
        return;
    std::uint32_t type = 0, priority = 0, quantity = 0, origQuantity = 0, origOffset = 0;
    std::uint64_t next = 0;
    if (!word32(req, kRequest, "request_type", &type) || !word32(req, kRequest, "priority", &priority) ||
        !word32(req, kRequest, "quantity", &quantity) || !offset64(kRequest, "orig_req_blk", &origOffset))
        return;
    const std::uint64_t orig = req + origOffset;
    if (!word32(orig, kOrig, "quantity", &origQuantity) || !readPointerField(req, kRequest, "next_p", &next))
        return;
    if (process != 0)
        out("BM-Req[%d]: 0x%I64x type %d prio %d num %d orig num %d who %s next 0x%I64x\n", index, req, type, priority,
            quantity, origQuantity, name.c_str(), next);
    else
        out("BM-Req[%d]: 0x%I64x type %d prio %d num %d orig num %d who NULL next 0x%I64x\n", index, req, type,
            priority, quantity, origQuantity, next);

    std::uint64_t callback = 0, arg1 = 0, arg2 = 0;
    if (!readPointerField(req, kRequest, "callback_fcn_p", &callback))
        return;
    if (callback != 0) {
        if (!readPointerField(req, kRequest, "arg1", &arg1) || !readPointerField(req, kRequest, "arg2", &arg2))
            return;
        out("\tArg1 0x%I64x Arg2 0x%I64x\n", arg1, arg2);
    }
    if (!readPointerField(orig, kOrig, "callback_fcn_p", &callback))
        return;
    if (callback != 0) {
        if (!readPointerField(orig, kOrig, "arg1", &arg1) || !readPointerField(orig, kOrig, "arg2", &arg2))
            return;
        out("\tORIG Arg1 0x%I64x Arg2 0x%I64x\n", arg1, arg2);
    }
    if (!word32(req, kRequest, "request_type", &type))
        return;
    if (!printKind(req, type))
        return;
    std::uint64_t allocated = 0;
    if (!readPointerField(orig, kOrig, "allocated_mv_p", &allocated))
        return;
    if (follow_alloc != 0 && allocated != 0)
        bm_walk_alloc_chain(allocated);
}

}  // namespace t64

namespace cmd {

void findbmreq(const Call& call) { t64::bm_search(call.args, t64::kTotal); }
void findbmreqinuse(const Call& call) { t64::bm_search(call.args, t64::kInUse); }
void findbmreqnext(const Call& call) { t64::bm_search(call.args, t64::kFree); }

}  // namespace cmd
}  // namespace brendl
