// The device-handler section of the 64-bit-target drt.
#include "target64/adm_tables/drt_dd_dev_info64.h"

#include "cmdb/drt_lines.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/record.h"
#include "target64/adm_tables/drt_filters64.h"
#include "target64/adm_tables/drt_unit_record64.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <array>
#include <vector>

namespace brendl::t64 {
namespace {

// The type name sizes and opens each entry; the table name heads every printed line.
constexpr const char* kType = "DD_DEV_INFO";
constexpr const char* kTable = "dd_dev_info";

// How a line prints: a scalar read by name as "0x%x", "%d" (both of the low 32 bits) or "0x%p";
// an array taken from the whole-entry image with " 0x%x" or " %d" items.
enum class Form { Hex, Dec, Ptr, HexItems, DecItems };

// One line. A scalar names its field; an array line names its label and where its items lie in
// the image (each item is the first width bytes of its element, little-endian).
struct DevLine {
    // Printed before the value or the items.
    const char* label;
    // Null marks an array line, which is taken from the image instead of being read by name.
    const char* field;
    Form form;
    // Offset, stride and count of the items within the image; all zero for scalar lines.
    Table items{0, 0, 0};
    // How many bytes of each element make one item.
    std::uint8_t width = 0;
};

// Lines print in this order. For .waiting_q the items start at 56 with stride 4, giving four
// 4-byte items at 56, 60, 64 and 68; for .dead_info.accum.sense they lie at 196, 203, 210 and 217.
constexpr DevLine kLines[] = {
    {".ddi.dev_id: ", "dev_id", Form::Hex},
    {".ddi.dd_flags: ", "dd_flags", Form::Hex},
    {".ddi.fru_number: ", "fru_number", Form::Dec},
    {".ddi.bus_number: ", "bus_number", Form::Dec},
    {".ddi.device_capacity: ", "device_capacity", Form::Hex},
    {".ddi.drive_type: ", "drive_type", Form::Hex},
    {".ddi.alive: ", "alive", Form::Dec},
    {".ddi.queue_hold: ", "queue_hold", Form::Hex},
    {".ddi.dev_log_ptr: ", "dev_log_ptr", Form::Ptr},
    {".waiting_types", nullptr, Form::HexItems, {48, 1, 4}, 1},
    {".ddi.running_q: ", "running_q", Form::Ptr},
    {".waiting_q", nullptr, Form::HexItems, {56, 4, 4}, 4},
    {".ddi.reserved_q: ", "reserved_q", Form::Hex},
    {".ddi.suspended_q: ", "suspended_q", Form::Hex},
    {".total_counts", nullptr, Form::DecItems, {100, 4, 3}, 4},
    {".ddi.last_lba: ", "last_lba", Form::Hex},
    {".ddi.sweep_lba: ", "sweep_lba", Form::Hex},
    {".ddi.start_unit_retry_cnt: ", "start_unit_retry_cnt", Form::Dec},
    {".ddi.prev_start_lba: ", "prev_start_lba", Form::Hex},
    {".ddi.max_waiting: ", "max_waiting", Form::Dec},
    {".ddi.waiting_count: ", "waiting_count", Form::Dec},
    {".ddi.dead_info.ddrb_ptr: ", "dead_info.ddrb_ptr", Form::Hex},
    {".ddi.dead_info.queue_status: ", "dead_info.queue_status", Form::Hex},
    {".ddi.dead_info.dd_flags: ", "dead_info.dd_flags", Form::Hex},
    {".ddi.dead_info.ext_status: ", "dead_info.ext_status", Form::Hex},
    {".ddi.dead_info.req_state: ", "dead_info.req_state", Form::Hex},
    {".ddi.dead_info.prev.state: ", "dead_info.prev.state", Form::Hex},
    {".ddi.dead_info.prev.sub_state: ", "dead_info.prev.sub_state", Form::Hex},
    {".dead_info.accum.sense", nullptr, Form::HexItems, {196, 7, 4}, 4},
    {".dead_info.accum.count", nullptr, Form::DecItems, {224, 1, 4}, 1},
    {".dead_info.accum.ext_status", nullptr, Form::HexItems, {228, 1, 4}, 1},
    {".ddi.dead_info.opcode: ", "dead_info.opcode", Form::Hex},
    {".ddi.dead_info.dev_busy_retry_cnt: ", "dead_info.dev_busy_retry_cnt", Form::Dec},
    {".ddi.dead_info.dev_reserved_retry_cnt: ", "dead_info.dev_reserved_retry_cnt", Form::Dec},
    {".ddi.dead_info.not_ready_retry_cnt: ", "dead_info.not_ready_retry_cnt", Form::Dec},
    {".ddi.dead_info.becoming_ready_retry_cnt: ", "dead_info.becoming_ready_retry_cnt", Form::Dec},
    {".ddi.dead_info.dev_detect_error_retry_cnt: ", "dead_info.dev_detect_error_retry_cnt", Form::Dec},
    {".ddi.dead_info.scsi_timeout_retry_cnt: ", "dead_info.scsi_timeout_retry_cnt", Form::Dec},
    {".ddi.dead_info.bus_reset_retry_cnt: ", "dead_info.bus_reset_retry_cnt", Form::Dec},
    {".ddi.dead_info.scsi_protocol_retries: ", "dead_info.scsi_protocol_retries", Form::Dec},
    {".ddi.dead_info.scsi_selection_retries: ", "dead_info.scsi_selection_retries", Form::Dec},
    {".ddi.dead_info.other_errors: ", "dead_info.other_errors", Form::Dec},
    {".ddi.dead_info.remaps_this_req_cnt: ", "dead_info.remaps_this_req_cnt", Form::Dec},
};

// Every item lies inside the image, whatever the target's entry size.
static_assert(std::all_of(std::begin(kLines), std::end(kLines), [](const DevLine& line) {
    // Scalar lines have no items and pass. For .total_counts the last item ends at 100 + 2 * 4 + 4
    // = 112, which must not exceed the image size.
    return line.items.count == 0 ||
           line.items.offset + (line.items.count - 1) * line.items.stride + line.width <= kDdDevInfoImageSize;
}));

// Scalars are read from the record opened last by GetShortField, so the caller must open the entry
// first.
void printLine(const DrtEntry& entry, const View& image, bool opened, const DevLine& line) {
    if (line.field != nullptr) {
        // An entry that is no record shows 0 rather than what a stale record would give.
        const std::uint64_t value = opened ? GetShortField(0, line.field, kShortField) : 0;
        if (line.form == Form::Ptr)
            drt_line_ptr64(entry, line.label, value);
        else if (line.form == Form::Hex)
            drt_line_hex(entry, line.label, static_cast<std::uint32_t>(value));
        else
            drt_line_dec(entry, line.label, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
        return;
    }
    // Each item is read from the start of its element with the line's width.
    const Field item{0, line.width};
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < line.items.count; ++i)
        words.push_back(image.element(line.items, i).word(item));
    if (line.form == Form::HexItems) {
        drt_line_array_hex(entry, line.label, words);
        return;
    }
    // Decimal items show the same 32-bit words as signed values.
    std::vector<std::int32_t> values(words.begin(), words.end());
    drt_line_array_dec(entry, line.label, values);
}

}  // namespace

void drt_print_dd_dev_info(std::uint64_t array, std::int32_t lun, std::int32_t rg, std::int32_t n,
                           std::int32_t showAll) {
    // A negative entry number prints nothing.
    if (n < 0)
        return;
    const std::uint32_t size = GetTypeSize(kType);
    // Without a type size there is no entry address to compute, so nothing prints.
    if (size == 0)
        return;
    // The number widens to 64 bits before the multiply; for n = 3 and a size of 300 the entry lies
    // at array + 900.
    const std::uint64_t entry = array + static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) * size;
    std::array<std::uint8_t, kDdDevInfoImageSize> bytes{};
    // At most the image's room is read; when the entry is smaller, the image's remaining bytes
    // stay zero.
    const std::uint32_t length = std::min(size, kDdDevInfoImageSize);
    std::uint32_t done = 0;
    // A failed or short read drops the entry silently, before any filtering.
    if (!host::readMemory(entry, bytes.data(), length, &done) || done != length)
        return;
    // Entries the unit, group and showAll filter rejects print nothing.
    if (!drt_dd_dev_selected(n, lun, rg, showAll))
        return;
    // Opening the record here is what the by-name reads in printLine depend on.
    const bool opened = GetShortField(entry, kType, kShortRecord) == 0;
    if (!opened)
        out("Error reading DD_DEV_INFO at %p\n", entry);
    // The view spans the full image even when fewer bytes were read; the zero fill stands in for
    // the rest.
    const View image(bytes.data(), kDdDevInfoImageSize, entry);
    const DrtEntry head{kTable, n};
    for (const DevLine& line : kLines)
        printLine(head, image, opened, line);
}

// Walks the dd_dev_info array by entry number, either for one given FRU or for every FRU up to the
// count below.
void drt_dump_dd_dev_info(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t showAll) {
    // The array itself, not a pointer to it.
    const std::uint64_t array = host::getExpression("VERIDADOR!dd_dev_info");
    if (array == 0) {
        out("Could not get address of symbol 'dd_dev_info'.\n");
        return;
    }
    if (GetTypeSize(kType) == 0) {
        // Every entry would lie at the array's address.
        drt_print_no_type_size(kType);
        return;
    }
    if (fru >= 0) {
        // With a FRU given only that entry is printed, with no unit or group passed and showAll
        // set.
        drt_print_dd_dev_info(array, -1, -1, fru, 1);
        return;
    }
    // The count is the target's, at most the FRU caches' room.
    const std::uint32_t count = std::min<std::uint32_t>(ccr_platform_fru_count(), kDrtFrus);
    for (std::uint32_t n = 0; n < count; ++n)
        drt_print_dd_dev_info(array, lun, rg, static_cast<std::int32_t>(n), showAll);
}

}  // namespace brendl::t64
