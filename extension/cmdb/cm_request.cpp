/*
 * Reads configuration-manager requests from the target and prints them as a full record, as one
 * row of a queue table, or as a whole queue walked from a CmQueue taken from a QUEUE_HEADER copy.
 * cm_print_queue prints the column header first, then feeds each row's next link back into its
 * walk. Layout rules decide how a row's age is got from the_clock and whether a null link ends a
 * queue walk.
 */
#include "cmdb/cm_request.h"

#include "cmdb/cmdb_layouts.h"
#include "cmdb/cmdb_names.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// The two low bits of a request value are flags, and the address is the value with both cleared.
// For example, 0x1234567B prints both flag lines and reads 0x12345678.
constexpr std::uint32_t kPigeonHoleBit = 0x1, kEraseDatabaseBit = 0x2;
constexpr std::uint32_t kRequestFlagIndent = 8, kBlockFlagIndent = 16;
constexpr const char* kClock = "VERIDADOR!the_clock";

// The age of a request created at created, in tenths of a second. A clock that cannot be read
// is reported and gives the age 0, or no age where the row needs the clock.
bool requestAge(std::uint32_t created, std::uint32_t& age) {
    std::uint32_t clock = 0;
    age = 0;
    // With rowWithoutClock, a failed clock read leaves the age at 0 but the row still prints.
    // Otherwise an unresolved symbol or a failed read gives false and the row is left out.
    // Example: clock 1000 and created 950 give 50, shown as 5.0.
    if (cmdbLayouts().requestRules.rowWithoutClock) {
        if (readTargetBlockAt(host::getExpression(kClock), "the_clock", &clock, sizeof clock))
            age = clock - created;
        return true;
    }
    std::uint64_t address = resolveSymbol(kClock);
    if (address == 0 || !readTargetBlockAt(address, kClock, &clock, sizeof clock))
        return false;
    age = clock - created;
    return true;
}

void printRequestBlock(const Record& block) {
    const RequestBlockLayout& B = cmdbLayouts().requestBlock;
    std::uint32_t opcode = block.word(B.opcode);
    out("            Opcode:    0x%x (%s)\n", opcode, hi_op_name(opcode));
    out("            Flags:     0x%02x\n", block.word(B.flags));
    printFlagBits(kBlockFlagIndent, pio_request_flag_name, block.word(B.flags));
    out("            Flags1:    0x%02x\n", block.word(B.flags1));
    printFlagBits(kBlockFlagIndent, pio_request_flag1_name, block.word(B.flags1));
    out("\n");
}

}  // namespace

CmQueue cmQueueAt(const View& record, std::uint32_t offset) {
    const QueueHeaderLayout& Q = cmdbLayouts().queue;
    // The header words come from the host copy at offset; nothing is read from the target here.
    View header = record.part(offset, Q.size);
    return {header.word(Q.first), header.word(Q.count)};
}

// Reads the whole QUEUE_HEADER at address, then decodes it from offset 0.
bool readCmQueue(std::uint64_t address, const char* name, CmQueue& queue) {
    Record header(cmdbLayouts().queue.size);
    if (!header.readBlock(address, name))
        return false;
    queue = cmQueueAt(header.view(), 0);
    return true;
}

Record cmRequestRecord() { return Record(cmdbLayouts().request.size); }

