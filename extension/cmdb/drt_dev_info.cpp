// The device-handler section of the array configuration dump: the device handler's per-drive
// records of the drives the FRU-table section selected (all that pass the filters under -A, the one
// drive under -f).
#include "cmdb/cmdb_layouts.h"
#include "cmdb/drt_drives.h"
#include "cmdb/drt_lines.h"
#include "cmdb/drt_sections.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "framework/host.h"
#include "framework/output.h"

#include <vector>

namespace brendl {
namespace {

// kTable labels every printed line through DrtEntry, and kSymbol gives the array's own address.
// kNone switches a filter off, since each filter applies only when it is 0 or more.
constexpr const char* kTable = "dd_dev_info";
constexpr const char* kSymbol = "VERIDADOR!dd_dev_info";
constexpr std::int32_t kNone = -1;

// How a field's value prints: "0x%x", or "%d" of the value widened with its signedness.
enum class Form { Hex, Signed, Unsigned };

// One line of a record: a scalar field, or (items.count above 0) an array whose items are each
// element's first bytes, at most four (an accum.sense item is its 7-byte record's first word).
struct DevLine {
    const char* text;
    // For an array line this is kNoField and is never read; printLine reads it only when
    // items.count is 0.
    Field field;
    Table items;
    Form form;
};

// Turns a raw value into the int32 that the decimal printers take. Hex and Unsigned keep the low
// 32 bits unchanged, so an Unsigned 1-byte 0xFF stays 255. Signed sign-extends by the field's
// width: a 1-byte 0xFF gives -1 and a 2-byte 0x8000 gives -32768. Any other width takes the low 32
// bits.
std::int32_t widened(std::uint64_t raw, std::uint8_t width, Form form) {
    if (form != Form::Signed)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
    switch (width) {
    case 1:
        return static_cast<std::int8_t>(raw);
    case 2:
        return static_cast<std::int16_t>(raw);
    default:
        return static_cast<std::int32_t>(raw);
    }
}

// A scalar is read with get and, as hex, printed from its low 32 bits. An array reads the same
// leading bytes of each element and hands all the values to one array printer.
void printLine(const DrtEntry& entry, const View& record, const DevLine& line) {
    if (line.items.count == 0) {
        std::uint64_t raw = record.get(line.field);
        if (line.form == Form::Hex)
            drt_line_hex(entry, line.text, static_cast<std::uint32_t>(raw));
        else
            drt_line_dec(entry, line.text, widened(raw, line.field.width, line.form));
        return;
    }
    // The field is at offset 0 of each element view, and its width is the stride capped at 4. For
    // example, a 7-byte accum.sense element reads 4 bytes, and a 2-byte element reads 2.
    Field item{0, static_cast<std::uint8_t>(line.items.stride < 4 ? line.items.stride : 4)};
    if (line.form == Form::Hex) {
        std::vector<std::uint32_t> values;
        for (std::uint32_t i = 0; i < line.items.count; ++i)
            values.push_back(record.element(line.items, i).word(item));
        drt_line_array_hex(entry, line.text, values);
    } else {
        std::vector<std::int32_t> values;
        for (std::uint32_t i = 0; i < line.items.count; ++i)
            values.push_back(widened(record.element(line.items, i).get(item), item.width, line.form));
        drt_line_array_dec(entry, line.text, values);
    }
}

// Lines print in this array's order. B fields come from the device handler's layout and X fields
// from the dump's own layout, so each target supplies both.
void printRecord(std::int32_t index, const View& record) {
    const DdDevInfoLayout& B = drvObjLayouts().ddDevInfo;
    const DrtDevInfoLayout& X = cmdbLayouts().drtDevInfo;
    // With a count of 0, printLine takes a line carrying kScalar as a scalar field.
    constexpr Table kScalar{0, 0, 0};
    const DevLine lines[] = {
        {".dev_id: ", B.devId, kScalar, Form::Hex},
        {".dd_flags: ", B.ddFlags, kScalar, Form::Hex},
        {".fru_number: ", X.fruNumber, kScalar, Form::Signed},
        {".bus_number: ", X.busNumber, kScalar, Form::Signed},
        {".device_capacity: ", B.capacity, kScalar, Form::Hex},
        {".drive_type: ", X.driveType, kScalar, Form::Hex},
        {".alive: ", B.alive, kScalar, Form::Signed},
        {".queue_hold: ", B.queueHold, kScalar, Form::Hex},
        {".dev_log_ptr: ", B.logPtr, kScalar, Form::Hex},
        {".waiting_types", kNoField, X.waitingTypes, Form::Hex},
        {".running_q: ", B.runningQ, kScalar, Form::Hex},
        {".waiting_q", kNoField, B.waitingQ, Form::Hex},
        {".reserved_q: ", B.reservedQ, kScalar, Form::Hex},
        {".suspended_q: ", B.suspendedQ, kScalar, Form::Hex},
        {".sweep_q", kNoField, X.sweepQ, Form::Hex},
        {".seek_counts", kNoField, X.seekCounts, Form::Unsigned},
        {".total_counts", kNoField, X.totalCounts, Form::Signed},
        {".last_lba: ", X.lastLba, kScalar, Form::Hex},
        {".sweep_lba: ", X.sweepLba, kScalar, Form::Hex},
        {".start_unit_retry_cnt: ", X.startUnitRetryCnt, kScalar, Form::Signed},
        {".prev_start_lba: ", X.prevStartLba, kScalar, Form::Hex},
        {".max_waiting: ", X.maxWaiting, kScalar, Form::Signed},
        {".waiting_count: ", B.waitingCount, kScalar, Form::Signed},
        {".dead_info.ddrb_ptr: ", B.deadDdrb, kScalar, Form::Hex},
        {".dead_info.queue_status: ", B.deadQueueStatus, kScalar, Form::Hex},
        {".dead_info.dd_flags: ", B.deadFlags, kScalar, Form::Hex},
        {".dead_info.ext_status: ", B.deadExtStatus, kScalar, Form::Hex},
        {".dead_info.req_state: ", B.deadReqState, kScalar, Form::Hex},
        {".dead_info.prev.state: ", X.deadPrevState, kScalar, Form::Hex},
        {".dead_info.prev.sub_state: ", X.deadPrevSubState, kScalar, Form::Hex},
        {".dead_info.accum.sense", kNoField, X.accumSense, Form::Hex},
        {".dead_info.accum.count", kNoField, X.accumCount, Form::Unsigned},
        {".dead_info.accum.ext_status", kNoField, X.accumExtStatus, Form::Hex},
        {".dead_info.opcode: ", B.deadOpcode, kScalar, Form::Hex},
        {".dead_info.dev_busy_retry_cnt: ", X.devBusyRetryCnt, kScalar, Form::Unsigned},
        {".dead_info.dev_reserved_retry_cnt: ", X.devReservedRetryCnt, kScalar, Form::Unsigned},
        {".dead_info.not_ready_retry_cnt: ", X.notReadyRetryCnt, kScalar, Form::Unsigned},
        {".dead_info.becoming_ready_retry_cnt: ", X.becomingReadyRetryCnt, kScalar, Form::Unsigned},
        {".dead_info.dev_detect_error_retry_cnt: ", X.devDetectErrorRetryCnt, kScalar, Form::Unsigned},
        {".dead_info.scsi_timeout_retry_cnt: ", X.scsiTimeoutRetryCnt, kScalar, Form::Unsigned},
        {".dead_info.bus_reset_retry_cnt: ", X.busResetRetryCnt, kScalar, Form::Unsigned},
        {".dead_info.scsi_protocol_retries: ", X.scsiProtocolRetries, kScalar, Form::Unsigned},
        {".dead_info.scsi_selection_retries: ", X.scsiSelectionRetries, kScalar, Form::Unsigned},
        {".dead_info.other_errors: ", X.otherErrors, kScalar, Form::Unsigned},
        {".dead_info.remaps_this_req_cnt: ", X.remapsThisReqCnt, kScalar, Form::Unsigned},
    };
    const DrtEntry entry{kTable, index};
    for (const DevLine& line : lines)
        printLine(entry, record, line);
}

}  // namespace

// A negative index prints nothing. Otherwise the filters apply in turn. With an RG filter on, a
// drive with no recorded group (-1) is always skipped. With showAll at 0, only drives the
// FRU-table section selected print. With both filters at kNone and showAll at 1, only a failed
// read stops the print.
void drt_print_dd_dev_info(std::uint32_t table, std::int32_t index, std::int32_t rgFilter, std::int32_t luFilter,
                           std::int32_t showAll) {
    if (index < 0)
        return;
    const DdDevInfoLayout& B = drvObjLayouts().ddDevInfo;
    // Read before any filter, so a drive the filters skip still reports a failed read.
    Record record(B.size);
    // The element's address is table + index * B.size, wrapping in 32 bits. For example, index 3
    // with a size of 0x200 reads at table + 0x600.
    if (!record.readBlock(std::uint32_t(table + static_cast<std::uint32_t>(index) * B.size), "dd_dev_info[]"))
        return;
    if (rgFilter >= 0 && drt_fru_recorded_group(index) != rgFilter)
        return;
    if (luFilter >= 0 && !drt_fru_recorded_lun(index, luFilter))
        return;
    if (showAll == 0 && !drt_fru_recorded_selected(index))
        return;
    printRecord(index, record.view());
}

// This function takes the unit filter before the group filter, while drt_print_dd_dev_info takes
// the group filter first. Check the order at each call.
void drt_dump_dd_dev_info(std::int32_t fruFilter, std::int32_t luFilter, std::int32_t rgFilter,
                          std::int32_t showAll) {
    // The array itself, not a pointer to it.
    std::uint32_t table = static_cast<std::uint32_t>(host::getExpression(kSymbol));
    // A zero address is taken as the symbol not resolving, and the section ends after one line.
    if (table == 0) {
        out("Could not get address of symbol 'dd_dev_info'.\n");
        return;
    }
    // A FRU filter prints that one drive with the other filters off and showAll at 1. It does so
    // even when the drive lies past the walk, since its selection state is then never consulted.
    if (fruFilter >= 0) {
        drt_print_dd_dev_info(table, fruFilter, kNone, kNone, 1);
        return;
    }
    // Without -f, every walked drive is offered with this run's group, unit and showAll settings.
    for (std::int32_t n = 0; n < drt_fru_walk(); ++n)
        drt_print_dd_dev_info(table, n, rgFilter, luFilter, showAll);
}

}  // namespace brendl
