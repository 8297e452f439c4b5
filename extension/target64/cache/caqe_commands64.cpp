// The CAQE commands of the 64-bit-target flavour, !ca_caqe and !ca_caqesum with their aliases
// !caqe and !caqesum: one element, a queue, the vault element or every in-use element, and the
// summary of operations and minor states.
#include "target64/cache/caqe64.h"
#include "target64/cache/caqe_print64.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/typed_lines.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_caqe [-s|-t|-v] [-u] <unit number>\n"
     "  Display information on all *IN USE* CAQEs [ SGList | terse | verbose ]\n"
     "  Filter by unit number\n"
     "!ca_caqe [-s] <CAQE pointer>\n"
     "  Display information on the specified CAQE\n"
     "  Show SG lists if -s is present.\n"
     "!ca_caqe [-s] -h <HIQE pointer>\n"
     "  Display information on the CAQE containing the specified HIQE.\n"
     "  Show SG lists if -s is present.\n"
     "!ca_caqe -l [<CAQE pointer> <link_name>] [caqe_pool|caqe_ipool|freeze_queue|request_queue]\n"
     "  Show all caqes linked by <link_name> starting by CAQE pointer \n"
     "  Show all caqes in caqe_pool,caqe_internal_pool, freeze_queue, request_queue \n"
     "!ca_caqe -x [-s]\n"
     "  Display information on Vault CAQE\n"
     "  Show verbose SG lists if -s is present.\n\n",
     flavourBit(Flavour::t64)},
    {"!ca_caqesum\n  Display summary information on all *IN USE* CAQEs\n", flavourBit(Flavour::t64)},
};
const HelpRegistration registerHelp(kHelp);

// Stands for "no -u given"; passes then skips the lun test.
constexpr std::uint32_t kAnyUnit = 0xFFFFFFFF;
// caqe_op_name already counts opcode 14 as a data movement. Elements with other opcodes are
// counted only when this bit is set in their flags word.
constexpr std::uint32_t kDataMoveOpcode = 14;
constexpr std::uint32_t kDmOpMove = 1u << 29;
// The per-unit queue headers of the request and sync queues.
constexpr std::uint32_t kUnitQueues = 4100;
// The vault element's pointer lies two pointers into the vault record.
constexpr std::uint64_t kVaultPointerOffset = 16;

// requestId comes from -h and 0 means no request filter; rest holds the text left when the option
// scan ends.
struct Options {
    std::uint64_t requestId = 0;
    std::uint32_t unit = kAnyUnit;
    bool sgLists = false, list = false, path = false, table = false, vault = false;
    const char* rest = "";
};

Options readOptions(const char* args) {
    Options o;
    // The -t and -v switches set the shared caqe_terse at once, and the last one given wins.
    for (int c; (c = strOpt(args, "h:u:stvlpnx")) != -1;) {
        switch (c) {
        case 'h': o.requestId = getArgN64(optValue, 1); break;
        case 'u': o.unit = low32(getArgN64(optValue, 1)); break;
        case 's': o.sgLists = true; break;
        case 't': caqe_terse = true; break;
        case 'v': caqe_terse = false; break;
        case 'l': o.list = true; break;
        case 'p': o.path = true; break;
        case 'n': o.table = true; break;
        case 'x': o.vault = true; break;
        default:
            // An unknown switch or a lone "-" is passed over; the scan goes on.
            break;
        }
    }
    // A null optValue becomes an empty string, so callers can test *o.rest without a null check.
    o.rest = optValue ? optValue : "";
    return o;
}

// The filters on the element whose record was opened last.
bool passes(const Options& o) {
    // fieldValue reads from the record opened last, so the caller must have the element's own
    // record open. For example, with -u 3, only elements whose lun is 3 pass.
    if (o.requestId != 0 && fieldValue("request_id") != o.requestId)
        return false;
    return o.unit == kAnyUnit || fieldValue("lun") == o.unit;
}

