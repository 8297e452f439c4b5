// The LCC request queues of the 64-bit-target flavour: the completed-request and diplex-initiated
// queues of the environment's global record (!lcc_complete_req_q, !diplex_initiated_msg_q) and the
// driver's request-block chains (!lccrbq), every LCC_RB read by type and field name.
#include "target64/enclosure/lcc_rb64.h"

#include "enclosure/lcc_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!lcc_complete_req_q \n  Displays all the elements in the lcc complete request queue\n", kTarget64Flavour},
    {"!diplex_initiated_msg_q \n  Displays all the elements in the diplex initiated message queue\n", kTarget64Flavour},
    {"!lccrbq <mess_type> <bus_num>\n  Display all the entries in the LCC RB queue\n"
     " mess_type: 0 - CM_INITIATED, 1 - Diplex Initiated \n",
     kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kRbType = "LCC_RB";
constexpr const char* kQueueType = "QUEUE_HEADER";
constexpr const char* kRequestType = "CM_LCC_REQUEST";
constexpr std::uint64_t kAsync = 1;          // is_async_req: the whole value
constexpr std::uint32_t kRbqSlots = 2;       // queue heads behind VERIDADOR!lcc_rbq_h_ptr
constexpr std::uint32_t kRbqHeadSize = 8;

// The lines both printers share, up to the pointer lines.
void printRbLines() {
    std::uint32_t command = low32(fieldValue("command"));
    std::uint32_t status = low32(fieldValue("cmd_status"));
    out("Command         : %x\n", command);
    out("\t%s\n", lcc_cmd_name(command));
    out("Command Status  : %x\n", status);
    out("\t%s\n", lcc_request_status_name(status));
    fieldLine("Enclosure Addr  : %d\n", "encl_addr");
    fieldLine("Param1          : 0x%08x\n", "param1");
    fieldLine("Param2          : 0x%08x\n", "param2");
    fieldLine("Time Out ID     : %d\n", "timeout_id");
    out("Async Request   : %s\n", fieldValue("is_async_req") == kAsync ? "TRUE" : "FALSE");
}

// A field of the record at address through its offset, 8 bytes raw; false after the failure text.
bool pointerAt(std::uint64_t record, const char* type, const char* field, std::uint32_t offset, std::uint64_t& value) {
    if (readQuad(record + offset, value))
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

void showRequestQueue(const char* queueField, const char* emptyText) {
    std::uint64_t global = host::getExpression("VERIDADOR!cm_environ_global");
    std::uint32_t queueOffset = 0, countOffset = 0, firstOffset = 0, rbOffset = 0, nextOffset = 0;
    if (!fieldOffset("CM_environGlobal_T", queueField, &queueOffset) ||
        !fieldOffset(kQueueType, "qcnt", &countOffset))
        return;
    std::uint64_t header = global + queueOffset;
    std::uint32_t count = readWord(header + countOffset);
    if (count == 0) {
        out("%s", emptyText);
        return;
    }
    if (!fieldOffset(kQueueType, "first", &firstOffset) || !fieldOffset(kRequestType, "cm_lcc_rb", &rbOffset) ||
        !fieldOffset(kRequestType, "next", &nextOffset))
        return;
    std::uint64_t request = 0;
    if (!pointerAt(header, kQueueType, "first", firstOffset, request))
        return;
    // Exactly count steps: a 0 request short of the count is read like any other and fails.
    // The count does not lift the walk bound.
    WalkGuard walk;
    for (std::uint32_t i = 0; i < count && walk.next(request); ++i) {
        std::uint64_t rb = 0;
        if (!pointerAt(request, kRequestType, "cm_lcc_rb", rbOffset, rb))
            return;
        lcc_print_rb(rb);
        if (!pointerAt(request, kRequestType, "next", nextOffset, request))
            return;
    }
}

}  // namespace

void lcc_print_rb(std::uint64_t address) {
    if (!startRecord(address, kRbType))
        out("Err reading the LCC_RB at %p\n", address);
    printRbLines();
    fieldLine("Prev. Pointer   : 0x%08x\n", "p_ptr");
    fieldLine("Next Pointer    : 0x%08x\n\n\n", "n_ptr");
}

void lcc_print_rbq_entry(std::uint64_t address) {
    if (!startRecord(address, kRbType)) {
        out("Reading of LCC_RB at %p failed\n", address);
        return;
    }
    printRbLines();
    out("Prev. Pointer   : 0x%p\n", fieldValue("p_ptr"));
    out("Next Pointer    : 0x%p\n\n\n", fieldValue("n_ptr"));
}

}  // namespace t64

namespace cmd {

void lcc_complete_req_q(const Call&) {
    clearAbort();
    t64::showRequestQueue("lcc_complete_request_queue", "LCC Complete request queue is empty\n");
}

void diplex_initiated_msg_q(const Call&) {
    clearAbort();
    t64::showRequestQueue("diplex_initiated_message_queue", "Diplex Initiated Message queue is empty\n");
}

// The head slot is mess_type + bus_num, refused beyond the driver's two heads.
void lccrbq(const Call& call) {
    clearAbort();
    std::uint32_t slot = getArgN(call.args, 1) + getArgN(call.args, 2);
    if (slot >= t64::kRbqSlots) {
        out("Enter a value for mess_type + bus_num between 0 and %d\n", t64::kRbqSlots - 1);
        return;
    }
    std::uint64_t block = 0;
    t64::readQuad(host::getExpression("VERIDADOR!lcc_rbq_h_ptr") + std::uint64_t{t64::kRbqHeadSize} * slot, block);
    if (block == 0) {
        out("The LCC_RBQ is empty\n");
        return;
    }
    out("The Entries in the LCC RB queue are (0x%08p):\n", block);
    WalkGuard walk;
    while (block != 0 && walk.next(block)) {
        t64::lcc_print_rbq_entry(block);
        std::uint32_t nextOffset = 0;
        if (!t64::fieldOffset(t64::kRbType, "n_ptr", &nextOffset))
            return;
        t64::readQuad(block + nextOffset, block);
    }
}

}  // namespace cmd
}  // namespace brendl
