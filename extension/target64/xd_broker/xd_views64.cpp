// !xddata and !xdts of the 64-bit-target flavour: the expansion service's entry per RAID group
// and the tracking structure of a running expansion, every field read by type and field name.
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "lu_raid/service_names.h"
#include "target64/args64.h"
#include "target64/typed_read.h"

#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kTableSymbol = "VERIDADOR!xd_data";
constexpr std::uint32_t kGroups = 967;  // RAID groups 0-966
// An entry is printed only when opened is exactly 1; any other value, nonzero included, skips it.
constexpr std::uint32_t kOpen = 1;

// The table's address, set by each !xddata before use.
std::uint64_t xd_data_address = 0;

const char* truth(std::uint64_t value) { return value != 0 ? "TRUE" : "FALSE"; }

// The field form reads from the record last remembered by a record-form call, so it must follow a
// successful one. A failed read gives 0, the same as a field holding 0.
std::uint64_t readField(const char* field) { return GetShortField(0, field, kShortField); }
std::uint32_t readWord(const char* field) { return static_cast<std::uint32_t>(readField(field)); }

void xddata_print_group(std::uint32_t g)
{
    // Entry g lies g type sizes past the table. For example, with a size of 0x40, group 3 is at
    // +0xC0. If the type size comes back 0, every group maps to the table start.
    const std::uint64_t entry = xd_data_address + std::uint64_t(g) * GetTypeSize("XD_DATA");
    // Remembers this entry for the readField calls below. A nonzero result, including 1 for
    // address 0, skips the group after the error line.
    if (GetShortField(entry, "XD_DATA", kShortRecord) != 0) {
        out("Error reading XD_DATA at %p\n", entry);
        return;
    }
    const std::uint64_t opened = readField("opened");
    if (opened != kOpen)
        return;
    out("Raid group   %d (0x%x)\n", g, g);
    // Always TRUE here, since only an opened value of 1 gets this far.
    out("Opened       %s\n", truth(opened));
    out("Device ID    %d\n", readWord("dev_id"));
    out("Xdts ptr     0x%p\n", readField("ts_ptr"));
    out("CM pipe      %d\n", readWord("cm_pipe"));
    out("DD MS Vid    %d\n", readWord("dd_ms_vid"));
    out("XOR Vid      %d\n", readWord("xor_vid"));
    out("---\n");
}

// How a tracking-structure field is shown on its line.
enum class Shown { word, wide, truth };

struct FieldLine {
    const char* field;
    const char* format;
    Shown shown;
};

// The lines before the state and between it and the unit type are printed around these tables.
const FieldLine kIdLines[] = {
    {"req_id", "Request ID         0x%p\n", Shown::wide},
    {"halt_req_id", "Halt Req ID        0x%p\n", Shown::wide},
};
const FieldLine kUnitLines[] = {
    {"group", "Group              %d\n", Shown::word},
    {"lun", "Lun                %d\n", Shown::word},
};
const FieldLine kWorkLines[] = {
    {"raid_drv_vid", "Raid drv vid       %d\n", Shown::word},
    {"chkpt_buf", "Chkpt buffer       0x%p\n", Shown::wide},
    {"buffer_id", "BM memory id       0x%p\n", Shown::wide},
    {"lock_ptr", "Lock ptr           0x%p\n", Shown::wide},
    {"delay_timeout_id", "Delay timeout      0x%x\n", Shown::word},
    {"begin_stripe_time", "Begin stripe time  0x%x\n", Shown::word},
    {"block_count", "Block count        0x%x\n", Shown::word},
    {"write_block_count", "Write block count  0x%x\n", Shown::word},
    {"total_request", "Total request      0x%I64x\n", Shown::wide},
    {"total_sm_request", "Total Sm Request   0x%x\n", Shown::word},
    {"sub_request_count", "Sub Request Count  0x%x\n", Shown::word},
    {"sub_request_blocks", "Sub Request Blocks 0x%x\n", Shown::word},
    {"next_address", "Next address       0x%I64x\n", Shown::wide},
    {"last_request", "Last request       0x%x\n", Shown::word},
    {"request_remaining", "Request remaining  0x%I64x\n", Shown::wide},
    {"chkpt_wait_count", "Chkpt wait count   0x%x\n", Shown::word},
    {"halt_expansion", "Halt expansion     %s\n", Shown::truth},
    {"full_stripe_optimization", "Full Stripe opt    %s\n", Shown::truth},
    {"small_checkpoint", "Small checkpoint   %s\n", Shown::truth},
    {"degraded", "Degraded           %s\n", Shown::truth},
    {"invalidate_blocks", "Invalidate blocks  %s\n", Shown::truth},
    {"new_logical_exp_chkpt", "New log exp chkpt  0x%I64x\n", Shown::wide},
    {"new_physical_exp_chkpt", "New phys exp chkpt 0x%I64x\n", Shown::wide},
};

// Reads each field through the field form, so it runs only after xdts_print has remembered the
// record.
template <std::size_t N>
void printLines(const FieldLine (&lines)[N])
{
    for (const FieldLine& line : lines) {
        const std::uint64_t value = readField(line.field);
        switch (line.shown) {
        // Only the low 32 bits are passed, matching the %d and %x formats.
        case Shown::word:
            out(line.format, static_cast<std::uint32_t>(value));
            break;
        // The full 64-bit value is passed, for the %p and %I64x formats.
        case Shown::wide:
            out(line.format, value);
            break;
        case Shown::truth:
            out(line.format, truth(value));
            break;
        }
    }
}

void xdts_print(std::uint64_t address)
{
    if (GetShortField(address, "XD_TRACKING_STRUCTURE", kShortRecord) != 0) {
        out("Error reading XD_TRACKING_STRUCTURE at %p\n", address);
        return;
    }
    printLines(kIdLines);
    // The number and its name come from a read each.
    out("State              0x%x ", readWord("state"));
    out("(%s)\n", xd_state_name(readWord("state")));
    printLines(kUnitLines);
    // The same pattern as the state: one read for the number and one for its name.
    out("Lun type           0x%x ", readWord("lun_type"));
    out("(%s)\n", xdts_lu_type_name(readWord("lun_type")));
    printLines(kWorkLines);
}

}  // namespace
}  // namespace t64

namespace cmd {

void xddata(const Call& call)
{
    using namespace t64;
    // Resolved afresh on every call, before any group is read.
    xd_data_address = host::getExpression(kTableSymbol);
    // With no argument, every group 0 to 966 is visited, and only the open ones are printed.
    if (*skipBlanks(call.args) == '\0') {
        for (std::uint32_t g = 0; g < kGroups; ++g)
            xddata_print_group(g);
        return;
    }
    const std::uint32_t g = getArgN(call.args, 1);
    // Rejects group numbers past the table before any address is formed from them.
    if (g >= kGroups) {
        out("Invalid raid group.\n");
        return;
    }
    xddata_print_group(g);
    out("\n");
}

void xdts(const Call& call)
{
    using namespace t64;
    // With no argument, nothing is printed.
    if (*skipBlanks(call.args) == '\0')
        return;
    const std::uint64_t address = getArgN64(call.args, 1);
    // Address 0 is refused here with its own text, before any record is sent to the host.
    if (address == 0) {
        out("Invalid XDTS pointer.\n");
        return;
    }
    xdts_print(address);
}

}  // namespace cmd
}  // namespace brendl