// One pass over an array's in-use elements, those with the named flag set when flag is not null;
// false after a break.
bool listPass(const Options& o, std::uint64_t first, std::uint32_t count, bool hostArray, const char* flag,
              std::uint32_t flagsOffset) {
    return caqe_for_each_in_use(first, count, hostArray, [&](std::uint64_t element) {
        if (!startRecord(element, kCaqeType) || !passes(o))
            return true;
        if (flag && (!startRecord(element + flagsOffset, kCaqeFlagsType) || fieldValue(flag) == 0))
            return true;
        DeconstructCaqe(element, o.sgLists);
        return true;
    });
}

// The offsets of flags in the element and of the flag in its record; false after the offset text.
bool flagOffsets(const char* flag, std::uint32_t& flagsOffset) {
    std::uint32_t unit = 0;
    // The flag's own offset is discarded: the lookup only confirms that the field exists, and
    // fieldValue later reads the flag by name.
    return fieldOffset(kCaqeType, "flags", &flagsOffset) && fieldOffset(kCaqeFlagsType, flag, &unit);
}

void printMinorCounts(const std::uint32_t (&counts)[kCaqeMinorStateCounters]) {
    // The tally -1 names each state without counting it again while it is printed.
    for (std::uint32_t s = 0; s < kCaqeMinorStateCounters; ++s)
        if (counts[s] != 0)
            out("\t%s : %d\n", caqe_minor_state_name(s, -1), counts[s]);
}

// The internal array is passed twice, once per flag, so an internal element with both flags set is
// listed in both groups. Each heading shows the map's in-use count, not the number that passes the
// filters.
void listAll(const Options& o) {
    if (!ca_load_caqe_free_maps())
        return;
    const CaqeInUseMaps& maps = caqe_in_use_maps();
    std::uint32_t internal = ca_internal_caqe_count();
    std::uint32_t flagsOffset = 0;
    std::uint64_t first = caqe_array_first(kInternalCaqeArray);
    if (!flagOffsets("additional_caqe", flagsOffset))
        return;
    out(caqe_list_heading(CaqeGroup::additional), maps.internalCount);
    if (!listPass(o, first, internal, false, "additional_caqe", flagsOffset))
        return;
    // The array's element 0 is read again before the second pass.
    first = caqe_array_first(kInternalCaqeArray);
    if (!flagOffsets("flush_caqe", flagsOffset))
        return;
    out(caqe_list_heading(CaqeGroup::flush), maps.internalCount);
    if (!listPass(o, first, internal, false, "flush_caqe", flagsOffset))
        return;
    first = caqe_array_first(kHostCaqeArray);
    out(caqe_list_heading(CaqeGroup::host), maps.hostCount);
    // Terse mode stops before the totals. The totals start from the tallies cleared by the map
    // load at the top of this function.
    if (!listPass(o, first, kHostCaqes, true, nullptr, 0) || caqe_terse)
        return;
    const CaqeTallies& t = caqe_tallies();
    out("Host Read CAQEs  = %d\n", t.hostReads);
    out("Prefetch CAQEs   = %d\n", t.prefetches);
    out("Read minor states:\n");
    printMinorCounts(t.readMinor);
    out("Host Write CAQEs = %d\n", t.hostWrites);
    out("Flush CAQEs = %d\n", t.flushes);
    out("Data Movement requests = %d\n", t.dataMovements);
    out("Write minor states:\n");
    printMinorCounts(t.writeMinor);
}

void printVault(const Options& o) {
    std::uint64_t element = 0;
    // The vault element's pointer is read 16 bytes into the record at the VAULT_caqe symbol.
    readQuad(host::getExpression("VERIDADOR!VAULT_caqe") + kVaultPointerOffset, element);
    out("\"VAULT XFER\" CAQE:\n");
    if (!startRecord(element, kCaqeType)) {
        out("Reading CA_QUEUE_ELEMENT at %16I64X failed\n", element);
        return;
    }
    // The filters read from the vault element's record, which was opened just above.
    if (passes(o) && element != 0)
        DeconstructCaqe(element, o.sgLists);
}

