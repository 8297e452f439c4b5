/*
 * Decodes one MESSAGE copy. print_msg_header prints the sender, request id and type code, msg_type
 * finds the type's row, and newestPrintMessage dispatches on that row's decoding kind to the field
 * printers or to the two CMI decoders. print_msg_record hands the message to the printer held in
 * the layouts' bodies object. The CMI decoders follow addresses in the message into the target: a
 * CMB and its first element, or an MDB and its scatter-gather list. Each CA_CACHE_RECORD they
 * reach is printed through print_cache_action_line.
 */
#include "cache/message_decoder.h"

#include "cache/cache_bodies.h"
#include "cache/caqe_records.h"
#include "cache/message_types.h"
#include "framework/abort.h"
#include "framework/output.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Action code of a free-swapped-pages record; the action table's row 116 carries the same code.
constexpr std::uint32_t kFreeSwappedPages = 116;

}  // namespace

// Gathers the record's six words into the value set the action table formats take. The action code
// then picks which of them are printed.
void print_cache_record_line(const View& record, const char* unknownAction) {
    const CacheMessageLayouts& M = cacheLayouts().messages;
    print_cache_action_line({record.word(M.recordAction), record.word(M.recordPage), record.word(M.recordLun),
                             record.word(M.recordLda), record.word(M.recordPeerDirty), record.word(M.recordGetPages)},
                            unknownAction);
}

bool print_msg_cmi_cmd_status(const View& message, bool cacheMessage) {
    const CacheMessageLayouts& M = cacheLayouts().messages;
    // data1 and data2 are read at the fixed offsets 12 and 16, not through the layout.
    std::uint32_t data1 = message.word(u32(12)), data2 = message.word(u32(16));
    std::uint32_t requestId = message.word(M.requestId);
    out("                data1: 0x%x, data2: 0x%x, request_id: 0x%x\n", data1, data2, requestId);
    if (!cacheMessage)
        return true;
    // The tests run in order, so a data1 of 3 or 1 wins over the request id. A message with data1
    // 3 and request id 1 is never followed to its CMB.
    if (data1 == 3) {
        out("              CMI Write Channel Error\n");
        return true;
    }
    if (data1 == 1) {
        out("              CMI Channel Close Acknowledge\n");
        return true;
    }
    // With request id 1 and a non-zero data2, data2 is taken as a CMI_CMB address, then its first
    // element, then that element's data as a CA_CACHE_RECORD. The reads short-circuit, so the
    // first failing one returns false.
    if (requestId == 1) {
        out("              Cache State Machine Peer ACK\n");
        if (data2 == 0)
            return true;
        Record cmb(M.cmbSize), element(M.virtualSgSize), record(M.cacheRecordSize);
        if (!cmb.readOnce(data2, "CMI_CMB") || !element.readOnce(cmb.word(M.cmbFirstElement), M.virtualSgName) ||
            !record.readOnce(element.word(M.virtualSgData), "CA_CACHE_RECORD"))
            return false;
        // Only action 116 gets a line here; any other action prints nothing more.
        if (record.word(M.recordAction) == kFreeSwappedPages)
            out("              Free swapped pages ACK\n");
    } else if (requestId == 3) {
        out("              Cache Get Pages ACK\n");
    } else {
        out("              Cache CAQE request ACK for CAQE: 0x%x\n", requestId);
    }
    return true;
}

bool print_msg_cmi_event_msg(const View& message, bool cacheMessage, const char* unknownAction) {
    if (!cacheMessage)
        return true;
    const CacheLayouts& L = cacheLayouts();
    const CacheMessageLayouts& M = L.messages;
    // The word at offset 16 is the MDB address. Its SG list lies inside the MDB at mdbSgList, so
    // the first element is read from the MDB address plus that offset rather than through a
    // pointer.
    std::uint32_t mdbAddress = message.word(u32(16));
    Record mdb(M.mdbSize), element(L.sg.elementSize), record(M.cacheRecordSize);
    if (!mdb.readOnce(mdbAddress, "CMI_MDB"))
        return false;
    std::uint32_t at = mdbAddress + M.mdbSgList;
    if (!element.readOnce(at, "BM_SG_ELEMENT"))
        return false;
    WalkGuard guard;
    // An element count of 0 ends the list. The count is in bytes and is consumed one record size
    // at a time. Example: with 32-byte records and a count of 80, two records print, and the 16
    // bytes left produce the partial-record line.
    while (element.word(L.sg.elementCount) != 0) {
        // The guard is stepped once per element and once per record, so a break or the walk budget
        // also stops a list that never reaches a zero count.
        if (!guard.next())
            return false;
        // Each element's records are read from that element's own address.
        std::uint32_t data = element.word(L.sg.elementAddress);
        for (std::uint32_t left = element.word(L.sg.elementCount); left > 0;) {
            if (!guard.next())
                return false;
            if (left < M.cacheRecordSize) {
                out("             ***Partial header record not handled\n");
                break;
            }
            if (!record.readOnce(data, "CA_CACHE_RECORD"))
                return false;
            print_cache_record_line(record.view(), unknownAction);
            data += M.cacheRecordSize;
            left -= M.cacheRecordSize;
        }
        at += L.sg.elementSize;
        if (!element.readOnce(at, "BM_SG_ELEMENT"))
            return false;
    }
    return true;
}

// Dispatch goes through the bodies object of the current layouts, so the printer used can differ
// per flavour.
void print_msg_record(const View& message, bool cacheMessage) { cacheLayouts().bodies->printMessage(message, cacheMessage); }

std::uint32_t print_msg_header(const View& message) {
    const CacheMessageLayouts& M = cacheLayouts().messages;
    // The sender is sign-extended from its low 16 bits. Example: 0xFFFF prints as 0xffffffff.
    std::uint32_t sender = static_cast<std::uint32_t>(static_cast<std::int16_t>(message.word(M.sender)));
    std::uint32_t code = message.word(M.msgType);
    out("     Sender:  0x%x\n", sender);
    out("     ReqID:   0x%x\n", message.word(M.requestId));
    out("     MsgType: 0x%x\n", code);
    // This line has no newline, so the caller's type name lands on it.
    out("     MsgType: ");
    return code;
}

void newestPrintMessage(const View& message, bool cacheMessage) {
    // An unknown code, or one whose row belongs to another flavour, prints the error line without
    // a newline.
    const MsgType* type = msg_type(print_msg_header(message));
    if (!type) {
        out("ERROR: Not a vaild message type");
        return;
    }
    out("%s\n", type->name);
    switch (type->decoding) {
    case MsgDecoding::notUsed: out("              This MESSAGE type is not used in code.\n"); break;
    case MsgDecoding::noParameters: out("              This MESSAGE type has no additional parameters.\n"); break;
    // These cases dereference the row's printers, so any row with fields or two decoding must set
    // them.
    case MsgDecoding::fields: print_msg_fields(message, *type->first); break;
    case MsgDecoding::two:
        out("%s", type->firstIntro);
        print_msg_fields(message, *type->first);
        out("%s", type->secondIntro);
        print_msg_fields(message, *type->second);
        break;
    // The CMI decoders' results are ignored here; their failure messages are already out.
    case MsgDecoding::cmiCmdStatus: print_msg_cmi_cmd_status(message, cacheMessage); break;
    case MsgDecoding::cmiEventMsg:
        print_msg_cmi_event_msg(message, cacheMessage, "              Unknown action of %d\n");
        break;
    }
}

}  // namespace brendl
