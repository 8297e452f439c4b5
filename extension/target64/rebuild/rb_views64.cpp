// !rbte and !rbreq of the 64-bit-target flavour: the rebuild table's entries, one per drive being
// rebuilt, equalized or proactively copied, and one rebuild request at an address the engineer
// gives, every field read by type and field name.
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/args.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "lu_raid/service_names.h"
#include "target64/args64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/rebuild/rebuild64.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <span>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!rbte\n  Display information on all allocated RB table entries.\n!rbte <fru number>\n  Display information on "
     "the specified RB table entry, if it exists.\n",
     kRebuildViews64},
    {"!rbreq <address>\n  Display information on the specified (RBLD_RB) rebuild request, if it exists.\n",
     kRebuildViews64},
};
const HelpRegistration registerHelp(kHelp);

// The table's address, kept by each !rbte for the entries it prints.
std::uint64_t rb_table_address = 0;

// How a field's value is shown on its line.
enum class Shown {
    value,        // low 32 bits
    twice,        // low 32 bits, twice
    pointer,      // 64 bits
    state,        // with its rebuild thread state name
    unitType,     // with its unit type name
    operation,    // with its operation name
    termination,  // with its termination message name
};

struct FieldLine {
    const char* field;
    std::uint32_t size;
    const char* format;
    Shown shown;
};

const FieldLine kEntryLines[] = {
    {"state", 4, "State     %d (%s)\n", Shown::state},
    {"unit", 4, "Unit      %d\n", Shown::value},
    {"unit_type", 4, "Unit type 0x%x (%s)\n", Shown::unitType},
    {"real_fru", 4, "Real fru  %d\n", Shown::value},
    {"real_unit", 4, "Real unit %d\n", Shown::value},
    {"op_type", 4, "Operation %d (%s)\n", Shown::operation},
    {"rbptr", 8, "rbptr     0x%p\n", Shown::pointer},
    {"partition_size", 8, "Partition size    0x%x\n", Shown::value},
    {"next_addr", 8, "Next sector addr  0x%x\n", Shown::value},
    {"next_count", 8, "Next sector count 0x%x\n", Shown::value},
    {"sect_remaining", 8, "Sectors remaining 0x%x\n", Shown::value},
    {"last_checkpoint", 8, "Last checkpoint   0x%x\n", Shown::value},
    {"checkpoint_gap", 8, "Checkpoint gap    0x%x\n", Shown::value},
    {"original_period", 4, "Original period   %d\n", Shown::value},
    {"cur_period", 4, "Current period    %d\n", Shown::value},
    {"req_sent", 4, "Requests sent     %d\n", Shown::value},
    {"req_id", 8, "Request ID        0x%p\n", Shown::pointer},
    {"term_message", 4, "Termination msg   %d (%s)\n", Shown::termination},
};

const FieldLine kRequestLines[] = {
    {"fru_number", 4, "FRU %d (0x%x)\n", Shown::twice},
    {"real_unit", 4, "Real unit     %d\n", Shown::value},
    {"glut_entry", 4, "Glut entry    %d\n", Shown::value},
    {"halvo_start", 8, "Halvo start  0x%x\n", Shown::value},
    {"halvo_end", 8, "Halvo end    0x%x\n", Shown::value},
    {"rebuild_start", 8, "Rebuild start 0x%x\n", Shown::value},
    {"rebuild_size", 8, "Rebuild size  0x%x\n", Shown::value},
};

// The clock values of an entry, in tenths of a second.
struct ClockLine {
    const char* field;
    const char* format;
};
const ClockLine kClockLines[] = {
    {"start_time", "Start time        %d.%d seconds\n"},
    {"last_adjust", "Last adjust time  %d.%d seconds\n"},
    {"last_io_time", "Last I/O time     %d.%d seconds\n"},
};

void printLine(const FieldLine& line, std::uint64_t value)
{
    const std::uint32_t word = static_cast<std::uint32_t>(value);
    switch (line.shown) {
    case Shown::value:
        out(line.format, word);
        break;
    case Shown::twice:
        out(line.format, word, word);
        break;
    case Shown::pointer:
        out(line.format, value);
        break;
    case Shown::state:
        out(line.format, word, rb_thread_state_name(word));
        break;
    case Shown::unitType:
        out(line.format, word, rbte_lu_type_name(word));
        break;
    case Shown::operation:
        out(line.format, word, rb_op_name(word));
        break;
    case Shown::termination:
        out(line.format, word, rb_state_name(static_cast<std::int32_t>(word)));
        break;
    }
}

// The lines of the record of type at address, in order; false at the first field that cannot be
// read, after its failure text.
bool printFields(std::uint64_t address, const char* type, std::span<const FieldLine> lines)
{
    for (const FieldLine& line : lines) {
        std::uint64_t value = 0;
        if (GetFieldData(address, type, line.field, line.size, &value) != 0) {
            printFieldDataFailure(type, line.field, address);
            return false;
        }
        printLine(line, value);
    }
    return true;
}

std::uint32_t entrySize() { return GetTypeSize("RB_TE*"); }

// Entry f of the table: the RB_TE address, 0 for none or when it cannot be read.
std::uint64_t tableEntry(std::uint32_t f)
{
    const std::uint32_t size = entrySize();
    return readAdmValue(rb_table_address + std::uint64_t(f) * size, size);
}

void rbte_print(std::uint32_t f)
{
    const std::uint64_t entry = tableEntry(f);
    out("FRU %d (0x%x)\n", f, f);
    if (!printFields(entry, "RB_TE", kEntryLines))
        return;
    for (const ClockLine& clock : kClockLines) {
        std::uint32_t offset = 0;
        if (!lookupOffset("RB_TE", clock.field, &offset))
            return;
        std::uint32_t tenths = 0;
        if (GetFieldData(entry + offset, "CLK_VALUE", "value", 4, &tenths) != 0) {
            printFieldDataFailure("CLK_VALUE", "value", entry + offset);
            return;
        }
        out(clock.format, tenths / 10, tenths % 10);
    }
}

}  // namespace
}  // namespace t64

namespace cmd {

void rbte(const Call& call)
{
    using namespace t64;
    rb_table_address = host::getExpression("VERIDADOR!RB_table_ptr");
    const std::uint32_t drives = ccr_platform_fru_count();
    if (*skipBlanks(call.args) == '\0') {
        for (std::uint32_t f = 0; f < drives; ++f) {
            if (tableEntry(f) == 0)
                continue;
            rbte_print(f);
            out("---\n");
        }
        return;
    }
    const std::uint32_t f = getArgN(call.args, 1);
    if (f >= drives || tableEntry(f) == 0)
        return;
    rbte_print(f);
    out("\n");
}

void rbreq(const Call& call)
{
    using namespace t64;
    if (*skipBlanks(call.args) == '\0')
        return;
    const std::uint64_t address = getArgN64(call.args, 1);
    if (address == 0)
        return;
    printFields(address, "RBLD_RB", kRequestLines);
}

}  // namespace cmd
}  // namespace brendl
