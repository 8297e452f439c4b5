/*
 * Prints CAQE records read from the target. It produces the long form (request, LDA, count, SG
 * sections and flag lines), a terse single line, and a table row used by chain walks, pool
 * listings and the all-CAQE table. Field offsets come from cacheLayouts(), and its bodies choose
 * the long form and the SG sections for the flavour. Every walk is bounded, by a WalkGuard or, for
 * the freeze-queue test, by a count and a VisitedSet. The table functions share the caqe_tallies()
 * counters: they are cleared before a listing, added to by each row and printed by the summary.
 */
#include "cache/caqe_print.h"

#include "cache/cache_bodies.h"
#include "cache/caqe_names.h"
#include "cache/iorb_flags.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace brendl {
namespace {

// ca_arg_token copies the argument string into this many bytes, so text beyond 1023 characters is
// not searched.
constexpr std::uint32_t kArgWork = 1024;
// Image-transfer lists print at most this many numbered lines (counter 1-199).
constexpr std::uint32_t kImageListEnd = 200;

// States 50-53 are the CA_IMG_XFER rows of the minor-state table.
bool imageTransferState(std::uint32_t minor) { return minor >= 50 && minor <= 53; }

std::uint32_t low(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
std::uint32_t high(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }

// The high word is printed unpadded and the low word in eight digits. Example: 0x100000020 gives
// "0x1" then "00000020", while 0x20 alone uses format32 and gives "0x20".
void ldaLine(const char* format64, const char* format32, std::uint64_t lda) {
    if (high(lda) != 0)
        out(format64, high(lda), low(lda));
    else
        out(format32, low(lda));
}

// The same split as ldaLine, made in two calls. Example: 0x200001000 prints "  PhysAddr: 0x2" then
// "00001000".
void physicalText(std::uint64_t v) {
    if (high(v) == 0) {
        out("  PhysAddr: 0x%X\n", low(v));
    } else {
        out("  PhysAddr: 0x%X", high(v));
        out("%08X\n", low(v));
    }
}

}  // namespace

// The SG id is used as the address of a BM_MEMORY_VECTOR. On a failed read, false is returned and
// sgPtr is left as the caller set it.
bool caqe_read_sg_vector(std::uint32_t id, std::uint32_t& sgPtr) {
    const CacheSgLayouts& L = cacheLayouts().sg;
    Record vector(L.vectorSize);
    if (!vector.readOnce(id, "BM_MEMORY_VECTOR"))
        return false;
    sgPtr = vector.word(L.vectorSgPtr);
    return true;
}

// Elements are read one after another until one has address 0, which ends the list with true.
// False is returned on a failed read or when the guard stops the walk. withPhysical adds the
// PhysAddr line in place of a plain line end.
bool caqe_list_sg_elements(std::uint32_t at, bool withPhysical) {
    const CacheSgLayouts& L = cacheLayouts().sg;
    Record element(L.elementSize);
    WalkGuard guard;
    for (;; at += L.elementSize) {
        if (!element.readOnce(at, "BM_SG_ELEMENT"))
            return false;
        if (element.word(L.elementAddress) == 0)
            return true;
        if (!guard.next())
            return false;  // a break or the budget ends the print
        if (withPhysical) {
            out("        cnt: 0x%X  Address: 0x%X", element.word(L.elementCount), element.word(L.elementAddress));
            physicalText(element.get(L.elementPhysical));
        } else {
            out("        cnt: 0x%X  Address: 0x%X\n", element.word(L.elementCount), element.word(L.elementAddress));
        }
    }
}

namespace {

// The numbered list of the image-transfer states.
bool listImageElements(std::uint32_t at) {
    const CacheSgLayouts& L = cacheLayouts().sg;
    Record element(L.elementSize);
    WalkGuard guard;
    // The counter is checked before printing, so element 200 is read but not listed.
    for (std::uint32_t counter = 1;; ++counter, at += L.elementSize) {
        if (!element.readOnce(at, "BM_SG_ELEMENT"))
            return false;
        std::uint32_t address = element.word(L.elementAddress);
        if (address == 0 || counter >= kImageListEnd)
            return true;
        if (!guard.next())
            return false;  // a break or the budget ends the print
        out("   %03d> cnt: 0x%06X", counter, element.word(L.elementCount));
        // For this address, the text USE_PHYSICAL_ADDRESS is printed in place of the address.
        if (address == 0xFFFFFFFBu)
            out("  USE_PHYSICAL_ADDRESS");
        else
            out("  Address: 0x%X\n", address);
        physicalText(element.get(L.elementPhysical));
    }
}

// Lists CMI elements, whose 64-bit address carries a type in its high word. Exact 0x10000000:0
// prints METADATA and exact 0x20000000:0 prints BITMAP. Then any bit of 0x30000000 prints HEADER
// and a bit of 0x40000000 prints DATA, each with the low word as EMM index. Anything else is
// printed as a physical address.
bool listBlobElements(std::uint32_t at) {
    const CacheSgLayouts& L = cacheLayouts().sg;
    Record element(L.cmiElementSize);
    WalkGuard guard;
    for (std::uint32_t counter = 1;; ++counter, at += L.cmiElementSize) {
        if (!element.readOnce(at, "CMI_PHYSICAL_SG_ELEMENT"))
            return false;
        std::uint64_t address = element.get(L.cmiAddress);
        if (address == 0 || counter >= kImageListEnd)
            return true;
        if (!guard.next())
            return false;  // a break or the budget ends the print
        out("   %03d> length: 0x%06X", counter, element.word(L.cmiLength));
        std::uint32_t hi = high(address), lo = low(address);
        if (hi == 0x10000000 && lo == 0) {
            out("  Type: METADATA\n");
        } else if (hi == 0x20000000 && lo == 0) {
            out("  Type: BITMAP\n");
        } else if (hi & 0x30000000) {
            out("  Type: HEADER  ");
            out("  EMM index: 0x%X\n", lo);
        } else if (hi & 0x40000000) {
            out("  Type: DATA    ");
            out("  EMM index: 0x%X\n", lo);
        } else {
            physicalText(address);
        }
    }
}

}  // namespace

// The three SG sections; false when the print ends.
bool newestCaqeSgSections(const Record& caqe, bool showSgLists) {
    const CaqeLayout& C = cacheLayouts().caqe;
    std::uint32_t minor = caqe.word(C.minorState);
    // The data and blob sections both show this size derived from the SG length. The cache section
    // shows it only outside image-transfer states.
    std::uint32_t size = ca_sg_alloc_size(caqe.word(C.sgLen));
    bool image = imageTransferState(minor);

    std::uint32_t dataId = caqe.word(C.dataSgId);
    out("    Data SG ID:           0x%x\n", dataId);
    // An id of 0 prints only its line, with no size and no list.
    if (dataId != 0) {
        out("        Size: %d\n", size);
        if (showSgLists) {
            std::uint32_t sgPtr = 0;
            if (!caqe_read_sg_vector(dataId, sgPtr))
                return false;
            if (sgPtr == 0)
                out("        Error: ((BM_MEMORY_VECTOR *)data_sg_id)->sg_ptr is NULL.\n");
            else if (!(image ? listImageElements(sgPtr) : caqe_list_sg_elements(sgPtr, false)))
                return false;
        }
    }

    std::uint32_t cacheId = caqe.word(C.cacheSgId);
    out("    Cache SG ID:          0x%x\n", cacheId);
    if (cacheId != 0) {
        // In image-transfer states the cache section's size is fixed at 64 instead of the computed
        // size.
        out("        Size: %d\n", image ? 64u : size);
        if (showSgLists) {
            std::uint32_t sgPtr = 0;
            if (!caqe_read_sg_vector(cacheId, sgPtr))
                return false;
            if (sgPtr == 0)
                out("        Error: ((BM_MEMORY_VECTOR *)cache_sg_id)->sg_ptr is NULL.\n");
            else if (!caqe_list_sg_elements(sgPtr, true))
                return false;
        }
    }

    std::uint32_t blobId = caqe.word(C.cacheBdId);
    out("    Blob Descriptor ID:   0x%x\n", blobId);
    if (blobId != 0) {
        out("        Size: %d\n", size);
        if (showSgLists) {
            std::uint32_t sgPtr = 0;
            if (!caqe_read_sg_vector(blobId, sgPtr))
                return false;
            // Outside image states, a null blob pointer prints nothing, where the data and cache
            // sections print an error line.
            if (image) {
                if (!listBlobElements(sgPtr))
                    return false;
            } else if (sgPtr != 0 && !caqe_list_sg_elements(sgPtr, true)) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// One line per CAQE in the columns ca_caqe heads in terse mode: address, request id, operation,
// unit, current LDA, counts and minor state.
void printTerse(std::uint32_t address, const CaqeBuffer& caqe) {
    const CaqeLayout& C = cacheLayouts().caqe;
    std::uint32_t opcode = caqe.word(C.opcode);
    out("0x%08x, 0x%08x, %s %4d, ", address, caqe.word(C.requestId), caqe_op_name(opcode, caqe.word(C.hostXferId)),
        caqe.word(C.lu));
    out("%16I64x, %8x, %8x, %s\n", caqe.get(C.currentLda), caqe.word(C.transferCount), caqe.word(C.blocksRemaining),
        caqe_minor_state_name(caqe.word(C.minorState), static_cast<std::int32_t>(opcode)));
}

}  // namespace

// The request id is also placed in context: a CAQE array element, a HIQE in the pool, or, failing
// both, only the hex value.
void caqe_print_request_lines(const Record& caqe) {
    const CaqeLayout& C = cacheLayouts().caqe;
    std::uint32_t opcode = caqe.word(C.opcode);
    out("    State:                %s\n", symbolName(caqe.word(C.state)));
    std::uint32_t minor = caqe.word(C.minorState);
    out("    Minor State:          %d (%s)\n", minor, caqe_minor_state_name(minor, static_cast<std::int32_t>(opcode)));
    std::uint32_t requestId = caqe.word(C.requestId);
    out("    Request ID:           0x%x\n", requestId);
    if (caqe_is_array_element(requestId))
        out("        Request ID is %s CA_QUEUE_ELEMENT pointer\n", caqe_kind_text(requestId));
    else if (hiqe_in_all_pool(requestId))
        out("        Request ID is a HIQE pointer\n");
    out("    Sender ID:            0x%x\n", caqe.word(C.senderId));
    out("    Opcode:               %s\n", caqe_op_name(opcode, caqe.word(C.hostXferId)));
    std::uint32_t infoFlags = caqe.word(C.infoFlags);
    out("    Info Flags:           0x%08x\n", infoFlags);
    printFlagBits(8, ca_iorb_flag_name, infoFlags);
    out("    Host Xfer ID:         0x%x\n", caqe.word(C.hostXferId));
}

// The CM request code is named through the minor-state table with opcode -1.
void caqe_print_count_lines(const Record& caqe) {
    const CaqeLayout& C = cacheLayouts().caqe;
    out("    Total Transfer Count: 0x%x\n", caqe.word(C.totalXferCount));
    out("    Transfer Count:       0x%x\n", caqe.word(C.transferCount));
    out("    Blocks Remaining:     0x%x\n", caqe.word(C.blocksRemaining));
    std::uint32_t cmCode = caqe.word(C.cmRequestCode);
    out("    CM Request Code:      0x%x (%s)\n", cmCode, caqe_minor_state_name(cmCode, -1));
    out("    Data Set:             0x%x\n", caqe.word(C.dataSet));
    out("    Page Count:           %d\n", caqe.word(C.pageCount));
    out("    Missing Page Count:   %d\n", caqe.word(C.missingPageCount));
    out("    SG Length:            0x%x\n", caqe.word(C.sgLen));
}

// The link fields next_caqe and prev_caqe are printed only when non-zero, and a blank line ends
// the record.
void caqe_print_flag_lines(const Record& caqe) {
    const CaqeLayout& C = cacheLayouts().caqe;
    out("    CAQE Flags:\n");
    ca_print_caqe_flags(caqe.word(C.flags));
    out("    Temp Chain:           0x%x\n", caqe.word(C.tempChain));
    out("    FED VD status:        0x%x\n", caqe.word(C.fedVdError));
    out("    FED VD ext status:    0x%x\n", caqe.word(C.fedVdExtStatus));
    out("    Current SGD:          0x%x\n", caqe.word(C.currentSgEntry));
    out("    Current SGD offset:   0x%x\n", caqe.word(C.currentSgOffset));
    out("    Error Info:           0x%x\n", caqe.word(C.errorInfo));
    out("    Ext. Status:          0x%x\n", caqe.word(C.extStatus));
    out("    Working Page Count:   %d\n", caqe.word(C.workingPageCount));
    if (std::uint32_t next = caqe.word(C.nextCaqe))
        out("    next_caqe:            0x%x\n", next);
    if (std::uint32_t prev = caqe.word(C.prevCaqe))
        out("    prev_caqe:            0x%x\n", prev);
    out("\n");
}

// Data movement holds when the layout supports it and the opcode is 14 or the page-move flag is
// set. The LDA lines are then labelled SRC and DST. A page move with any other opcode is counted
// in the tallies each time it is printed.
void newestCaqeLongForm(std::uint32_t address, const Record& caqe, bool showSgLists) {
    const CacheLayouts& L = cacheLayouts();
    const CaqeLayout& C = L.caqe;
    std::uint32_t opcode = caqe.word(C.opcode);
    std::uint32_t flags = caqe.word(C.flags);
    bool pageMove = (flags & L.forms.pageMoveFlag) != 0;
    bool dataMovement = L.forms.dataMovement && (opcode == 14 || pageMove);

    out("CAQE: 0x%x\n", address);
    if (dataMovement) {
        out("Data Movement: %s", pageMove ? "Page Move\n" : "Flush/RAID\n");
        if (opcode != 14 && pageMove)
            ++caqe_tallies().dataMovements;
    }
    caqe_print_request_lines(caqe);

    if (dataMovement) {
        out("    SRC LU:               %d\n", caqe.word(C.lu));
        ldaLine("    SRC Starting LDA:     0x%x%08x\n", "    SRC Starting LDA:     0x%x\n", caqe.get(C.startingLda));
        ldaLine("    SRC Current LDA:     0x%x%08x\n", "    SRC Current LDA:      0x%x\n", caqe.get(C.currentLda));
        ldaLine("    SRC Transfer LDA:     0x%x%08x\n", "    SRC Transfer LDA:     0x%x\n", caqe.get(C.xferLda));
        out("    DST LU:               %d\n", caqe.word(C.dstLu));
        ldaLine("    DST Starting LDA:     0x%x%08x\n", "    DST Starting LDA:     0x%x\n", caqe.get(C.dstStartingLda));
        ldaLine("    DST Current LDA:     0x%x%08x\n", "    DST Current LDA:      0x%x\n", caqe.get(C.dstCurrentLda));
        ldaLine("    DST Transfer LDA:     0x%x%08x\n", "    DST Transfer LDA:     0x%x\n", caqe.get(C.dstXferLda));
    } else {
        out("    LU:                   %d\n", caqe.word(C.lu));
        ldaLine("    Starting LDA:     0x%x%08x\n", "    Starting LDA:     0x%x\n", caqe.get(C.startingLda));
        ldaLine("    Current LDA:     0x%x%08x\n", "    Current LDA:      0x%x\n", caqe.get(C.currentLda));
        ldaLine("    Transfer LDA:     0x%x%08x\n", "    Transfer LDA:     0x%x\n", caqe.get(C.xferLda));
    }
    caqe_print_count_lines(caqe);
    // When the SG sections stop, on a failed read or a spent walk budget, the flag lines are not
    // printed.
    if (!L.bodies->caqeSgSections(caqe, showSgLists))
        return;
    caqe_print_flag_lines(caqe);
}

namespace {

// Reads the queue header at address; "CA_QUEUE_ELEMENT" is named on failure.
bool readQueueHeader(std::uint64_t address, Record& header) { return header.readOnce(address, "CA_QUEUE_ELEMENT"); }

// Clears only the three table counters. The request and minor-state tallies are left as they are.
void clearLineCounters() {
    CaqeTallies& t = caqe_tallies();
    t.caqeCount = t.pageSum = t.missingPageSum = 0;
}

// Lists the queues of every unit of a per-unit header array. The loop itself tests no break: each
// chain walk clears the flag, so a break ends only the chain it stops and the next header follows.
void walkUnitQueues(const char* title, const char* symbol, int linkIndex) {
    // The loop tests no break flag of its own: each chain walk clears it, so a break ends only
    // that chain.
    const CacheLayouts& L = cacheLayouts();
    out("%s", title);
    std::uint64_t base = host::getExpression(symbol);
    Record header(L.queueHeader.size);
    for (std::uint32_t i = 0; i < L.units; ++i) {
        // The shared budget, unlike the break flag, ends the whole listing.
        if (walkBudgetSpent())
            return;
        // Header i sits at base + size * i, computed in 64 bits. An unreadable header ends the
        // listing.
        if (!readQueueHeader(base + std::uint64_t{L.queueHeader.size} * i, header))
            return;
        // Queues with a length of 0 are passed over without a table.
        if (header.word(L.queueHeader.queueLength) != 0)
            ca_walk_caqe_chain(header.word(L.queueHeader.first), linkIndex);
    }
}

}  // namespace

// Returns with nothing printed when the read fails. Otherwise caqe_terse chooses between the
// one-line form and the flavour's long form.
void DeconstructCaqe(std::uint32_t address, bool showSgLists) {
    CaqeBuffer caqe = caqeBuffer();
    if (!ca_read_caqe(address, caqe))
        return;
    if (caqe_terse)
        printTerse(address, caqe);
    else
        cacheLayouts().bodies->caqeLongForm(address, caqe, showSgLists);
}

void caqe_print_table_header() {
    out(" CAQE     |         State        |  OP   |   Lun   |   Lda  | XferCnt |     MinorSt    |  ReqId | Pgs | Flags \n");
}

// Only flag bits 0-15 are abbreviated, and only the low 32 bits of the starting LDA are shown.
// Each row adds its page counts and 1 to the tallies that caqe_print_table_summary prints.
void caqe_print_line(std::uint32_t address, const CaqeBuffer& caqe) {
    const CaqeLayout& C = cacheLayouts().caqe;
    char flagText[kCaqeFlagsAbbrevRoom];
    char requestText[kCaqeRequestIdRoom];
    char stateText[kCaqeStateTextRoom];
    std::uint32_t flags = caqe.word(C.flags);
    caqe_flags_abbrev(flags & 0xFFFF, flagText);
    caqe_request_id_name(caqe.word(C.requestId), requestText);
    caqe_state_text(caqe, stateText);
    std::uint32_t pages = caqe.word(C.pageCount), missing = caqe.word(C.missingPageCount);
    CaqeTallies& t = caqe_tallies();
    t.pageSum += pages;
    t.missingPageSum += missing;
    ++t.caqeCount;
    std::uint32_t opcode = caqe.word(C.opcode);
    const char* op = caqe_op_short_name(opcode);
    // Unnamed opcodes fall back to the long form, which is "OP 0x..." for an unknown code.
    if (op == nullptr)
        op = ca_iorb_op_name(opcode);
    out("%10x|%22s|%7s|%9d|%8x|", address, stateText, op, caqe.word(C.lu), low(caqe.get(C.startingLda)));
    out("%+9x|%16s|%8s|", caqe.word(C.transferCount), caqe_minor_state_abbrev(caqe.word(C.minorState)), requestText);
    out("%2d,%2d|", pages, missing);
    out("%x, %s", caqe.word(C.infoFlags), flagText);
    out("\n");
}

void caqe_print_table_summary() {
    const CaqeTallies& t = caqe_tallies();
    out("caqe_count %d, page_count %d, missing_page_count %d\n", t.caqeCount, t.pageSum, t.missingPageSum);
}

// Prints a table of the chain from first, following the link field at linkIndex until it reads 0.
// The guard both detects a repeated address and applies the command budget. A spent budget or a
// break returns without a summary. A cycle or a failed read ends the walk and prints the summary
// of the rows taken.
void ca_walk_caqe_chain(std::uint32_t first, int linkIndex) {
    caqe_print_table_header();
    clearAbort();
    clearLineCounters();
    CaqeBuffer caqe = caqeBuffer();
    WalkGuard guard;
    for (std::uint32_t at = first;;) {
        if (!guard.next(at)) {
            if (guard.commandOver())
                return;
            break;  // a cycle: the summary of what was taken
        }
        if (!ca_read_caqe(at, caqe)) {
            out("Error in reading caqe %X \n", at);
            break;
        }
        caqe_print_line(at, caqe);
        // The link field chosen by index lets one walker follow any queue that a CAQE takes part
        // in.
        at = caqe_link_field(caqe, linkIndex);
        if (at == 0)
            break;
    }
    caqe_print_table_summary();
}

bool caqe_on_freeze_queue(std::uint32_t address) {
    const CacheLayouts& L = cacheLayouts();
    std::uint64_t symbol = host::getExpression("VERIDADOR!ca_freeze_queue");
    Record header(L.queueHeader.size);
    if (!readQueueHeader(symbol, header))
        return false;
    // The length is read as signed, so a zero or negative value means an empty queue.
    std::int32_t length = static_cast<std::int32_t>(header.word(L.queueHeader.queueLength));
    if (length <= 0)
        return false;
    // No more elements than exist can wait on the queue: the walk, made once for every CAQE
    // listed, stays off the command's budget and prints nothing, so a cycle ends it silently.
    std::uint32_t bound = L.internalCaqes + L.hostCaqes;
    CaqeBuffer caqe = caqeBuffer();
    VisitedSet taken;
    std::uint32_t at = header.word(L.queueHeader.first);
    for (std::uint32_t seen = 0; at != 0 && seen < bound; ++seen) {
        if (at == address)
            return true;
        // A repeated address or an unreadable element ends the search with false.
        if (!taken.insert(at) || !ca_read_caqe(at, caqe))
            return false;
        // The freeze queue is linked through next_waiter, the same field the freeze_queue listing
        // follows.
        at = caqe.word(L.caqe.nextWaiter);
    }
    return false;
}

// Lists every in-use CAQE of the internal array and then the host array, leaving out those on the
// freeze queue. Each element's freeze test walks that queue again. An abort returns without the
// summary.
void ca_print_all_caqes() {
    const CacheLayouts& L = cacheLayouts();
    clearLineCounters();
    caqe_print_table_header();
    if (!ca_load_caqe_free_maps())
        return;
    const CaqeInUseMaps& maps = caqe_in_use_maps();
    CaqeBuffer caqe = caqeBuffer();
    const struct {
        const char* symbol;
        std::uint32_t count;
        bool host;
    } arrays[] = {{kInternalArraySymbol, L.internalCaqes, false}, {kHostArraySymbol, L.hostCaqes, true}};
    for (const auto& a : arrays) {
        // An array whose base reads as 0 is passed over, and the other array is still listed.
        std::uint32_t base = ca_read_caqe_symbol(a.symbol);
        if (base == 0)
            continue;
        for (std::uint32_t i = 0; i < a.count; ++i) {
            if (abortRequested())
                return;
            if (!maps.inUse(a.host, i))
                continue;
            std::uint32_t address = base + L.caqe.size * i;
            if (!caqe_on_freeze_queue(address) && ca_read_caqe(address, caqe))
                caqe_print_line(address, caqe);
        }
    }
    caqe_print_table_summary();
}

// Known queue names pick a pool or queue and its link field. Any other word is taken as a start
// pointer, with word 3 as the link name. Example: "-l 0x8123 next_caqe" arrives with name
// "0x8123", falls through, and walks from 0x8123 by next_caqe.
void ca_walk_named_caqe_queue(char* name, const char* args) {
    const CacheLayouts& L = cacheLayouts();
    if (std::strcmp(name, "caqe_pool") == 0) {
        std::uint32_t first = ca_read_caqe_symbol(kHostPoolSymbol);
        out("Evaluating caqe pool\n");
        ca_walk_caqe_chain(first, caqe_link_index("next_caqe"));
    } else if (std::strcmp(name, "caqe_ipool") == 0) {
        out("Evaluating caqe internal pool \n");
        ca_walk_caqe_chain(ca_read_caqe_symbol(kInternalPoolSymbol), caqe_link_index("next_caqe"));
    } else if (std::strcmp(name, "freeze_queue") == 0) {
        Record header(L.queueHeader.size);
        if (!readQueueHeader(host::getExpression("VERIDADOR!ca_freeze_queue"), header))
            return;
        // The length is printed even when it is 0. In that case no table follows.
        std::uint32_t length = header.word(L.queueHeader.queueLength);
        out("Freeze Queuelength : %d \n", length);
        if (length == 0)
            return;
        out("Evaluating Freeze queue\n");
        ca_walk_caqe_chain(header.word(L.queueHeader.first), caqe_link_index("next_waiter"));
    } else if (std::strcmp(name, "request_queue") == 0) {
        walkUnitQueues("Evaluating Request Queue \n", "VERIDADOR!ca_request_queue", caqe_link_index("next_request_caqe"));
    } else if (std::strcmp(name, "sync_queue") == 0) {
        walkUnitQueues("Evaluating Sync Queue \n", "VERIDADOR!ca_sync_queue", caqe_link_index("next_sync"));
    } else {
        std::uint32_t start = getArgN(args, 2);
        // name is overwritten here with the link field's name.
        ca_arg_token(args, 3, name);
        ca_walk_caqe_chain(start, caqe_link_index(name));
    }
}

void ca_walk_caqe_queue_at(std::uint32_t address, const char* linkName) {
    out("Evaluating %X %s Queue \n", address, linkName);
    ca_walk_caqe_chain(address, caqe_link_index(linkName));
}

// Copies word n (1-based, split on spaces and tabs) of args into text and echoes it. Example: n 2
// of "-l caqe_pool" yields "caqe_pool". With fewer words, text ends up empty.
void ca_arg_token(const char* args, int n, char* text) {
    char work[kArgWork];
    std::snprintf(work, sizeof work, "%s", args);
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    char* p = work;
    for (int word = 1; word < n; ++word) {
        while (*p && !blank(*p))
            ++p;
        while (blank(*p))
            ++p;
    }
    char* end = p;
    while (*end && !blank(*end))
        ++end;
    *end = '\0';
    out("evaluating...  %s \n", p);
    // Longer words are cut to kCaqeArgTokenRoom - 1 characters so that the terminator always fits.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(end - p), kCaqeArgTokenRoom - 1);
    std::memcpy(text, p, length);
    text[length] = '\0';
}

}  // namespace brendl
