/*
 * Prints cache queue elements (CAQEs) by reading their fields by type and field name from the
 * target. readFields gathers the scalar fields of the element that startRecord has just opened.
 * DeconstructCaqe then hands them either to a one-line terse form or to a long verbose form,
 * chosen by caqe_terse. The verbose form also reads some fields directly by address and may walk
 * SG lists, and it stops at the first failed read or break. The table-row printer and the chain
 * walk feed the shared CAQE tallies, and they reopen the element before reading its fields because
 * the helpers they call open other records in between.
 */
#include "target64/cache/caqe_print64.h"

#include "cache/iorb_flags.h"
#include "framework/abort.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/typed_lines.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

#include <cstdio>
#include <cstring>

namespace brendl::t64 {
namespace {

// When a chain element's lun field reads this value, the walk prints its read-error line and stops
// before printing that row.
constexpr std::uint32_t kDeadLun = 0xdeadffff;

// The bit fields of CA_CAQE_FLAGS in the order of their abbreviations (bits 0-15 of the word).
const char* const kFlagFields[] = {
    "additional_caqe", "pended_flag",       "use_write_cache", "busy_page",      "backfill_required", "partial_page",
    "data_xferred",    "cache_hit",         "sequential_access", "checksum_backfill", "internal_abort", "host_xfer",
    "buffered_write",  "synchronized",      "flush_caqe",      "request_complete",
};

// Gives the low 32 bits of fieldValue for the name and is used for the element's 4-byte fields.
std::uint32_t field32(const char* name) { return low32(fieldValue(name)); }

// The fields the full printer shows, read in one go after the element opened.
struct CaqeFields {
    // Fields kept at their full 64 bits: pointers, ids and LDAs.
    std::uint64_t state, requestId, startingLda, currentLda, xferLda, dataSg, cacheSg, blobId, tempChain, next, prev;
    // Fields narrowed to 32 bits; readFields masks three of them further.
    std::uint32_t minorState, senderId, opcode, infoFlags, hostXferId, lun, totalXfer, transfer, remaining, cmCode,
        dataSet, pages, missingPages, sgLen, fedError, fedExtStatus, errorInfo, extStatus, workingPages;
};

// Every value comes from fieldValue, so this must run right after startRecord has opened the
// element, as DeconstructCaqe does. Any field not set below stays 0 from the value initialisation.
CaqeFields readFields() {
    CaqeFields f{};
    f.state = fieldValue("state");
    f.requestId = fieldValue("request_id");
    f.startingLda = fieldValue("starting_lda");
    f.currentLda = fieldValue("current_lda");
    f.xferLda = fieldValue("xfer_lda");
    f.dataSg = fieldValue("data_sg_id");
    f.cacheSg = fieldValue("cache_sg_id");
    f.blobId = fieldValue("cache_bd_id");
    f.tempChain = fieldValue("temp_chain");
    f.next = fieldValue("next_caqe");
    f.prev = fieldValue("prev_caqe");
    f.minorState = field32("minor_state");
    f.senderId = field32("sender_id");
    f.opcode = field32("opcode");
    f.infoFlags = field32("info_flags");
    f.hostXferId = field32("host_xfer_id");
    f.lun = field32("lun");
    f.totalXfer = field32("total_xfer_count");
    f.transfer = field32("transfer_count");
    f.remaining = field32("blocks_remaining");
    f.cmCode = field32("cm_request_code");
    f.dataSet = field32("data_set");
    f.pages = field32("page_count");
    f.missingPages = field32("missing_page_count");
    f.sgLen = field32("sg_len");
    // Only the low byte of the two driver status fields is kept, and only the low 16 bits of
    // ext_status. For example, 0x1234 in the error field prints as 0x34.
    f.fedError = field32("fed_virtual_driver_error") & 0xFF;
    f.fedExtStatus = field32("fed_virtual_driver_ext_status") & 0xFF;
    f.errorInfo = field32("error_info");
    f.extStatus = field32("ext_status") & 0xFFFF;
    f.workingPages = field32("working_page_count");
    return f;
}

// A 4-byte field of a record at address; false after "Err reading ...".
bool readField32(std::uint64_t address, const char* type, const char* field, std::uint32_t& value) {
    // GetFieldData returns 0 on success. On any other result the type, field and address are
    // printed, and the caller ends its listing.
    if (GetFieldData(address, type, field, sizeof value, &value) == 0)
        return true;
    printFieldDataFailure(type, field, address);
    return false;
}

// Same as readField32 for 8-byte fields, such as the SG descriptor's entry.
bool readField64(std::uint64_t address, const char* type, const char* field, std::uint64_t& value) {
    if (GetFieldData(address, type, field, sizeof value, &value) == 0)
        return true;
    printFieldDataFailure(type, field, address);
    return false;
}

// The SG list of an SG memory id: one line per element, at most one list's elements; false when
// the printer ends (a failed lookup or a break).
bool printSgList(std::uint64_t vector) {
    // The vector's memory_ptr field is the first slot of an array of element pointers. Each later
    // slot sits one pointer size further on.
    std::uint32_t slotOffset = 0, addressOffset = 0, countOffset = 0;
    if (!fieldOffset("BM_MEMORY_VECTOR", "memory_ptr", &slotOffset))
        return false;
    std::uint64_t slot = vector + slotOffset;
    std::uint64_t element = 0, address = 0;
    readQuad(slot, element);
    if (!fieldOffset("BM_SG_ELEMENT", "address", &addressOffset))
        return false;
    readQuad(element + addressOffset, address);
    // step is the size of a pointer to a BM_SG_ELEMENT, so slot moves through the pointer array
    // and not through the elements themselves.
    std::uint64_t step = GetTypeSize("BM_SG_ELEMENT *");
    WalkGuard walk;
    // The walk stops at the first element whose address reads 0, after kSgListElements lines, or
    // as soon as walk.next() refuses.
    for (std::uint32_t n = 0; address != 0 && n < kSgListElements; ++n) {
        if (!walk.next())
            return false;
        if (!fieldOffset("BM_SG_ELEMENT", "count", &countOffset))
            return false;
        // Only the low 32 bits of the element's address are printed.
        out("        cnt: 0x%X  Address: 0x%X\n", readWord(element + countOffset), low32(address));
        slot += step;
        readQuad(slot, element);
        readQuad(element + addressOffset, address);
    }
    return true;
}

// One comma-separated line per element. The minor state is named with the opcode as context,
// whereas the verbose CM request code passes -1.
void printTerse(std::uint64_t element, const CaqeFields& f) {
    out("0x%16I64X, 0x%16I64X, %s %4d, ", element, f.requestId, caqe_op_name(f.opcode, f.hostXferId), f.lun);
    out("%16I64X, %8x, %8x, %s\n", f.currentLda, f.transfer, f.remaining,
        caqe_minor_state_name(f.minorState, static_cast<std::int32_t>(f.opcode)));
}

// An SG id line with its size line and, when asked, its list; false when the printer ends.
bool printSgId(const char* format, std::uint64_t id, std::uint32_t sgLen, bool walkList) {
    out(format, id);
    // A zero id prints only its own line, with no size or list, and counts as success.
    if (id == 0)
        return true;
    // The size comes from the element's sg_len, which is shared by all three ids, and not from the
    // id itself.
    out("        Size: %d\n", ca_sg_memory_size(sgLen));
    // When walkList is false the list is skipped and the result is true.
    return !walkList || printSgList(id);
}

// Lines are printed in a fixed order. The first failed read, or an SG list walk that ends the
// printer, returns at once, so the later lines and the closing blank line are not printed.
void printVerbose(std::uint64_t element, const CaqeFields& f, bool showSgLists) {
    out("CAQE 0x%16I64X:\n", element);
    out("    State:                %s\n", symbolName(f.state));
    out("    Minor State:          %d (%s)\n", f.minorState,
        caqe_minor_state_name(f.minorState, static_cast<std::int32_t>(f.opcode)));
    out("    Request ID:           0x%16I64X\n", f.requestId);
    // The request id is tested first as a queue-element pointer, then as a HIQE pool pointer. If
    // neither matches, no extra line is printed.
    if (caqe_is_array_element(f.requestId))
        out("        Request ID is %s CA_QUEUE_ELEMENT pointer\n", caqe_kind_text(f.requestId));
    else if (hiqe_in_all_pool(f.requestId))
        out("        Request ID is a HIQE pointer\n");
    out("    Sender ID:            0x%x\n", f.senderId);
    out("    Opcode:               %s\n", caqe_op_name(f.opcode, f.hostXferId));
    out("    Info Flags:           0x%08x\n", f.infoFlags);
    // Each set bit of the info flags is printed under its IORB flag name.
    printFlagBits64(8, [](std::uint64_t bit) { return ca_iorb_flag_name(static_cast<std::uint32_t>(bit)); },
                    f.infoFlags);
    out("    Host Xfer ID:         0x%x\n", f.hostXferId);
    out("    LU:                   %d\n", f.lun);
    out("    Starting LDA:         0x%x\n", low32(f.startingLda));
    out("    Current LDA:          0x%x\n", low32(f.currentLda));
    out("    Transfer LDA:         0x%x\n", low32(f.xferLda));
    out("    Total Transfer Count: 0x%x\n", f.totalXfer);
    out("    Transfer Count:       0x%x\n", f.transfer);
    out("    Blocks Remaining:     0x%x\n", f.remaining);
    out("    CM Request Code:      0x%x (%s)\n", f.cmCode, caqe_minor_state_name(f.cmCode, -1));
    out("    Data Set:             0x%x\n", f.dataSet);
    out("    Page Count:           %d\n", f.pages);
    out("    Missing Page Count:   %d\n", f.missingPages);
    out("    SG Length:            0x%x\n", f.sgLen);
    // The || chain short-circuits, so an id that ends the printer also suppresses the later ids
    // and the rest of the element. The blob descriptor's list is never walked.
    if (!printSgId("    Data SG ID:           0x%16I64X\n", f.dataSg, f.sgLen, showSgLists) ||
        !printSgId("    Cache SG ID:          0x%16I64X\n", f.cacheSg, f.sgLen, showSgLists) ||
        !printSgId("    Blob Descriptor ID:   0x%16I64X\n", f.blobId, f.sgLen, false))
        return;
    out("    CAQE Flags:\n");
    std::uint32_t flags = 0;
    // The flags word is read at the element's address here; it is not one of the values readFields
    // gathered.
    if (!readField32(element, kCaqeType, "flags", flags))
        return;
    ca_print_caqe_flags(flags);
    out("    Temp Chain:           0x%16I64X\n", f.tempChain);
    out("    FED VD status:        0x%x\n", f.fedError);
    out("    FED VD ext status:    0x%x\n", f.fedExtStatus);
    std::uint32_t position = 0;
    if (!fieldOffset(kCaqeType, "current_sg_position", &position))
        return;
    // current_sg_position is an SG_DESCRIPTOR embedded in the element, so its fields are read at
    // the element address plus that field's offset.
    std::uint64_t descriptor = element + position, entry = 0;
    if (!readField64(descriptor, "SG_DESCRIPTOR", "sg_entry", entry))
        return;
    out("    Current SGD:          0x%16I64X\n", entry);
    // The driver's own listing shows this byte twice.
    out("    FED VD ext status:    0x%x\n", f.fedExtStatus);
    std::uint32_t offset = 0;
    if (!readField32(descriptor, "SG_DESCRIPTOR", "offset", offset))
        return;
    out("    Current SGD offset:   0x%x\n", offset);
    out("    Error Info:           0x%x\n", f.errorInfo);
    out("    Ext. Status:          0x%x\n", f.extStatus);
    out("    Working Page Count:   %d\n", f.workingPages);
    // Null links are left out rather than printed as zero.
    if (f.next != 0)
        out("    next_caqe:            0x%16I64X\n", f.next);
    if (f.prev != 0)
        out("    prev_caqe:            0x%16I64X\n", f.prev);
    out("\n");
}

}  // namespace

// Opens the flags record and builds a 16-bit word in which bit n is set when field kFlagFields[n]
// is non-zero; caqe_flags_abbrev then turns that word into text. For example, pended_flag and
// cache_hit set give bits 1 and 7, word 0x82. The flags record is left as the open record.
const char* caqe_flag_abbrevs(std::uint64_t flagsRecord, char* text) {
    // text is emptied first, so a failed open returns an empty string.
    text[0] = '\0';
    if (!startRecord(flagsRecord, kCaqeFlagsType)) {
        out("Error in Reading CA_CAQE_FLAGS at %16I64X\n", flagsRecord);
        return text;
    }
    std::uint32_t word = 0;
    for (std::uint32_t bit = 0; bit < 16; ++bit)
        if (fieldValue(kFlagFields[bit]) != 0)
            word |= 1u << bit;
    caqe_flags_abbrev(word, text);
    return text;
}

bool caqe_state_text(std::uint64_t element, char* text) {
    text[0] = '\0';
    if (!startRecord(element, kCaqeType)) {
        out("Reading of CA_QUEUE_ELEMENT at %16I64X failed\n", element);
        return false;
    }
    // state holds a routine address, and symbolName turns it into a name. The part after the first
    // '!' is kept, so module!routine gives routine. A name without '!' is copied whole, cut to
    // kCaqeStateTextRoom - 1 characters.
    const char* symbol = symbolName(fieldValue("state"));
    const char* bang = std::strchr(symbol, '!');
    std::snprintf(text, kCaqeStateTextRoom, "%s", bang ? bang + 1 : symbol);
    return true;
}

void ca_print_caqe_table_header() {
    out(" CAQE             |         State        |  OP   |   Lun   |   Lda  | XferCnt |     MinorSt    |  ReqId | "
        "Pgs | Flags \n");
}

// Prints one table row and adds it to the shared tallies. A failed read prints the element's
// failure text, and then neither the row nor its counts are added.
void ca_print_caqe_line(std::uint64_t element) {
    if (!startRecord(element, kCaqeType)) {
        out("Reading of CA_QUEUE_ELEMENT at %16I64X failed\n", element);
        return;
    }
    std::uint32_t minor = field32("minor_state");
    char requestText[kCaqeRequestIdRoom];
    caqe_request_id_name(low32(fieldValue("request_id")), requestText);
    char flagText[kCaqeFlagsAbbrevRoom] = "";
    std::uint32_t flagsOffset = 0;
    // If the flags offset does not resolve, the Flags column stays empty instead of the row being
    // dropped.
    if (fieldOffset(kCaqeType, "flags", &flagsOffset))
        caqe_flag_abbrevs(element + flagsOffset, flagText);
    char stateText[kCaqeStateTextRoom];
    if (!caqe_state_text(element, stateText))
        return;
    // Reopened because caqe_flag_abbrevs opened the flags record in between; the field reads below
    // must come from the element itself.
    if (!startRecord(element, kCaqeType)) {
        out("Reading of CA_QUEUE_ELEMENT at %16I64X failed\n", element);
        return;
    }
    std::uint32_t pages = field32("page_count"), missing = field32("missing_page_count");
    // Each row that gets this far adds one row, its page count and its missing-page count to the
    // tallies.
    CaqeTallies& t = caqe_tallies();
    ++t.rows;
    t.pages += pages;
    t.missingPages += missing;
    std::uint32_t opcode = field32("opcode");
    // The short opcode name is used when there is one; otherwise the IORB opcode name fills the
    // column.
    const char* op = caqe_op_short_name(opcode);
    out("%10I64x|%22s|%7s|%9d|%16I64X|", element, stateText, op ? op : ca_iorb_op_name(opcode), field32("lun"),
        fieldValue("starting_lda"));
    out("%+9x|%16s|%8s|", field32("transfer_count"), caqe_minor_state_abbrev(minor), requestText);
    out("%2d,%2d|", pages, missing);
    out("%x, %s", field32("info_flags"), flagText);
    out("\n");
}

// The header is printed once, after the first element opens. The walk ends on a failed open, a lun
// of kDeadLun, a null link, or when walk.next refuses the next address.
void ca_walk_caqe_chain(std::uint64_t start, int linkIndex) {
    clearAbort();
    caqe_clear_line_totals();
    WalkGuard walk;
    bool first = true;
    for (std::uint64_t at = start; walk.next(at);) {
        if (!startRecord(at, kCaqeType)) {
            out("Failed in reading CA_QUEUE_ELEMENT at %16I64X\n", at);
            return;
        }
        if (first)
            ca_print_caqe_table_header();
        first = false;
        if (field32("lun") == kDeadLun) {
            out("Error in reading caqe %16I64X \n", at);
            return;
        }
        ca_print_caqe_line(at);
        // The next element is read from this element's link at linkIndex; 0 ends the chain without
        // any message.
        at = caqe_follow_link(at, linkIndex);
        if (at == 0)
            return;
    }
}

void ca_walk_caqe_queue_at(std::uint64_t address, const char* linkName) {
    out("Evaluating %16I64X %s Queue \n", address, linkName);
    ca_walk_caqe_chain(address, caqe_link_index(linkName));
}

// startRecord must succeed before readFields, which reads from the opened record. The verbose form
// then makes its own reads by address.
void DeconstructCaqe(std::uint64_t element, bool showSgLists) {
    if (!startRecord(element, kCaqeType)) {
        out("Error reading CA_QUEUE_ELEMENT at %16I64X in DeconstructCaqe\n", element);
        return;
    }
    CaqeFields f = readFields();
    if (caqe_terse)
        printTerse(element, f);
    else
        printVerbose(element, f, showSgLists);
}

}  // namespace brendl::t64
