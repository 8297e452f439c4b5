// The CAQE commands !ca_caqe and !ca_caqesum, with their aliases !caqe and !caqesum.
#include "cache/caqe_names.h"
#include "cache/caqe_print.h"
#include "cache/caqe_records.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"

namespace brendl {
namespace {

// The newest flavour's record with its vault lines; the others' record ends after "-l".
#define CA_CAQE_HELP                                                                                       \
    "!ca_caqe [-s|-t|-v] [-u] <unit number>\n"                                                              \
    "  Display information on all *IN USE* CAQEs [ SGList | terse | verbose ]\n"                            \
    "  Filter by unit number\n"                                                                             \
    "!ca_caqe [-s] <CAQE pointer>\n"                                                                        \
    "  Display information on the specified CAQE\n"                                                         \
    "  Show SG lists if -s is present.\n"                                                                   \
    "!ca_caqe [-s] -h <HIQE pointer>\n"                                                                     \
    "  Display information on the CAQE containing the specified HIQE.\n"                                    \
    "  Show SG lists if -s is present.\n"                                                                   \
    "!ca_caqe -l [<CAQE pointer> <link_name>] [caqe_pool|caqe_ipool|freeze_queue|request_queue]\n"          \
    "  Show all caqes linked by <link_name> starting by CAQE pointer \n"                                     \
    "  Show all caqes in caqe_pool,caqe_internal_pool, freeze_queue, request_queue \n"

// Each help record is tied to a flavour set. The kNewestFlavour record appends the -x vault usage
// to the shared text. The kEitherSwitch record ends the shared text with a blank line. The summary
// command's text is given only for kTarget32Flavours.
const HelpRecord kHelp[] = {
    {CA_CAQE_HELP
     "!ca_caqe -x [-s]\n"
     "  Display information on Vault CAQE\n"
     "  Show verbose SG lists if -s is present.\n\n",
     kNewestFlavour},
    {CA_CAQE_HELP "\n", kEitherSwitch},
    {"!ca_caqesum\n  Display summary information on all *IN USE* CAQEs\n", kTarget32Flavours},
};
// A namespace-scope object, so the records are registered during static initialisation, before any
// command can run.
const HelpRegistration registerHelp(kHelp);

#undef CA_CAQE_HELP

// Serves as the "no -u given" value. A -u of 0xFFFFFFFF therefore matches every unit, the same as
// leaving the switch out.
constexpr std::uint32_t kAnyUnit = 0xFFFFFFFFu;

// The parsed switches of !ca_caqe. list, path, table and vault come from -l, -p, -n and -x. -t and
// -v write the shared caqe_terse flag directly instead of a field here.
struct Options {
    std::uint32_t requestId = 0;
    std::uint32_t unit = kAnyUnit;
    bool sgLists = false, list = false, path = false, table = false, vault = false;
    // Whatever the option scanner leaves in optValue once it returns -1, never null. ca_caqe tests
    // its first character to tell whether a positional argument remains.
    const char* rest = "";
};

// Scans switches until strOpt returns -1. -t and -v both assign caqe_terse, so the later one on
// the command line wins. ca_caqe resets the flag before this call, so it never carries over from
// an earlier command.
Options readOptions(const char* args) {
    Options o;
    for (;;) {
        // Without a vault CAQE, -x is a switch like any other unknown one: passed over.
        int c = strOpt(args, cacheLayouts().forms.vaultCaqe ? "h:u:stvlpnx" : "h:u:stvlpn");
        if (c == -1)
            break;
        switch (c) {
        // The -h value is parsed as the first number of the switch's own argument text.
        case 'h': o.requestId = getArgN(optValue, 1); break;
        case 'u': o.unit = getArgN(optValue, 1); break;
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
    // A null optValue becomes an empty string, so callers can always dereference rest.
    o.rest = optValue ? optValue : "";
    return o;
}

// Both filters must hold. A request id of 0 means no -h filter, so a CAQE cannot be selected by
// request id 0. Example: -h 0x1234 -u 5 passes only a CAQE whose request id is 0x1234 and whose lu
// is 5.
bool passes(const Options& o, const CaqeBuffer& caqe) {
    const CaqeLayout& C = cacheLayouts().caqe;
    if (o.requestId != 0 && caqe.word(C.requestId) != o.requestId)
        return false;
    return o.unit == kAnyUnit || caqe.word(C.lu) == o.unit;
}

// Prints only the states with a non-zero count. Each is named with opcode -1, so the name does not
// depend on a read or write operation.
void printMinorCounters(const std::uint32_t (&counters)[kCaqeMinorStateCounters]) {
    for (std::uint32_t s = 0; s < kCaqeMinorStateCounters; ++s)
        if (counters[s] != 0)
            out("\t%s : %d\n", caqe_minor_state_name(s, -1), counters[s]);
}

// Reads the vault CAQE's address from the pointer 8 bytes past the VAULT_caqe symbol. The filters
// are applied to a first read, and DeconstructCaqe then reads and prints the element itself.
void printVault(const Options& o) {
    std::uint32_t address = 0;
    ca_read_caqe_ptr(static_cast<std::uint32_t>(host::getExpression("VERIDADOR!VAULT_caqe") + 8), address);
    out("\"VAULT XFER\" CAQE:\n");
    // An unreadable CAQE meets the filters with its zeros; the printer's own read then tells it again.
    CaqeBuffer caqe = caqeBuffer();
    ca_read_caqe(address, caqe);
    if (passes(o, caqe))
        DeconstructCaqe(address, o.sgLists);
}

}  // namespace

namespace cmd {

// Resets terse mode, loads the SG pool ranges and parses switches. It then takes one of three
// paths: a positional argument with neither -h nor -u set, the -x vault element, or the walk of
// every in-use group followed by the tallies.
void ca_caqe(const Call& call) {
    clearAbort();
    caqe_terse = false;
    ca_load_sg_pool_ranges();
    Options o = readOptions(call.args);
    // The column heading is printed once, before any path, and matches the fields of the terse
    // line printer.
    if (caqe_terse)
        out("%10s  %10s  %5s %4s  %16s  %8s  %8s\n", "CAQE", "HIQE", "Cmd", "LUN", "Lda", "Count", "Remain");

    // -l, -p and -n are tested in that order, and a bare argument is taken as a CAQE pointer. A
    // positional argument takes this branch even when -x is also given.
    if (o.requestId == 0 && o.unit == kAnyUnit && *o.rest != '\0') {
        char name[kCaqeArgTokenRoom];
        if (o.list) {
            // Word 1 of the raw argument string is "-l" itself, so word 2 is the queue name or
            // start pointer. Example: "-l caqe_pool" yields "caqe_pool".
            ca_arg_token(call.args, 2, name);
            ca_walk_named_caqe_queue(name, call.args);
        } else if (o.path) {
            // For -p, word 2 is the start address and word 3 the link field's name.
            std::uint32_t address = getArgN(call.args, 2);
            ca_arg_token(call.args, 3, name);
            ca_walk_caqe_queue_at(address, name);
        } else if (o.table) {
            ca_print_all_caqes();
        } else {
            DeconstructCaqe(getArgN(call.args, 1), o.sgLists);
        }
        return;
    }
    if (o.vault) {
        printVault(o);
        return;
    }

    // Without the in-use maps no group can be walked, so the command ends with no tallies.
    if (!ca_load_caqe_free_maps())
        return;
    const CaqeInUseMaps& maps = caqe_in_use_maps();
    // The additional and flush groups both show the internal in-use count. Only the host group
    // shows the host count.
    auto heading = [&](CaqeGroup group) {
        out(caqe_list_heading(group), group == CaqeGroup::host ? maps.hostCount : maps.internalCount);
    };
    // A CAQE whose read fails is neither printed nor counted.
    auto print = [&](std::uint32_t address, const CaqeBuffer& caqe) {
        if (passes(o, caqe))
            DeconstructCaqe(address, o.sgLists);
    };
    // A failed or stopped walk ends the command. Terse mode skips the tallies, since the walk
    // printed one line per CAQE.
    if (!ca_for_each_group(heading, print) || caqe_terse)
        return;
    // These counts are read from caqe_tallies() after the walk, not computed here.
    const CaqeTallies& t = caqe_tallies();
    out("Host Read CAQEs  = %d\n", t.hostReads);
    out("Prefetch CAQEs   = %d\n", t.prefetches);
    out("Read minor states:\n");
    printMinorCounters(t.readMinor);
    out("Host Write CAQEs = %d\n", t.hostWrites);
    out("Flush CAQEs = %d\n", t.flushes);
    // The data-movement count is printed only where the layout has data movement.
    if (cacheLayouts().forms.dataMovement)
        out("Data Movement requests = %d\n", t.dataMovements);
    out("Write minor states:\n");
    printMinorCounters(t.writeMinor);
}

// With any argument, the first word is printed as one CAQE without SG lists. Otherwise both
// headings are printed with their in-use counts, only the host array is scanned, and the tallies
// follow.
void ca_caqesum(const Call& call) {
    clearAbort();
    ca_load_sg_pool_ranges();
    if (call.args[0] != '\0') {
        DeconstructCaqe(getArgN(call.args, 1), false);
        return;
    }
    if (!ca_load_caqe_free_maps())
        return;
    const CacheLayouts& L = cacheLayouts();
    const CaqeInUseMaps& maps = caqe_in_use_maps();
    out("In use \"Flush\" and \"Additional (prefetch)\" CAQEs (%d):\n", maps.internalCount);
    out("In use \"Host Request\" CAQEs (%d):\n", maps.hostCount);
    CaqeBuffer caqe = caqeBuffer();
    // Abort is checked before each element, so a break ends the command before the tallies are
    // printed.
    for (std::uint32_t j = 0; j < L.hostCaqes; ++j) {
        if (abortRequested())
            return;
        // Elements are contiguous. Example: with a CAQE size of 0x200, element 3 sits at hostArray
        // + 0x600.
        std::uint32_t address = maps.hostArray + L.caqe.size * j;
        // Free elements and elements whose read fails are skipped and not counted.
        if (!maps.inUse(true, j) || !ca_read_caqe(address, caqe))
            continue;
        std::uint32_t opcode = caqe.word(L.caqe.opcode);
        // The results of this call and the next are unused, so they are made for their effect
        // alone. The tallies printed below are read from caqe_tallies().
        caqe_op_name(opcode, caqe.word(L.caqe.requestId));
        caqe_minor_state_name(caqe.word(L.caqe.minorState), static_cast<std::int32_t>(opcode));
        // A CAQE counts as data movement when its page-move flag is set and its opcode is not 14,
        // the data-movement operation. This is the same rule the long form uses when it counts.
        if (L.forms.dataMovement && opcode != 14 && (caqe.word(L.caqe.flags) & L.forms.pageMoveFlag))
            ++caqe_tallies().dataMovements;
    }
    const CaqeTallies& t = caqe_tallies();
    out("Host Read CAQEs  = %d\n", t.hostReads);
    out("Read minor states:\n");
    printMinorCounters(t.readMinor);
    out("Host Write CAQEs = %d\n", t.hostWrites);
    out("Write minor states:\n");
    printMinorCounters(t.writeMinor);
    if (L.forms.dataMovement)
        out("Data Movement requests = %d\n", t.dataMovements);
}

// The short command names call the full commands unchanged.
void caqe(const Call& call) { ca_caqe(call); }
void caqesum(const Call& call) { ca_caqesum(call); }

}  // namespace cmd
}  // namespace brendl
