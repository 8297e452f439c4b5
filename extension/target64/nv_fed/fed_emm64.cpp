// !fed_fedts, !emm_list and !emm of the 64-bit-target flavour: the front-end virtual driver table
// with its counters and every tracking structure in use, and the EMM allocator's three pools and
// memory-vector chains. Records are read by type and field name.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/typed_read.h"

#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

constexpr FlavourSet kFedEmm64 = flavourBit(Flavour::t64);

const HelpRecord kHelp[] = {
    {"!fed_fedts\n   Print list of active fedts\n", kFedEmm64},
    {"!emm_list [emm_memory_id] \n   print out the EMM_MEMORY_VECTOR of each element in an emm chain. \n",
     kFedEmm64},
    {"!emm \n   emm pool statistics\n", kFedEmm64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kTableSymbol = "VERIDADOR!fed_vd_table_ptr";
constexpr const char* kEmmSymbol = "VERIDADOR!emm_control_p";
constexpr const char* kTable = "FED_VIRTUAL_DRIVER_TABLE";
constexpr std::uint32_t kFedtsRecords = 1040;  // the table's array; also the total of the counts
constexpr std::uint64_t kInUse = 2;            // FED_TS flags bit of an active structure
constexpr std::uint32_t kPools = 3;

// The 8-byte pointer at the symbol; false after "Read %s @ 0x%p failed.\n".
bool readPointerGlobal(const char* symbol, const char* name, std::uint64_t* pointer)
{
    const std::uint64_t address = host::getExpression(symbol);
    std::uint32_t got = 0;
    *pointer = 0;
    if (!host::readMemory(address, pointer, sizeof *pointer, &got) || got != sizeof *pointer) {
        host::printReadFailed(name, address);
        return false;
    }
    return true;
}

// The field's offset in the table; false after the offset failure text.
bool tableOffset(const char* field, std::uint32_t* offset)
{
    if (GetFieldOffset(kTable, field, offset) != 0) {
        printFieldOffsetFailure(field, kTable);
        return false;
    }
    return true;
}

// A numeric field of type at address, read into a zeroed value of size bytes; false after the
// field failure text.
bool readField(std::uint64_t address, const char* type, const char* field, std::uint32_t size, std::uint64_t* value)
{
    *value = 0;
    if (GetFieldData(address, type, field, size, value) != 0) {
        printFieldDataFailure(type, field, address);
        return false;
    }
    return true;
}

std::uint64_t field(const char* name) { return GetShortField(0, name, kShortField); }
std::uint32_t word(const char* name) { return static_cast<std::uint32_t>(field(name)); }

struct QueueCount {
    const char* field;  // in the table
    const char* type;   // of the queue there
};

struct FieldLine {
    const char* field;
    const char* format;
};
// Read raw, 4 bytes at their offsets in the table.
const FieldLine kTableWords[] = {
    {"open_count", "open_count:0x%x\n"},
    {"vid", "vid:0x%x\n"},
    {"xor_vid", "xor_vid:0x%x\n"},
};
const FieldLine kStatLines[] = {
    {"busy_count", "busy count: 0x%x\n"},
    {"xor_busy_count", "xor busy count: 0x%x\n"},
    {"total_io_count", "total io count: 0x%x\n"},
    {"read_commands", "read commands: 0x%x\n"},
    {"write_commands", "write commands: 0x%x\n"},
    {"allocated_fedts_count", "allocated fedts count: 0x%x\n"},
    {"max_fedts_allocated", "max allocated fedts: 0x%x\n"},
};

// The queue's count; false when the offset or the count cannot be read (reported).
bool queueCount(std::uint64_t table, const QueueCount& queue, std::uint32_t* count)
{
    std::uint32_t offset = 0;
    std::uint64_t value = 0;
    if (!tableOffset(queue.field, &offset) || !readField(table + offset, queue.type, "count", 4, &value))
        return false;
    *count = static_cast<std::uint32_t>(value);
    return true;
}

// The lines of an active structure; false when a read fails (reported), which ends the command.
bool printTrackingStructure(std::uint32_t index, std::uint64_t ts)
{
    out("%3d) ", index);
    out("FED_TS: 0x%p ", ts);
    out(" status:0x%x ", word("status"));
    out(" flags:0x%x ", word("flags"));
    out(" request_id:0x%p ", field("request_id"));
    out(" sender_id:0x%p ", field("sender_id"));
    out(" dh_code:0x%x", word("dh_code"));
    std::uint32_t mcbOffset = 0;
    if (GetFieldOffset("FED_TS", "mcb", &mcbOffset) != 0) {
        printFieldOffsetFailure("mcb", "FED_TS");
        return false;
    }
    const std::uint64_t mcb = ts + mcbOffset;
    if (GetShortField(mcb, "MCB", kShortRecord) != 0) {
        out("Failed in reading MCB at %p\n", mcb);
        return false;
    }
    out("\n");
    // The record has no field of its own for the flag: the code is shown under both labels.
    const std::uint32_t errorCode = word("ErrorCode");
    out("              mcb: ErrCode: 0x%x ErrorFlag: 0x%x", errorCode, errorCode);
    out(" SGDesc: 0x%p", field("SGDesc"));
    out(" XferCt: 0x%x", word("XferCt"));
    out(" Dirs: 0x%x", word("Direction"));
    out("\n");
    if (GetShortField(ts, "FED_TS", kShortRecord) != 0) {
        out("Failed in reading FED_TS at %p\n", ts);
        return false;
    }
    out("              caller: 0x%p  RequestID: 0x%p\n", field("sender_id"), field("request_id"));
    return true;
}

// One memory vector's line, of !emm_list and !emm alike.
void printVectorLine(std::uint32_t position, std::uint64_t vector, std::uint32_t magic, std::uint64_t data)
{
    out("%d) id:0x%p magic:0x%x mem_ptr:0x%p\n", position, vector, magic, data);
}

}  // namespace
}  // namespace t64

