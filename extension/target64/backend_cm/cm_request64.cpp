// !cmrequest, !cmdbaction and !cmdbte of the 64-bit-target flavour: one configuration-manager
// request with its request block, one database action, and the database operation a request
// carries. The state, operation, command and type names are the shared tables.
#include "cmdb/cmdb_names.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "target64/args64.h"
#include "target64/backend_cm/cm_requests64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

// Prints configuration-manager records read from the target by type and field name. A request
// value goes first to cm_print_request. It either hands a special identifier to
// cm_print_special_request, or it clears marker bits 0 and 1, starts the CM_REQUEST record and
// prints its fields. printRequestTail then follows the embedded transaction to its request block.
// The database operation uses the same CM_REQUEST type, read through field paths plus a raw copy
// of its union u. Each handler parses a 64-bit argument; !cmdbte falls back to a symbol's address
// when the argument is blank.
const HelpRecord kHelp[] = {
    {"!cmrequest <cm request ptr>\n  Displays information on the specified CM request\n", kCmRequests64},
    {"!cmdbaction <db action ptr>\n  Displays information on the specified DB Action\n", kCmRequests64},
    {"!cmdbte <db table entry ptr>\n  Displays information on the specified DB Table Entry\n", kCmRequests64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kRequest = "CM_REQUEST";
constexpr const char* kCurrentPageOp = "VERIDADOR!curr_page_op";
// A low word is special when bits 28-31 are 1100: 0xC1234567 & kSpecialMask gives 0xC0000000,
// equal to kSpecialTag. kKindMask keeps bits 30-31 and 24-27 for picking the kind, so 0xC1234567
// gives kind 0xC1000000.
constexpr std::uint32_t kSpecialMask = 0xF0000000, kSpecialTag = 0xC0000000, kKindMask = 0xCF000000;
// Marker bits carried in the low bits of a request pointer; cm_print_request names each one set
// and clears both, so 0x...1003 prints both marker lines and reads the record at 0x...1000.
constexpr std::uint64_t kPigeonHole = 0x1, kEraseDatabase = 0x2;
// Bytes of u the operation view copies, and where its data word lies in them.
constexpr std::uint32_t kOpBytes = 80, kOpData = 48;

// The special tests and the %x lines use only these 32 bits.
std::uint32_t low(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// The status words, the creation time and the request block: each read may end the printout.
void printRequestTail(std::uint64_t a) {
    std::uint32_t offset = 0;
    // The offset itself is unused; the lookup only checks that status_data exists before the read.
    if (!fieldOffset(kRequest, "status_data", &offset))
        return;
    std::uint64_t status[4] = {};
    // One read fills all four 64-bit status words (sizeof status, 32 bytes).
    if (GetFieldData(a, kRequest, "status_data", sizeof status, status) != 0) {
        printFieldDataFailure(kRequest, "status_data", a);
        return;
    }
    out("    Status Data:       %p %p %p %p\n", status[0], status[1], status[2], status[3]);
    std::uint32_t created = 0;
    if (!readField(a, kRequest, "creation_timestamp", created))
        return;
    // The timestamp counts tenths: 12345 prints as "   1234.5".
    out("    Creation Timestamp: %7d.%1d\n", created / 10, created % 10);

    out("    PIO Transaction:\n");
    std::uint32_t xaction = 0;
    if (!fieldOffset(kRequest, "xaction", &xaction))
        return;
    std::uint64_t block = 0;
    // The transaction is embedded in CM_REQUEST, so its fields lie at the request address plus the
    // xaction offset.
    if (!readField(a + xaction, "PIO_TRANSACTION", "request_blk_ptr", block))
        return;
    out("        Request Block: 0x%p\n", block);
    // A null block is printed and ends the tail, so no REQUEST_BLOCK field is read at address 0.
    if (block == 0)
        return;
    std::uint32_t entry = 0;
    if (!fieldOffset("REQUEST_BLOCK", "request_entry", &entry))
        return;
    std::uint32_t opcode = 0;
    // The opcode belongs to a HALVO_REQUEST embedded at request_entry inside the block.
    if (!readField(block + entry, "HALVO_REQUEST", "opcode", opcode))
        return;
    out("            Opcode:    0x%x (%s)\n", opcode, hi_op_name(opcode));
    std::uint8_t flags = 0, flags1 = 0;
    // Both flag bytes must read before either is printed; a failed flags read skips flags1.
    if (!readField(block, "REQUEST_BLOCK", "flags", flags) || !readField(block, "REQUEST_BLOCK", "flags1", flags1))
        return;
    out("            Flags:     0x%02x\n", flags);
    printFlagBits(16, pio_request_flag_name, flags);
    out("            Flags1:    0x%02x\n", flags1);
    printFlagBits(16, pio_request_flag1_name, flags1);
    out("\n");
}

}  // namespace

// The table entry's whole flag chooses whether its format gets the full 64-bit value or only the
// low word; an unknown kind prints the masked kind and the full value.
void cm_print_special_request(std::uint64_t value) {
    const std::uint32_t kind = low(value) & kKindMask;
    if (const SpecialRequestKind* k = cm_special_request_kind(kind)) {
        if (k->whole)
            out(k->format, value);
        else
            out(k->format, low(value));
        return;
    }
    out("?whom 0x%x 0x%p\n", kind, value);
}

bool cm_print_request(std::uint64_t value) {
    // Special identifiers are not addresses: they are printed and count as success without any
    // record read.
    if ((low(value) & kSpecialMask) == kSpecialTag) {
        cm_print_special_request(value);
        return true;
    }
    if (value & kPigeonHole)
        out("CM_PIDGEON_HOLE_ID %x\n", low(value));
    if (value & kEraseDatabase)
        out("CM_ERASE_DATABASE_ID %x\n", low(value));
    const std::uint64_t a = value & ~(kPigeonHole | kEraseDatabase);
    // fieldValue and fieldLine take only a field name, so they read from the record started here.
    if (!startRecord(a, kRequest)) {
        out("Error in reading CM_REQUEST at %p", a);
        return false;
    }
    const std::uint64_t prev = fieldValue("prev"), next = fieldValue("next");
    out("CM REQUEST 0x%I64X:   prev 0x%I64X; next 0x%I64X\n", a, prev, next);
    fieldLine("    Operation:  0x%x\n", "op");
    // State and flags are truncated to their low word before naming and bit decoding.
    const std::uint32_t state = low(fieldValue("state"));
    out("    State:             0x%x (%s)\n", state, cm_request_state_name(state));
    const std::uint32_t flags = low(fieldValue("flags"));
    out("    Flags:             0x%08x\n", flags);
    printFlagBits(8, cm_request_flag_name, flags);
    fieldLine("    Raid Group:        %d\n", "group");
    fieldLine("    LUN:               %d\n", "lun");
    fieldLine("    FRU:               %d\n", "fru");
    fieldLine("    Error Code:        0x%x\n", "error_code");
    out("    CM Queue ID:       0x%I64X\n", fieldValue("cm_queue_id"));
    out("    Chain CM Request:  0x%I64X\n", fieldValue("chain_cm_element"));
    out("    LCC Request:       0x%I64X\n", fieldValue("cm_lcc_request"));
    fieldLine("    Sub Request Count: %d\n", "sub_request_count");
    fieldLine("    Sub Complete:      %d\n", "sub_request_complete");
    fieldLine("    Failure Count:     %d\n", "failure_count");
    fieldLine("    Total Transfer:    %d\n", "total_transfer_count");
    // The tail reads by explicit address and does not depend on the started record.
    printRequestTail(a);
    return true;
}

void cmdbaction_print(std::uint64_t address) {
    // The heading comes first, so a failed read leaves the heading, the failure text and no blank
    // line.
    out("DB Action: 0x%p\n", address);
    std::uint64_t param1 = 0, buffer = 0;
    if (!readField(address, "DB_ACTION", "param1", param1) || !readField(address, "DB_ACTION", "buf_ptr", buffer))
        return;
    out("    Param1 (CM Request):      0x%I64X\n", param1);
    out("    Buf_Ptr:          0x%I64X\n", buffer);
    out("\n");
}

// Command, type and index by their field paths; the data word has no name and keeps its place in
// the copy of u.
void cmdbte_print_op(std::uint64_t address) {
    // Any failed offset, state read or copy returns before the first line of the operation.
    std::uint32_t u = 0;
    if (!fieldOffset(kRequest, "u", &u))
        return;
    std::uint32_t state = 0;
    if (!readField(address, kRequest, "state", state))
        return;
    std::uint8_t op[kOpBytes] = {};
    // The copy exists only to reach the unnamed data word at byte kOpData (48) of the 80 copied.
    if (!readBytes(address + u, "CM_REQUEST u", op, sizeof op))
        return;
    std::uint32_t at[3] = {};
    const char* const paths[3] = {"u.db_op.command", "u.db_op.type", "u.db_op.index"};
    // Command, type and index are then read straight from address plus each offset, not from the
    // copy.
    for (int i = 0; i < 3; ++i)
        if (!fieldOffset(kRequest, paths[i], &at[i]))
            return;
    const std::uint32_t command = readWord(address + at[0]), type = readWord(address + at[1]),
                        index = readWord(address + at[2]);
    std::uint64_t data = 0;
    // memcpy takes the word from the byte array without an unaligned access; only its low 32 bits
    // are printed.
    std::memcpy(&data, op + kOpData, sizeof data);
    out("DB Operation: 0x%x\n", low(address));
    out("    Index:                    0x%x\n", index);
    out("    State:                    0x%x (%s)\n", state, db_process_state_name(state));
    out("    Type:                     0x%x (%s)\n", type, cm_dd_ms_type_name(type));
    out("    Command:                  0x%x (%s)\n", command, db_command_name(static_cast<std::int32_t>(command)));
    out("    Data: 0x%08x\n", low(data));
    out("\n");
}

}  // namespace t64

namespace cmd {

// The argument keeps all 64 bits, so marker bits and special identifiers reach cm_print_request
// intact.
void cmrequest(const Call& call) { t64::cm_print_request(t64::getArgN64(call.args, 1)); }

void cmdbaction(const Call& call) { t64::cmdbaction_print(t64::getArgN64(call.args, 1)); }

// Without an argument: the driver's current page operation, a request record itself.
void cmdbte(const Call& call) {
    // Any non-blank text counts as an address argument.
    if (*skipBlanks(call.args) != '\0') {
        t64::cmdbte_print_op(t64::getArgN64(call.args, 1));
        return;
    }
    // A symbol that resolves to 0 makes this command print nothing of its own.
    if (const std::uint64_t address = resolveSymbol(t64::kCurrentPageOp))
        t64::cmdbte_print_op(address);
}

}  // namespace cmd
}  // namespace brendl
