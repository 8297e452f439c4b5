/*
 * Turns cache trace event codes into names and parses the arguments of the cache trace view. Codes
 * are looked up in a row table whose numbering has gaps, and a code without a name comes back as
 * its decimal number. ca_trace_options reads the leading switches, then COUNT (clamped into
 * range), then keeps a pointer to whatever text follows as the CAQE argument.
 */
#include "cache/trace_event_names.h"

#include "enclosure/flavour_rows.h"
#include "framework/args.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/strings.h"

namespace brendl {
namespace {

// Rows are keyed by event code, so unlisted codes such as 8, 16 or 19 have no row; the three
// data-move rows carry kNewestRows.
const NameRow kEventRows[] = {
    {0, "CA_START_WRITE"}, {1, "CA_START_CACHE_WRITE"}, {2, "CA_START_WRITE_GET_PAGES"},
    {3, "CA_MAYBE_START_CACHE_WRITE"}, {4, "CA_START_WRITE_OVERLAP"}, {5, "CA_WRITE_ABORTED"},
    {6, "CA_CONTINUE_WRITE_CACHE_CAQE"}, {7, "CA_START_NORMAL_WRITE"}, {9, "CA_WAITING_FOR_NORMAL_WRITE"},
    {10, "CA_START_WR_FED_XFER"}, {11, "CA_WAITING_FOR_WRITE_XFER"}, {12, "CA_WRITE_XFER_ERROR"},
    {13, "CA_WRITE_XFER_OK"}, {14, "CA_WAITING_FOR_CACHE_DIRTY"}, {15, "CA_INSERT_WRITE_PAGES"},
    {17, "CA_CACHE_WRITE_DONE"}, {18, "CA_START_WRITE_THRU"}, {20, "CA_WAITING_FOR_WRITE_THRU"},
    {21, "CA_WRITE_THRU_OK"}, {22, "CA_WRITE_THRU_UPDATE_BITMAP"}, {23, "CA_WRITE_THRU_DONE"},
    // Only the newest driver moves data.
    {24, "CA_DATAMOVE_START_READ", kNewestRows}, {25, "CA_DATAMOVE_START_WRITE", kNewestRows},
    {26, "CA_DATAMOVE_ABORTED", kNewestRows},
    {50, "CA_START_FLUSH"}, {51, "CA_START_FORCED_FLUSH"}, {52, "CA_FLUSH_START_FILL"},
    {53, "CA_FLUSH_WAITING_FOR_FILL"}, {54, "CA_FLUSH_FILL_OK"}, {55, "CA_FLUSH_START_WRITE"},
    {59, "CA_FLUSH_WAITING_FOR_WRITE"}, {60, "CA_FLUSH_WRITE_OK"}, {61, "CA_FLUSH_UPDATE_BITMAP"},
    {62, "CA_FLUSH_DONE"}, {63, "CA_FLUSH_RESTART"}, {64, "CA_FLUSH_ERROR"}, {65, "CA_ABORT_FLUSH"},
    {66, "CA_ENQUEUE_FLUSHQ"}, {67, "CA_DEQUEUE_FLUSHQ"},
    {100, "CA_START_READ"}, {101, "CA_START_CACHE_READ"}, {102, "CA_BUILD_DATASET"},
    {103, "CA_EVALUATE_DATASET"}, {104, "CA_CONFIRM_DATASET"}, {105, "CA_COMPLETE_READ_CACHE_HIT"},
    {106, "CA_CHAIN_READ_CACHE_CAQE"}, {107, "CA_CLEANUP_CAQE"}, {109, "CA_START_PREFETCH"},
    {110, "CA_INIT_PREFETCH_CAQE"}, {111, "CA_BUILD_PREFETCH"}, {112, "CA_CONTINUE_PREFETCH"},
    {113, "CA_CHECK_PREFETCH_LDA_LOCKS"}, {114, "CA_PREFETCH_MOSTLY_HIT"}, {115, "CA_PREFETCH_DONE"},
    {116, "CA_START_HOST_PREFETCH"}, {117, "CA_START_READ_XFER"}, {118, "CA_WAITING_FOR_READ_XFER"},
    {119, "CA_READ_XFER_ERROR"}, {120, "CA_READ_XFER_DONE"}, {121, "CA_START_READ_OVERLAP"},
    {122, "CA_READ_CACHE_BACKFILL"}, {123, "CA_START_READ_CACHE_BACKFILL"}, {124, "CA_WAITING_FOR_BACKFILL"},
    {125, "CA_BACKFILL_OK"}, {126, "CA_START_NORMAL_READ"}, {127, "CA_WAITING_FOR_NORMAL_READ"},
    {128, "CA_READ_CACHE_ALLOC_PAGES"}, {129, "CA_READ_CACHE_RETURN_PAGES"}, {130, "CA_CONTINUE_READ_CACHE_CAQE"},
    {131, "CA_BREAK_DATASET"}, {132, "CA_CLEAVE_DATASET"}, {133, "CA_RESTART_READ_CAQE"},
    {134, "CA_DISMANTLE_DATASET"}, {135, "CA_CLEAN_UP_DATASET"}, {136, "CA_INTERNAL_READ_ABORT"},
    {200, "CA_CAQE_COMPLETE"}, {201, "CA_SEND_REQUEST"}, {202, "CA_ALLOC_READ_SG"}, {203, "CA_ALLOC_FLUSH_SG"},
    {204, "CA_ALLOC_PREFETCH_SG"}, {205, "CA_ALLOC_MCB"}, {207, "CA_FREEZE_CAQE"},
    {230, "CA_START_SYNC"}, {231, "CA_START_SYNC_FLUSH"}, {232, "CA_SYNC_WAITING_FOR_FLUSHES"},
    {233, "CA_SYNC_DONE"}, {234, "CA_SYNC_COMPLETE"}, {235, "CA_ENQUEUE_SYNCQ"}, {236, "CA_DEQUEUE_SYNCQ"},
    {237, "CA_ABORT_SYNC"}, {238, "CA_WAITING_TO_ABORT_SYNC"}, {239, "CA_CHECK_FOR_SYNCS"},
    {240, "CA_PURGE_CORRUPT_READ_PAGES"}, {241, "CA_SEND_CORRUPT_COMMAND"}, {242, "CA_WAITING_FOR_CORRUPT_COMMAND"},
    {300, "CA_START_ZERO"}, {301, "CA_ZERO_WRITE_PAGES"}, {302, "CA_ZERO_UPDATE_BITMAP"},
    {303, "CA_ZERO_LOWER_DRIVER"}, {304, "CA_ZERO_READ_PAGES"}, {305, "CA_CONTINUE_ZERO_CAQE"},
    {306, "CA_ZERO_ABORTED"}, {307, "CA_ENQUEUE_ZEROQ"}, {308, "CA_DEQUEUE_ZEROQ"},
};

}  // namespace

std::string ca_trace_event_name(std::uint32_t code) {
    // Codes from 512 up skip the table, so 600 gives "600". A lower code gives its decimal number
    // only when nameOf finds no name.
    const char* name = code < kTraceEventNames ? nameOf(kEventRows, code, nullptr) : nullptr;
    return name ? name : std::to_string(code);
}

CaTraceOptions ca_trace_options(const char* text, std::uint32_t defaultCount, std::uint32_t slots) {
    CaTraceOptions o;
    const char* p = skipBlanks(text);
    // Only the character after the dash is checked, so "-t" and "-tx" both select raw stamps. An
    // unknown switch prints its line and the scan goes on.
    while (*p == '-') {
        if (p[1] == 't')
            o.rawStamp = true;
        else
            out("Unknown switch: !vorudar [-t] COUNT [CAQE]\n");
        // Steps over the whole switch token and the blanks after it to the next token.
        p = skipBlanks(skipToBlank(p));
    }
    // Example with defaultCount 50 and slots 32: COUNT 0 or missing becomes 50, then is clamped to
    // 32, while COUNT 10 stays 10.
    o.count = getArgN(p, 1);
    if (o.count == 0)
        o.count = defaultCount;
    if (o.count > slots)
        o.count = slots;
    // Whatever follows the COUNT token, past blanks, becomes caqeText; an empty rest leaves it
    // null.
    const char* rest = skipBlanks(skipToBlank(p));
    if (*rest)
        o.caqeText = rest;
    return o;
}

}  // namespace brendl
