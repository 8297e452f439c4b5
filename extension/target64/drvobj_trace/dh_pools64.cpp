// !dh_free_queue, !dh_free_scbs and !ddrb of the 64-bit-target flavour: the device handler's freed
// DDRBs and SCBs and one DDRB at an address, read by type and field name.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/handler64.h"
#include "target64/lu_raid/dh_requests64.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kScb = "SCB";

// The pointer-wide value that a head symbol holds, size bytes of it (at most 8); 0 when the
// symbol does not resolve or the read fails.
std::uint64_t headAt(const char* symbol, std::uint32_t size) {
    std::uint64_t head = 0;
    std::uint32_t done = 0;
    if (size > sizeof head)
        size = sizeof head;
    if (!host::readMemory(host::getExpression(symbol), &head, size, &done) || done != size)
        head = 0;
    return head;
}

// A fixed-width field of the SCB, size bytes; false after the field failure text.
bool fixed(std::uint64_t scb, const char* field, std::uint32_t size, std::uint64_t* value) {
    *value = 0;
    if (GetFieldData(scb, kScb, field, size, value) == 0)
        return true;
    printFieldDataFailure(kScb, field, scb);
    return false;
}

// A pointer field of the SCB; a short read is reported under the quoted name and counts as 0,
// whatever bytes came back. False after the offset failure text.
bool pointer(std::uint64_t scb, const char* field, const char* quoted, std::uint64_t* value) {
    std::uint32_t offset = 0;
    if (!offset64(kScb, field, &offset))
        return false;
    *value = readTargetPointerOrZero(scb + offset, quoted);
    return true;
}

std::uint32_t low(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

void dh_print_scb(std::uint64_t scb) {
    std::uint64_t bus = 0, target = 0, cmi = 0, sg = 0;
    if (!fixed(scb, "TargetBus", 4, &bus) || !fixed(scb, "TargetID", 4, &target) || !fixed(scb, "CMIFlag", 4, &cmi) ||
        !pointer(scb, "SGAddr", "\"SGAddr\"", &sg))
        return;
    out("SCB:   0x%p Bus: 0x%x Target: 0x%x CMIFlag: 0x%x SGAddr: 0x%p\n", scb, low(bus), low(target), low(cmi), sg);

    std::uint64_t tag = 0, direction = 0, count = 0, xferFlag = 0;
    if (!fixed(scb, "tag_type", 1, &tag) || !fixed(scb, "Direction", 4, &direction) ||
        !fixed(scb, "XferCt", 4, &count) || !fixed(scb, "XferFlag", 4, &xferFlag))
        return;
    out("       tag_type: 0x%x Direction: 0x%x XferCt: 0x%x XferFlag: 0x%x\n", low(tag), low(direction), low(count),
        low(xferFlag));

    std::uint64_t timeout = 0, errorFlag = 0, errorCode = 0, badLba = 0;
    if (!fixed(scb, "XferTimeout", 4, &timeout) || !fixed(scb, "ErrorFlag", 4, &errorFlag) ||
        !fixed(scb, "ErrorCode", 4, &errorCode) || !fixed(scb, "bad_lba", 8, &badLba))
        return;
    out("       XferTimeout: 0x%x ErrorFlag: 0x%x ErrorCode: 0x%x bad_lba: 0x%x\n", low(timeout), low(errorFlag),
        low(errorCode), low(badLba));

    std::uint64_t function = 0, arg1 = 0, arg2 = 0;
    if (!pointer(scb, "Notify_Function", "\"Notify_Function\"", &function) ||
        !pointer(scb, "Notify_Arg1", "\"Notify_Arg1\"", &arg1) || !pointer(scb, "Notify_Arg2", "\"Notify_Arg2\"", &arg2))
        return;
    out("       Notify_Function: 0x%p Notify_Arg1: 0x%p Notify_Arg2: 0x%p\n", function, arg1, arg2);
}

}  // namespace t64

namespace cmd {

void dh_free_queue(const Call&) {
    const std::uint64_t head = t64::headAt("VERIDADOR!dd_free_q_head", t64::GetTypeSize("DDRB*"));
    t64::dh_print_ddrb_ring(head, 0, nullptr, 0);
}

void dh_free_scbs(const Call&) {
    clearAbort();
    const std::uint64_t first = t64::headAt("VERIDADOR!DH_scb_pool_head", t64::GetTypeSize("ULONG64"));
    WalkGuard walk;
    for (std::uint64_t at = first; at != 0 && walk.next(at);) {
        t64::dh_print_scb(at);
        std::uint32_t offset = 0;
        if (!t64::offset64(t64::kScb, "pNextLink", &offset))
            return;
        at = t64::readTargetPointerOrZero(at + offset, "pNextLink");
        if (at == first)
            return;
    }
}

void ddrb(const Call& call) { t64::dh_print_ddrb(t64::getArgN64(call.args, 1), 0); }

}  // namespace cmd
}  // namespace brendl