// The request or sync queue: every unit's header with elements, each walked along link. The loop
// tests no break: each chain walk clears the flag, so a break ends only the chain it stops.
void walkUnitQueues(const char* symbol, int link) {
    std::uint64_t base = host::getExpression(symbol);
    std::uint64_t size = GetTypeSize(kCaqeHeaderType);
    // A spent walk budget stops the loop between units.
    for (std::uint32_t unit = 0; unit < kUnitQueues && !walkBudgetSpent(); ++unit) {
        // Headers lie back to back. With a header size of 0x20, unit 3's header is at base + 0x60.
        std::uint64_t header = base + unit * size;
        if (!startRecord(header, kCaqeHeaderType)) {
            out("Failed to initialize CA_QUEUE_HEADER at %16I64X\n", header);
            // One unreadable header ends the whole queue, not just that unit.
            return;
        }
        if (fieldValue("queue_length") != 0)
            ca_walk_caqe_chain(fieldValue("head"), link);
    }
}

}  // namespace

void ca_print_all_caqes() {
    // The totals are cleared and the header is printed before the maps load, so a failed load
    // still leaves an empty table with its header.
    caqe_clear_line_totals();
    ca_print_caqe_table_header();
    if (!ca_load_caqe_free_maps())
        return;
    struct Half {
        const char* symbol;
        std::uint32_t count;
        bool host;
    };
    const Half halves[] = {{kInternalCaqeArray, ca_internal_caqe_count(), false}, {kHostCaqeArray, kHostCaqes, true}};
    for (const Half& h : halves) {
        std::uint64_t first = 0;
        // A first element of 0 skips that array and counts as walked.
        readQuad(host::getExpression(h.symbol), first);
        // Each in-use element costs a walk of the freeze queue, and frozen elements are left out
        // of the table.
        bool walked = first == 0 || caqe_for_each_in_use(first, h.count, h.host, [](std::uint64_t element) {
            int frozen = 0;
            caqe_on_freeze_queue(element, frozen);
            if (!frozen)
                ca_print_caqe_line(element);
            return true;
        });
        if (!walked)
            return;
    }
    const CaqeTallies& t = caqe_tallies();
    out("caqe_count %d, page_count %d, missing_page_count %d\n", t.rows, t.pages, t.missingPages);
}

void ca_walk_named_caqe_queue(char* name, const char* args) {
    if (std::strcmp(name, "caqe_pool") == 0 || std::strcmp(name, "caqe_ipool") == 0) {
        // Character 5 tells the names apart: "caqe_pool"[5] is 'p' for the host pool, and
        // "caqe_ipool"[5] is 'i' for the internal pool.
        bool host = name[5] == 'p';
        out(host ? "Evaluating caqe pool\n" : "Evaluating caqe internal pool \n");
        std::uint64_t first = 0;
        readQuad(host::getExpression(host ? kHostCaqePool : kInternalCaqePool), first);
        ca_walk_caqe_chain(first, caqe_link_index("next_caqe"));
    } else if (std::strcmp(name, "freeze_queue") == 0) {
        std::uint64_t header = host::getExpression("VERIDADOR!ca_freeze_queue");
        if (!startRecord(header, kCaqeHeaderType)) {
            out("Failed to initialize CA_QUEUE_HEADER at %16I64X\n", header);
            return;
        }
        std::uint32_t length = low32(fieldValue("queue_length"));
        out("Freeze Queuelength : %d \n", length);
        if (length == 0)
            return;
        std::uint64_t head = fieldValue("head");
        out("Evaluating Freeze queue\n");
        ca_walk_caqe_chain(head, caqe_link_index("next_waiter"));
    } else if (std::strcmp(name, "request_queue") == 0) {
        out("Evaluating Request Queue \n");
        walkUnitQueues("VERIDADOR!ca_request_queue", caqe_link_index("next_request_caqe"));
    } else if (std::strcmp(name, "sync_queue") == 0) {
        out("Evaluating Sync Queue \n");
        walkUnitQueues("VERIDADOR!ca_sync_queue", caqe_link_index("next_sync"));
    } else {
        std::uint64_t start = getArgN64(args, 2);
        ca_arg_token(args, 3, name);
        ca_walk_caqe_chain(start, caqe_link_index(name));
    }
}

}  // namespace t64

