// !bm of the 64-bit-target flavour and the group listings behind the shared !bmcount: each buffer
// manager group's counts, the requests waiting for its buffers and its allocated memory vectors
// with their owners, read by type and field name.
#include "drvobj_trace/bm_groups.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/drvobj_trace/handler64.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kGroup = "BM_MEMORY_GROUP";
constexpr const char* kQueue = "BM_REQ_QUEUE_S";
constexpr const char* kRequest = "BM_REQ_BLK_S";
constexpr const char* kVector = "BM_MEMORY_VECTOR";
// Each count is one of three in a row.
constexpr std::uint32_t kTriple = 3;

// " %d" for each count of the triple at field; a count that cannot be read shows 0.
bool printTriple(std::uint64_t group, const char* field, std::uint32_t step) {
    std::uint32_t offset = 0;
    if (!offset64(kGroup, field, &offset))
        return false;
    for (std::uint32_t k = 0; k < kTriple; ++k) {
        std::uint32_t count = 0, done = 0;
        if (!host::readMemory(group + offset + std::uint64_t(k) * step, &count, sizeof count, &done) ||
            done != sizeof count)
            count = 0;
        out(" %d", count);
    }
    return true;
}

// After a break the remaining groups still show their counts; after the walk budget is spent
// nothing more is shown.
void printGroups(const BmGroupRow* rows, std::uint32_t count, bool count_only) {
    for (std::uint32_t i = 0; i < count && !walkBudgetSpent(); ++i) {
        out("%s", rows[i].label);
        const std::uint64_t at = resolveSymbol(rows[i].symbol);
        std::uint64_t group = 0;
        if (at == 0 || !readTargetRecord(at, rows[i].symbol, &group, sizeof group))
            return;
        bm_print_group(group, count_only ? 1 : 0);
    }
}

}  // namespace

bool field64(std::uint64_t record, const char* type, const char* field, std::uint64_t* value) {
    *value = 0;
    if (GetFieldData(record, type, field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

bool offset64(const char* type, const char* field, std::uint32_t* offset) {
    if (GetFieldOffset(type, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, type);
    return false;
}

bool bm_owner_name(std::uint64_t process, char* name) {
    readProcessName(0, name);
    std::uint64_t user = 0, text = 0;
    if (process == 0)
        return true;
    if (!field64(process, "SPTBL", "user_ptbl", &user))
        return false;
    if (user == 0)
        return true;
    if (!field64(user, "UPTBL", "name", &text))
        return false;
    readProcessName(text, name);
    return true;
}

void bm_print_pend_list(std::uint64_t head) {
    WalkGuard walk;
    for (std::uint64_t at = head; at != 0 && walk.next(at);) {
        std::uint64_t process = 0;
        char name[kProcessNameRoom] = {};
        if (!field64(at, kRequest, "process_p", &process) || !bm_owner_name(process, name))
            return;
        out("PEND: 0x%p %s\n", at, name);
        if (!field64(at, kRequest, "next_p", &at))
            return;
    }
}

void bm_print_vector_list(std::uint64_t first) {
    WalkGuard walk;
    for (std::uint64_t at = first; at != 0 && walk.next(at);) {
        std::uint64_t allocated = 0;
        if (!field64(at, kVector, "is_allocated", &allocated))
            return;
        if (allocated != 0) {
            std::uint64_t process = 0, region = 0, group = 0, priority = 0;
            char name[kProcessNameRoom] = {};
            if (!field64(at, kVector, "process_p", &process) || !bm_owner_name(process, name) ||
                !field64(at, kVector, "region_id", &region) || !field64(at, kVector, "group_ptr", &group) ||
                !field64(at, kVector, "priority", &priority))
                return;
            out("0x%p region %d group %p priority %d %s\n", at, static_cast<std::uint32_t>(region), group,
                static_cast<std::uint32_t>(priority), name);
        }
        if (!field64(at, kVector, "list_p", &at))
            return;
    }
}

void bm_print_group(std::uint64_t group, std::uint32_t count_only) {
    const std::uint32_t step = GetTypeSize("UINT_32");
    if (group == 0)
        return;
    out("current");
    if (!printTriple(group, "buffer_count", step))
        return;
    out(" low");
    if (!printTriple(group, "buffer_low_water", step))
        return;
    out(" max");
    if (!printTriple(group, "desired_buffer_count", step))
        return;
    std::uint32_t queueOffset = 0;
    if (!offset64(kGroup, "req_queue", &queueOffset))
        return;
    const std::uint64_t queue = group + queueOffset;
    GetShortField(queue, kQueue, kShortRecord);
    const std::uint64_t head = GetShortField(0, "head_p", kShortField);
    const std::uint64_t tail = GetShortField(0, "tail_p", kShortField);
    out(" PEND 0x%p", head);
    out(" 0x%p\n", tail);
    std::uint64_t first = 0, list = 0;
    if (!field64(queue, kQueue, "head_p", &first))
        return;
    if (first != 0)
        bm_print_pend_list(first);
    // A pending list that comes back to a request ends only itself; a spent budget ends the command.
    if (walkBudgetSpent())
        return;
    if (!field64(group, kGroup, "list_p", &list))
        return;
    if (count_only == 0 && list != 0)
        bm_print_vector_list(list);
}

void bm_print_control_groups(bool count_only) { printGroups(kBmGroups, kBmControlGroups, count_only); }

void bm_print_id_groups(bool count_only) { printGroups(kBmGroups + kBmControlGroups, kBmIdGroups, count_only); }

}  // namespace t64

namespace cmd {

void bm(const Call&) {
    clearAbort();
    out("\nThis macro prints out 100's of BM_MEMORY_VECTORs, and can take a while.\n\n");
    t64::bm_print_control_groups(false);
    t64::bm_print_id_groups(false);
}

}  // namespace cmd
}  // namespace brendl