int cm_print_request(std::uint32_t value) {
    // Special identifiers print their own line and count as printed, without any read.
    if (cm_is_special_request(value)) {
        cm_print_special_request(value);
        return 1;
    }
    if (value & kPigeonHoleBit)
        out("CM_PIDGEON_HOLE_ID %x\n", value);
    if (value & kEraseDatabaseBit)
        out("CM_ERASE_DATABASE_ID %x\n", value);
    std::uint32_t address = value & ~(kPigeonHoleBit | kEraseDatabaseBit);
    const CmRequestLayout& R = cmdbLayouts().request;
    Record r = cmRequestRecord();
    if (!r.readBlock(address, "CM_REQUEST"))
        return 0;
    std::uint32_t state = r.word(R.state);
    std::uint32_t created = r.word(R.creationTimestamp);
    out("CM REQUEST 0x%x:   prev 0x%x; next 0x%x\n", address, r.word(R.prev), r.word(R.next));
    out("    Operation:  0x%x\n", r.word(R.op));
    out("    State:             0x%x (%s)\n", state, cm_request_state_name(state));
    out("    Flags:             0x%08x\n", r.word(R.flags));
    printFlagBits(kRequestFlagIndent, cm_request_flag_name, r.word(R.flags));
    out("    Raid Group:        %d\n", r.word(R.group));
    out("    LUN:               %d\n", r.word(R.lun));
    out("    FRU:               %d\n", r.word(R.fru));
    out("    Error Code:        0x%x\n", r.word(R.errorCode));
    out("    CM Queue ID:       0x%x\n", r.word(R.cmQueueId));
    out("    Chain CM Request:  0x%x\n", r.word(R.chain));
    out("    LCC Request:       0x%x\n", r.word(R.lccRequest));
    out("    Sub Request Count: %d\n", r.word(R.subRequestCount));
    out("    Sub Complete:      %d\n", r.word(R.subRequestComplete));
    out("    Failure Count:     %d\n", r.word(R.failureCount));
    out("    Total Transfer:    %d\n", r.word(R.totalTransferCount));
    View status = r.view();
    out("    Status Data:       %08x %08x %08x %08x\n", status.element(R.statusData, 0).word(u32(0)),
        status.element(R.statusData, 1).word(u32(0)), status.element(R.statusData, 2).word(u32(0)),
        status.element(R.statusData, 3).word(u32(0)));
    // The timestamp is in tenths, so 12345 prints as 1234.5.
    out("    Creation Timestamp: %7d.%1d\n", created / 10, created % 10);
    out("    PIO Transaction:\n");
    std::uint32_t blockAddress = r.word(R.requestBlock);
    out("        Request Block: 0x%x\n", blockAddress);
    // A request without a request block returns 0 after printing its 0x0 address.
    if (blockAddress == 0)
        return 0;
    Record block(cmdbLayouts().requestBlock.size);
    if (!block.readBlock(blockAddress, "REQUEST_BLOCK"))
        return 0;
    printRequestBlock(block);
    return 1;
}

int cm_print_queue_element(std::uint32_t address, std::uint32_t* next) {
    const CmRequestLayout& R = cmdbLayouts().request;
    Record r = cmRequestRecord();
    if (!r.readBlock(address, "QUEUE_ELEMENT"))
        return 0;
    std::uint32_t state = r.word(R.state);
    std::uint32_t age = 0;
    if (!requestAge(r.word(R.creationTimestamp), age))
        return 0;
    out("0x%8x | 0x%4x | %4d | %3d | %4d.%1d    |  %4d  | %4d |0x%8x|0x%8x|0x%8x| %s\r\n", address, state,
        r.word(R.lun), r.word(R.fru), age / 10, age % 10, r.word(R.subRequestCount), r.word(R.failureCount),
        r.word(R.chain), r.word(R.extId), r.word(R.senderInfo), cm_request_state_name(state));
    *next = r.word(R.next);
    return 1;
}

void cm_print_queue_columns() {
    out("cm_p       | state  | lun  | fru | Age (Sec) | subrqc | fail | chain    | ext_id   | sender \n");
}

// An empty count prints only the no-elements line, without the columns or any read.
void cm_print_queue(CmQueue queue) {
    if (queue.count == 0) {
        out("No Active cm elements on queue\n");
        return;
    }
    out("Count: %d\n", queue.count);
    cm_print_queue_columns();
    WalkGuard walk;
    std::uint32_t p = queue.first;
    const bool nullLinkEnds = cmdbLayouts().requestRules.nullLinkEndsQueue;
    // At most count rows are printed, even if the chain goes on. The guard is asked before each
    // row, and when nullLinkEndsQueue is off a null link is still handed to the row printer.
    for (std::uint32_t rows = 0; (p != 0 || !nullLinkEnds) && rows < queue.count && walk.next(p); ++rows)
        if (!cm_print_queue_element(p, &p))
            return;
}

}  // namespace brendl