namespace cmd {

void fed_fedts(const Call&)
{
    using namespace t64;
    clearAbort();
    std::uint64_t table = 0;
    if (!readPointerGlobal(kTableSymbol, "FED_VIRTUAL_DRIVER_TABLE *", &table))
        return;

    for (const FieldLine& line : kTableWords) {
        std::uint32_t offset = 0;
        if (!tableOffset(line.field, &offset))
            return;
        // A failed raw read shows 0.
        std::uint32_t value = 0, got = 0;
        if (!host::readMemory(table + offset, &value, sizeof value, &got) || got != sizeof value)
            value = 0;
        out(line.format, value);
    }

    std::uint32_t available = 0, xorBusy = 0, busyTesting = 0;
    if (!queueCount(table, {"fedts_free_list", "FED_RESOURCE_QUEUE"}, &available))
        return;
    out("fedts available:      0x%x\n", available);
    out("fedts allocated:      0x%x\n", kFedtsRecords - available);
    if (!queueCount(table, {"xor_busy_q", "FED_COMMON_QUEUE"}, &xorBusy))
        return;
    out("fedts xor busy count: 0x%x\n", xorBusy);
    if (!queueCount(table, {"busy_testing_list", "FED_RESOURCE_QUEUE"}, &busyTesting))
        return;
    out("busy test list:       0x%x\n", busyTesting);

    std::uint32_t statsOffset = 0;
    if (!tableOffset("stats", &statsOffset))
        return;
    if (GetShortField(table + statsOffset, "FED_STATS", kShortRecord) != 0) {
        out("Failed in reading FED_STATS at %p\n", table + statsOffset);
        return;
    }
    out("fed virtual driver stats:\n");
    for (const FieldLine& line : kStatLines)
        out(line.format, word(line.field));

    std::uint32_t fedtsOffset = 0;
    if (!tableOffset("fedts", &fedtsOffset))
        return;
    const std::uint64_t stride = GetTypeSize("FED_TS");
    for (std::uint32_t i = 0; i < kFedtsRecords; ++i) {
        const std::uint64_t ts = table + fedtsOffset + i * stride;
        if (GetShortField(ts, "FED_TS", kShortRecord) != 0) {
            out("Failed in reading FED_TS at %p\n", ts);
            return;
        }
        if (abortRequested())
            return;
        if ((field("flags") & kInUse) != 0 && !printTrackingStructure(i, ts))
            return;
    }
}

void emm_list(const Call& call)
{
    using namespace t64;
    constexpr const char* kVector = "EMM_MEMORY_VECTOR";
    WalkGuard walk;
    std::uint32_t position = 0;
    for (std::uint64_t vector = getArgN64(call.args, 1); vector != 0; ++position) {
        if (!walk.next(vector))
            return;
        std::uint64_t magic = 0, data = 0, next = 0;
        if (!readField(vector, kVector, "magic_word", 4, &magic) || !readField(vector, kVector, "data_ptr", 8, &data))
            return;
        printVectorLine(position, vector, static_cast<std::uint32_t>(magic), data);
        if (!readField(vector, kVector, "next", 8, &next))
            return;
        vector = next;
    }
}

void emm(const Call&)
{
    using namespace t64;
    out("ptr is:0x%p\n", host::getExpression(kEmmSymbol));
    std::uint64_t first = 0;
    if (!readPointerGlobal(kEmmSymbol, "EMM_POOL_REC *", &first))
        return;
    const std::uint64_t stride = GetTypeSize("EMM_POOL_REC");
    for (std::uint32_t p = 0; p < kPools; ++p) {
        const std::uint64_t pool = first + p * stride;
        out("ptr is:0x%p\n", pool);
        if (GetShortField(pool, "EMM_POOL_REC", kShortRecord) != 0) {
            out("Error in reading EMM_POOL_REC at 0x%p\n", pool);
            return;
        }
        out("emm_pool: head:0x%p \n", field("head"));
        out("emm_pool: tail:0x%p \n", field("tail"));
        out("emm_pool: num_blocks:0x%x \n", word("num_blocks"));
        out("emm_pool: total_blocks:0x%x \n", word("total_blocks"));
        out("emm_pool: temp_inuse:0x%x \n", word("temp_inuse"));
        out("emm_pool: active_q_head:0x%p \n", field("active_q_head"));
        out("emm_pool: perm_q_head:0x%p \n", field("perm_q_head"));
        out("emm_pool: temp_q_head:0x%p \n", field("temp_q_head"));
    }

    const std::uint64_t last = first + (kPools - 1) * stride;
    std::uint64_t blocks = 0, vector = 0;
    if (!readField(last, "EMM_POOL_REC", "num_blocks", 4, &blocks) || !readField(last, "EMM_POOL_REC", "head", 8, &vector))
        return;
    WalkGuard walk;
    for (std::uint32_t i = 0; i < blocks && vector != 0; ++i) {
        if (!walk.next(vector))
            return;
        if (GetShortField(vector, "EMM_MEMORY_VECTOR", kShortRecord) != 0) {
            out("Error in reading EMM_MEMORY_VECTOR at 0x%p\n", vector);
            return;
        }
        printVectorLine(i, vector, word("magic_word"), field("data_ptr"));
        std::uint64_t next = 0;
        if (!readField(vector, "EMM_MEMORY_VECTOR", "next", 8, &next))
            return;
        vector = next;
    }
}

}  // namespace cmd
}  // namespace brendl