namespace cmd {

void ca_caqe(const Call& call) {
    using namespace t64;
    clearAbort();
    // Terse mode is reset before the options are read, so -t from an earlier command does not
    // carry over.
    caqe_terse = false;
    ca_load_sg_pool_ranges();
    Options o = readOptions(call.args);
    if (caqe_terse)
        out("%18s  %18s  %5s %4s  %16s  %8s  %8s\n", "CAQE", "HIQE", "Cmd", "LUN", "Lda", "Count", "Remain");

    // The positional forms apply only when neither -h nor -u is given and text remains. Word
    // numbers count the switch, so in "-l caqe_pool" word 2 is the queue name.
    if (o.requestId == 0 && o.unit == kAnyUnit && *o.rest != '\0') {
        char name[kCaqeNameRoom];
        if (o.list) {
            ca_arg_token(call.args, 2, name);
            ca_walk_named_caqe_queue(name, call.args);
        } else if (o.path) {
            // For -p, word 2 is the start pointer and word 3 the link name.
            std::uint64_t start = getArgN64(call.args, 2);
            ca_arg_token(call.args, 3, name);
            ca_walk_caqe_queue_at(start, name);
        } else if (o.table) {
            ca_print_all_caqes();
        } else {
            DeconstructCaqe(getArgN64(call.args, 1), o.sgLists);
        }
        return;
    }
    // -x is reached only when no text remains; otherwise the positional forms above take the call.
    if (o.vault) {
        printVault(o);
        return;
    }
    listAll(o);
}

void ca_caqesum(const Call& call) {
    using namespace t64;
    clearAbort();
    ca_load_sg_pool_ranges();
    // Any argument shows that one element, without SG lists.
    if (call.args[0] != '\0') {
        DeconstructCaqe(getArgN64(call.args, 1), false);
        return;
    }
    if (!ca_load_caqe_free_maps())
        return;
    const CaqeInUseMaps& maps = caqe_in_use_maps();
    // Both in-use counts come from the maps, but only the host array is walked for the totals.
    out("In use \"Flush\" and \"Additional (prefetch)\" CAQEs (%d):\n", maps.internalCount);
    out("In use \"Host Request\" CAQEs (%d):\n", maps.hostCount);
    std::uint32_t flagsOffset = 0;
    if (!fieldOffset(kCaqeType, "flags", &flagsOffset))
        return;
    CaqeTallies& t = caqe_tallies();
    bool walked = caqe_for_each_in_use(caqe_array_first(kHostCaqeArray), kHostCaqes, true, [&](std::uint64_t element) {
        if (!startRecord(element, kCaqeType))
            return true;
        std::uint32_t opcode = low32(fieldValue("opcode"));
        // The name is not used; the call is made for its tally. A nonzero request_id counts a host
        // read or write, and 0 counts a prefetch or flush.
        caqe_op_name(opcode, fieldValue("request_id"));
        // The opcode is passed as the tally, so opcode 1 counts a read minor state and opcode 2 a
        // write minor state; other opcodes count none.
        caqe_minor_state_name(low32(fieldValue("minor_state")), static_cast<std::int32_t>(opcode));
        // Opcode 14 is skipped here because caqe_op_name has already counted it.
        if (opcode != kDataMoveOpcode && (readWord(element + flagsOffset) & kDmOpMove))
            ++t.dataMovements;
        return true;
    });
    if (!walked)
        return;
    out("Host Read CAQEs  = %d\n", t.hostReads);
    out("Read minor states:\n");
    printMinorCounts(t.readMinor);
    out("Host Write CAQEs = %d\n", t.hostWrites);
    out("Write minor states:\n");
    printMinorCounts(t.writeMinor);
    out("Data Movement requests = %d\n", t.dataMovements);
}

// The short command names run the same code as their long forms.
void caqe(const Call& call) { ca_caqe(call); }
void caqesum(const Call& call) { ca_caqesum(call); }

}  // namespace cmd
}  // namespace brendl
